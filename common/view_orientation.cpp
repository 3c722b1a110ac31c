// View orientation in crystal terms.
#include "view_orientation.h"

#include <cmath>
#include <cstring>

float orient_cell[6] = {1, 1, 1, 90, 90, 90};
double orient_volume = 1.0;
double orient_direct[3][3];
double orient_ortho[3][3];
double orient_recip[3][3];
float orient_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float orient_start_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float orient_new_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
double orient_axes_uvw[3][3];
double orient_axes_hkl[3][3];

namespace {
constexpr double deg = 3.1415927 * 0.005555555556;
}

void calc_cross_product(const double u[3], const double v[3], double s, double out[3])
{
    double r[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    for (int i = 0; i < 3; ++i) out[i] = r[i] / s;
}

void normalize_vector(double v[3])
{
    double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0) return;  // a zero vector stays zero
    for (int i = 0; i < 3; ++i) v[i] /= len;
}

double calc_cos_angle(const double u[3], const double v[3])
{
    double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    double d = std::sqrt(uu * vv);
    if (d == 0.0) return 0.0;
    return (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / d;
}

void calc_orient_cell()
{
    double a = orient_cell[0], b = orient_cell[1], c = orient_cell[2];
    double ca = std::cos(orient_cell[3] * deg), cb = std::cos(orient_cell[4] * deg),
           cg = std::cos(orient_cell[5] * deg);
    double sa = std::sin(orient_cell[3] * deg), sb = std::sin(orient_cell[4] * deg),
           sg = std::sin(orient_cell[5] * deg);
    double root = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    orient_volume = a * b * c * std::sqrt(root > 0.0 ? root : 0.0);
    double V = orient_volume;
    double cstar = V != 0.0 ? a * b * sg / V : 0.0;
    (void)sa;
    double cas = (sb * sg) != 0.0 ? (cb * cg - ca) / (sb * sg) : 0.0;
    double direct[3][3] = {{a, 0.0, 0.0},
                           {b * cg, b * sg, 0.0},
                           {c * cb, -c * sb * cas, cstar != 0.0 ? 1.0 / cstar : 0.0}};
    std::memcpy(orient_direct, direct, sizeof direct);
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) orient_ortho[j][k] = orient_direct[k][j];
    double s = V != 0.0 ? V : 1.0;
    calc_cross_product(orient_direct[1], orient_direct[2], s, orient_recip[0]);
    calc_cross_product(orient_direct[2], orient_direct[0], s, orient_recip[1]);
    calc_cross_product(orient_direct[0], orient_direct[1], s, orient_recip[2]);
}

void calc_orient_rows(const float view[16])
{
    std::memcpy(orient_view, view, sizeof orient_view);
    // Row i of the rotation is the Cartesian unit vector r of screen axis i.
    // As a lattice direction [uvw] it is O^-1 r, whose components are the
    // products with the reciprocal vectors (u = a*.r); as the normal of a
    // plane (hkl) it is O^T r, the products with the cell vectors (h = a.r).
    for (int i = 0; i < 3; ++i) {
        const double r[3] = {view[i], view[i + 4], view[i + 8]};
        for (int k = 0; k < 3; ++k) {
            const double *rec = orient_recip[k], *dir = orient_direct[k];
            orient_axes_uvw[i][k] = rec[0] * r[0] + rec[1] * r[1] + rec[2] * r[2];
            orient_axes_hkl[i][k] = dir[0] * r[0] + dir[1] * r[1] + dir[2] * r[2];
        }
        normalize_vector(orient_axes_uvw[i]);
        normalize_vector(orient_axes_hkl[i]);
    }
}

void init_orient_dialog_param(const float view[16], const float cell[6])
{
    std::memcpy(orient_start_view, view, sizeof orient_start_view);
    std::memcpy(orient_cell, cell, sizeof orient_cell);
    calc_orient_cell();
    calc_orient_rows(view);
}

bool calc_orient_view(const int f[3], const int g[3], int projection, int manual_up)
{
    const double(*first)[3] = projection == 0 ? orient_direct : orient_recip;
    const double(*second)[3] = projection == 0 ? orient_recip : orient_direct;
    double D[3], U[3], X[3];
    for (int j = 0; j < 3; ++j) {
        D[j] = f[0] * first[0][j] + f[1] * first[1][j] + f[2] * first[2][j];
        U[j] = g[0] * second[0][j] + g[1] * second[1][j] + g[2] * second[2][j];
    }
    bool accepted = true;
    if (manual_up && std::fabs(calc_cos_angle(D, U)) >= 0.1) {
        accepted = false;
        manual_up = 0;
    }
    if (!manual_up) {
        double dx = D[0], dy = D[1], dz = D[2];
        if (std::fabs(dx) <= 0.01 && std::fabs(dy) <= 0.01) {
            U[0] = 0; U[1] = 1; U[2] = 0;
        } else if (std::fabs(dx) <= 0.01 && std::fabs(dz) <= 0.01) {
            U[0] = 1; U[1] = 0; U[2] = 0;
        } else if (std::fabs(dy) <= 0.01 && std::fabs(dz) <= 0.01) {
            U[0] = 0; U[1] = 1; U[2] = 0;
        } else {
            U[0] = dy; U[1] = -dx; U[2] = 0;
        }
    }
    calc_cross_product(U, D, 1.0, X);
    // The upward row is made perpendicular to the view (U = D x X), so the
    // matrix stays a rotation when the upward direction is only nearly
    // perpendicular to it (a manual choice within the 0.1 cosine limit, or
    // the automatic one of a direction close to an axis).
    calc_cross_product(D, X, 1.0, U);
    normalize_vector(D);
    normalize_vector(U);
    normalize_vector(X);
    float* m = orient_new_view;
    for (int k = 0; k < 3; ++k) {
        m[4 * k + 0] = float(X[k]);
        m[4 * k + 1] = float(U[k]);
        m[4 * k + 2] = float(D[k]);
        m[4 * k + 3] = 0.0f;
    }
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    return accepted;
}

void get_view_point(float out[16]) { std::memcpy(out, orient_new_view, sizeof orient_new_view); }

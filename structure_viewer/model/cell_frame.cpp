/*
 * Takes fractional coordinates to display coordinates through shared globals: ortho_M from the
 * cell angles, then the cell diagonal and the scale taken from it. setOrthoMatrix has to run
 * first, then set_ortho_cell, because setOrthoXYZ and setOrigin divide by the scale it stores.
 * Atoms that are already Cartesian bypass the matrix: get_ortho_XYZ copies them and
 * get_ortho_origin centres them.
 */
#include "cell_frame.h"

#include <cmath>

#include "cell_shape.h"
#include "model_globals.h"

namespace {
constexpr double kDegToRad = 3.1415927 * (1.0 / 180.0);

// Fractional corners of the unit cell in drawing order.
constexpr float kCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                  {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}};

// ortho_M * (a x, b y, c z): the Cartesian position of a fractional point.
void to_cartesian(double x, double y, double z, double out[3])
{
    // The cell lengths enter here, so ortho_M depends on the angles alone.
    const double v[3] = {cCellX.a * x, cCellX.b * y, cCellX.c * z};
    for (int r = 0; r < 3; ++r)
        out[r] = ortho_M[r][0] * v[0] + ortho_M[r][1] * v[1] + ortho_M[r][2] * v[2];
}
}  // namespace

// Puts a along x and b in the xy plane; each column is the unit vector of one cell axis. With
// alpha = beta = 90 and gamma = 120, the b column is about (-0.5, 0.866, 0). M is filled even when
// the result is false.
bool ortho_matrix_for(double alpha, double beta, double gamma, double M[3][3])
{
    const double ca = std::cos(alpha * kDegToRad);
    const double cb = std::cos(beta * kDegToRad);
    const double cg = std::cos(gamma * kDegToRad);
    const double sb = std::sqrt(std::fmax(0.0, 1.0 - cb * cb));
    const double sg = std::sqrt(std::fmax(0.0, 1.0 - cg * cg));
    const double den = sb * sg;
    const double cas = den != 0.0 ? (cb * cg - ca) / den : 0.0;
    const double s2 = 1.0 - cas * cas;
    // Angles that fit no cell push cas beyond 1 in size. The clamp keeps the root real, while the
    // unclamped s2 makes the function return false: 30, 30, 90 gives cas = -1.73 and s2 = -2.
    const double sas = std::sqrt(std::fmax(0.0, s2));
    M[0][0] = 1.0;
    M[0][1] = cg;
    M[0][2] = cb;
    M[1][0] = 0.0;
    M[1][1] = sg;
    M[1][2] = -sb * cas;
    M[2][0] = 0.0;
    M[2][1] = 0.0;
    M[2][2] = sb * sas;
    return den > 1e-12 && s2 > 1e-12;
}

bool cell_is_valid(double a, double b, double c, double alpha, double beta, double gamma)
{
    return cell_shape_fault(a, b, c, alpha, beta, gamma).empty();
}

void setOrthoMatrix()
{
    ortho_matrix_for(cCellX.alpha, cCellX.beta, cCellX.gamma, ortho_M);
}

void setOrthoABC()
{
    double d[3];
    to_cartesian(1.0, 1.0, 1.0, d);
    for (int i = 0; i < 3; ++i) cCellX.diag[i] = static_cast<float>(d[i]);
}

// Converts uAxis and uCell in place, so both must hold fractional values on entry and a second
// call would transform them twice. The axis vectors take neither cell lengths nor scale and so
// keep their length of 0.08.
void setOrthoUCell_and_UAxis()
{
    for (int r = 0; r < 3; ++r) {
        const double v[3] = {uAxis[r][0], uAxis[r][1], uAxis[r][2]};
        for (int k = 0; k < 3; ++k)
            uAxis[r][k] = static_cast<float>(ortho_M[k][0] * v[0] + ortho_M[k][1] * v[1] + ortho_M[k][2] * v[2]);
    }
    const double inv = 1.0 / cCellX.scale;
    for (auto &corner : uCell) {
        double c[3];
        to_cartesian(corner[0], corner[1], corner[2], c);
        for (int k = 0; k < 3; ++k) corner[k] = static_cast<float>(inv * c[k]);
    }
}

void set_ortho_cell()
{
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) uCell[i][k] = kCorners[i][k];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) uAxis[r][k] = (r == k) ? 0.08f : 0.0f;
    setOrthoABC();
    // Dividing by the largest diagonal component brings it to 1: a diagonal of (5, 10, 20) becomes
    // (0.25, 0.5, 1).
    float s = cCellX.diag[0];
    if (cCellX.diag[1] > s) s = cCellX.diag[1];
    if (cCellX.diag[2] > s) s = cCellX.diag[2];
    cCellX.scale = s;
    setOrthoUCell_and_UAxis();
}

// Overwrites the fractional positions in m, so it may run only once after each fill.
void setOrthoXYZ()
{
    const double inv = 1.0 / cCellX.scale;
    for (int i = 0; i < nXYZ; ++i) {
        double c[3];
        to_cartesian(m[i].x, m[i].y, m[i].z, c);
        m[i].x = static_cast<float>(inv * c[0]);
        m[i].y = static_cast<float>(inv * c[1]);
        m[i].z = static_cast<float>(inv * c[2]);
    }
}

void setOrigin()
{
    const double inv = 1.0 / cCellX.scale;
    for (int k = 0; k < 3; ++k) {
        const double lo = range[2 * k], hi = range[2 * k + 1];
        // The bracket reduces to -(lo + hi) / 2: a range of -0.5 to 1.5 gives -0.5.
        origin[k] = static_cast<float>(((hi - lo) * (-0.5) - lo) * inv * cCellX.diag[k]);
    }
}

// The box and its centre stay unscaled, unlike uCell. Corners 4 to 7 also follow another order
// than kCorners, so indices are not interchangeable.
void set_boundaries_ortho_XYZ()
{
    const float xs[2] = {range[0], range[1]}, ys[2] = {range[2], range[3]}, zs[2] = {range[4], range[5]};
    // (xmin,ymin,zmin) (xmax,ymin,zmin) (xmax,ymin,zmax) (xmin,ymin,zmax)
    // (xmin,ymax,zmin) (xmax,ymax,zmin) (xmax,ymax,zmax) (xmin,ymax,zmax)
    static constexpr int pick[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                       {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i) {
        double c[3];
        to_cartesian(xs[pick[i][0]], ys[pick[i][1]], zs[pick[i][2]], c);
        for (int k = 0; k < 3; ++k) o_range[i][k] = static_cast<float>(c[k]);
    }
    double c[3];
    to_cartesian((range[0] + range[1]) * 0.5, (range[2] + range[3]) * 0.5, (range[4] + range[5]) * 0.5, c);
    for (int k = 0; k < 3; ++k) o_center[k] = static_cast<float>(c[k]);
}

void get_ortho_origin()
{
    // The starting bounds assume coordinates within 100000 in size, so the first atom replaces
    // both.
    float lo[3] = {100000.f, 100000.f, 100000.f}, hi[3] = {-100000.f, -100000.f, -100000.f};
    if (nAtom <= 0) {
        origin[0] = origin[1] = origin[2] = 0.f;
        return;
    }
    for (int i = 0; i < nAtom; ++i) {
        const float v[3] = {lAtom[i].x, lAtom[i].y, lAtom[i].z};
        for (int k = 0; k < 3; ++k) {
            if (v[k] < lo[k]) lo[k] = v[k];
            if (v[k] > hi[k]) hi[k] = v[k];
        }
    }
    for (int k = 0; k < 3; ++k) origin[k] = -0.5f * (lo[k] + hi[k]);
}

void get_ortho_XYZ()
{
    // Atoms beyond the limit are left out, and nXYZ then ends below nAtom.
    const int n = nAtom < MAX_NUM_OF_ATOMS ? nAtom : MAX_NUM_OF_ATOMS;
    for (int i = 0; i < n; ++i) {
        m[i].site = i;
        m[i].x = lAtom[i].x;
        m[i].y = lAtom[i].y;
        m[i].z = lAtom[i].z;
        m[i].state = 'y';
        m[i].has_spin = 0;
        m[i].spin[0] = 0.f;
        m[i].spin[1] = 0.f;
        m[i].spin[2] = 1.f;
    }
    nXYZ = n;
}

float maxf(float a, float b, float c)
{
    float r = a > b ? a : b;
    return r > c ? r : c;
}

float minf(float a, float b, float c)
{
    float r = a < b ? a : b;
    return r < c ? r : c;
}

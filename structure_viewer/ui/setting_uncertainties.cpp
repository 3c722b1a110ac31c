// Standard uncertainties of the working copy through the monoclinic steps.
#include "setting_uncertainties.h"

#include <cmath>
#include <cstring>

#include "editor_working_copy.h"

namespace {

constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;

// The covariances the last step left, with the values it stored: they are
// carried on only while the working copy still holds those values. Every
// member is zero-initialised so that the tables are constant-initialised
// (left in untouched zero pages) rather than filled at every start-up.
struct CarriedCell {
    bool valid = false;
    float cell[6]{}, su[6]{};
    double cov[6][6]{};
};
struct CarriedRow {
    bool valid = false;
    float xyz[3]{}, su[3]{};
    double cov[3][3]{};
};
CarriedCell carried_cell;
CarriedRow carried_rows[MAX_ATOMS_IN_ASYMM];

bool same(const float *a, const float *b, int n) { return std::memcmp(a, b, sizeof(float) * size_t(n)) == 0; }

void row_values(const atomtypetag &r, float xyz[3], float su[3])
{
    xyz[0] = r.x, xyz[1] = r.y, xyz[2] = r.z;
    su[0] = r.sx, su[1] = r.sy, su[2] = r.sz;
}

// The covariance of row i: the carried one while the row is as stored,
// else the s.u. alone.
void row_covariance(int i, double cov[3][3])
{
    float xyz[3], su[3];
    row_values(edit_atoms[i], xyz, su);
    const CarriedRow &c = carried_rows[i];
    if (c.valid && same(c.xyz, xyz, 3) && same(c.su, su, 3)) {
        std::memcpy(cov, c.cov, sizeof c.cov);
        return;
    }
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) cov[j][k] = j == k ? double(su[j]) * su[j] : 0.0;
}

// out = M in M^T (N = 3 or 6); out may be in.
template <int N>
void congruence(const double (&M)[N][N], const double (&in)[N][N], double (&out)[N][N])
{
    double t[N][N], r[N][N];
    for (int i = 0; i < N; ++i)
        for (int k = 0; k < N; ++k) {
            double s = 0.0;
            for (int j = 0; j < N; ++j) s += M[i][j] * in[j][k];
            t[i][k] = s;
        }
    for (int i = 0; i < N; ++i)
        for (int k = 0; k < N; ++k) {
            double s = 0.0;
            for (int j = 0; j < N; ++j) s += t[i][j] * M[k][j];
            r[i][k] = s;
        }
    std::memcpy(out, r, sizeof r);
}

float su_of(double variance) { return variance > 0.0 ? float(std::sqrt(variance)) : 0.0f; }

// The metric a_i . a_j of a cell and its derivatives by each of the six
// parameters (angles in degrees).
void metric_and_derivatives(const double p[6], double G[3][3], double dG[6][3][3])
{
    const double a[3] = {p[0], p[1], p[2]};
    double cs[3], sn[3];  // cos and sin of alpha, beta, gamma
    for (int k = 0; k < 3; ++k) {
        cs[k] = std::cos(p[3 + k] * kRadPerDeg);
        sn[k] = std::sin(p[3 + k] * kRadPerDeg);
    }
    // the angle between axes i and j is angle 3 - i - j (alpha for b, c)
    std::memset(dG, 0, sizeof(double) * 6 * 9);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double c = i == j ? 1.0 : cs[3 - i - j];
            G[i][j] = a[i] * a[j] * c;
            dG[i][i][j] += a[j] * c;
            dG[j][i][j] += a[i] * c;
            if (i != j) dG[3 + (3 - i - j)][i][j] = -a[i] * a[j] * sn[3 - i - j] * kRadPerDeg;
        }
}

}  // namespace

void cell_change_jacobian(const double cell[6], const double P[3][3], double J[6][6])
{
    double G[3][3], dG[6][3][3], Pm[3][3];
    metric_and_derivatives(cell, G, dG);
    std::memcpy(Pm, P, sizeof Pm);
    double Gn[3][3];
    congruence<3>(Pm, G, Gn);
    double len[3];
    for (int i = 0; i < 3; ++i) len[i] = std::sqrt(Gn[i][i]);
    for (int q = 0; q < 6; ++q) {
        double d[3][3];
        congruence<3>(Pm, dG[q], d);
        double dlen[3];
        for (int i = 0; i < 3; ++i) {
            dlen[i] = len[i] > 0.0 ? d[i][i] / (2.0 * len[i]) : 0.0;
            J[i][q] = dlen[i];
        }
        // new angle 3 + k between the axes i and j other than k
        for (int k = 0; k < 3; ++k) {
            const int i = (k + 1) % 3, j = (k + 2) % 3;
            const double ll = len[i] * len[j];
            double dangle = 0.0;
            if (ll > 0.0) {
                const double c = Gn[i][j] / ll;
                const double s = std::sqrt(std::fmax(0.0, 1.0 - c * c));
                const double dc = d[i][j] / ll - c * (dlen[i] / len[i] + dlen[j] / len[j]);
                if (s > 1e-12) dangle = -dc / s / kRadPerDeg;
            }
            J[3 + k][q] = dangle;
        }
    }
}

void forget_carried_uncertainties()
{
    carried_cell.valid = false;
    for (CarriedRow &r : carried_rows) r.valid = false;
}

SettingUncertainties::SettingUncertainties(int free_angle)
{
    if (carried_cell.valid && same(carried_cell.cell, edit_cell, 6) && same(carried_cell.su, edit_cell_su, 6)) {
        std::memcpy(cell_, carried_cell.cov, sizeof cell_);
    } else {
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k) cell_[j][k] = 0.0;
        for (int k = 0; k < 6; ++k)
            if (k < 3 || k == free_angle) cell_[k][k] = double(edit_cell_su[k]) * edit_cell_su[k];
    }
    const int n = edit_atom_count < MAX_ATOMS_IN_ASYMM ? edit_atom_count : MAX_ATOMS_IN_ASYMM;
    for (int i = 0; i < n; ++i) {
        double cov[3][3];
        row_covariance(i, cov);
        CarriedRow &c = carried_rows[i];
        std::memcpy(c.cov, cov, sizeof cov);
    }
}

void SettingUncertainties::step(const float old_cell[6], const matrtag &P, bool rows_too)
{
    double p[6], Pd[3][3], J[6][6];
    for (int k = 0; k < 6; ++k) p[k] = old_cell[k];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) Pd[r][k] = P.m[3 * r + k];
    cell_change_jacobian(p, Pd, J);
    congruence<6>(J, cell_, cell_);
    if (!rows_too) return;
    // x' = Q^T x with Q = P^-1
    const matrtag C = TM(RM(P));
    double Cd[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) Cd[r][k] = C.m[3 * r + k];
    const int n = edit_atom_count < MAX_ATOMS_IN_ASYMM ? edit_atom_count : MAX_ATOMS_IN_ASYMM;
    for (int i = 0; i < n; ++i) congruence<3>(Cd, carried_rows[i].cov, carried_rows[i].cov);
}

void SettingUncertainties::store(int free_angle, bool rows_too) const
{
    for (int k = 0; k < 6; ++k) edit_cell_su[k] = k < 3 || k == free_angle ? su_of(cell_[k][k]) : 0.0f;
    carried_cell.valid = true;
    std::memcpy(carried_cell.cell, edit_cell, sizeof carried_cell.cell);
    std::memcpy(carried_cell.su, edit_cell_su, sizeof carried_cell.su);
    std::memcpy(carried_cell.cov, cell_, sizeof cell_);
    for (int k = 0; k < 6; ++k)
        if (!(k < 3 || k == free_angle))
            for (int j = 0; j < 6; ++j) carried_cell.cov[k][j] = carried_cell.cov[j][k] = 0.0;
    if (!rows_too) return;
    const int n = edit_atom_count < MAX_ATOMS_IN_ASYMM ? edit_atom_count : MAX_ATOMS_IN_ASYMM;
    for (int i = 0; i < n; ++i) {
        atomtypetag &r = edit_atoms[i];
        CarriedRow &c = carried_rows[i];
        r.sx = su_of(c.cov[0][0]);
        r.sy = su_of(c.cov[1][1]);
        r.sz = su_of(c.cov[2][2]);
        row_values(r, c.xyz, c.su);
        c.valid = true;
    }
}

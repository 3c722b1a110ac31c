// Distances, angles and torsion angles with s.u. by first-order propagation.
#include "measurements.h"

#include <cmath>
#include <cstdio>
#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "cell_frame.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "space_groups.h"
#include "symmetry_text.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

void cross(const double a[3], const double b[3], double c[3])
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const double a[3]) { return std::sqrt(dot(a, a)); }

// Cartesian position (Å) of fractional f in the cell.
void cartesian(const double M[3][3], const double cell[6], const double f[3], double r[3])
{
    const double s[3] = {f[0] * cell[0], f[1] * cell[1], f[2] * cell[2]};
    for (int i = 0; i < 3; ++i) r[i] = M[i][0] * s[0] + M[i][1] * s[1] + M[i][2] * s[2];
}

// The quantity of n atoms at fractional positions f; a torsion angle keeps
// its sign here (atan2 keeps it smooth through 180 degrees).
double quantity(QuantityKind kind, const std::vector<std::array<double, 3>> &f, const double cell[6])
{
    double M[3][3];
    ortho_matrix_for(cell[3], cell[4], cell[5], M);
    double r[4][3];
    for (size_t k = 0; k < f.size() && k < 4; ++k) cartesian(M, cell, f[k].data(), r[k]);
    double u[3], v[3], w[3];
    switch (kind) {
    case QUANTITY_DISTANCE:
        for (int i = 0; i < 3; ++i) u[i] = r[0][i] - r[1][i];
        return norm(u);
    case QUANTITY_ANGLE: {
        for (int i = 0; i < 3; ++i) {
            u[i] = r[0][i] - r[1][i];
            v[i] = r[2][i] - r[1][i];
        }
        double c[3];
        cross(u, v, c);
        return std::atan2(norm(c), dot(u, v)) / kDeg;
    }
    case QUANTITY_TORSION: {
        for (int i = 0; i < 3; ++i) {
            u[i] = r[1][i] - r[0][i];
            v[i] = r[2][i] - r[1][i];
            w[i] = r[3][i] - r[2][i];
        }
        double n1[3], n2[3], m1[3];
        cross(u, v, n1);
        cross(v, w, n2);
        cross(n1, v, m1);
        const double lv = norm(v);
        return std::atan2(dot(m1, n2) / lv, dot(n1, n2)) / kDeg;
    }
    }
    return 0.0;
}

// Difference of two values of the quantity; torsion angles wrap at 180.
double difference(QuantityKind kind, double a, double b)
{
    double d = a - b;
    if (kind == QUANTITY_TORSION) d -= 360.0 * std::floor((d + 180.0) / 360.0);
    return d;
}

std::string label_of(int site)
{
    if (site < 0 || site >= MAX_ATOMS_IN_ASYMM) return "?";
    const atomtypetag &a = lAtom[site];
    return std::string(a.label, strnlen(a.label, sizeof a.label));
}

std::string element_of(int site)
{
    if (site < 0 || site >= MAX_ATOMS_IN_ASYMM) return "";
    const atomtypetag &a = lAtom[site];
    return std::string(a.element, strnlen(a.element, sizeof a.element));
}

const float *cell_values() { return &cCellX.a; }
const float *cell_sus() { return &cCellX.sa; }

// Fractional coordinates of the Cartesian position c (Å) in cell[6].
void fractional_of_cartesian(const double c[3], const float *cell, double f[3])
{
    double M[3][3];
    ortho_matrix_for(cell[3], cell[4], cell[5], M);
    const double det = M[0][0] * M[1][1] * M[2][2];  // upper triangular
    double inv[3][3];
    inverse_by_adjugate(M, det, inv);
    for (int k = 0; k < 3; ++k) f[k] = (inv[k][0] * c[0] + inv[k][1] * c[1] + inv[k][2] * c[2]) / cell[k];
}

// An atom of the propagation from displayed atom i.
SuAtom su_atom(int i)
{
    SuAtom a{};
    const atomtag &at = m[i];
    const double s = cCellX.scale;
    const double c[3] = {at.x * s, at.y * s, at.z * s};
    fractional_of_cartesian(c, cell_values(), a.f);
    a.site = at.site;
    float t[3];
    symmetry_in_setting(at.sym, a.R, t);
    if (at.site >= 0 && at.site < MAX_ATOMS_IN_ASYMM) {
        const atomtypetag &l = lAtom[at.site];
        a.sigma[0] = l.sx;
        a.sigma[1] = l.sy;
        a.sigma[2] = l.sz;
    }
    return a;
}

// An independent atom at model position p with fractional s.u. s.
SuAtom free_atom(vectorftag p, vectorftag s, const float *cell, float scale, int key)
{
    SuAtom a{};
    const double c[3] = {double(p.x) * scale, double(p.y) * scale, double(p.z) * scale};
    fractional_of_cartesian(c, cell, a.f);
    a.site = -1 - key;
    for (int i = 0; i < 3; ++i) a.R[i][i] = 1;
    a.sigma[0] = s.x;
    a.sigma[1] = s.y;
    a.sigma[2] = s.z;
    return a;
}

// ---- printed forms ----
// The s.u. is printed in units of the value's last decimal, with the form
// chosen from the s.u. as it will print: the form with the most decimals
// (at most `finest`) at which the s.u., rounded to that decimal, is 14 units
// or less. An s.u. that rounds to 15 or more moves one decimal up, where it
// is rounded again (a 15 is 2 there, never 1). An s.u. that rounds to
// nothing at `finest` decimals prints "(0)", one that reaches 1.0 at one
// decimal "(>1.0)".
struct Form {
    int decimals;  // decimals of the value
    int digits;    // s.u. digits, or one of the two specials below
};
constexpr int SU_ZERO = -1;  // "(0)"
constexpr int SU_OVER = -2;  // "(>1.0)"

// The s.u. rounded half up to units of the d-th decimal, a half as written
// in decimals counting as a half (0.00035 is 4 in the fourth decimal though
// its binary value lies a hair below).
double su_in_decimal(double su, int d) { return std::floor(su * std::pow(10.0, d) * (1.0 + 1e-12) + 0.5); }

Form su_form(double su, int finest)
{
    if (!(su >= 0.0) || su_in_decimal(su, finest) == 0.0) return {finest, SU_ZERO};  // NaN included
    for (int d = finest; d >= 1; --d) {
        const double n = su_in_decimal(su, d);
        if (n > 14.0) continue;
        if (d == 1 && n >= 10.0) break;
        return {d, d < finest && n < 2.0 ? 2 : int(n)};
    }
    return {1, SU_OVER};
}

// A family's value is printed `width` characters wider than its decimals.
std::string with_su(double value, double su, int finest, int width)
{
    const Form f = su_form(su, finest);
    char num[64];
    std::snprintf(num, sizeof num, "%*.*f", f.decimals + width, f.decimals, value);
    const std::string s = num;
    if (f.digits == SU_ZERO) return s + "(0)";
    if (f.digits == SU_OVER) return s + "(>1.0)";
    return s + "(" + std::to_string(f.digits) + ")";
}

void print_atom_lines(std::initializer_list<int> atoms)
{
    for (int i : atoms) std::fputs(atom_line(i).c_str(), stdout);
}

// quantity_with_su in the space group and setting of cCellX.
void quantity_in_group_of_cell(QuantityKind kind, const SuAtom *atoms, int n, const float *cell,
                               const float *cell_su, double &value, double &su)
{
    quantity_with_su(kind, atoms, n, cell, cell_su, cCellX.SGnum, cCellX.SGset, value, su);
}

}  // namespace

// Distances from "%8.5f" to "%4.1f", angles from "%8.3f" to "%6.1f".
std::string distance_with_su(double d, double su) { return with_su(d, su, 5, 3); }
std::string angle_with_su(double angle, double su) { return with_su(angle, su, 3, 5); }

int cell_free_parameters(int group, int setting, const float *cell, const float *cell_su,
                         CellFreeParameter out[6])
{
    // Parameter p of the six alone, or the parameters in `tied` moving
    // together, each with the s.u. of the first of them.
    int n = 0;
    auto add = [&](std::initializer_list<int> tied) {
        const int first = *tied.begin();
        if (!(std::fabs(cell_su[first]) > 0.0f)) return;
        CellFreeParameter &f = out[n++];
        for (double &d : f.dir) d = 0.0;
        for (int p : tied) f.dir[p] = 1.0;
        f.su = cell_su[first];
    };
    constexpr int A = 0, B = 1, C = 2, ALPHA = 3, BETA = 4, GAMMA = 5;
    constexpr float kSameAngle = 1e-4f;  // degrees
    auto right = [&](int p) { return std::fabs(cell[p] - 90.0f) < kSameAngle; };
    if (group >= 195 && group <= 230) {  // cubic
        add({A, B, C});
    } else if (group >= 143 && group <= 167 && std::fabs(cell[ALPHA] - cell[BETA]) < kSameAngle &&
               std::fabs(cell[BETA] - cell[GAMMA]) < kSameAngle) {  // rhombohedral axes
        add({A, B, C});
        add({ALPHA, BETA, GAMMA});
    } else if (group >= 75 && group <= 194) {  // tetragonal, trigonal (hexagonal axes), hexagonal
        add({A, B});
        add({C});
    } else if (group >= 16 && group <= 74) {  // orthorhombic
        add({A});
        add({B});
        add({C});
    } else if (group >= 3 && group <= 15) {  // monoclinic: the unique axis's angle is free
        add({A});
        add({B});
        add({C});
        // The setting names the unique axis, also when its angle is 90; only
        // a setting the group does not have leaves it to the cell's angles.
        switch (monoclinic_unique_axis(group, setting)) {
        case 1: add({BETA}); break;
        case 2: add({GAMMA}); break;
        default:
            if (right(ALPHA) && right(BETA) && !right(GAMMA))
                add({GAMMA});
            else if (right(BETA) && right(GAMMA) && !right(ALPHA))
                add({ALPHA});
            else
                add({BETA});
        }
    } else {  // triclinic, or a group not known: six independent parameters
        for (int p = 0; p < 6; ++p) add({p});
    }
    return n;
}

void quantity_with_su(QuantityKind kind, const SuAtom *atoms, int n, const float *cell,
                      const float *cell_su, int group, int setting, double &value, double &su)
{
    std::vector<std::array<double, 3>> f(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < 3; ++i) f[size_t(k)][size_t(i)] = atoms[k].f[i];
    double c[6];
    for (int i = 0; i < 6; ++i) c[i] = cell[i];
    const double q0 = quantity(kind, f, c);
    value = std::fabs(q0);
    double var = 0.0;
    // Coordinates: one set per site, moved in every image of that site.
    const double h = 1e-6;
    std::vector<int> done;
    for (int k = 0; k < n; ++k) {
        const int site = atoms[k].site;
        bool seen = false;
        for (int s : done) seen = seen || s == site;
        if (seen) continue;
        done.push_back(site);
        for (int j = 0; j < 3; ++j) {
            if (atoms[k].sigma[j] == 0.0) continue;
            auto plus = f, minus = f;
            for (int q = 0; q < n; ++q) {
                if (atoms[q].site != site) continue;
                for (int i = 0; i < 3; ++i) {
                    plus[size_t(q)][size_t(i)] += h * atoms[q].R[i][j];
                    minus[size_t(q)][size_t(i)] -= h * atoms[q].R[i][j];
                }
            }
            const double g = difference(kind, quantity(kind, plus, c), quantity(kind, minus, c)) / (2 * h);
            var += g * g * atoms[k].sigma[j] * atoms[k].sigma[j];
        }
    }
    // The free cell parameters of the crystal system, when they carry s.u.
    CellFreeParameter free[6];
    const int nfree = cell_free_parameters(group, setting, cell, cell_su, free);
    for (int q = 0; q < nfree; ++q) {
        double size = 1.0;
        for (int p = 0; p < 6; ++p)
            if (free[q].dir[p] != 0.0) size = std::fmax(size, std::fabs(c[p]));
        const double hp = 1e-6 * size;
        double cp[6], cm[6];
        for (int p = 0; p < 6; ++p) {
            cp[p] = c[p] + hp * free[q].dir[p];
            cm[p] = c[p] - hp * free[q].dir[p];
        }
        const double g = difference(kind, quantity(kind, f, cp), quantity(kind, f, cm)) / (2 * hp);
        var += g * g * free[q].su * free[q].su;
    }
    su = std::sqrt(var);
}

void calc_D2_esd2(vectorftag p1, vectorftag p2, vectorftag s1, vectorftag s2, float *cell,
                  float *cell_su, float scale, double &d2, double &var)
{
    const SuAtom a[2] = {free_atom(p1, s1, cell, scale, 0), free_atom(p2, s2, cell, scale, 1)};
    double d, su;
    quantity_in_group_of_cell(QUANTITY_DISTANCE, a, 2, cell, cell_su, d, su);
    d2 = d * d;
    var = su * su;
}

void calc_angle_esd2(vectorftag p1, vectorftag p2, vectorftag p3, vectorftag s1, vectorftag s2,
                     vectorftag s3, float *cell, float *cell_su, float scale, double &angle, double &su)
{
    const SuAtom a[3] = {free_atom(p1, s1, cell, scale, 0), free_atom(p2, s2, cell, scale, 1),
                         free_atom(p3, s3, cell, scale, 2)};
    quantity_in_group_of_cell(QUANTITY_ANGLE, a, 3, cell, cell_su, angle, su);
}

void calc_tors_esd2(vectorftag p1, vectorftag p2, vectorftag p3, vectorftag p4, vectorftag s1,
                    vectorftag s2, vectorftag s3, vectorftag s4, float *cell, float *cell_su, float scale,
                    double &angle, double &su)
{
    const SuAtom a[4] = {free_atom(p1, s1, cell, scale, 0), free_atom(p2, s2, cell, scale, 1),
                         free_atom(p3, s3, cell, scale, 2), free_atom(p4, s4, cell, scale, 3)};
    quantity_in_group_of_cell(QUANTITY_TORSION, a, 4, cell, cell_su, angle, su);
}

std::string atom_line(int i, const char *gap)
{
    const atomtag &a = m[i];
    vectorftag xyz{0, 0, 0};
    if (a.site >= 0 && a.site < MAX_ATOMS_IN_ASYMM) xyz = {lAtom[a.site].x, lAtom[a.site].y, lAtom[a.site].z};
    int trans[3] = {a.trans[0], a.trans[1], a.trans[2]};
    const vectorftag f = make_symmetry(a.sym, trans, xyz);
    char op[SYMMETRY_TEXT_SIZE] = "";
    get_symmetry_string(a.sym, op);
    char line[256];
    std::snprintf(line, sizeof line, "%4i %7s%3s %8.5f %8.5f %8.5f%s(%2i,%2i,%2i)+ %s\n", a.site + 1,
                  label_of(a.site).c_str(), element_of(a.site).c_str(), f.x, f.y, f.z, gap, a.trans[0],
                  a.trans[1], a.trans[2], op);
    return line;
}

MeasureResult measure_distance(int i, int j, DistanceKind kind)
{
    const SuAtom a[2] = {su_atom(i), su_atom(j)};
    MeasureResult r;
    double value;
    quantity_in_group_of_cell(QUANTITY_DISTANCE, a, 2, cell_values(), cell_sus(), value, r.su);
    // The distance itself from the displayed positions.
    const double s = cCellX.scale;
    const double d[3] = {(m[i].x - m[j].x) * s, (m[i].y - m[j].y) * s, (m[i].z - m[j].z) * s};
    r.value = norm(d);
    const std::string l1 = label_of(m[i].site), l2 = label_of(m[j].site);
    const std::string v = distance_with_su(r.value, r.su);
    r.status = "l(" + l1 + "-" + l2 + ") =" + v + " Angstrom";
    const std::string line = "l(" + l1 + "-" + l2 + ") = " + v + " Angstrom\n";
    switch (kind) {
    case DISTANCE_PAIR: std::printf("\n%s", line.c_str()); break;
    case DISTANCE_BOND: std::printf("\nBOND: %s", line.c_str()); break;
    case DISTANCE_LIGAND: std::fputs(line.c_str(), stdout); break;
    }
    if (kind != DISTANCE_LIGAND) {
        r.show_status = true;
        print_atom_lines({i, j});
    }
    return r;
}

MeasureResult measure_angle(int i, int j, int k)
{
    const SuAtom a[3] = {su_atom(i), su_atom(j), su_atom(k)};
    MeasureResult r;
    quantity_in_group_of_cell(QUANTITY_ANGLE, a, 3, cell_values(), cell_sus(), r.value, r.su);
    r.status = "phi(" + label_of(m[i].site) + "-" + label_of(m[j].site) + "-" + label_of(m[k].site) +
               ") =" + angle_with_su(r.value, r.su) + " deg";
    r.show_status = true;
    std::printf("\n%s\n", r.status.c_str());
    print_atom_lines({i, j, k});
    return r;
}

MeasureResult measure_torsion(int i, int j, int k, int l)
{
    const SuAtom a[4] = {su_atom(i), su_atom(j), su_atom(k), su_atom(l)};
    MeasureResult r;
    quantity_in_group_of_cell(QUANTITY_TORSION, a, 4, cell_values(), cell_sus(), r.value, r.su);
    r.status = "omega(" + label_of(m[i].site) + "-" + label_of(m[j].site) + "-" + label_of(m[k].site) +
               "-" + label_of(m[l].site) + ") =" + angle_with_su(r.value, r.su) + " deg";
    r.show_status = true;
    std::printf("\n%s\n", r.status.c_str());
    print_atom_lines({i, j, k, l});
    return r;
}

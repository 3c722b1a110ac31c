// Cell-setting transformations of the structure editor's working copy.
#include "setting_transforms.h"

#include <cmath>
#include <cstdio>

#include "editor_atom_table.h"
#include "editor_working_copy.h"
#include "setting_uncertainties.h"

// Factors between U and beta for the old cell and for the new cell, in the order 11, 22, 33, 12,
// 13, 23. U_Beta_trans reads them from here, so they must be set for the current step before a U
// tensor is transformed.
double edit_ubeta_old[6];
double edit_ubeta_new[6];
// A 6 by 6 grid of 3 by 3 blocks: the block row is the old setting and the block column the new
// one, both counted from 0.
int edit_ortho_blocks[18][18];

namespace {

constexpr double kPi = 3.1415927;
constexpr double kDeg = kPi * (1.0 / 180.0);
constexpr double kRad = 180.0 * (1.0 / kPi);
constexpr double kTwoPi2 = 19.7392088;

// The six orthorhombic axis settings (abc, ba-c, cab, -cba, bca, a-cb) as the
// rows new a, new b, new c in terms of the axes of setting 1.
constexpr int kOrthoSettings[6][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
};

// Block (i, j) = S_j S_i^T: the signed permutation that carries setting i
// into setting j.
struct OrthoBlocks {
    // Runs during static initialization, so the table is ready before main. The matrix rows are
    // new axes and the columns old ones: i = 0 is the identity, so block (0, 1) is the second
    // setting itself, with a' = b, b' = a, c' = -c.
    OrthoBlocks()
    {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) {
                        int v = 0;
                        for (int k = 0; k < 3; ++k) v += kOrthoSettings[j][r][k] * kOrthoSettings[i][c][k];
                        edit_ortho_blocks[3 * i + r][3 * j + c] = v;
                    }
    }
} ortho_blocks_init;

// Takes rows as written and stores them row by row, the layout in which a row of P gives one new
// axis in terms of the old ones.
matrtag matrix_of(const float (&rows)[3][3])
{
    matrtag m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[3 * r + c] = rows[r][c];
    return m;
}

// The six values come in the order 11, 22, 33, 12, 13, 23, and the off-diagonal ones are placed
// twice to make the matrix symmetric.
matrtag tensor_of(const float v[6])
{
    return matrtag{{v[0], v[3], v[4], v[3], v[1], v[5], v[4], v[5], v[2]}};
}

// Inverse of tensor_of; it reads the upper triangle only, so the lower one is taken to be equal.
void store_tensor(const matrtag &t, float v[6])
{
    v[0] = t.m[0];
    v[1] = t.m[4];
    v[2] = t.m[8];
    v[3] = t.m[1];
    v[4] = t.m[2];
    v[5] = t.m[5];
}

// The tensor rule: T' = Q^T T Q with Q = P^-1; U values go through the beta
// form with the factors of the old and of the new cell.
void transform_tensor(float v[6], matrtag P, bool is_u)
{
    matrtag T = tensor_of(v);
    // U refers to axes of reciprocal-cell length, so the plain matrix rule fits only beta. U is
    // multiplied by the old factors first and divided by the new ones afterwards; beta skips both
    // conversions.
    if (is_u) T = U_Beta_trans(0, T);
    const matrtag Q = RM(P);
    matrtag R = MM(MM(TM(Q), T), Q);
    if (is_u) R = U_Beta_trans(1, R);
    store_tensor(R, v);
}

// x' = Q^T x with Q = P^-1, then the wrap.
void transform_position(atomtypetag &row, matrtag P)
{
    // Coordinates go with the transposed inverse of the axes' matrix, so that the sum of
    // coordinate times axis still gives the same point, apart from whole cells removed by the
    // wrap.
    const matrtag C = TM(RM(P));
    // All three old values are read before the row is written, as each new coordinate may need all
    // of them.
    const double x = row.x, y = row.y, z = row.z;
    float out[3];
    for (int k = 0; k < 3; ++k)
        out[k] = wrap_coordinate(static_cast<float>(C.m[3 * k] * x + C.m[3 * k + 1] * y + C.m[3 * k + 2] * z));
    row.x = out[0];
    row.y = out[1];
    row.z = out[2];
}

// Rejects NaN and infinity as well as zero and negative values, so the result can be divided by.
bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

// Back to one whole cell: 0 to 1 along each axis.
void reset_range()
{
    static const float full[6] = {0, 1, 0, 1, 0, 1};
    for (int k = 0; k < 6; ++k) edit_range[k] = full[k];
}

// Factors of the old cell (before) and of the new one (after) for U values;
// a conversion needs both cells to have a volume.
bool factors_for(const float old_cell[6], const float new_cell[6])
{
    return ubeta_factors(old_cell, edit_ubeta_old) && ubeta_factors(new_cell, edit_ubeta_new);
}

// No tensor work when the atom parameters are to stay or there are no rows. `always` lifts just
// the third condition, that the rows are in anisotropic form.
bool rows_take_tensors(bool always)
{
    return edit_update_params && edit_atom_count > 0 && (always || edit_aniso == 1);
}

void report_refused(const char *what)
{
    std::printf("The setting was not changed: %s\n", what);
    std::fflush(stdout);
}

// ---- monoclinic steps ----

double law_of_cosines(double a, double b, double angle_deg)
{
    // The sign is plus because this is the length of the vector sum of two cell edges, not the
    // third side across their angle: 3 and 4 at 90 degrees give 5, and 5 and 5 at 120 degrees give
    // 5.
    return std::sqrt(a * a + b * b + 2.0 * a * b * std::cos(angle_deg * kDeg));
}

// acos in degrees of a triangle's cosine; rounding may take it past +-1.
double triangle_angle(double cosine)
{
    if (cosine > 1.0) cosine = 1.0;
    if (cosine < -1.0) cosine = -1.0;
    return std::acos(cosine) * kRad;
}

// One step between neighbouring settings of a six-setting group: the new
// axes P and the new cell. False for a cell whose sum vector has no length.
bool mono6_step(int p, int n, const float in[6], float out[6], float (&P)[3][3])
{
    // In each branch one new axis is minus the sum of two old ones, and the other two are old axes
    // relabelled. The new angle is 180 minus the part of the old angle that lies between the sum
    // and the kept edge.
    const double a = in[0], b = in[1], c = in[2], al = in[3], be = in[4], ga = in[5];
    for (int k = 0; k < 6; ++k) out[k] = in[k];
    auto set_p = [&P](std::initializer_list<float> v) {
        auto it = v.begin();
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) P[r][k] = *it++;
    };
    if ((p == 1 && n == 2) || (p == 2 && n == 3)) {
        // Example for 1 to 2: a = 3, c = 4 and 90 degrees give L = 5 and a cosine of (16 - 9 + 25)
        // / 40 = 0.8, so th is 36.87. The new cell has a = 5, c = 3 and an angle of 126.87
        // degrees.
        const double L = law_of_cosines(a, c, be);
        if (!finite_positive(L)) return false;
        const double th = triangle_angle((c * c - a * a + L * L) / (2.0 * L * c));
        set_p({-1, 0, -1, 0, 1, 0, 1, 0, 0});
        out[0] = float(L), out[2] = float(a), out[4] = float(180.0 - be + th);
    } else if ((p == 2 && n == 1) || (p == 3 && n == 2)) {
        const double L = law_of_cosines(a, c, be);
        if (!finite_positive(L)) return false;
        const double th = triangle_angle((a * a - c * c + L * L) / (2.0 * a * L));
        set_p({0, 0, 1, 0, 1, 0, -1, 0, -1});
        out[0] = float(c), out[2] = float(L), out[4] = float(180.0 - be + th);
    } else if (p == 3 && n == 4) {
        // Between settings 3 and 4 the oblique angle also changes place, from out[4] to out[5],
        // because old b becomes the new c.
        const double L = law_of_cosines(a, c, be);
        if (!finite_positive(L)) return false;
        const double th = triangle_angle((c * c - a * a + L * L) / (2.0 * L * c));
        set_p({1, 0, 0, -1, 0, -1, 0, 1, 0});
        out[1] = float(L), out[2] = float(b);
        out[3] = float(ga), out[4] = float(al), out[5] = float(180.0 - be + th);
    } else if (p == 4 && n == 3) {
        // The way back from 4 to 3: the sum vector becomes c again, and the oblique angle returns
        // to out[4].
        const double L = law_of_cosines(a, b, ga);
        if (!finite_positive(L)) return false;
        const double th = triangle_angle((b * b - a * a + L * L) / (2.0 * b * L));
        set_p({1, 0, 0, 0, 0, 1, -1, -1, 0});
        out[1] = float(c), out[2] = float(L);
        out[3] = float(be), out[4] = float(180.0 - ga + th), out[5] = float(al);
    } else if ((p == 4 && n == 5) || (p == 5 && n == 6)) {
        const double L = law_of_cosines(a, b, ga);
        if (!finite_positive(L)) return false;
        const double th = triangle_angle((a * a - b * b + L * L) / (2.0 * a * L));
        set_p({0, 1, 0, -1, -1, 0, 0, 0, 1});
        out[0] = float(b), out[1] = float(L), out[5] = float(180.0 - ga + th);
    } else if ((p == 5 && n == 4) || (p == 6 && n == 5)) {
        const double L = law_of_cosines(a, b, ga);
        if (!finite_positive(L)) return false;
        const double th = triangle_angle((b * b - a * a + L * L) / (2.0 * b * L));
        set_p({-1, -1, 0, 1, 0, 0, 0, 0, 1});
        out[0] = float(L), out[1] = float(a), out[5] = float(180.0 - ga + th);
    } else {
        // Only neighbours are handled; update_monoclinic_param reaches a distant setting by a
        // chain of these steps.
        return false;
    }
    return true;
}

// The step of a two-setting group: a relabelling of the axes.
void mono2_step(int n, const float in[6], float out[6], float (&P)[3][3])
{
    // 1 -> 2: a' = c, b' = a, c' = b; 2 -> 1: a' = b, b' = c, c' = a.
    static const int to2[3] = {2, 0, 1}, to1[3] = {1, 2, 0};
    // src[r] is the old axis that becomes new axis r. An angle carries the index of the axis it
    // lies opposite, so the same table moves lengths and angles: for n = 2 the new alpha is the
    // old gamma.
    const int *src = n == 2 ? to2 : to1;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) P[r][k] = k == src[r] ? 1.0f : 0.0f;
        out[r] = in[src[r]];
        out[3 + r] = in[3 + src[r]];
    }
}

// Carries every row through P (coordinates always, tensors when `tensors`).
void transform_rows(matrtag P, bool tensors, bool is_u)
{
    // For U values edit_ubeta_old and edit_ubeta_new must already belong to this same step.
    for (int i = 0; i < edit_atom_count; ++i) {
        atomtypetag &row = edit_atoms[i];
        transform_position(row, P);
        if (tensors) transform_tensor(row.aniso, P, is_u);
    }
}

}  // namespace

bool ubeta_factors(const float cell[6], double f[6])
{
    const double ca = std::cos(cell[3] * kDeg), cb = std::cos(cell[4] * kDeg), cg = std::cos(cell[5] * kDeg);
    const double sa = std::sin(cell[3] * kDeg), sb = std::sin(cell[4] * kDeg), sg = std::sin(cell[5] * kDeg);
    // The square of the volume of a cell with unit edges. Angles that cannot form a cell make it
    // negative; it is then taken as 0 and the function fails.
    const double root = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    const double V = double(cell[0]) * cell[1] * cell[2] * std::sqrt(root > 0.0 ? root : 0.0);
    // A failure leaves all six factors at zero, so a caller must not go on to convert U with them.
    for (int k = 0; k < 6; ++k) f[k] = 0.0;
    if (!finite_positive(V)) return false;
    const double as = cell[1] * cell[2] * sa / V, bs = cell[0] * cell[2] * sb / V, cs = cell[0] * cell[1] * sg / V;
    // Products of reciprocal edge lengths. Each factor is 2 pi squared times one of them, which is
    // what turns U into beta.
    const double v[6] = {as * as, bs * bs, cs * cs, as * bs, as * cs, bs * cs};
    for (int k = 0; k < 6; ++k) {
        f[k] = kTwoPi2 * v[k];
        if (!finite_positive(f[k])) {
            for (int j = 0; j < 6; ++j) f[j] = 0.0;
            return false;
        }
    }
    return true;
}

// The same calculation for the cell now in edit_cell: 0 fills the old factors, any other value the
// new ones.
bool calc_U_Beta_trans_coefficients(int which)
{
    return ubeta_factors(edit_cell, which == 0 ? edit_ubeta_old : edit_ubeta_new);
}

matrtag U_Beta_trans(int which, matrtag T)
{
    // index of the factor of each matrix element (row by row)
    static const int idx[9] = {0, 3, 4, 3, 1, 5, 4, 5, 2};
    // Both halves of the result are computed from the upper triangle, so rounding in the matrix
    // products cannot leave it unsymmetric.
    static const int upper[9] = {0, 1, 2, 1, 4, 5, 2, 5, 8};
    matrtag R;
    for (int e = 0; e < 9; ++e) {
        const double v = T.m[upper[e]];
        // Direction 0 multiplies by the old cell's factors, U to beta; otherwise the new cell's
        // factors divide, beta to U.
        R.m[e] = float(which == 0 ? v * edit_ubeta_old[idx[e]] : v / edit_ubeta_new[idx[e]]);
    }
    return R;
}

// row and column give the top left corner of a block, so they are multiples of 3. The inputs
// arrive by value, so the outputs may be the same variables. With absolute = 1 the signs are
// dropped, as lengths and uncertainties need.
void make_trasformation(int absolute, int row, int column, float x, float y, float z, float &xo, float &yo,
                        float &zo)
{
    const float in[3] = {x, y, z};
    float out[3];
    for (int r = 0; r < 3; ++r) {
        int v = 0;
        float s = 0.0f;
        for (int k = 0; k < 3; ++k) {
            v = edit_ortho_blocks[row + r][column + k];
            s += float(v) * in[k];
        }
        out[r] = absolute == 1 ? std::fabs(s) : s;
    }
    xo = out[0];
    yo = out[1];
    zo = out[2];
}

float wrap_coordinate(float v)
{
    // One shift brings values from -1 up to below 2 into the cell. The second test must follow the
    // first: a tiny negative value plus 1 can round to exactly 1, which then becomes 0.
    if (v < 0.0f) v += 1.0f;
    if (v >= 1.0f) v -= 1.0f;
    return v;
}

bool update_rhombohedral_param()
{
    const int p = edit_prev_setting, n = edit_setting;
    const bool is_u = edit_btype[0] == 0;
    // Setting 1 has hexagonal axes and setting 2 rhombohedral ones. Without a change between them
    // only the open boxes, the range and the shown row are renewed.
    const bool change = p != n && (p == 1 || p == 2) && (n == 1 || n == 2);
    float cell[6];
    for (int k = 0; k < 6; ++k) cell[k] = edit_cell[k];
    if (change && p == 1) {
        // Example: a = 10 and c = 12.247 give r * r = 1.5, so the cosine is 0, the angle 90
        // degrees and the new edge 10 * sqrt(4.5) / 3 = 7.071.
        const double r = double(cell[2]) / cell[0];
        const double ar = cell[0] * std::sqrt(3.0 + r * r) * (1.0 / 3.0);
        const double ca = (r * r - 1.5) / (r * r + 3.0);
        cell[0] = cell[1] = cell[2] = float(ar);
        cell[3] = cell[4] = cell[5] = float(std::acos(ca) * kRad);
    } else if (change) {
        const double t = std::cos(cell[3] * kDeg);
        // The first root needs a cosine above -0.5, an angle below 120 degrees; the second needs
        // an angle that is not zero. Written with `!`, the tests also catch NaN.
        if (!(6.0 * t + 3.0 > 0.0) || !(2.0 - 2.0 * t > 0.0)) {
            report_refused("a rhombohedral angle of 120 degrees or more has no hexagonal cell");
            return false;
        }
        const double a = cell[0];
        cell[0] = cell[1] = float(a * std::sqrt(2.0 - 2.0 * t));
        cell[2] = float(a * std::sqrt(6.0 * t + 3.0));
        cell[3] = cell[4] = 90.0f;
        cell[5] = 120.0f;
    }
    const bool tensors = change && rows_take_tensors(false);
    if (is_u) {
        // Factors of the cell before and after, whenever the values are U.
        const bool ok = factors_for(edit_cell, cell);
        if (!ok && tensors) {
            report_refused("the cell has no volume, so U cannot be carried to the new axes");
            return false;
        }
    }
    // boxes: rhombohedral axes a and alpha, hexagonal axes a and c
    for (int k = 0; k < 6; ++k) edit_cell_on[k] = 0;
    edit_cell_on[0] = 1;
    edit_cell_on[n == 2 ? 3 : 2] = 1;
    if (change) {
        for (int k = 0; k < 6; ++k) edit_cell[k] = cell[k];
        edit_cell_su[0] = edit_cell_su[1] = edit_cell_su[2];
        edit_cell_su[3] = edit_cell_su[4] = edit_cell_su[5];
    }
    reset_range();
    if (!edit_update_params) return true;
    if (change && edit_atom_count > 0) {
        // Rows are new axes in terms of old ones, used for the tensors. The coordinates below use
        // the transposed inverse written out: hexagonal (0, 0, 0.5) becomes (0.5, 0.5, 0.5), and
        // the other branch takes it back.
        const float hex_to_rh[3][3] = {
            {0.6666667f, 0.33333334f, 0.33333334f},
            {-0.33333334f, 0.33333334f, 0.33333334f},
            {-0.33333334f, -0.6666667f, 0.33333334f}};
        const float rh_to_hex[3][3] = {{1, -1, 0}, {0, 1, -1}, {1, 1, 1}};
        for (int i = 0; i < edit_atom_count; ++i) {
            atomtypetag &row = edit_atoms[i];
            const double x = row.x, y = row.y, z = row.z;
            if (p == 1) {
                row.x = wrap_coordinate(float(x + z));
                row.y = wrap_coordinate(float(-x + y + z));
                row.z = wrap_coordinate(float(-y + z));
            } else {
                row.x = wrap_coordinate(float((2.0 * x - y - z) / 3.0));
                row.y = wrap_coordinate(float((x + y - 2.0 * z) / 3.0));
                row.z = wrap_coordinate(float((x + y + z) / 3.0));
            }
            if (tensors) transform_tensor(row.aniso, matrix_of(p == 1 ? hex_to_rh : rh_to_hex), is_u);
        }
    }
    edit_show_current_row();
    return true;
}

void update_orthorombic_param()
{
    if (edit_mode != 1) return;
    const int i = edit_prev_setting - 6 * edit_origin, j = edit_setting;
    if (i < 1 || i > 6 || j < 1 || j > 6) return;
    // Settings count from 1 and the blocks from 0, three lines apiece: from setting 2 to setting 3
    // the corner is at row 3, column 6.
    const int row = 3 * (i - 1), col = 3 * (j - 1);
    float *c = edit_cell, *s = edit_cell_su;
    make_trasformation(1, row, col, c[0], c[1], c[2], c[0], c[1], c[2]);
    make_trasformation(1, row, col, s[0], s[1], s[2], s[0], s[1], s[2]);
    // new axis k takes old axis p[k] with the sign sg[k]
    int p[3], sg[3];
    for (int k = 0; k < 3; ++k) {
        const int *M = edit_ortho_blocks[row + k] + col;
        // Each row has a single entry of 1 or -1, so the weighted sum names its column: (0, 0, -1)
        // gives -3, hence p = 2 and sg = -1.
        p[k] = std::abs(M[0] + 2 * M[1] + 3 * M[2]) - 1;
        sg[k] = M[p[k]];
    }
    for (int a = 0; a < edit_atom_count; ++a) {
        atomtypetag &r = edit_atoms[a];
        // The matrix that turns the axes also turns the coordinates, because a signed permutation
        // equals its own transposed inverse.
        make_trasformation(0, row, col, r.x, r.y, r.z, r.x, r.y, r.z);
        make_trasformation(1, row, col, r.sx, r.sy, r.sz, r.sx, r.sy, r.sz);
        if (edit_aniso == 1) {
            const matrtag T = tensor_of(r.aniso);
            matrtag R;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) R.m[3 * k + l] = float(sg[k] * sg[l]) * T.m[3 * p[k] + p[l]];
            store_tensor(R, r.aniso);
        }
    }
    float old[6];
    // A copy is needed because the loop below would otherwise read pairs it has already
    // overwritten.
    for (int k = 0; k < 6; ++k) old[k] = edit_range[k];
    for (int k = 0; k < 3; ++k) {
        edit_range[2 * k] = old[2 * p[k]];
        edit_range[2 * k + 1] = old[2 * p[k] + 1];
    }
    edit_show_current_row();
}

bool update_monoclinic_param()
{
    const int p = edit_prev_setting, n = edit_setting;
    const int nset = edit_setting_count();
    const bool is_u = edit_btype[0] == 0;
    reset_range();
    // An unchanged or invalid setting still resets the range and refreshes the row, and it counts
    // as success.
    if (p == n || (nset != 6 && nset != 2) || p < 1 || n < 1 || p > nset || n > nset) {
        edit_show_current_row();
        return true;
    }
    // The chain of neighbouring steps from p to n and the cell after each;
    // nothing changes unless every step has a cell.
    constexpr int kMaxSteps = 5;
    float cells[kMaxSteps + 1][6];
    float P[kMaxSteps][3][3];
    int steps = 0;
    for (int k = 0; k < 6; ++k) cells[0][k] = edit_cell[k];
    if (nset == 2) {
        mono2_step(n, cells[0], cells[1], P[0]);
        steps = 1;
    } else {
        const int dir = n > p ? 1 : -1;
        // Going from 1 to 6 takes five steps, the most there can be. The cells are worked out in
        // local arrays, so a refusal in the middle leaves the cell and the atoms as they were.
        for (int s = p; s != n; s += dir, ++steps) {
            if (!mono6_step(s, s + dir, cells[steps], cells[steps + 1], P[steps])) {
                report_refused("the cell gives a sum vector without length");
                return false;
            }
        }
    }
    // Groups with two settings carry the tensors even when the rows are not in anisotropic form.
    const bool tensors = rows_take_tensors(nset == 2);
    if (is_u) {
        // A trial run over the whole chain: every step must have usable factors before the first
        // row is changed.
        for (int s = 0; s < steps; ++s)
            if (!factors_for(cells[s], cells[s + 1]) && tensors) {
                report_refused("the cell has no volume, so U cannot be carried to the new axes");
                return false;
            }
    }
    // The s.u. follow each step to first order (setting_uncertainties.h).
    const int free_before = monoclinic_unique_c(p) ? 5 : 4, free_after = monoclinic_unique_c(n) ? 5 : 4;
    SettingUncertainties su(free_before);
    for (int s = 0; s < steps; ++s) {
        // Repeated because the trial run left the factors of the last step in the shared arrays,
        // and each step needs its own.
        if (is_u) factors_for(cells[s], cells[s + 1]);
        for (int k = 0; k < 6; ++k) edit_cell[k] = cells[s + 1][k];
        // Called with the old cell as argument and the new one already in edit_cell, but before
        // the rows are carried through this step.
        su.step(cells[s], matrix_of(P[s]), edit_update_params != 0);
        if (edit_update_params) transform_rows(matrix_of(P[s]), tensors, is_u);
    }
    su.store(free_after, edit_update_params != 0);
    edit_show_current_row();
    // The three lengths can be edited and the angles are closed, except the one that is free in
    // the new setting: index 5 for unique axis c, otherwise 4.
    for (int k = 0; k < 6; ++k) edit_cell_on[k] = k < 3;
    edit_cell_on[monoclinic_unique_c(n) ? 5 : 4] = 1;
    reset_range();
    return true;
}

// Makes dependent cell values follow the leading ones, a and where needed alpha, and treats the
// uncertainties alike; a fixed 90 degree angle gets an uncertainty of 0. Systems not listed keep
// their values.
void make_lattice_constrains()
{
    float *c = edit_cell, *s = edit_cell_su;
    switch (edit_system) {
    case 2:
        c[3] = c[4] = c[5] = 90.0f;
        s[3] = s[4] = s[5] = 0.0f;
        break;
    case 3:
    case 4:
    case 5:
        c[1] = c[0];
        s[1] = s[0];
        break;
    case 6:
        c[1] = c[2] = c[0];
        s[1] = s[2] = s[0];
        break;
    case 7:
        c[1] = c[0];
        s[1] = s[0];
        // Setting 1 of system 7 keeps its own c and its angles. In any other setting all edges
        // equal a and all angles equal alpha.
        if (edit_setting != 1) {
            c[2] = c[0];
            s[2] = s[0];
            c[4] = c[5] = c[3];
            s[4] = s[5] = s[3];
        }
        break;
    default:
        break;
    }
}

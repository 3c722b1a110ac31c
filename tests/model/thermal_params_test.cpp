// Displacement parameters: equivalent isotropic values, tensors from
// isotropic values and the reciprocal-cell quantities, checked against the
// textbook formula U_cart = A N U N A^T (A the Cartesian lattice vectors as
// columns, N the diagonal of the reciprocal lengths), Ueq = trace / 3.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cell_frame.h"
#include "model_globals.h"
#include "thermal_params.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Indexed as row, then column. Doubles keep the rounding of the reference values far below the
// test tolerances.
struct M3 {
    double v[3][3];
};

M3 mul(const M3 &a, const M3 &b)
{
    // The zero initialisation is needed because the loop adds into each entry.
    M3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c.v[i][j] += a.v[i][k] * b.v[k][j];
    return c;
}

M3 transpose(const M3 &a)
{
    M3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t.v[i][j] = a.v[j][i];
    return t;
}

// Cartesian lattice vectors as columns, built from the vectors themselves.
M3 lattice(double a, double b, double c, double al, double be, double ga)
{
    const double ca = std::cos(al * kPi / 180), cb = std::cos(be * kPi / 180), cg = std::cos(ga * kPi / 180),
                 sg = std::sin(ga * kPi / 180);
    // With a along x and b in the xy plane, cx and cy follow from the angles c makes with a and b,
    // and cz takes what is left of the length of c. gamma must not be 0 or 180, since cy divides
    // by its sine.
    const double cx = c * cb, cy = c * (ca - cb * cg) / sg, cz = std::sqrt(c * c - cx * cx - cy * cy);
    M3 A{};
    A.v[0][0] = a;
    A.v[0][1] = b * cg;
    A.v[1][1] = b * sg;
    A.v[0][2] = cx;
    A.v[1][2] = cy;
    A.v[2][2] = cz;
    return A;
}

// Reciprocal lengths: the row norms of A^-1 (A is upper triangular).
void recip_lengths(const M3 &A, double rs[3])
{
    M3 inv{};
    // The six letters name the entries on and above the diagonal, not cell edges. The inverse is
    // written out directly and is upper triangular too, so its lower entries stay zero.
    const double a = A.v[0][0], b = A.v[0][1], c = A.v[0][2], d = A.v[1][1], e = A.v[1][2], f = A.v[2][2];
    inv.v[0][0] = 1 / a;
    inv.v[0][1] = -b / (a * d);
    inv.v[0][2] = (b * e - c * d) / (a * d * f);
    inv.v[1][1] = 1 / d;
    inv.v[1][2] = -e / (d * f);
    inv.v[2][2] = 1 / f;
    for (int i = 0; i < 3; ++i)
        rs[i] = std::sqrt(inv.v[i][0] * inv.v[i][0] + inv.v[i][1] * inv.v[i][1] + inv.v[i][2] * inv.v[i][2]);
}

struct Cell {
    double a, b, c, al, be, ga;
};

M3 u_cart(const Cell &k, const float u6[6])
{
    const M3 A = lattice(k.a, k.b, k.c, k.al, k.be, k.ga);
    double rs[3];
    recip_lengths(A, rs);
    M3 U{}, N{};
    const int I[6] = {0, 1, 2, 0, 0, 1}, J[6] = {0, 1, 2, 1, 2, 2};
    for (int c = 0; c < 6; ++c) U.v[I[c]][J[c]] = U.v[J[c]][I[c]] = u6[c];
    for (int i = 0; i < 3; ++i) N.v[i][i] = rs[i];
    return mul(mul(mul(mul(A, N), U), N), transpose(A));
}

// For the cubic cell this is just the mean of the diagonal: (0.021 + 0.015 + 0.032) / 3 = 0.02267.
double textbook_ueq(const Cell &k, const float u6[6])
{
    const M3 C = u_cart(k, u6);
    return (C.v[0][0] + C.v[1][1] + C.v[2][2]) / 3.0;
}

// Call this before the parameter checks: calc_param_for_therm derives its quantities from cCellX,
// so changing the cell without it would leave those of the previous cell in place.
void use_cell(const Cell &k)
{
    cCellX.a = static_cast<float>(k.a);
    cCellX.b = static_cast<float>(k.b);
    cCellX.c = static_cast<float>(k.c);
    cCellX.alpha = static_cast<float>(k.al);
    cCellX.beta = static_cast<float>(k.be);
    cCellX.gamma = static_cast<float>(k.ga);
    calc_param_for_therm();
}

// beta_ij = 2 pi^2 a*_i a*_j U_ij
void to_beta(const Cell &k, const float u[6], float beta[6])
{
    double rs[3];
    recip_lengths(lattice(k.a, k.b, k.c, k.al, k.be, k.ga), rs);
    const int I[6] = {0, 1, 2, 0, 0, 1}, J[6] = {0, 1, 2, 1, 2, 2};
    // In the cubic cell of edge 5 each reciprocal length is 0.2, so U11 = 0.021 gives 2 * 9.8696 *
    // 0.04 * 0.021 = 0.01658.
    for (int c = 0; c < 6; ++c) beta[c] = static_cast<float>(2 * kPi * kPi * rs[I[c]] * rs[J[c]] * u[c]);
}

// Makes a single cleared atom the whole model, so nothing carries over from an earlier case. The
// copy length is taken from the field because the aniso parameter is only a pointer; callers must
// pass six floats.
void one_atom(const float aniso[6], float iso)
{
    nAtom = 1;
    std::memset(&lAtom[0], 0, sizeof lAtom[0]);
    std::memcpy(lAtom[0].aniso, aniso, sizeof lAtom[0].aniso);
    lAtom[0].Biso = iso;
}

const Cell kCubic{5.0, 5.0, 5.0, 90, 90, 90};
const Cell kMonoclinic{7.1, 9.3, 11.2, 90, 104.3, 90};
const Cell kTriclinic{6.2, 7.4, 8.9, 78.5, 96.2, 112.7};
// All six components are non-zero and one is negative, so a lost cross term or sign changes Ueq in
// the skewed cells.
const float kU[6] = {0.021f, 0.015f, 0.032f, 0.004f, -0.006f, 0.003f};

}  // namespace

TEST(ThermalParams, UeqOfUTensorIsTextbookValue)
{
    for (const Cell &k : {kCubic, kMonoclinic, kTriclinic}) {
        use_cell(k);
        const double want = textbook_ueq(k, kU);
        for (int iso_kind : {1, 0}) {
            use_aniso = 1;
            Btype = 0;
            use_iso = iso_kind;
            // The isotropic value of 0 marks it as not given, which makes the check fill it from
            // the tensor.
            one_atom(kU, 0.0f);
            check_iso_uniso_parameters();
            // With use_iso 1 the field holds U; with 0 it holds B = 8 pi^2 U, about 78.96 times
            // larger, so it is scaled back before comparing.
            const double got = iso_kind == 1 ? lAtom[0].Biso : lAtom[0].Biso / (8 * kPi * kPi);
            EXPECT_NEAR(got, want, 2e-6 * (iso_kind == 1 ? 1 : 80)) << k.be << " use_iso " << iso_kind;
        }
    }
    use_cell(kCubic);
    EXPECT_NEAR(textbook_ueq(kCubic, kU), (0.021 + 0.015 + 0.032) / 3, 1e-9);
}

TEST(ThermalParams, UeqOfBetaTensorIsTextbookValue)
{
    for (const Cell &k : {kCubic, kMonoclinic, kTriclinic}) {
        use_cell(k);
        float beta[6];
        to_beta(k, kU, beta);
        use_aniso = 1;
        Btype = 1;
        use_iso = 1;
        one_atom(beta, 0.0f);
        check_iso_uniso_parameters();
        EXPECT_NEAR(lAtom[0].Biso, textbook_ueq(k, kU), 2e-6) << k.be;
    }
}

TEST(ThermalParams, TensorFromIsotropicValueIsIsotropic)
{
    // The derived tensor must describe a sphere: U_cart = U I.
    const float zero[6] = {0, 0, 0, 0, 0, 0};
    // In these cells the axes are not all at right angles, so a spherical tensor needs non-zero
    // cross terms; a diagonal one would fail here.
    for (const Cell &k : {kMonoclinic, kTriclinic}) {
        use_cell(k);
        for (int kind : {0, 1})
            for (int iso_kind : {1, 0}) {
                const double u = 0.025;
                use_aniso = 1;
                Btype = kind;
                use_iso = iso_kind;
                // The same sphere is given either as U = 0.025 or as B = 1.974, so both runs must
                // lead to the same Cartesian tensor.
                one_atom(zero, static_cast<float>(iso_kind == 1 ? u : 8 * kPi * kPi * u));
                check_iso_uniso_parameters();
                float as_u[6];
                std::memcpy(as_u, lAtom[0].aniso, sizeof as_u);
                if (kind == 1) {
                    // Converting a tensor of ones yields the bare factor of each component, and
                    // dividing by it turns the derived beta values back into U.
                    float unit[6] = {1, 1, 1, 1, 1, 1}, scale[6];
                    to_beta(k, unit, scale);
                    for (int c = 0; c < 6; ++c) as_u[c] = lAtom[0].aniso[c] / scale[c];
                }
                const M3 C = u_cart(k, as_u);
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        EXPECT_NEAR(C.v[i][j], i == j ? u : 0.0, 2e-6) << "Btype " << kind << " use_iso " << iso_kind;
            }
    }
}

TEST(ThermalParams, CubicBetaFromB)
{
    // B = 4q in a cubic cell of edge a gives beta = (q/a^2, q/a^2, q/a^2, 0, 0, 0).
    use_cell(kCubic);
    // Only the first component is set, so the tensor counts as incomplete and is replaced from the
    // isotropic value: B = 3.2 gives 0.8 / 25 = 0.032 on the diagonal, not 0.02.
    const float zero[6] = {0.02f, 0, 0, 0, 0, 0};
    const float q = 0.8f;
    use_aniso = 1;
    Btype = 1;
    use_iso = 0;
    one_atom(zero, 4 * q);
    check_iso_uniso_parameters();
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(lAtom[0].aniso[c], q / 25.0, 1e-6);
    // 0.0174533 per degree leaves cos 90° at about 3e-7.
    for (int c = 3; c < 6; ++c) EXPECT_NEAR(lAtom[0].aniso[c], 0.0, 1e-7);
}

TEST(ThermalParams, CompletionRules)
{
    use_cell(kMonoclinic);
    const float zero[6] = {0, 0, 0, 0, 0, 0};
    const float part[6] = {0.01f, 0, 0.02f, 0, 0, 0};
    // The default where nothing is given is B = 1 A^2, held as U = 1/(8 pi^2)
    // when the isotropic values are U.
    const float u_of_b1 = static_cast<float>(1.0 / (8 * kPi * kPi));
    // Each row gives the two switches, the starting tensor and isotropic value, and the isotropic
    // value expected afterwards. The tensor must come through unchanged in every row.
    struct Case {
        int use_aniso, use_iso;
        const float *aniso;
        float iso, want_iso;
    } cases[] = {
        {0, 0, zero, 0.0f, 1.0f},      // nothing given: B = 1
        {0, 1, zero, 0.0f, u_of_b1},   // nothing given: the U of B = 1
        {0, 1, zero, 0.3f, 0.3f},      // isotropic value stays
        {1, 0, part, 0.0f, 1.0f},      // incomplete tensor, no value: default, tensor kept
        {1, 1, part, 0.0f, u_of_b1},
        {1, 1, kU, 0.05f, 0.05f},      // both given: unchanged
        {2, 1, zero, 0.0f, 0.0f},      // other use_aniso: left alone
    };
    Btype = 0;
    for (const Case &c : cases) {
        use_aniso = c.use_aniso;
        use_iso = c.use_iso;
        one_atom(c.aniso, c.iso);
        check_iso_uniso_parameters();
        EXPECT_FLOAT_EQ(lAtom[0].Biso, c.want_iso) << "use_aniso " << c.use_aniso << " use_iso " << c.use_iso;
        for (int k = 0; k < 6; ++k) EXPECT_EQ(lAtom[0].aniso[k], c.aniso[k]);
    }
}

TEST(ThermalParams, PlaceholderTensorReplaced)
{
    use_cell(kMonoclinic);
    // Three equal values of 0.001 with zero cross terms stand for a tensor not really given.
    // Although its diagonal is filled, it must give way to one derived from U = 0.03.
    const float ph[6] = {0.001f, 0.001f, 0.001f, 0, 0, 0};
    Btype = 0;
    use_iso = 1;
    one_atom(ph, 0.03f);
    check_iso_uniso_parameters1();
    EXPECT_NEAR(lAtom[0].aniso[0], 0.03, 1e-7);
    // Component 13 is U times the cosine of the reciprocal beta angle, 180 - 104.3 = 75.7 degrees,
    // which gives about 0.0074. Component 12 vanishes because the reciprocal gamma is 90.
    EXPECT_NEAR(lAtom[0].aniso[4], 0.03 * std::cos((180 - 104.3) * kPi / 180), 1e-6);
    EXPECT_NEAR(lAtom[0].aniso[3], 0.0, 1e-7);
}

TEST(ThermalParams, ReciprocalCellQuantities)
{
    use_cell(kTriclinic);
    double rs[3];
    const M3 A = lattice(kTriclinic.a, kTriclinic.b, kTriclinic.c, kTriclinic.al, kTriclinic.be, kTriclinic.ga);
    recip_lengths(A, rs);
    // Products of reciprocal lengths in the same 11, 22, 33, 12, 13, 23 order, without any
    // cosines. G is checked only for its three squares.
    const double tr[6] = {rs[0] * rs[0], rs[1] * rs[1], rs[2] * rs[2], rs[0] * rs[1], rs[0] * rs[2], rs[1] * rs[2]};
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(TR[c], tr[c], 1e-6 * tr[c]);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(G[c], tr[c], 1e-6 * tr[c]);
    // RTS maps fractional to Cartesian Å; RVS is its transpose.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(RTS[r][k], A.v[r][k], 1e-4) << r << k;
            EXPECT_EQ(RVS[r][k], RTS[k][r]);
        }
}

TEST(ThermalParams, DegenerateCellLeavesZeros)
{
    // With beta at 180 degrees c lies along -a and the cell has no volume, so reciprocal lengths
    // do not exist. The results must be exact zeros, not infinities or values kept from an earlier
    // cell.
    use_cell(Cell{5, 5, 5, 90, 180, 90});
    for (double g : G) EXPECT_EQ(g, 0.0);
    EXPECT_EQ(RTS[0][0], 0.0f);
}

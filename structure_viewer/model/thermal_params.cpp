/*
 * Converts displacement values between the isotropic and anisotropic forms in the metric of the
 * current cell, and fills in the form an atom lacks. The conversions rest on one helper that works
 * out direct and reciprocal cell quantities from cCellX at each call, so the cell must be set
 * before they run. How stored numbers are read depends on the globals Btype, use_iso and
 * use_aniso, which must match the data in lAtom. The completion passes write their results back
 * into lAtom and mark tensors they derived.
 */
#include "thermal_params.h"

#include <cmath>

#include "cell_frame.h"
#include "matrix3.h"
#include "model_globals.h"

namespace {

// Rounded pi/180: the cosine of 90 degrees comes out near -7e-7, not exactly 0.
constexpr double kDeg = 0.0174533;
constexpr double kTwoPi2 = 19.739208802178716;   // 2 pi^2
constexpr float kEightPi2 = 78.95684f;             // 8 pi^2, as the scene writer uses it
constexpr double kEps = 1.1920928955078125e-07;

struct Metric {
    double a[3];      // a, b, c
    double cosd[3];   // cos alpha, cos beta, cos gamma
    double rs[3];     // a*, b*, c*
    double cosr[3];   // cos alpha*, cos beta*, cos gamma*
    // When false, rs and cosr stay zero, while a and cosd are filled all the same.
    bool ok;
};

Metric metric()
{
    Metric g{};
    g.a[0] = cCellX.a;
    g.a[1] = cCellX.b;
    g.a[2] = cCellX.c;
    const double ang[3] = {cCellX.alpha * kDeg, cCellX.beta * kDeg, cCellX.gamma * kDeg};
    double s[3];
    for (int i = 0; i < 3; ++i) {
        g.cosd[i] = std::cos(ang[i]);
        s[i] = std::sin(ang[i]);
    }
    g.ok = cell_is_valid(cCellX.a, cCellX.b, cCellX.c, cCellX.alpha, cCellX.beta, cCellX.gamma);
    if (!g.ok) return g;
    const double ca = g.cosd[0], cb = g.cosd[1], cg = g.cosd[2];
    // The volume of a cell with the same angles and unit edges, 1 for right angles. Edges of 10 at
    // right angles give v = 1000 and a* = 10 * 10 / 1000 = 0.1.
    const double vp = std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
    const double v = g.a[0] * g.a[1] * g.a[2] * vp;
    g.rs[0] = g.a[1] * g.a[2] * s[0] / v;
    g.rs[1] = g.a[2] * g.a[0] * s[1] / v;
    g.rs[2] = g.a[0] * g.a[1] * s[2] / v;
    g.cosr[0] = (cb * cg - ca) / (s[1] * s[2]);
    g.cosr[1] = (ca * cg - cb) / (s[0] * s[2]);
    g.cosr[2] = (ca * cb - cg) / (s[0] * s[1]);
    return g;
}

// Index pairs of the six tensor components 11, 22, 33, 12, 13, 23.
constexpr int kI[6] = {0, 1, 2, 0, 0, 1};
// Component 4, for example, is 13: kI gives axis 0 and kJ axis 2.
constexpr int kJ[6] = {0, 1, 2, 1, 2, 2};
// Reciprocal angle between axes i and j: gamma* for 12, beta* for 13, alpha* for 23.
constexpr int kRecipAngle[6] = {-1, -1, -1, 2, 1, 0};
// Direct angle between axes i and j, same scheme.
constexpr int kDirectAngle[6] = {-1, -1, -1, 2, 1, 0};

bool is_zero(double v) { return std::fabs(v) < kEps; }

}  // namespace

void calc_param_for_therm()
{
    for (int i = 0; i < 6; ++i) G[i] = TR[i] = 0.0;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) RTS[r][k] = RVS[r][k] = 0.0f;
    const Metric g = metric();
    if (!g.ok) return;
    for (int c = 0; c < 6; ++c) {
        TR[c] = g.rs[kI[c]] * g.rs[kJ[c]];
        // The angle tables hold -1 for the diagonal, so c < 3 must be tested before they are used
        // as an index.
        G[c] = c < 3 ? TR[c] : TR[c] * g.cosr[kRecipAngle[c]];
    }
    const double sg = std::sin(cCellX.gamma * kDeg);
    matrtag R = {{static_cast<float>(1.0 / g.a[0]), 0.0f, 0.0f,
                  static_cast<float>(-g.cosd[2] / (g.a[0] * sg)), static_cast<float>(1.0 / (g.a[1] * sg)), 0.0f,
                  static_cast<float>(g.rs[0] * g.cosr[1]), static_cast<float>(g.rs[1] * g.cosr[0]),
                  static_cast<float>(g.rs[2])}};
    if (DM(R) == 0.0) return;
    const matrtag rts = RM(TM(R));
    const matrtag rvs = RM(R);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            RTS[r][k] = rts.m[3 * r + k];
            RVS[r][k] = rvs.m[3 * r + k];
        }
}

// A third of the tensor's trace in the cell metric. U values are first scaled by the reciprocal
// lengths; beta values contain these already and lose their factor 2 pi^2 at the end. With right
// angles, U of 0.01, 0.02 and 0.03 gives 0.02. An invalid cell gives 0.
double equivalent_u(const float aniso[6], int btype)
{
    const Metric g = metric();
    if (!g.ok) return 0.0;
    double s = 0.0;
    for (int c = 0; c < 6; ++c) {
        const int i = kI[c], j = kJ[c];
        double t = aniso[c];
        if (btype == 0) t *= g.rs[i] * g.rs[j];
        const double metric_ij = g.a[i] * g.a[j] * (c < 3 ? 1.0 : g.cosd[kDirectAngle[c]]);
        // An off-diagonal component stands for two equal entries of the symmetric tensor, hence
        // the weight 2.
        s += (c < 3 ? 1.0 : 2.0) * t * metric_ij;
    }
    return btype == 0 ? s / 3.0 : s / (3.0 * kTwoPi2);
}

// Isotropic motion has off-diagonal terms wherever reciprocal axes are not at right angles: in a
// hexagonal cell cos gamma* is 0.5, so U12 is half of U11. For an invalid cell the U form keeps u
// on its diagonal and the beta form is all zero.
void tensor_from_u(double u, int btype, float aniso[6])
{
    const Metric g = metric();
    for (int c = 0; c < 6; ++c) {
        const double cosr = c < 3 ? 1.0 : (g.ok ? g.cosr[kRecipAngle[c]] : 0.0);
        double v = u * cosr;
        if (btype != 0) v *= g.ok ? kTwoPi2 * g.rs[kI[c]] * g.rs[kJ[c]] : 0.0;
        aniso[c] = static_cast<float>(v);
    }
}

namespace {
// U in Å² of a stored isotropic value.
double iso_as_u(float iso) { return use_iso == 1 ? iso : iso / static_cast<double>(kEightPi2); }

// One zero diagonal term is enough for the tensor to count as not given.
bool full_diagonal(const atomtypetag &at)
{
    return !is_zero(at.aniso[0]) && !is_zero(at.aniso[1]) && !is_zero(at.aniso[2]);
}
}  // namespace

float completed_iso(const atomtypetag &at)
{
    if (use_aniso == 1 && full_diagonal(at)) {
        double u = equivalent_u(at.aniso, Btype);
        if (use_iso != 1) u *= kEightPi2;
        return static_cast<float>(u);
    }
    if (use_aniso != 0 && use_aniso != 1) return at.Biso;
    // Nothing given: B = 1 A^2, held as the U of it where the values are U
    // (a U of 1 A^2 would be B = 79 A^2).
    return use_iso == 1 ? 1.0f / kEightPi2 : 1.0f;
}

// The output may be at.aniso itself, as check_iso_uniso_parameters passes it: Biso is read before
// any component is written.
void displacement_tensor(const atomtypetag &at, float aniso[6])
{
    if (full_diagonal(at)) {
        for (int c = 0; c < 6; ++c) aniso[c] = at.aniso[c];
        return;
    }
    tensor_from_u(iso_as_u(at.Biso), Btype, aniso);
}

void check_iso_uniso_parameters()
{
    if (use_aniso != 0 && use_aniso != 1) return;
    const int na = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    for (int i = 0; i < na; ++i) {
        atomtypetag &at = lAtom[i];
        // The branches exclude each other: an atom whose isotropic value was zero gets that value
        // only, and its tensor is left as it is in this pass.
        if (is_zero(at.Biso)) {
            at.Biso = completed_iso(at);
        } else if (use_aniso == 1 && !full_diagonal(at)) {
            displacement_tensor(at, at.aniso);
            at.aniso_origin = ANISO_DERIVED;
        }
    }
}

void check_iso_uniso_parameters1()
{
    if (Btype != 0 && Btype != 1) return;
    const int na = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    for (int i = 0; i < na; ++i) {
        atomtypetag &at = lAtom[i];
        bool placeholder = !is_zero(at.Biso);
        // All six components must fit the pattern, so a tensor with a single 0.001 in it is kept.
        // The tolerance absorbs the rounding of 0.001 to float.
        for (int c = 0; c < 3; ++c) placeholder = placeholder && std::fabs(at.aniso[c] - 0.001) < kEps;
        for (int c = 3; c < 6; ++c) placeholder = placeholder && is_zero(at.aniso[c]);
        if (placeholder) {
            tensor_from_u(iso_as_u(at.Biso), Btype, at.aniso);
            at.aniso_origin = ANISO_DERIVED;
        }
    }
}

// Printed forms, symmetry texts and the distance, angle and torsion tools on
// a hand-built crystal. The numbers of real structures are checked against
// gemmi and numpy by measure_oracle.py.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cell_frame.h"
#include "measure_model.h"
#include "measurements.h"
#include "symmetry_text.h"

namespace {

using ::testing::HasSubstr;

TEST(MeasureForms, DistanceDigitsFollowTheTable)
{
    struct {
        double su;
        const char *text;
    } cases[] = {
        {0.0, " 1.23457(0)"},       {0.0000049, " 1.23457(0)"}, {0.000005, " 1.23457(1)"},
        {0.00012, " 1.23457(12)"},
        {0.00018, " 1.2346(2)"},    {0.0002, " 1.2346(2)"},     {0.00027, " 1.2346(3)"},
        {0.0014, " 1.2346(14)"},    {0.0017, " 1.235(2)"},      {0.0123, " 1.235(12)"},
        {0.018, " 1.23(2)"},        {0.057, " 1.23(6)"},        {0.36, " 1.2(4)"},
        {0.000354, " 1.2346(4)"},   {0.00124, " 1.2346(12)"},   {0.00126, " 1.2346(13)"},
        {1.2, " 1.2(>1.0)"},        {NAN, " 1.23457(0)"},
    };
    for (const auto &c : cases) EXPECT_EQ(distance_with_su(1.234567, c.su), c.text) << c.su;
}

TEST(MeasureForms, AngleDigitsFollowTheTable)
{
    struct {
        double su;
        const char *text;
    } cases[] = {
        {0.0004, " 109.471(0)"}, {0.0007, " 109.471(1)"}, {0.0123, " 109.471(12)"},
        {0.0019, " 109.471(2)"}, {0.128, " 109.47(13)"},
        {0.02, " 109.47(2)"},    {0.0849, " 109.47(8)"},  {0.097, " 109.47(10)"},
        {0.12, " 109.47(12)"},   {0.2, " 109.5(2)"},      {0.9, " 109.5(9)"},
        {0.9995, " 109.5(>1.0)"},
    };
    for (const auto &c : cases) EXPECT_EQ(angle_with_su(109.4712, c.su), c.text) << c.su;
}

// ---- the printed form by the crystallographers' rule, from the digits ----
// An s.u. is written with two significant digits when they read 10 to 14,
// otherwise with one significant digit, rounded half up on the decimal text;
// a one-digit s.u. that comes out as 1 stands for a rounded 15 and reads 2.
// The value takes the decimals of the s.u.'s last digit. A family prints at
// most `finest` decimals (an s.u. needing more is rounded there, and one
// that rounds to nothing prints "(0)"); an s.u. that reads 1.0 or more at
// one decimal prints "(>1.0)". Worked here on the decimal text of the s.u.
struct DecimalText {
    long long digits = 0;  // the s.u. is digits * 10^-places
    int places = 0;
};

DecimalText decimal_text(const char *text)
{
    DecimalText t;
    bool point = false;
    for (const char *p = text; *p; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        t.digits = t.digits * 10 + (*p - '0');
        if (point) ++t.places;
    }
    return t;
}

long long power10(int k)
{
    long long p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

// The s.u. rounded half up to k decimals, in units of the k-th decimal.
long long rounded_to(const DecimalText &t, int k)
{
    if (k >= t.places) return t.digits * power10(k - t.places);
    const long long unit = power10(t.places - k);
    return t.digits / unit + (2 * (t.digits % unit) >= unit ? 1 : 0);
}

std::string rule_text(double value, const char *su, int finest, int width_beyond_decimals)
{
    const DecimalText t = decimal_text(su);
    auto with = [&](int decimals, const std::string &digits) {
        char num[64];
        std::snprintf(num, sizeof num, "%*.*f", decimals + width_beyond_decimals, decimals, value);
        return std::string(num) + "(" + digits + ")";
    };
    // Decimal of the first significant digit (1 for tenths).
    int first = t.places;
    for (long long d = t.digits; d >= 10; d /= 10) --first;
    if (t.digits == 0 || rounded_to(t, finest) == 0) return with(finest, "0");
    if (first <= 0) return with(1, ">1.0");
    int last = first + 1;  // two significant digits
    long long two = rounded_to(t, last);
    if (two == 100) {  // 0.0996 is 0.010: two digits one decimal up
        two = 10;
        --last;
    }
    int decimals;
    long long shown;
    if (last > finest) {
        decimals = finest;
        shown = rounded_to(t, finest);
    } else if (two <= 14) {
        decimals = last;
        shown = two;
    } else {
        decimals = last - 1;
        shown = rounded_to(t, decimals);
        if (shown == 1) shown = 2;
    }
    if (decimals < 1 || (decimals == 1 && shown >= 10)) return with(1, ">1.0");
    return with(decimals, std::to_string(shown));
}

// Each step between two forms from both sides, the halves on the step
// itself, and the ends of each family.
TEST(MeasureForms, EveryStepFollowsOneRule)
{
    const char *distance_su[] = {
        "0",        "0.0000049", "0.000005", "0.0000051", "0.0000096", "0.0000146", "0.0000149",
        "0.000095", "0.0000996", "0.00014",  "0.0001449", "0.000145",  "0.0001451", "0.000146",
        "0.000149", "0.00015",   "0.0001501", "0.0002",   "0.000204",  "0.000205",  "0.000246",
        "0.000249", "0.00025",   "0.00035",  "0.000354",  "0.00095",   "0.000996",  "0.001",
        "0.00144",  "0.001449",  "0.00145",  "0.00146",   "0.0015",    "0.00151",   "0.0095",
        "0.01",     "0.0144",    "0.01449",  "0.0145",    "0.0146",    "0.015",     "0.0151",
        "0.0949",   "0.095",     "0.0999",   "0.1",       "0.12",      "0.1449",    "0.145",
        "0.146",    "0.15",      "0.2",      "0.36",      "0.849",     "0.9",       "0.9449",
        "0.9499",   "0.95",      "0.96",     "0.999",     "1",         "1.2",       "1.45",
        "7",        "12",
    };
    for (const char *su : distance_su)
        EXPECT_EQ(distance_with_su(1.234567, std::atof(su)), rule_text(1.234567, su, 5, 3)) << su;
    const char *angle_su[] = {
        "0",      "0.0004",  "0.00049", "0.0005", "0.0007", "0.001",  "0.0019", "0.0095",
        "0.0123", "0.0144",  "0.01449", "0.0145", "0.0146", "0.015",  "0.0151", "0.02",
        "0.0246", "0.025",   "0.0849",  "0.085",  "0.0949", "0.095",  "0.097",  "0.0999",
        "0.1",    "0.12",    "0.128",   "0.1449", "0.145",  "0.146",  "0.15",   "0.151",
        "0.2",    "0.849",   "0.85",    "0.9",    "0.9449", "0.9499", "0.95",   "0.97",
        "0.999",  "0.9995",  "1",       "1.2",    "30",
    };
    for (const char *su : angle_su)
        EXPECT_EQ(angle_with_su(109.4712, std::atof(su)), rule_text(109.4712, su, 3, 5)) << su;
    // Every s.u. of three significant digits from 0.00000100 to 9.99.
    for (int places = 2; places <= 8; ++places)  // m * 10^-places
        for (int m = 100; m <= 999; ++m) {
            char su[32];
            if (places == 2)
                std::snprintf(su, sizeof su, "%d.%02d", m / 100, m % 100);
            else
                std::snprintf(su, sizeof su, "0.%0*d", places, m);
            EXPECT_EQ(distance_with_su(1.234567, std::atof(su)), rule_text(1.234567, su, 5, 3)) << su;
            EXPECT_EQ(angle_with_su(109.4712, std::atof(su)), rule_text(109.4712, su, 3, 5)) << su;
        }
    // An s.u. that is not a number prints the zero form.
    EXPECT_EQ(distance_with_su(1.234567, NAN), " 1.23457(0)");
    EXPECT_EQ(angle_with_su(109.4712, NAN), " 109.471(0)");
}

// One operation in sPos[0] with rotation rows and translation as given.
void set_operation(std::initializer_list<int> rows, float t0, float t1, float t2)
{
    nPos = 1;
    int k = 0;
    for (int v : rows) {
        sPos[0].r[3 * (k % 3) + k / 3] = v;  // stored by columns
        ++k;
    }
    sPos[0].t[0] = t0;
    sPos[0].t[1] = t1;
    sPos[0].t[2] = t2;
}

std::string text_of(int group, int setting)
{
    cCellX.SGnum = group;
    cCellX.SGset = setting;
    char text[SYMMETRY_TEXT_SIZE] = "";
    get_symmetry_string(0, text);
    return text;
}

TEST(SymmetryText, OperationsAreWrittenTermByTerm)
{
    reset_measure_model();
    struct {
        std::initializer_list<int> rows;
        float t[3];
        const char *text;
    } cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, "x,y,z"},
        {{-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}, "-x,-y,-z"},
        {{1, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0.5f}, "x-y,x,z+1/2"},
        {{0, 1, 0, -1, 1, 0, 0, 0, -1}, {0.125f, 0.9166f, 1.0f}, "y+0.125,-x+y+11/12,-z+1"},
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {-0.5f, -0.25f, -1.0f / 3}, "x+1/2,y+3/4,z+2/3"},
    };
    for (const auto &c : cases) {
        set_operation(c.rows, c.t[0], c.t[1], c.t[2]);
        EXPECT_EQ(text_of(1, 1), c.text);
    }
}

// An orthorhombic operation in setting 2 (b a -c): standard rotation
// diag(-1, -1, 1) with translation (1/2, 0, 1/2) reads -x,-y+1/2,z+1/2 (the
// translation -1/2 of z reduced into the cell); origin choice 2 in the same
// axis setting (8) reads the same.
TEST(SymmetryText, AxisSettingsPermuteTheOperation)
{
    reset_measure_model();
    set_operation({-1, 0, 0, 0, -1, 0, 0, 0, 1}, 0.5f, 0.0f, 0.5f);
    EXPECT_EQ(text_of(59, 1), "-x+1/2,-y,z+1/2");
    EXPECT_EQ(text_of(59, 2), "-x,-y+1/2,z+1/2");
    EXPECT_EQ(text_of(59, 8), "-x,-y+1/2,z+1/2");
    EXPECT_EQ(text_of(59, 3), "x+1/2,-y+1/2,-z");  // (c a b)
    EXPECT_EQ(text_of(200, 2), "-x+1/2,-y,z+1/2");  // not orthorhombic: as stored
}

TEST(SymmetryText, ImagesInAnAxisSetting)
{
    reset_measure_model();
    set_operation({-1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.5f, 0.0f, 0.0f);
    int none[3] = {0, 0, 0};
    for (int setting : {2, 8}) {
        cCellX.SGnum = 62;
        cCellX.SGset = setting;
        const vectorftag v = make_symmetry(0, none, vectorftag{0.1f, 0.2f, 0.3f});
        EXPECT_NEAR(v.x, 0.1, 1e-6) << setting;
        EXPECT_NEAR(v.y, 0.3, 1e-6) << setting;
        EXPECT_NEAR(v.z, 0.3, 1e-6) << setting;
    }
    set_operation({1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 0, 0);
    cCellX.SGset = 1;
    int up[3] = {0, 0, 1};
    const vectorftag v = make_symmetry(0, up, vectorftag{0.1f, 0.2f, 0.3f});
    EXPECT_NEAR(v.z, 1.3, 1e-6);
}

TEST(MeasureTools, DistanceWithoutAnySuPrintsTheZeroForm)
{
    reset_measure_model();
    const int a = add_measure_atom("Na1", "Na", 0, 0, 0), b = add_measure_atom("Cl1", "Cl", 1.5, 2.0, 0);
    testing::internal::CaptureStdout();
    const MeasureResult r = measure_distance(a, b, DISTANCE_PAIR);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(r.value, 2.5, 1e-6);
    EXPECT_EQ(r.status, "l(Na1-Cl1) = 2.50000(0) Angstrom");
    EXPECT_TRUE(r.show_status);
    EXPECT_EQ(out.substr(0, out.find('\n', 1) + 1), "\nl(Na1-Cl1) =  2.50000(0) Angstrom\n");
    EXPECT_THAT(out, HasSubstr("   1     Na1 Na  0.00000  0.00000  0.00000 ( 0, 0, 0)+ x,y,z\n"));
    EXPECT_THAT(out, HasSubstr("   2     Cl1 Cl  0.15000  0.20000  0.00000 ( 0, 0, 0)+ x,y,z\n"));
}

// Coordinate s.u. count even when the cell has none: along a of a cubic
// cell, sigma(d)^2 = a^2 (sx1^2 + sx2^2).
TEST(MeasureTools, CoordinateSuCountWithoutCellSu)
{
    reset_measure_model();
    const int a = add_measure_atom("Na1", "Na", 0, 0, 0), b = add_measure_atom("Cl1", "Cl", 2.5, 0, 0);
    lAtom[0].sx = 0.0003f;
    lAtom[1].sx = 0.0004f;
    testing::internal::CaptureStdout();
    const MeasureResult r = measure_distance(a, b, DISTANCE_BOND);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(r.su, 10 * 0.0005, 1e-7);
    EXPECT_THAT(out, HasSubstr("\nBOND: l(Na1-Cl1) =  2.500(5) Angstrom\n"));
    // Perpendicular s.u. do not change a distance to first order.
    lAtom[0].sx = lAtom[1].sx = 0.0f;
    lAtom[0].sy = lAtom[1].sz = 0.01f;
    testing::internal::CaptureStdout();
    EXPECT_NEAR(measure_distance(a, b, DISTANCE_LIGAND).su, 0.0, 1e-7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "l(Na1-Cl1) =  2.50000(0) Angstrom\n");
}

// An atom and its own image share their coordinates: the distance x to -x
// along a is 2 a x and its s.u. 2 a sigma(x), not sqrt(2) a sigma(x).
TEST(MeasureTools, AnImageSharesTheSuOfItsSite)
{
    reset_measure_model();
    nPos = 2;
    std::memset(&sPos[1], 0, sizeof sPos[1]);
    sPos[1].r[0] = sPos[1].r[4] = sPos[1].r[8] = -1;
    const int a = add_measure_atom("O1", "O", 1.2, 0, 0);
    atomtag &img = m[nXYZ] = m[a];
    img.sym = 1;
    img.x = -img.x;
    const int b = nXYZ++;
    lAtom[0].sx = 0.001f;
    testing::internal::CaptureStdout();
    const MeasureResult r = measure_distance(a, b, DISTANCE_PAIR);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(r.value, 2.4, 1e-6);
    EXPECT_NEAR(r.su, 2 * 10 * 0.001, 1e-7);
    EXPECT_THAT(out, HasSubstr("-0.12000  0.00000  0.00000 ( 0, 0, 0)+ -x,-y,-z\n"));
}

TEST(MeasureTools, AngleAndTorsionPrintTheirLinesAndAtoms)
{
    reset_measure_model();
    const int a = add_measure_atom("C1", "C", 1, 0, 0), b = add_measure_atom("C2", "C", 0, 0, 0),
              c = add_measure_atom("C3", "C", 0, 1, 0), d = add_measure_atom("C4", "C", 0, 1, -1);
    testing::internal::CaptureStdout();
    MeasureResult r = measure_angle(a, b, c);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(r.value, 90.0, 1e-6);
    EXPECT_EQ(r.status, "phi(C1-C2-C3) =  90.000(0) deg");
    EXPECT_EQ(out.substr(0, 32), "\nphi(C1-C2-C3) =  90.000(0) deg\n");
    testing::internal::CaptureStdout();
    r = measure_torsion(a, b, c, d);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(r.value, 90.0, 1e-6);
    EXPECT_EQ(r.status, "omega(C1-C2-C3-C4) =  90.000(0) deg");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6);
    // The mirror conformation gives the same unsigned angle.
    m[d].z = -m[d].z;
    testing::internal::CaptureStdout();
    EXPECT_NEAR(measure_torsion(a, b, c, d).value, 90.0, 1e-6);
    testing::internal::GetCapturedStdout();
}

// The torsion s.u. stays finite through 180 degrees, where the unsigned
// angle turns back (the s.u. of a planar zig-zag chain).
TEST(MeasureTools, PlanarTorsionHasAFiniteSu)
{
    reset_measure_model();
    const int a = add_measure_atom("C1", "C", 1, 1, 0), b = add_measure_atom("C2", "C", 1, 0, 0),
              c = add_measure_atom("C3", "C", 2, 0, 0), d = add_measure_atom("C4", "C", 2, -1, 0);
    for (int s = 0; s < 4; ++s) lAtom[s].sx = lAtom[s].sy = lAtom[s].sz = 0.001f;
    testing::internal::CaptureStdout();
    const MeasureResult r = measure_torsion(a, b, c, d);
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(r.value, 180.0, 1e-4);
    // Each end atom moves 0.01 Å out of the plane at 1 Å from the axis; the
    // two inner atoms move the axis: about sqrt(6) * 0.01 rad in all.
    EXPECT_GT(r.su, 0.5);
    EXPECT_LT(r.su, 2.0);
}

}  // namespace

namespace {

// Displayed atom of site 0 at fractional f of the current cell.
int add_fractional_atom(const char *label, double fx, double fy, double fz)
{
    if (nAtom == 0) {
        atomtypetag &s = lAtom[nAtom++];
        std::memset(&s, 0, sizeof s);
        std::snprintf(s.label, sizeof s.label, "%s", label);
        std::snprintf(s.element, sizeof s.element, "Na");
    }
    double M[3][3];
    ortho_matrix_for(cCellX.alpha, cCellX.beta, cCellX.gamma, M);
    const double s[3] = {fx * cCellX.a, fy * cCellX.b, fz * cCellX.c};
    atomtag &a = m[nXYZ];
    a = atomtag{};
    a.site = 0;
    a.x = float((M[0][0] * s[0] + M[0][1] * s[1] + M[0][2] * s[2]) / cCellX.scale);
    a.y = float((M[1][0] * s[0] + M[1][1] * s[1] + M[1][2] * s[2]) / cCellX.scale);
    a.z = float((M[2][0] * s[0] + M[2][1] * s[1] + M[2][2] * s[2]) / cCellX.scale);
    a.state = 'y';
    return nXYZ++;
}

// Rock salt, F m -3 m, a = b = c = 5.6402(5) as a file gives them: a cubic
// cell has the one parameter a, so a distance scales with a and its s.u. is
// d sigma(a) / a; an angle between positions that symmetry fixes is exact.
TEST(MeasureCellSu, ACubicCellIsOneParameter)
{
    reset_measure_model();
    set_framed_cell(5.6402f, 5.6402f, 5.6402f, 90, 90, 90);
    cCellX.sa = cCellX.sb = cCellX.sc = 0.0005f;
    cCellX.SGnum = 225;
    const int o = add_fractional_atom("Na1", 0, 0, 0), p = add_fractional_atom("Na1", 0, 0.5, 0.5),
              q = add_fractional_atom("Na1", 0.5, 0, 0.5);
    testing::internal::CaptureStdout();
    const MeasureResult d = measure_distance(o, p, DISTANCE_PAIR);
    const MeasureResult phi = measure_angle(p, o, q);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(d.value, 3.98823, 1e-5);
    EXPECT_NEAR(d.su, 5.6402 / std::sqrt(2.0) * 0.0005 / 5.6402, 1e-7);
    // Four decimals, the s.u. 0.000354 rounded to the fourth decimal.
    EXPECT_THAT(out, HasSubstr("l(Na1-Na1) =  3.9882(4) Angstrom\n"));
    EXPECT_NEAR(phi.value, 60.0, 1e-4);
    EXPECT_LT(phi.su, 1e-6);
    EXPECT_THAT(out, HasSubstr("phi(Na1-Na1-Na1) =  60.000(0) deg\n"));
}

// What each crystal system leaves free: the s.u. of a distance and of an
// angle under the ties, against a central difference taken here over the
// free parameters alone (each moving every cell value tied to it). A
// monoclinic setting names its unique axis, whose angle is free even where
// it is 90 (and then the other two right angles are exact).
TEST(MeasureCellSu, TiedParametersMoveTogether)
{
    struct Case {
        int group, setting;
        float cell[6], su[6];
        std::vector<std::vector<int>> tied;  // the free parameters
        const char *name;
    } cases[] = {
        {225, 1, {4.1f, 4.1f, 4.1f, 90, 90, 90}, {0.002f, 0.002f, 0.002f, 0, 0, 0}, {{0, 1, 2}}, "cubic"},
        {123, 1, {4.1f, 4.1f, 6.3f, 90, 90, 90}, {0.002f, 0.002f, 0.004f, 0.01f, 0.01f, 0.01f},
         {{0, 1}, {2}}, "tetragonal, angle s.u. ignored"},
        {194, 1, {3.2f, 3.2f, 5.2f, 90, 90, 120}, {0.001f, 0.001f, 0.003f, 0, 0, 0.02f},
         {{0, 1}, {2}}, "hexagonal, gamma exact"},
        {154, 1, {4.9f, 4.9f, 5.4f, 90, 90, 120}, {0.001f, 0.001f, 0.003f, 0, 0, 0}, {{0, 1}, {2}},
         "trigonal on hexagonal axes"},
        {166, 2, {4.7f, 4.7f, 4.7f, 57.2f, 57.2f, 57.2f}, {0.002f, 0.002f, 0.002f, 0.03f, 0.03f, 0.03f},
         {{0, 1, 2}, {3, 4, 5}}, "rhombohedral axes"},
        {62, 1, {5.1f, 6.2f, 7.3f, 90, 90, 90}, {0.001f, 0.002f, 0.003f, 0.01f, 0, 0}, {{0}, {1}, {2}},
         "orthorhombic, angles exact"},
        {14, 1, {5.1f, 6.2f, 7.3f, 90, 104.5f, 90}, {0.001f, 0.002f, 0.003f, 0.01f, 0.02f, 0.01f},
         {{0}, {1}, {2}, {4}}, "monoclinic, unique b"},
        {14, 1, {5.1f, 6.2f, 7.3f, 90, 90, 90}, {0.001f, 0.002f, 0.003f, 0.01f, 0.05f, 0.01f},
         {{0}, {1}, {2}, {4}}, "monoclinic, unique b, beta 90"},
        {3, 1, {5.1f, 6.2f, 7.3f, 90, 90, 90}, {0.001f, 0.002f, 0.003f, 0, 0.05f, 0}, {{0}, {1}, {2}, {4}},
         "P 1 2 1, beta 90"},
        {14, 6, {5.1f, 6.2f, 7.3f, 90, 90, 104.5f}, {0.001f, 0.002f, 0.003f, 0.01f, 0.01f, 0.02f},
         {{0}, {1}, {2}, {5}}, "monoclinic, unique c"},
        {14, 6, {7.123f, 8.456f, 9.789f, 90, 90, 90}, {0.002f, 0.003f, 0.004f, 0, 0, 0.05f},
         {{0}, {1}, {2}, {5}}, "P 1 1 21/b, gamma 90"},
        {15, 4, {5.1f, 6.2f, 7.3f, 90, 90, 90}, {0.001f, 0.002f, 0.003f, 0.01f, 0.03f, 0.05f},
         {{0}, {1}, {2}, {5}}, "A 1 1 2/a, gamma 90, beta's s.u. not free"},
        {4, 2, {5.1f, 6.2f, 7.3f, 90, 90, 90}, {0.001f, 0.002f, 0.003f, 0, 0, 0.05f}, {{0}, {1}, {2}, {5}},
         "P 1 1 21, gamma 90"},
        {2, 1, {5.1f, 6.2f, 7.3f, 81, 84.5f, 73}, {0.001f, 0.002f, 0.003f, 0.01f, 0.02f, 0.03f},
         {{0}, {1}, {2}, {3}, {4}, {5}}, "triclinic"},
    };
    const double f[3][3] = {{0.11, 0.23, 0.31}, {0.42, 0.05, 0.17}, {0.29, 0.61, 0.47}};
    for (const Case &c : cases) {
        SuAtom at[3] = {};
        for (int k = 0; k < 3; ++k) {
            at[k].site = k;
            for (int i = 0; i < 3; ++i) {
                at[k].f[i] = f[k][i];
                at[k].R[i][i] = 1;
            }
        }
        for (QuantityKind kind : {QUANTITY_DISTANCE, QUANTITY_ANGLE}) {
            const int n = kind == QUANTITY_DISTANCE ? 2 : 3;
            double value, su;
            quantity_with_su(kind, at, n, c.cell, c.su, c.group, c.setting, value, su);
            double var = 0.0;
            for (const auto &t : c.tied) {
                const double h = 1e-4;
                float plus[6], minus[6];
                for (int p = 0; p < 6; ++p) plus[p] = minus[p] = c.cell[p];
                for (int p : t) {
                    plus[p] = float(c.cell[p] + h);
                    minus[p] = float(c.cell[p] - h);
                }
                const float none[6] = {0, 0, 0, 0, 0, 0};
                double vp, vm, s0;
                quantity_with_su(kind, at, n, plus, none, c.group, c.setting, vp, s0);
                quantity_with_su(kind, at, n, minus, none, c.group, c.setting, vm, s0);
                const double g = (vp - vm) / (double(plus[t[0]]) - double(minus[t[0]]));
                var += g * g * double(c.su[t[0]]) * double(c.su[t[0]]);
            }
            EXPECT_NEAR(su, std::sqrt(var), 1e-3 * std::sqrt(var) + 1e-9) << c.name << " " << n << " atoms";
        }
    }
}

}  // namespace

// The text density readers: cube, MacMolPlt, SCAT, VASP, XSF, WIEN2k and
// MEED files, each to its grid, cell, range and sign class; and damaged
// files of every format refused with a message.
#include "density_test_support.h"

#include <cstring>
#include <functional>

namespace {
// n values "v0 v1 ..." produced by f(index), six to a line.
template <class F>
std::string values(int n, F f)
{
    std::string s;
    char num[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(num, sizeof num, "%.6E%s", static_cast<double>(f(i)), (i % 6 == 5) ? "\n" : " ");
        s += num;
    }
    return s + "\n";
}

std::string cube(const char *origin, int n0, int n1, int n2, const char *steps, const std::string &vals,
                 const char *atoms = "    1", const char *extra = "")
{
    char h[512];
    std::snprintf(h, sizeof h, "title\ncomment\n%s %s\n", atoms, origin);
    std::string s = h;
    double st[9];
    std::sscanf(steps, "%lf %lf %lf %lf %lf %lf %lf %lf %lf", st, st + 1, st + 2, st + 3, st + 4, st + 5, st + 6,
                st + 7, st + 8);
    int n[3] = {n0, n1, n2};
    for (int a = 0; a < 3; ++a) {
        std::snprintf(h, sizeof h, "%5d %f %f %f\n", n[a], st[3 * a], st[3 * a + 1], st[3 * a + 2]);
        s += h;
    }
    return s + extra + vals;
}
const char *ORTHO = "0.2 0 0 0 0.25 0 0 0 0.3";
}  // namespace

class TextReaders : public DensityTest {};

TEST_F(TextReaders, CubeCellComesFromTheStepsForAnyOrigin)
{
    // One period from the origin: N steps per axis.
    auto p = write("a.cube", cube("0 0 0", 4, 4, 4, ORTHO, values(64, [](int i) { return i * 0.01; }) ,
                                  "    1", "    1 1.0 0 0 0\n"));
    ASSERT_TRUE(load(p, 2)) << read_error_text;
    EXPECT_NEAR(cCell[0], 4 * 0.2 * 0.52917701, 1e-5);
    EXPECT_NEAR(cCell[1], 4 * 0.25 * 0.52917701, 1e-5);
    EXPECT_NEAR(cCell[2], 4 * 0.3 * 0.52917701, 1e-5);
    // The N points are one period: point i at i/N, the cell closed by a copy
    // of the first plane.
    EXPECT_EQ(NPIX[0], 4);
    EXPECT_EQ(NPIX[2], 4);
    // Values run with c fastest in the file.
    EXPECT_FLOAT_EQ(grid_value(0, 0, 1), 0.01f);
    EXPECT_FLOAT_EQ(grid_value(1, 0, 0), 0.16f);
    EXPECT_FLOAT_EQ(grid_value(4, 0, 1), 0.01f);
    EXPECT_FLOAT_EQ(grid_value(1, 4, 4), 0.16f);
    // The minimum 0 is within 1e-4 of zero: non-negative data.
    EXPECT_EQ(iso_pm_parm, 1);
    EXPECT_FLOAT_EQ(HMIN, 0);
    EXPECT_FLOAT_EQ(OBJLEV, 0.315f);

    // A box placed off the origin spans N - 1 steps; a positive origin and
    // skewed steps still give a sane cell.
    p = write("b.cube", cube("3.0 -1.0 2.0", 3, 3, 3, "0.5 0 0 0.25 0.4330127 0 0 0 0.5",
                             values(27, [](int i) { return i - 13.0; }), "    1", "    1 1.0 0 0 0\n"));
    ASSERT_TRUE(load(p, 2)) << read_error_text;
    EXPECT_NEAR(cCell[0], 2 * 0.5 * 0.52917701, 1e-5);
    EXPECT_NEAR(cCell[1], 2 * 0.5 * 0.52917701, 1e-5);
    EXPECT_NEAR(cCell[5], 60.0, 1e-3);
    EXPECT_EQ(NPIX[0], 2);
    EXPECT_EQ(iso_pm_parm, 0);
    EXPECT_EQ(DELC_ID, 1);
}

TEST_F(TextReaders, CubeOrbitalListOfTwelveSpansTwoLinesAndTheFirstValueIsKept)
{
    std::string list = "   12    1    2    3    4    5    6    7    8    9   10\n   11   12\n";
    auto p = write("mo.cube", cube("0 0 0", 2, 2, 2, ORTHO,
                                   values(8 * 12, [](int i) { return (i % 12 == 0) ? i / 12 + 1.0 : -50.0; }),
                                   "   -1", (std::string("    8 8.0 0 0 0\n") + list).c_str()));
    ASSERT_TRUE(load(p, 2)) << read_error_text;
    EXPECT_FLOAT_EQ(grid_value(0, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(grid_value(1, 1, 1), 8.0f);
    EXPECT_FLOAT_EQ(HMIN, 1.0f);
}

TEST_F(TextReaders, CubeLevelRules)
{
    // All values negative and the level outside: twice the maximum.
    auto p = write("n.cube", cube("0 0 0", 2, 2, 2, ORTHO, values(8, [](int i) { return -1.0 - i; }), "    0"));
    ASSERT_TRUE(load(p, 2, 5.0f)) << read_error_text;
    EXPECT_FLOAT_EQ(OBJLEV, -2.0f);
    EXPECT_EQ(iso_pm_parm, 2);
    // A level inside the range stays.
    p = write("k.cube", cube("0 0 0", 2, 2, 2, ORTHO, values(8, [](int i) { return 1.0 + i; }), "    0"));
    ASSERT_TRUE(load(p, 2, 5.0f)) << read_error_text;
    EXPECT_FLOAT_EQ(OBJLEV, 5.0f);
    EXPECT_FLOAT_EQ(HMIN, 1.0f);
}

TEST_F(TextReaders, MacMolPltAndScatGrids)
{
    auto p = write("g.mmp", "mmp title\n2 3 4\n0 0 0\n0.5 1.0 1.5\n" +
                                values(24, [](int i) { return i + 1.0; }));
    ASSERT_TRUE(load(p, 3)) << read_error_text;
    // A box of N points: N - 1 steps.
    EXPECT_FLOAT_EQ(cCell[0], 0.5f);
    EXPECT_FLOAT_EQ(cCell[1], 2.0f);
    EXPECT_FLOAT_EQ(cCell[2], 4.5f);
    EXPECT_FLOAT_EQ(grid_value(0, 0, 1), 2.0f);  // c fastest
    EXPECT_EQ(NPIX[2], 3);

    p = write("g.scat", "3 3 3 10.0 10.0 10.0\n" + values(27, [](int i) { return i + 1.0; }));
    ASSERT_TRUE(load(p, 4)) << read_error_text;
    EXPECT_NEAR(cCell[0], 5.2917701, 1e-5);
    EXPECT_FLOAT_EQ(grid_value(1, 0, 0), 2.0f);  // a fastest
    EXPECT_STREQ(Title, "DVXa file");
    EXPECT_EQ(NPIX[0], 2);
}

// A grid that runs down an axis from its origin (a negative step) keeps the
// file's order where its frame of axes is right-handed (two axes down is a
// half turn of the upward grid); a left-handed frame is mirrored along the
// axis that points down most steeply, the first of equals: one axis down
// reads as the grid stored upward. MacMolPlt steps and cube axis vectors
// alike.
TEST_F(TextReaders, GridRunningDownAnAxisIsTheGridStoredUpward)
{
    const int n[3] = {3, 4, 5};
    const double step[3] = {0.5, 1.0, 1.1};
    // Distinct values: the point (i, j, k) of the grid stored upward.
    auto value = [](int i, int j, int k) { return 1.0 + 100 * i + 10 * j + k; };
    // The file's values, c fastest, along the axes marked downward from the top.
    auto values = [&](const bool (&down)[3]) {
        std::string vals;
        char num[32];
        for (int i = 0; i < n[0]; ++i)
            for (int j = 0; j < n[1]; ++j)
                for (int k = 0; k < n[2]; ++k) {
                    const int p[3] = {down[0] ? n[0] - 1 - i : i, down[1] ? n[1] - 1 - j : j,
                                      down[2] ? n[2] - 1 - k : k};
                    std::snprintf(num, sizeof num, "%g\n", value(p[0], p[1], p[2]));
                    vals += num;
                }
        return vals;
    };
    auto mmp = [&](const double (&o)[3], const double (&d)[3], const bool (&down)[3]) {
        char head[160];
        std::snprintf(head, sizeof head, "grid\n%d %d %d\n%g %g %g\n%g %g %g\n", n[0], n[1], n[2], o[0], o[1],
                      o[2], d[0], d[1], d[2]);
        return head + values(down);
    };
    auto cube = [&](const double (&o)[3], const double (&d)[3], const bool (&down)[3]) {
        char head[320];
        std::snprintf(head, sizeof head,
                      "grid\nc\n    1 %g %g %g\n    %d %g 0 0\n    %d 0 %g 0\n    %d 0 0 %g\n    1 1.0 0 0 0\n",
                      o[0], o[1], o[2], n[0], d[0], n[1], d[1], n[2], d[2]);
        return head + values(down);
    };
    const struct {
        const char *format, *name;
        int number;
        std::function<std::string(const double (&)[3], const double (&)[3], const bool (&)[3])> text;
    } formats[] = {{"MacMolPlt", "g.mmp", 3, mmp}, {"cube", "g.cube", 2, cube}};
    const double low[3] = {-1.25, -3.5, -4.75};
    for (const auto &f : formats) {
        SCOPED_TRACE(f.format);
        const bool upward[3] = {false, false, false};
        ASSERT_TRUE(load(write(f.name, f.text(low, step, upward)), f.number)) << read_error_text;
        const std::vector<float> up(DELC, DELC + 3 * 4 * 5);
        float up_cell[6];
        std::memcpy(up_cell, cCell, sizeof up_cell);
        const int up_npix[3] = {NPIX[0], NPIX[1], NPIX[2]};
        const float up_range[2] = {HMIN, HMAX};

        // `turned`: the axes along which the upward grid comes out reversed.
        const struct {
            const char *name;
            bool down[3], turned[3];
        } cases[] = {{"a down", {true, false, false}, {false, false, false}},
                     {"b down", {false, true, false}, {false, false, false}},
                     {"c down", {false, false, true}, {false, false, false}},
                     {"a and c down", {true, false, true}, {true, false, true}},
                     {"all down", {true, true, true}, {false, true, true}}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            // The file's origin is the top of each downward axis.
            double d[3], o[3];
            for (int a = 0; a < 3; ++a) {
                d[a] = c.down[a] ? -step[a] : step[a];
                o[a] = c.down[a] ? low[a] + (n[a] - 1) * step[a] : low[a];
            }
            ASSERT_TRUE(load(write(f.name, f.text(o, d, c.down)), f.number)) << read_error_text;
            for (int a = 0; a < 6; ++a) EXPECT_FLOAT_EQ(cCell[a], up_cell[a]) << a;
            for (int a = 0; a < 3; ++a) EXPECT_EQ(NPIX[a], up_npix[a]);
            std::vector<float> want(up.size());
            for (int i = 0; i < n[0]; ++i)
                for (int j = 0; j < n[1]; ++j)
                    for (int k = 0; k < n[2]; ++k) {
                        const int q[3] = {c.turned[0] ? n[0] - 1 - i : i, c.turned[1] ? n[1] - 1 - j : j,
                                          c.turned[2] ? n[2] - 1 - k : k};
                        want[i + n[0] * (j + n[1] * k)] = up[q[0] + n[0] * (q[1] + n[1] * q[2])];
                    }
            EXPECT_EQ(std::vector<float>(DELC, DELC + 3 * 4 * 5), want);
            EXPECT_FLOAT_EQ(HMIN, up_range[0]);
            EXPECT_FLOAT_EQ(HMAX, up_range[1]);
        }
    }
}

namespace {
std::string vasp(const char *species, const char *mode, int n, float value)
{
    std::string s = "vasp title\n1.0\n2.0 0 0\n0 2.0 0\n0 0 2.0\n";
    s += species;
    s += "1\n";
    s += mode;
    s += "0 0 0\n\n";
    s += std::to_string(n) + " " + std::to_string(n) + " " + std::to_string(n) + "\n";
    return s + values(n * n * n, [&](int i) { return value * (i + 1); });
}
}  // namespace

TEST_F(TextReaders, VaspGridsOfBothLayoutsBuildTheClosingLayers)
{
    struct Case {
        const char *name, *species, *mode;
    } cases[] = {
        {"VASP 4", "", "Direct\n"},
        {"VASP 5 with species", " Cu\n", "Direct\n"},
        {"selective dynamics", " Cu\n", "Selective dynamics\nDirect\n"},
    };
    for (const Case &c : cases) {
        auto p = write("g.vasp", vasp(c.species, c.mode, 2, 8.0f));
        ASSERT_TRUE(load(p, 5)) << c.name << ": " << read_error_text;
        EXPECT_EQ(NPIX[0], 2) << c.name;
        EXPECT_FLOAT_EQ(cCell[0], 2.0f);
        // Values are divided by the cell volume 8.
        for (int i : {0, 2})
            for (int j : {0, 2})
                for (int k : {0, 2}) EXPECT_FLOAT_EQ(grid_value(i, j, k), 1.0f) << c.name;
        EXPECT_FLOAT_EQ(grid_value(1, 0, 0), 2.0f) << c.name;
    }
}

// A VASP header is read line by line at any length, and a negative scale
// factor is the cell's volume: each case is the 2 x 2 x 2 grid of a cubic
// cell of edge 2 (volume 8) whose values are 8 times their place.
TEST_F(TextReaders, VaspHeadersOfAnyLineLengthAndAVolumeScale)
{
    std::string species, counts, positions;
    for (int i = 0; i < 70; ++i) {
        species += " Cu";
        counts += "   1";  // 280 characters
        positions += "0.5 0.5 0.5" + std::string(260, ' ') + "\n";
    }
    const std::string blanks(300, ' ');
    const std::string grid = "\n2 2 2\n" + values(8, [](int i) { return 8.0f * (i + 1); });
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"70 species of one atom, counts written %4d",
         "t\n1.0\n2.0 0 0\n0 2.0 0\n0 0 2.0\n" + species + "\n" + counts + "\nDirect\n" + positions + grid},
        {"blanks before the scale and the vectors",
         "t\n" + blanks + "1.0\n" + blanks + "2.0 0 0\n" + blanks + "0 2.0 0\n" + blanks + "0 0 2.0\n" + blanks +
             " Cu\n" + blanks + "1\nDirect\n0 0 0\n" + grid},
        {"a negative scale: the volume 8", "t\n-8.0\n1 0 0\n0 1 0\n0 0 1\n Cu\n1\nDirect\n0 0 0\n" + grid},
        {"a negative scale over vectors of another length",
         "t\n-8\n0.5 0 0\n0 0.5 0\n0 0 0.5\n1\nDirect\n0 0 0\n" + grid},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = write("g.vasp", c.text);
        if (!load(p, 5)) {
            ADD_FAILURE() << "not read: " << read_error_text;
            continue;
        }
        EXPECT_EQ(NPIX[0], 2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(cCell[k], 2.0f, 1e-5);
            EXPECT_NEAR(cCell[k + 3], 90.0f, 1e-4);
        }
        EXPECT_FLOAT_EQ(grid_value(0, 0, 0), 1.0f);
        EXPECT_FLOAT_EQ(grid_value(1, 0, 0), 2.0f);
    }
}

TEST_F(TextReaders, XsfReadsTheFirstThreeDimensionalBlockOnly)
{
    std::string grid = "BEGIN_BLOCK_DATAGRID_3D\n comment\n BEGIN_DATAGRID_3D_x\n 3 3 3\n 0 0 0\n"
                       " 4 0 0\n -2 3.4641016 0\n 0 0 6\n" +
                       values(27, [](int i) { return i * 0.5; }) + " END_DATAGRID_3D\nEND_BLOCK_DATAGRID_3D\n";
    std::string plane = "BEGIN_BLOCK_DATAGRID_2D\n c\n BEGIN_DATAGRID_2D_y\n 2 2\n 0 0 0\n 1 0 0\n 0 1 0\n"
                        " 9 9 9 9\n END_DATAGRID_2D\nEND_BLOCK_DATAGRID_2D\n";
    auto p = write("a.xsf", "CRYSTAL\n" + plane + grid);
    ASSERT_TRUE(load(p, 8)) << read_error_text;
    EXPECT_NEAR(cCell[0], 4.0, 1e-5);
    EXPECT_NEAR(cCell[1], 4.0, 1e-5);
    EXPECT_NEAR(cCell[5], 120.0, 1e-3);
    EXPECT_FLOAT_EQ(grid_value(1, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(HMAX, 13.0f);

    p = write("b.xsf", "CRYSTAL\n" + plane);
    EXPECT_FALSE(load(p, 8));
    EXPECT_NE(std::string(read_error_text).find("no 3-D data grid"), std::string::npos);

    std::string old_style = grid;
    old_style.replace(0, 23, "BEGIN_BLOCK_DATAGRID3D");
    ASSERT_TRUE(load(write("c.xsf", old_style), 8)) << read_error_text;
}

TEST_F(TextReaders, Wien2kLengthsInBohrAndTheFreeMode)
{
    auto body = [](const char *word) {
        return std::string(word) + "\n 1 1 1\n 90 90 120\n 2 2 3 10.0 10.0 10.0\n" +
               values(12, [](int i) { return i + 1.0; });
    };
    ASSERT_TRUE(load(write("a.rho", body("lapw5")), 7)) << read_error_text;
    EXPECT_NEAR(cCell[0], 5.2917701, 1e-5);
    EXPECT_FLOAT_EQ(cCell[5], 120.0f);
    EXPECT_FLOAT_EQ(grid_value(0, 0, 1), 2.0f);  // k fastest
    EXPECT_EQ(NPIX[2], 2);
    ASSERT_TRUE(load(write("b.eb", body("free")), 9)) << read_error_text;
    EXPECT_FLOAT_EQ(cCell[5], 90.0f);
}

namespace {
// A MEED file on a grid of 30 x 2 x 2 divisions with one operation besides
// the identity: a shift by 1/3 along a (the fraction written with four
// digits). Unless `fill` is null, the records are preceded by one record at
// every grid point but (10, 0, 0) and (20, 0, 0), each holding the values
// `fill` (two points to a line with `pairs`), so that the stored points can
// reach the grid, as a well-formed file's do; the later records win.
std::string meed(const std::string &comments, const std::string &records, int nasym, const char *ops,
                 const char *fill, bool pairs = false)
{
    std::string filled;
    int n = 0;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 30; ++i) {
                if (!fill || ((i == 10 || i == 20) && j == 0 && k == 0)) continue;
                filled += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(k) + " " + fill;
                filled += pairs && n % 2 == 0 ? " " : "\n";
                ++n;
            }
    return comments + "meed title\n" + std::to_string(nasym + n) + "\n" + filled + records +
           "3.0 3.0 3.0 90.0 90.0 90.0\n30 2 2 2 0 1\n" + ops;
}
const char *FRACTIONAL_OPS = "1 0 0 0 1 0 0 0 1 0.0 0.0 0.0\n1 0 0 0 1 0 0 0 1 0.3333 0.0 0.0\n0.0 0.0 0.0\n";
const char *GRID_OPS = "1 0 0 0 1 0 0 0 1 0 0 0\n1 0 0 0 1 0 0 0 1 10 0 0\n0 0 0\n";
}  // namespace

TEST_F(TextReaders, MeedLayoutsAndFractionalTranslationsRoundedToTheGrid)
{
    // One value per point, fractional operations: 0.3333 of 30 divisions is
    // 10 grid steps.
    auto p = write("a.den", meed("# comment\n* comment\n", "0 0 0 2.5E+00\n0 1 0 1.0E+00\n", 2, FRACTIONAL_OPS, "1.0"));
    ASSERT_TRUE(load(p, 1)) << read_error_text;
    EXPECT_FLOAT_EQ(grid_value(10, 0, 0), 2.5f);
    EXPECT_FLOAT_EQ(grid_value(20, 0, 0), 0.0f);  // reached by no image
    EXPECT_FLOAT_EQ(grid_value(30, 0, 0), 2.5f);
    EXPECT_STREQ(Title, "meed title\n");

    // Two values separated by a comma are summed; operations in grid steps.
    p = write("b.den", meed("", "0 0 0 1.5,0.2\n0 1 0 1.0 0.0\n", 2, GRID_OPS, "1.0 0.0"));
    ASSERT_TRUE(load(p, 1)) << read_error_text;
    EXPECT_FLOAT_EQ(grid_value(10, 0, 0), 1.7f);

    // Three values: the first is used.
    p = write("c.den", meed("", "0 0 0 4.0 9.0 9.0\n0 1 0 1.0 9.0 9.0\n", 2, FRACTIONAL_OPS, "1.0 9.0 9.0"));
    ASSERT_TRUE(load(p, 1)) << read_error_text;
    EXPECT_FLOAT_EQ(grid_value(0, 0, 0), 4.0f);

    // Several points per line, comment lines of both kinds skipped, values
    // taken as absolute values with the non-negative class.
    p = write("d.den", meed("* star comment\n# hash comment\n", "0 0 0 -3.0 0 1 0 0.0\n", 2, GRID_OPS, "0.0", true));
    ASSERT_TRUE(load(p, 1)) << read_error_text;
    EXPECT_STREQ(Title, "meed title\n");
    EXPECT_FLOAT_EQ(grid_value(0, 0, 0), 3.0f);
    EXPECT_EQ(iso_pm_parm, 1);
    EXPECT_FLOAT_EQ(HMIN, 1e-6f);  // a minimum of 0 becomes 1e-6

    // Only negative values, one point per line: the negative class.
    p = write("e.den", meed("", "0 0 0 -2.0\n0 1 0 -1.0\n", 2, FRACTIONAL_OPS, "-1.0"));
    ASSERT_TRUE(load(p, 1)) << read_error_text;
    EXPECT_EQ(iso_pm_parm, 2);
    EXPECT_EQ(DELC_ID, 0);

    p = write("f.den", meed("", "0 0 0 1 2 3 4\n", 1, FRACTIONAL_OPS, nullptr));
    EXPECT_FALSE(load(p, 1));
    EXPECT_NE(std::string(read_error_text).find("7 items"), std::string::npos) << read_error_text;
}

TEST_F(TextReaders, DamagedFilesOfEveryFormatAreRefusedWithAMessage)
{
    const std::string v8 = values(8, [](int i) { return i + 1.0; });
    struct Case {
        const char *name;
        int id;
        std::string text;
        const char *reason;
    } cases[] = {
        {"cube cut", 2, cube("0 0 0", 2, 2, 2, ORTHO, "1 2 3\n", "    0"), "too short"},
        {"cube huge counts", 2, cube("0 0 0", 100000, 100000, 100000, ORTHO, v8, "    0"), "larger than"},
        {"cube zero count", 2, cube("0 0 0", 0, 2, 2, ORTHO, v8, "    0"), "not a positive"},
        {"cube box of one point", 2, cube("1 1 1", 2, 2, 1, ORTHO, "1 2 3 4\n", "    0"), "single point"},
        {"mmp one point", 3, "t\n1 2 2\n0 0 0\n1 1 1\n1 2 3 4\n", "single point"},
        {"cube NaN", 2, cube("0 0 0", 2, 2, 2, ORTHO, "1 2 3 nan 5 6 7 8\n", "    0"), "not a number"},
        {"cube text", 2, cube("0 0 0", 2, 2, 2, ORTHO, "1 2 3 x 5 6 7 8\n", "    0"), "not a number"},
        {"cube no header", 2, "title\ncomment\n", "atom count"},
        {"cube atoms cut", 2, "t\nc\n 5 0 0 0\n 2 0.1 0 0\n 2 0 0.1 0\n 2 0 0 0.1\n", "atom lines"},
        {"mmp cut", 3, "t\n2 2 2\n0 0 0\n1 1 1\n1  2  3  4  5  6  7\n", "ends"},
        {"mmp negative", 3, "t\n2 -2 2\n0 0 0\n1 1 1\n" + v8, "not a positive"},
        {"scat cut", 4, "2 2 2 1 1 1\n1 2 3\n", "too short"},
        {"vasp no counts", 5, "t\n1.0\n1 0 0\n0 1 0\n0 0 1\nCu\nDirect\n", "atom counts"},
        {"vasp flat cell", 5, "t\n1.0\n1 0 0\n2 0 0\n0 0 1\n1\nDirect\n0 0 0\n2 2 2\n" + v8, "no volume"},
        {"vasp no divisions", 5, "t\n1.0\n1 0 0\n0 1 0\n0 0 1\n1\nDirect\n0 0 0\n", "divisions"},
        {"vasp inf", 5, "t\n1.0\n1 0 0\n0 1 0\n0 0 1\n1\nDirect\n0 0 0\n2 2 2\n1 2 inf 4 5 6 7 8\n", "not a number"},
        {"ed cut", 6, "t\n1 1 1 90 90 90\n2 2 2\n1 2 3\n", "too short"},
        {"ed huge", 6, "t\n1 1 1 90 90 90\n60000 60000 60000\n" + v8, "larger than"},
        {"ed no cell", 6, "t\n1 1 x\n", "cell"},
        {"gsas cut", 11, "t\n1 1 1 90 90 90\n2 2 2\n1  2  3  4  5  6  7\n", "ends"},
        {"xsf counts", 8, "BEGIN_BLOCK_DATAGRID_3D\nc\nBEGIN_DATAGRID_3D\n2 0 2\n", "not positive"},
        {"xsf no grid line", 8, "BEGIN_BLOCK_DATAGRID_3D\nc\n", "does not open"},
        {"xsf cut", 8, "BEGIN_BLOCK_DATAGRID_3D\nc\nBEGIN_DATAGRID_3D\n2 2 2\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 2\n", "too short"},
        {"wien cut", 7, "x\n1 1 1\n90 90 90\n2 2 2 1 1 1\n1 2 3\n", "too short"},
        {"wien counts", 9, "x\n1 1 1\n90 90 90\n2 2\n", "point counts"},
        {"meed cut", 1, "t\n3\n0 0 0 1.0\n", "too short"},
        {"meed 49 ops", 1, "t\n1\n0 0 0 1.0\n1 1 1 90 90 90\n4 4 4 49 0 1\n", "at most 48"},
        {"meed no ops", 1, "t\n1\n0 0 0 1.0\n1 1 1 90 90 90\n4 4 4 0 0 1\n", "at least one"},
        {"meed outside", 1, "t\n1\n5 0 0 1.0\n1 1 1 90 90 90\n1 1 1 1 0 1\n1 0 0 0 1 0 0 0 1 0 0 0\n0 0 0\n", "outside"},
        {"meed nan", 1, "t\n1\n0 0 0 nan\n1 1 1 90 90 90\n1 1 1 1 0 1\n1 0 0 0 1 0 0 0 1 0 0 0\n0 0 0\n", "cannot be read"},
        {"empty file", 2, "", "empty"},
    };
    auto ok = write("ok.ked", "t\n1 1 1 90 90 90\n2 2 2\n" + v8);
    for (const Case &c : cases) {
        ASSERT_TRUE(load(ok, 6)) << read_error_text;
        auto p = write("bad.file", c.text);
        EXPECT_FALSE(load(p, c.id)) << c.name;
        EXPECT_NE(std::string(read_error_text).find(c.reason), std::string::npos)
            << c.name << ": " << read_error_text;
        EXPECT_FLOAT_EQ(grid_value(1, 1, 1), 8.0f) << c.name;
    }
}

TEST_F(TextReaders, FormatsByExtension)
{
    struct Case {
        const char *name;
        int id;
    } cases[] = {{"a.dlt", 0}, {"a.DLTO", 0}, {"a.den", 1}, {"archive.tar.cube", 2}, {"a.cubefile", 2},
                 {"a.mmp", 3}, {"a.sca", 4}, {"a.vasp", 5}, {"a.ked", 6}, {"a.TED", 6},
                 {"saved.qed", 6}, {"saved.3ed", 6}, {"saved.ged", 6}, {"saved.ed", 6}, {"a.rho", 7}, {"a.xsf", 8}, {"a.eb", 9},
                 {"a.rmq", 10}, {"a.grd", 11}, {"a.GRD", 11}, {"noext", -1}, {"a.txt", -1},
                 // A name ending in "ed" is the grid only when its extension
                 // holds no other format's key, in upper or lower case.
                 {"water.cube_shifted", 2}, {"Fe2O3.vasp_relaxed", 5}, {"x.cubed", 2}, {"X.CUBED", 2},
                 {"x.dened", 1}, {"X.GED", 6}, {"x.Ged", 6},
                 // The keys in mixed case too, as the grid's names are.
                 {"w.Cubed", 2}, {"a.Cube", 2}, {"a.Vasp", 5}, {"a.Xsf", 8}, {"a.Rmq", 10}};
    for (const Case &c : cases) EXPECT_EQ(density_format_of_name(c.name), c.id) << c.name;
}

// Files RUMA writes: the *ed and GSAS grids (layout, byte-for-byte round
// trips, refused writes) and the scene file (round trip, clamps and refusals).
#include <sys/stat.h>

#include <algorithm>

#include "density_scene_file.h"
#include "density_services.h"
#include "density_settings.h"
#include "density_test_support.h"

namespace {
// A final line end adds no extra element, but an empty line does count: "a\n\n" gives "a" and "".
// The line counts checked below rely on this.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string l;
    while (std::getline(s, l)) out.push_back(l);
    return out;
}

// An *ed grid of n points per axis with values f(i, j, k), k fastest.
template <class F>
std::string ed_grid(int n0, int n1, int n2, F f)
{
    // The counts in the header are points, closing layer included, so a grid of n divisions is
    // written with n + 1 points.
    std::string s = "grid title\n5.4 5.4 5.4 90 90 90\n" + std::to_string(n0) + " " + std::to_string(n1) + " " +
                    std::to_string(n2) + "\n";
    char num[32];
    for (int i = 0; i < n0; ++i)
        for (int j = 0; j < n1; ++j)
            for (int k = 0; k < n2; ++k) {
                // The value passes through float first, so the text shows what single precision
                // holds, with six decimals. f may return an int or a double; the outer cast gives
                // %E the double it needs.
                std::snprintf(num, sizeof num, "%E\n", static_cast<double>(static_cast<float>(f(i, j, k))));
                s += num;
            }
    return s;
}
}  // namespace

class SavedGrids : public DensityTest {};

TEST_F(SavedGrids, EdAndGsasLayouts)
{
    // Five points per axis with the index taken modulo 4 make the fifth layer repeat the first, as
    // a periodic grid needs. The loaded grid therefore has 4 divisions.
    ASSERT_TRUE(load(write("g.ked", ed_grid(5, 5, 5, [](int i, int j, int k) { return (i % 4) + 10 * (j % 4) + 0.5 * (k % 4); })), 6))
        << read_error_text;
    ASSERT_EQ(NPIX[0], 4);
    ASSERT_EQ(saveELENfile(path("out.ked").c_str()), 0);
    auto ed = lines_of(slurp(path("out.ked")));
    ASSERT_EQ(ed.size(), 2u + 1 + 1 + 25);  // title, its line end, cell, counts, 25 columns
    EXPECT_EQ(ed[0], "grid title");
    EXPECT_EQ(ed[1], "");
    EXPECT_EQ(ed[2], " 5.40000  5.40000  5.40000  90.0000  90.0000  90.0000");
    EXPECT_EQ(ed[3], "    5     5     5");
    // The column i = j = 0 with k running fastest: 0.5 * (k % 4) for k = 0 to 4 gives 0, 0.5, 1,
    // 1.5 and the closing 0 again.
    EXPECT_EQ(ed[4], "0.000000E+00 5.000000E-01 1.000000E+00 1.500000E+00 0.000000E+00 ");

    ASSERT_EQ(saveGSASfile(path("out.grd").c_str()), 0);
    auto gs = lines_of(slurp(path("out.grd")));
    // Four header lines, then one line for each of the 4 x 4 columns. The closing layers are left
    // out, so a column holds four values where the *ed file has five.
    ASSERT_EQ(gs.size(), 4u + 16);
    EXPECT_EQ(gs[3], "    4     4     4");
    EXPECT_EQ(gs[4], "0.000000E+00 5.000000E-01 1.000000E+00 1.500000E+00 ");

    // Twelve divisions along c: two full lines, then the empty line.
    ASSERT_TRUE(load(write("c.ked", ed_grid(2, 2, 13, [](int, int, int k) { return k % 12; })), 6));
    ASSERT_EQ(saveGSASfile(path("c.grd").c_str()), 0);
    auto c = lines_of(slurp(path("c.grd")));
    ASSERT_EQ(c.size(), 4u + 3);
    // Each number carries one E, so counting them counts the values: six to a line. Twelve is an
    // exact multiple of six, which is the case that ends in an empty line.
    EXPECT_EQ(std::count(c[4].begin(), c[4].end(), 'E'), 6);
    EXPECT_EQ(std::count(c[5].begin(), c[5].end(), 'E'), 6);
    EXPECT_EQ(c[6], "");
}

TEST_F(SavedGrids, SavedGridsReadBackAndRewriteByteForByte)
{
    // These values are not periodic: point (3, 1, 2) holds -0.0632 and (0, 1, 2) holds -0.3632. A
    // format that drops the closing layers can't give them back, which is why the comparison with
    // `before` is made for the *ed grid alone.
    auto src = write("src.ked", ed_grid(4, 3, 5, [](int i, int j, int k) { return 0.1 * i - 0.37 * j + 1.7e-3 * k * k; }));
    for (const char *ext : {"grd", "qed"}) {
        ASSERT_TRUE(load(src, 6)) << read_error_text;
        std::vector<float> before(DELC, DELC + 4 * 3 * 5);
        std::string a = path(std::string("a.") + ext), b = path(std::string("b.") + ext);
        ASSERT_EQ(ext[0] == 'g' ? saveGSASfile(a.c_str()) : saveELENfile(a.c_str()), 0);
        // The saved grid reopens by its extension.
        ASSERT_TRUE(load(a, density_format_of_name(a.c_str()))) << read_error_text;
        if (ext[0] == 'q') {
            EXPECT_EQ(std::vector<float>(DELC, DELC + before.size()), before);
        }
        ASSERT_EQ(ext[0] == 'g' ? saveGSASfile(b.c_str()) : saveELENfile(b.c_str()), 0);
        // The second save starts from values read out of the first, so equal bytes show that
        // saving and reading again changes nothing more, even where the first save dropped layers.
        EXPECT_EQ(slurp(a), slurp(b)) << ext;
    }
    // The GSAS grid stores one period; the reader rebuilds the closing layers.
    ASSERT_TRUE(load(path("a.grd"), 11));
    // The source had 4 points along the first axis, which are 3 divisions. Index 3 is thus the
    // closing layer and must equal layer 0, although the source values there differed.
    EXPECT_EQ(NPIX[0], 3);
    EXPECT_EQ(grid_value(3, 1, 2), grid_value(0, 1, 2));
    EXPECT_EQ(grid_value(1, 2, 4), grid_value(1, 2, 0));
}

TEST_F(SavedGrids, TheGsasTestLooksAtTheExtensionOnly)
{
    // The same text is valid in both readings, so NPIX tells which one was used: as a GSAS grid
    // the counts 2 2 2 are divisions, as an *ed grid they are points, which leaves one division.
    std::string gsas = "t\n1 1 1 90 90 90\n2 2 2\n1 2 3 4 5 6 7 8\n";
    // A GSAS grid opened as format 6 by its extension.
    ASSERT_TRUE(load(write("m.grd", gsas), 6)) << read_error_text;
    EXPECT_EQ(NPIX[0], 2);
    // A folder named *.grd does not make an *ed grid a GSAS grid.
    ASSERT_EQ(mkdir(path("maps.grd").c_str(), 0700), 0);
    ASSERT_TRUE(load(write("maps.grd/m.ked", gsas), 6)) << read_error_text;
    EXPECT_EQ(NPIX[0], 1);
}

TEST_F(SavedGrids, SmallMinimumCountsAsZero)
{
    ASSERT_TRUE(load(write("s.ked", ed_grid(2, 2, 2, [](int i, int, int) { return i ? 3.0 : 5e-5; })), 6));
    // The smallest value in the file is 5e-5, far outside the tolerance of a float comparison with
    // 0, so this holds only if the reader sets the minimum to zero.
    EXPECT_FLOAT_EQ(HMIN, 0.0f);
    EXPECT_EQ(iso_pm_parm, 1);
    EXPECT_FLOAT_EQ(OBJLEV, 1.0f);  // the text grids keep the level
}

TEST_F(SavedGrids, WritesThatCannotBeDoneReportFailureAndLeaveNoFile)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(saveELENfile(path("x.ked").c_str()), -1);  // nothing loaded
    ASSERT_TRUE(load(write("g.ked", ed_grid(2, 2, 2, [](int, int, int) { return 1.0; })), 6));
    // The folder "missing" is never made, so none of these three files can be opened for writing.
    EXPECT_EQ(saveELENfile(path("missing/x.ked").c_str()), -1);
    EXPECT_EQ(saveGSASfile(path("missing/x.grd").c_str()), -1);
    EXPECT_EQ(saveSCRIPT(path("missing/x.rmq").c_str()), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("was not written"), std::string::npos) << out;
    EXPECT_NE(access(path("x.ked").c_str(), F_OK), 0);
}

class SceneFiles : public DensityTest {
protected:
    // A loaded cube with values 0 to 0.01 and a scene worth saving.
    void scene_settings()
    {
        // Two points per axis and eight values. The largest, 0.01, matters to the level test
        // below, where half of it becomes the new level.
        std::string cube = "t\nc\n    0 0 0 0\n    2 0.5 0 0\n    2 0 0.5 0\n    2 0 0 0.5\n"
                           "0 0.001 0.002 0.003 0.004 0.005 0.006 0.01\n";
        ASSERT_TRUE(load(write("d.cube", cube), 2, 0.002f)) << read_error_text;
        SECLEV = 0.25f;
        model_mode = 1;
        numBox[0] = 2;
        numBox[2] = 3;
        ORIGIN[0] = 0.5f;
        // Two planes, (-1 2 0) and (0 0 -3). The first keeps its default position, which the saved
        // text shows as 0.500; the first is also marked as shown, so that a load has something to
        // hide.
        num_of_hkl = 2;
        index_hkl[0][0] = -1;
        index_hkl[0][1] = 2;
        index_hkl[1][2] = -3;
        position_hkl[1] = 0.25f;
        index_show_hkl[0] = 1;
        mat_diffuse[3] = 0.5f;
        BKCL[2] = 0.75f;
        unit_cell_type = 2;
        unit_cell_width = 1.5f;
        rotation[1] = -0.5f;
        rotation[4] = 0.5f;
        obj_pos[0] = 0.125f;
        scale = 2.0f;
    }
};

TEST_F(SceneFiles, RoundTripKeepsNegativeMillerIndicesAndTheOriginShift)
{
    scene_settings();
    const std::string first = path("s.rmq"), second = path("t.rmq");
    ASSERT_EQ(saveSCRIPT(first.c_str()), 0);
    auto lines = lines_of(slurp(first));
    EXPECT_EQ(lines.size(), 52u);
    // Indices count from 0, so these are the 35th and 36th lines of the file. The line before them
    // holds the number of planes.
    EXPECT_EQ(lines[34], "-1 2 0  0.500");
    EXPECT_EQ(lines[35], "0 0 -3  0.250");
    set_initital_parameters();
    // The level 9.0 passed here must lose to the 0.002 stored in the scene. After the load, fileID
    // and FileName describe the density file the scene names, not the scene itself.
    ASSERT_TRUE(load(first, 10, 9.0f)) << read_error_text;
    EXPECT_EQ(fileID, 2);
    EXPECT_EQ(std::string(FileName), path("d.cube"));
    EXPECT_FLOAT_EQ(OBJLEV, 0.002f);
    EXPECT_FLOAT_EQ(ORIGIN[0], 0.5f);
    EXPECT_EQ(index_hkl[0][0], -1);
    EXPECT_EQ(index_hkl[1][2], -3);
    EXPECT_EQ(index_show_hkl[0], 0);  // planes come back hidden
    EXPECT_EQ(numBox[2], 3);
    EXPECT_FLOAT_EQ(rotation[1], -0.5f);
    EXPECT_FLOAT_EQ(scale, 2.0f);
    ASSERT_EQ(saveSCRIPT(second.c_str()), 0);
    // The first save had plane 0 shown and the second has it hidden, so equal bytes also mean that
    // the file does not depend on which planes are shown.
    EXPECT_EQ(slurp(first), slurp(second));
}

TEST_F(SceneFiles, AnOriginShiftResetsTheBoundariesAndALevelOutsideTheDataIsReplaced)
{
    scene_settings();
    // Boundaries at 0 move to 0.2 and the others to 0.8, so a reset to the whole cell can be told
    // from boundaries that were kept. The origin shift comes from scene_settings.
    for (float &r : range) r = r == 0 ? 0.2f : 0.8f;
    // Above the maximum of the data, 0.01, so no surface could exist at this level.
    OBJLEV = 0.05f;
    ASSERT_EQ(saveSCRIPT(path("s.rmq").c_str()), 0);
    ASSERT_TRUE(load(path("s.rmq"), 10)) << read_error_text;
    EXPECT_FLOAT_EQ(range[0], 0.0f);
    EXPECT_FLOAT_EQ(range[5], 1.0f);
    EXPECT_FLOAT_EQ(OBJLEV, 0.005f);  // half the maximum 0.01
}

TEST_F(SceneFiles, WhatWouldOverflowIsRefusedOrClamped)
{
    scene_settings();
    ASSERT_EQ(saveSCRIPT(path("s.rmq").c_str()), 0);
    const auto good = lines_of(slurp(path("s.rmq")));
    // Replaces one line of a valid scene, counted from 0, so that a refusal can come from that
    // line alone. Each call overwrites the same e.rmq.
    auto edited = [&](std::size_t line, const std::string &text) {
        auto l = good;
        l[line] = text;
        std::string s;
        for (auto &x : l) s += x + "\n";
        return write("e.rmq", s);
    };
    struct Case {
        const char *name;
        std::size_t line;
        std::string text;
        const char *reason;
    } refused[] = {
        {"four planes", 33, "4", "at most 3"},
        {"negative plane count", 33, "-1", "at most 3"},
        {"Miller index beyond 16 bits", 34, "40000 0 0 0.5", "Miller index"},
        {"path too long", 1, "/" + std::string(300, 'x'), "longer than 254"},
        {"scene names a scene", 3, "10", "not a density format"},
        {"format 12", 3, "12", "not a density format"},
        {"level not a number", 8, "nan 0.5", "line 9"},
        {"cells cut", 12, "2", "line 13"},
    };
    for (const Case &c : refused) {
        ASSERT_TRUE(load(path("d.cube"), 2));
        // A refused scene must leave the loaded grid in place, so the grid's address is compared
        // before and after.
        const float *before = DELC;
        EXPECT_FALSE(load(edited(c.line, c.text), 10)) << c.name;
        EXPECT_NE(std::string(read_error_text).find(c.reason), std::string::npos) << c.name << ": " << read_error_text;
        EXPECT_EQ(DELC, before) << c.name;
    }
    // Out of range cell counts and shifts are clamped instead of refused: 50 cells become 10 and 0
    // becomes 1, while below a shift of -2 becomes 0 and 7 becomes 1.
    ASSERT_TRUE(load(edited(12, "50 0 3"), 10)) << read_error_text;
    EXPECT_EQ(numBox[0], 10);
    EXPECT_EQ(numBox[1], 1);
    ASSERT_TRUE(load(edited(14, "0.5 -2 7"), 10)) << read_error_text;
    EXPECT_FLOAT_EQ(ORIGIN[1], 0.0f);
    EXPECT_FLOAT_EQ(ORIGIN[2], 1.0f);

    // A scene whose data file is gone.
    ASSERT_EQ(std::remove(path("d.cube").c_str()), 0);
    EXPECT_FALSE(load(path("s.rmq"), 10));
}

// DELTO density files: point records, symmetry images and closing layers,
// value range, sign class and level, and damaged files refused with the
// previous data set kept; DELTO and MEED files whose stored points cannot
// reach every point of their grid refused before it is allocated.
#include "../support/mapped_size.h"
#include "density_test_support.h"

using P = DeltoBytes::Point;

class DeltoTest : public DensityTest {};

TEST_F(DeltoTest, KindOneSumsTheTwoValuesOfARecord)
{
    auto p = write("k1.dlt", DeltoBytes::file(1, DeltoBytes::covering({{1, 1, 1, 0.25f, 0.5f}}, 4), 4).b);
    ASSERT_TRUE(load(p, 0)) << read_error_text;
    EXPECT_FLOAT_EQ(grid_value(1, 1, 1), 0.75f);
}

TEST_F(DeltoTest, AnOriginPointReachesEveryCornerAndInversionImagesTheirClosingCopies)
{
    auto p = write("c.dlt", DeltoBytes::file(0, DeltoBytes::covering({{0, 0, 0, 2.0f, 0}, {1, 0, 0, 3.0f, 0}}, 4), 4, 1).b);
    ASSERT_TRUE(load(p, 0)) << read_error_text;
    for (int i : {0, 4})
        for (int j : {0, 4})
            for (int k : {0, 4}) EXPECT_EQ(grid_value(i, j, k), 2.0f) << i << j << k;
    // (1, 0, 0) inverted is (3, 0, 0), with its copies at j = 4 and k = 4.
    for (int j : {0, 4})
        for (int k : {0, 4}) EXPECT_EQ(grid_value(3, j, k), 3.0f);
    EXPECT_EQ(grid_value(1, 4, 4), 3.0f);
    EXPECT_EQ(NCEN, 1);
    EXPECT_STREQ(Title, "test");  // the blank padding is trimmed
}

TEST_F(DeltoTest, NoCentringRecordMeansThePrimitiveLattice)
{
    // The Patterson program writes no centring record for a count below 1.
    auto p = write("nosub.dlt", DeltoBytes::file(0, DeltoBytes::covering({{2, 1, 3, 5.0f, 0}}, 4), 4, 0, 0).b);
    ASSERT_TRUE(load(p, 0)) << read_error_text;
    EXPECT_EQ(grid_value(2, 1, 3), 5.0f);
    EXPECT_EQ(NSUB, 1);
}

TEST_F(DeltoTest, RangeSignAndLevelRules)
{
    struct Case {
        std::vector<float> v;
        float level_in, hmin, hmax, level;
        int sign;
    } cases[] = {
        {{0.1f, 0.4f}, 1.0f, 0.1f, 0.4f, 0.2f, 1},           // level above the maximum
        {{0.1f, 0.4f}, 0.3f, 0.1f, 0.4f, 0.3f, 1},           // level inside the range kept
        {{-5000.0f, 2.0f}, 1.0f, -1000.0f, 2.0f, 1.0f, 0},   // minimum raised to -1000
        {{-3.0f, -1.0f}, 1.0f, -3.0f, -1.0f, 0.5f, 2},       // negative data
        {{20000.0f, 30000.0f}, 1.0f, 20000.0f, 30000.0f, 15000.0f, 1},  // large values keep their range
    };
    for (const Case &c : cases) {
        std::vector<P> pts;
        for (std::size_t n = 0; n < c.v.size(); ++n) pts.push_back({static_cast<int>(n), 0, 0, c.v[n], 0});
        auto p = write("r.dlt", DeltoBytes::file(0, DeltoBytes::covering(pts, 4), 4).b);
        ASSERT_TRUE(load(p, 0, c.level_in)) << read_error_text;
        EXPECT_FLOAT_EQ(HMIN, c.hmin);
        EXPECT_FLOAT_EQ(HMAX, c.hmax);
        EXPECT_FLOAT_EQ(OBJLEV, c.level);
        EXPECT_EQ(iso_pm_parm, c.sign);
        EXPECT_EQ(DELC_ID, c.sign == 0 ? 1 : 0);
    }
}

TEST_F(DeltoTest, ATitleWithoutZeroByteKeepsSeventyNineCharacters)
{
    DeltoBytes d = DeltoBytes::file(0, DeltoBytes::covering({{0, 0, 0, 1.0f, 0}}, 2), 2);
    d.b.replace(0, 80, std::string(80, 'x'));
    ASSERT_TRUE(load(write("t.dlt", d.b), 0)) << read_error_text;
    EXPECT_EQ(std::string(Title), std::string(79, 'x'));
}

// Offsets of the fields in a file of P records of 16 bytes.
static std::size_t tail_of(std::size_t records) { return 88 + 16 * records; }

TEST_F(DeltoTest, DamagedFilesAreRefusedWithTheirReasonAndThePreviousGridStays)
{
    const std::string good = DeltoBytes::file(0, DeltoBytes::covering({{0, 0, 0, 1.0f, 0}, {1, 0, 0, 2.0f, 0}}, 4), 4).b;
    auto patch = [&](std::size_t at, std::int32_t v) {
        std::string s = good;
        DeltoBytes w;
        w.i32(v);
        s.replace(at, 4, w.b);
        return s;
    };
    const std::size_t tail = tail_of(4 * 4 * 4 + 2);
    DeltoBytes nan_file = DeltoBytes::file(0, DeltoBytes::covering({{0, 0, 0, std::nanf(""), 0}}, 4), 4);
    struct Case {
        const char *name;
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"short header", good.substr(0, 60), "too short"},
        {"wrong kind", patch(80, 2), "Wrong type"},
        {"records cut", good.substr(0, 100), "ends before the cell"},
        {"huge record count", patch(84, 0x7fffffff), "ends before the cell"},
        {"negative record count", patch(84, -5), "negative"},
        {"operations cut", good.substr(0, tail + 60), "ends inside"},
        {"no operation", patch(tail + 36, 0), "at least one"},
        {"49 operations", patch(tail + 36, 49), "at most 48"},
        {"5 centrings", patch(tail + 44, 5), "at most 4"},
        {"inversion flag 2", patch(tail + 40, 2), "0 or 1"},
        {"zero divisions", patch(tail + 24, 0), "not all positive"},
        {"huge divisions", patch(tail + 24, 0x40000000), "larger than"},
        {"too few points for the grid", patch(tail + 24, 8), "reach at most 66 of the 128 points"},
        {"rotation element 2", patch(tail + 48, 2), "rotation element"},
        {"record outside the grid", patch(88 + 16 + 4, 7), "outside the grid"},
        {"value not a number", nan_file.b, "not a number"},
        {"cell not a number", patch(tail, 0x7fc00000), "cell"},
    };
    auto ok = write("ok.dlt", good);
    for (const Case &c : cases) {
        ASSERT_TRUE(load(ok, 0)) << read_error_text;
        const float *before = DELC;
        auto p = write("bad.dlt", c.bytes);
        EXPECT_FALSE(load(p, 0, 0.5f)) << c.name;
        EXPECT_NE(std::string(read_error_text).find(c.reason), std::string::npos)
            << c.name << ": " << read_error_text;
        // The loaded data set is untouched.
        EXPECT_EQ(DELC, before) << c.name;
        EXPECT_EQ(grid_value(1, 0, 0), 2.0f) << c.name;
        EXPECT_EQ(NPIX[0], 4) << c.name;
        EXPECT_FLOAT_EQ(OBJLEV, 0.5f) << c.name;  // the level given stays with the failed load
    }
}

TEST_F(DeltoTest, AMissingFileIsReportedAsNotOpened)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load(path("none.dlt"), 0));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("The file (" + path("none.dlt") + ") was not opened\n"), std::string::npos);
}

TEST_F(DeltoTest, AFileThatMissesAFewGridPointsLoadsWithANoteAndZerosThere)
{
    // As many records as grid points, but (3, 3, 3) is stored twice in place
    // of (2, 3, 3): the count could reach the grid, the images do not.
    auto pts = DeltoBytes::covering({{3, 3, 3, 4.0f, 0}}, 4);
    pts.erase(pts.begin() + (2 + 4 * 3 + 16 * 3));
    auto p = write("few.dlt", DeltoBytes::file(0, pts, 4).b);
    testing::internal::CaptureStdout();
    const bool loaded = load(p, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << read_error_text;
    EXPECT_NE(out.find("Note: 1 grid points are reached by no symmetry image"), std::string::npos) << out;
    EXPECT_EQ(grid_value(2, 3, 3), 0.0f);
    EXPECT_EQ(grid_value(3, 3, 3), 4.0f);
    EXPECT_EQ(grid_value(1, 3, 3), 4.0f);
}

TEST_F(DeltoTest, FilesWhoseImagesCannotReachTheirGridAreRefusedBeforeItIsAllocated)
{
    // Files of under 512 bytes that name a grid of 1200^3 points: read
    // in a child limited to 256 MB beyond what it maps, so that allocating
    // the grid (6.9 GB) fails the case; each is refused naming both counts.
    DeltoBytes centred = DeltoBytes::file(0, {{0, 0, 0, 1.0f, 0}, {1, 2, 3, 2.0f, 0}}, 1200, 1, 4, 4);
    const std::string meed_ops = "1200 1200 1200 1 0 1\n1 0 0 0 1 0 0 0 1 0 0 0\n0 0 0\n";
    struct Case {
        const char *name;
        int id;
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"DELTO, one point, P 1", 0, DeltoBytes::file(0, {{0, 0, 0, 1.0f, 0}}, 1200).b,
         "The 1 stored points with 1 symmetry images each reach at most 1 of the 1728000000 points of the "
         "1200 x 1200 x 1200 grid"},
        {"DELTO, two points, 4 operations, inversion, 4 centrings", 0, centred.b,
         "The 2 stored points with 32 symmetry images each reach at most 64 of the 1728000000 points"},
        {"MEED, one value per point", 1, "t\n1\n0 0 0 1.0\n1 1 1 90 90 90\n" + meed_ops,
         "The 1 stored points with 1 symmetry images each reach at most 1 of the 1728000000 points"},
        {"MEED, two points per line", 1, "t\n2\n0 0 0 1.0 0 1 0 2.0\n1 1 1 90 90 90\n" + meed_ops,
         "The 2 stored points with 1 symmetry images each reach at most 2 of the 1728000000 points"},
    };
    for (const Case &c : cases) {
        ASSERT_LT(c.bytes.size(), 512u) << c.name;
        auto p = write("sparse.file", c.bytes);
        EXPECT_EXIT(
            {
                if (!limit_address_space(std::size_t(256) << 20)) std::_Exit(3);
                const bool loaded = load(p, c.id);
                std::fprintf(stderr, "[%s]\n", read_error_text);
                std::_Exit(loaded ? 1 : 0);
            },
            testing::ExitedWithCode(0), std::string("\\[") + c.reason)
            << c.name;
    }
}

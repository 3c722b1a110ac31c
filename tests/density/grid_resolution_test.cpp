// The grid resolution change: the periodic Catmull-Rom refinement against
// hand-worked values, refinement then coarsening giving back the exact
// grid, the refusals that keep the grid as it was, and the reset of the
// refinement count by a new load.
#include <cmath>
#include <random>

#include "density_test_support.h"
#include "grid_fixture.h"
#include "grid_resolution.h"

namespace {

const float kCell[6] = {5, 6, 7, 90, 90, 90};

float at(int i, int j, int k) { return DELC[i + (NPIX[0] + 1) * (j + (NPIX[1] + 1) * k)]; }

std::vector<float> grid_copy()
{
    const std::size_t n = std::size_t(NPIX[0] + 1) * (NPIX[1] + 1) * (NPIX[2] + 1);
    return std::vector<float>(DELC, DELC + n);
}

// A periodic grid of random values: the closing layers repeat the first.
void random_periodic_grid(int n0, int n1, int n2, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-3.0f, 5.0f);
    std::vector<float> base(std::size_t(n0) * n1 * n2);
    for (float &v : base) v = u(rng);
    fill_grid(n0, n1, n2, kCell, [&](double x, double y, double z) {
        const int i = int(std::lround(x * n0)) % n0, j = int(std::lround(y * n1)) % n1,
                  k = int(std::lround(z * n2)) % n2;
        return base[i + std::size_t(n0) * (j + std::size_t(n1) * k)];
    });
}

}  // namespace

class GridResolution : public DensityTest {};

TEST_F(GridResolution, PeriodicLinesRefineThroughTheirNodes)
{
    struct Case {
        std::vector<float> nodes;
        int factor;
        std::vector<double> expected;  // n*f values, then the closing one
        double tolerance;
    };
    const Case cases[] = {
        {{0, 1, 0, -1}, 2, {0, 0.625, 1, 0.625, 0, -0.625, -1, -0.625, 0}, 1e-7},
        {{0, 3, 6, 3}, 3, {0, 0.56, 1.78, 3, 4.22, 5.44, 6, 5.44, 4.22, 3, 1.78, 0.56, 0}, 0.005},
        {{2.5f, 2.5f, 2.5f}, 4, std::vector<double>(13, 2.5), 1e-6},
        {{1, -2, 4}, 1, {1, -2, 4, 1}, 0},
    };
    for (const Case &c : cases) {
        const int n = int(c.nodes.size());
        std::vector<float> line(std::size_t(n) * c.factor + 1, -99.0f);
        for (int s = 0; s < n; ++s) line[std::size_t(s) * c.factor] = c.nodes[s];
        refine_periodic_line(line.data(), n, c.factor);
        ASSERT_EQ(line.size(), c.expected.size());
        for (std::size_t p = 0; p < line.size(); ++p)
            EXPECT_NEAR(line[p], c.expected[p], c.tolerance) << "factor " << c.factor << " point " << p;
    }
    // The cubic itself: its ends are the two middle nodes.
    EXPECT_FLOAT_EQ(catmull_rom(7, 1, 2, 9, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(catmull_rom(7, 1, 2, 9, 1.0f), 2.0f);
}

TEST_F(GridResolution, MoreRefinesAlongXAndStaysConstantAlongYAndZ)
{
    // 0, 1, 0, -1 along x, the same on every y and z.
    fill_grid(4, 3, 2, kCell, [](double x, double, double) {
        const int i = int(std::lround(x * 4)) % 4;
        return i == 1 ? 1.0 : (i == 3 ? -1.0 : 0.0);
    });
    ASSERT_TRUE(increase_resolution(2));
    ASSERT_EQ(NPIX[0], 8);
    ASSERT_EQ(NPIX[1], 6);
    ASSERT_EQ(NPIX[2], 4);
    const double along_x[9] = {0, 0.625, 1, 0.625, 0, -0.625, -1, -0.625, 0};
    for (int k = 0; k <= 4; ++k)
        for (int j = 0; j <= 6; ++j)
            for (int i = 0; i <= 8; ++i) ASSERT_NEAR(at(i, j, k), along_x[i], 1e-6) << i << " " << j << " " << k;
}

TEST_F(GridResolution, ARefinedGridStaysPeriodicAndKeepsItsPoints)
{
    random_periodic_grid(5, 4, 3, 11);
    const std::vector<float> before = grid_copy();
    ASSERT_TRUE(increase_resolution(3));
    ASSERT_EQ(NPIX[0], 15);
    ASSERT_EQ(NPIX[1], 12);
    ASSERT_EQ(NPIX[2], 9);
    for (int k = 0; k <= 3; ++k)
        for (int j = 0; j <= 4; ++j)
            for (int i = 0; i <= 5; ++i) ASSERT_EQ(at(3 * i, 3 * j, 3 * k), before[i + 6 * (j + 5 * k)]);
    // The closing layers repeat the first on every axis.
    for (int k = 0; k <= 9; ++k) {
        for (int j = 0; j <= 12; ++j) ASSERT_EQ(at(15, j, k), at(0, j, k));
        for (int i = 0; i <= 15; ++i) ASSERT_EQ(at(i, 12, k), at(i, 0, k));
    }
    for (int j = 0; j <= 12; ++j)
        for (int i = 0; i <= 15; ++i) ASSERT_EQ(at(i, j, 9), at(i, j, 0));
    // A value between nodes along z alone is the cubic of its four z nodes.
    EXPECT_FLOAT_EQ(at(3, 6, 1), catmull_rom(at(3, 6, 6), at(3, 6, 0), at(3, 6, 3), at(3, 6, 6), 1.0f / 3));
}

TEST_F(GridResolution, MoreThenLessGivesBackTheExactGrid)
{
    random_periodic_grid(6, 4, 2, 5);
    const std::vector<float> before = grid_copy();
    ASSERT_TRUE(increase_resolution(2));
    ASSERT_TRUE(increase_resolution(2));
    ASSERT_EQ(NPIX[0], 24);
    ASSERT_TRUE(decrease_resolution(4));
    EXPECT_EQ(NPIX[0], 6);
    EXPECT_EQ(NPIX[1], 4);
    EXPECT_EQ(NPIX[2], 2);
    EXPECT_EQ(grid_copy(), before);
}

TEST_F(GridResolution, MoreThenCancelGivesBackAGridWhoseLastLayersAreData)
{
    // A cube file's last layer of points is data as read, not a repeat of
    // the first; refining (once or twice, as "More" does) and coarsening by
    // the same factor (as Cancel does) gives every point back to the bit.
    struct Case {
        int n[3];
        int mores;
    } cases[] = {{{31, 31, 31}, 1}, {{32, 32, 32}, 1}, {{5, 4, 3}, 2}, {{7, 2, 6}, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n[0] << " x " << c.n[1] << " x " << c.n[2] << ", " << c.mores);
        std::mt19937 rng(c.n[0] * 7 + c.n[1]);
        std::uniform_real_distribution<float> u(-3.0f, 5.0f);
        fill_grid(c.n[0], c.n[1], c.n[2], kCell, [&](double, double, double) { return u(rng); });
        ASSERT_NE(at(c.n[0], 0, 0), at(0, 0, 0));
        const std::vector<float> before = grid_copy();
        testing::internal::CaptureStdout();
        bool refined = true;
        for (int m = 0; m < c.mores; ++m) refined = refined && increase_resolution(2);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(refined);
        // The refined grid holds the read points, its last layers included.
        const int f = 1 << c.mores;
        for (int k = 0; k <= c.n[2]; ++k)
            for (int j = 0; j <= c.n[1]; ++j)
                for (int i = 0; i <= c.n[0]; ++i)
                    ASSERT_EQ(at(f * i, f * j, f * k),
                              before[i + (c.n[0] + 1) * (j + std::size_t(c.n[1] + 1) * k)]) << i << " " << j << " " << k;
        ASSERT_TRUE(decrease_resolution(f));
        EXPECT_EQ(NPIX[0], c.n[0]);
        EXPECT_EQ(NPIX[2], c.n[2]);
        EXPECT_EQ(grid_copy(), before);
    }
}

TEST_F(GridResolution, LessRefusesAnOddDivisionAndKeepsTheGrid)
{
    random_periodic_grid(6, 5, 4, 3);
    const std::vector<float> before = grid_copy();
    EXPECT_FALSE(grid_divisible_by(NPIX, 2));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(decrease_resolution(2));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot be coarsened"), std::string::npos);
    EXPECT_EQ(NPIX[1], 5);
    EXPECT_EQ(grid_copy(), before);

    const int even[3] = {6, 4, 8}, single[3] = {2, 1, 2};
    EXPECT_TRUE(grid_divisible_by(even, 2));
    EXPECT_FALSE(grid_divisible_by(even, 4));
    EXPECT_FALSE(grid_divisible_by(single, 2));
}

TEST_F(GridResolution, ARefinementPastMemoryOrIndicesIsRefused)
{
    char why[256];
    struct Case {
        int npix[3];
        std::size_t memory;
        const char *reason;  // nullptr: allowed
    };
    const std::size_t gb = std::size_t(1) << 30;
    const Case cases[] = {
        {{256, 256, 256}, 2 * gb, nullptr},             // 513^3 floats, 540 MB
        {{512, 512, 512}, 3 * gb, "memory available"},  // 1025^3 floats, 4.3 GB
        {{512, 512, 512}, 8 * gb, nullptr},
        {{1024, 1024, 1024}, 64 * gb, "the most the surfaces can index"},  // 2049^3 points
        {{645, 645, 645}, 64 * gb, "the most the surfaces can index"},     // 1291^3 > 2^31 - 1
    };
    for (const Case &c : cases) {
        const bool refused = refinement_refused(c.npix, 2, c.memory, why, sizeof why);
        EXPECT_EQ(refused, c.reason != nullptr) << c.npix[0];
        if (c.reason && refused) {
            EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
        }
    }

    // The refused step prints its reason and leaves the grid as it was.
    random_periodic_grid(4, 4, 4, 9);
    const std::vector<float> before = grid_copy();
    const float *grid = DELC;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(increase_resolution_within(2, 1000));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("memory available"), std::string::npos);
    EXPECT_EQ(DELC, grid);
    EXPECT_EQ(NPIX[0], 4);
    EXPECT_EQ(grid_copy(), before);
}

TEST_F(GridResolution, ALoadResetsTheRefinementCount)
{
    total_resolution_increase = 2;
    old_total_resolution_increase = 2;
    std::string text = "title\n5 5 5 90 90 90\n2 2 2\n";
    for (int p = 0; p < 8; ++p) text += "1.5\n";
    ASSERT_TRUE(load(write("g.ked", text), 6)) << read_error_text;
    EXPECT_EQ(total_resolution_increase, 0);

    // A failed read keeps the grid, and with it the count.
    total_resolution_increase = 1;
    EXPECT_FALSE(load(path("missing.ked"), 6));
    EXPECT_EQ(total_resolution_increase, 1);
    total_resolution_increase = old_total_resolution_increase = 0;
}

TEST_F(GridResolution, RefinementAndCoarseningOnSeveralThreadsGiveTheOneThreadGrid)
{
    // Divisions that split unevenly over the threads, factors 2 and 3, and
    // a grid whose last layers are data of their own.
    struct Case {
        int n[3], factor;
        bool periodic;
    };
    const Case cases[] = {{{13, 7, 11}, 2, true}, {{5, 9, 17}, 3, false}, {{31, 3, 2}, 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n[0] << "x" << c.n[1] << "x" << c.n[2] << " by " << c.factor);
        random_periodic_grid(c.n[0], c.n[1], c.n[2], 11);
        if (!c.periodic)
            for (std::size_t i = 0; i < grid_copy().size(); i += 3) DELC[i] = std::sin(0.37f * i);
        const std::vector<float> start = grid_copy();
        std::vector<float> fine, coarse;
        for (int threads : {1, 2, 3, 7, 8}) {
            SCOPED_TRACE(threads);
            ScopedThreads use(threads);
            ASSERT_TRUE(increase_resolution(c.factor));
            if (threads == 1) fine = grid_copy();
            else ASSERT_EQ(0, std::memcmp(fine.data(), DELC, fine.size() * sizeof(float)));
            ASSERT_EQ(grid_copy().size(), fine.size());
            ASSERT_TRUE(decrease_resolution(c.factor));
            ASSERT_EQ(grid_copy(), start);
            // Coarsening a grid that is not a refinement (points changed).
            ASSERT_TRUE(increase_resolution(c.factor));
            for (std::size_t i = 0; i < fine.size(); i += 5) DELC[i] += 1.0f;
            ASSERT_TRUE(decrease_resolution(c.factor));
            if (threads == 1) coarse = grid_copy();
            else ASSERT_EQ(grid_copy(), coarse);
            std::free(DELC);
            DELC = static_cast<float *>(std::malloc(start.size() * sizeof(float)));
            std::copy(start.begin(), start.end(), DELC);
            for (int a = 0; a < 3; ++a) NPIX[a] = c.n[a];
        }
    }
}

// The surface geometry without a display: the marching-cubes table and
// sweep, periodic reads for any origin, cut faces, lattice-plane slices and
// the palette rows; the probe of the address space the display lists ask.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/mapped_size.h"
#include "density_grid.h"
#include "grid_fixture.h"
#include "isosurface_builder.h"
#include "mesh_fixtures.h"
#include "surface_geometry.h"

namespace {

const double kPi = 3.14159265358979;

class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) ORIGIN[i] = 0;
        const float r[6] = {0, 1, 0, 1, 0, 1};
        std::copy(r, r + 6, range);
        fileID = FMT_GSAS;
        DELC_ID = 0;
        iso_pm_parm = 1;
        textureID = 0;
        SECLEV = 0.5f;
        for (int &n : numBox) n = 1;
    }
    void TearDown() override
    {
        std::free(DELC);
        DELC = nullptr;
    }
    int full_shape(float level, int mode)
    {
        return shape(cCell, DELC, ORIGIN, level, NPIX, 0, 0, 0, NPIX[0], NPIX[1], NPIX[2], mode);
    }
};

const float kCube10[6] = {10, 10, 10, 90, 90, 90};

// Distance (Å) from the cell centre of a cubic 10 Å cell.
double radius(double x, double y, double z)
{
    return 10 * std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) + (z - 0.5) * (z - 0.5));
}

}  // namespace

TEST(MarchingTable, EveryCaseCutsExactlyTheEdgesWhoseCornersDiffer)
{
    static const int edge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int c = 0; c < 256; ++c) {
        int crossing = 0, used = 0, n = 0;
        for (int e = 0; e < 12; ++e)
            if (((c >> edge[e][0]) & 1) != ((c >> edge[e][1]) & 1)) crossing |= 1 << e;
        const signed char *row = marching_cube_triangles(c);
        for (; row[n] >= 0; ++n) used |= 1 << row[n];
        EXPECT_EQ(used, crossing) << "case " << c;
        EXPECT_EQ(n % 3, 0) << "case " << c;
        EXPECT_LE(n / 3, MAX_CELL_TRIANGLES) << "case " << c;
    }
    EXPECT_EQ(marching_cube_triangles(0)[0], -1);
    EXPECT_EQ(marching_cube_triangles(255)[0], -1);
}

TEST(MarchingTable, EveryTriangleFacesTheCornersBelowTheLevel)
{
    // Each case on the unit cube, the corners below the level at 0 and the
    // others at 1, level 0.5: the normal (U - V) x (V - W) of every triangle
    // points toward lower values of the cell's trilinear interpolant, at the
    // triangle's centre.
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int c = 1; c < 255; ++c) {
        GridCell cell;
        for (int k = 0; k < 8; ++k) {
            for (int i = 0; i < 3; ++i) cell.p[k][i] = static_cast<float>(corner[k][i]);
            cell.val[k] = (c >> k & 1) ? 0.0f : 1.0f;
        }
        Triangle t[MAX_CELL_TRIANGLES];
        const int n = polygonise_cube(cell, 0.5, t);
        ASSERT_GT(n, 0) << "case " << c;
        for (int j = 0; j < n; ++j) {
            const float *U = t[j].p[0], *V = t[j].p[1], *W = t[j].p[2];
            const double a[3] = {U[0] - V[0], U[1] - V[1], U[2] - V[2]}, b[3] = {V[0] - W[0], V[1] - W[1], V[2] - W[2]};
            const double normal[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            double centre[3], gradient[3] = {0, 0, 0};
            for (int i = 0; i < 3; ++i) centre[i] = (U[i] + V[i] + W[i]) / 3.0;
            for (int k = 0; k < 8; ++k)
                for (int i = 0; i < 3; ++i) {
                    double d = cell.val[k] * (corner[k][i] ? 1 : -1);
                    for (int m = 0; m < 3; ++m)
                        if (m != i) d *= corner[k][m] ? centre[m] : 1 - centre[m];
                    gradient[i] += d;
                }
            const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            ASSERT_GT(length, 0) << "case " << c << " triangle " << j;
            const double along = (normal[0] * gradient[0] + normal[1] * gradient[1] + normal[2] * gradient[2]) / length;
            EXPECT_LT(along, 0) << "case 0x" << std::hex << c << std::dec << " triangle " << j
                                << ": its normal points toward higher values";
        }
    }
}

TEST_F(SurfaceTest, SurfaceOfABlobIsClosedWithSharedVerticesAndOutwardNormals)
{
    fill_grid(24, 24, 24, kCube10, [](double x, double y, double z) { return std::max(0.0, 3.0 - radius(x, y, z)); });
    // (A level no grid value equals: vertices snapped onto a grid point by
    // several edges would be separate vertices at one place.)
    int n = full_shape(0.47f, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(n, 3 * static_cast<int>(ISO.triangles()));
    // Every edge is used once in each direction: the mesh is closed and
    // consistently oriented; Euler's formula of a sphere holds.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (std::size_t t = 0; t < ISO.triangles(); ++t)
        for (int j = 0; j < 3; ++j) ++directed[{ISO.tri[3 * t + j], ISO.tri[3 * t + (j + 1) % 3]}];
    for (const auto &e : directed) {
        EXPECT_EQ(e.second, 1);
        auto back = directed.find({e.first.second, e.first.first});
        ASSERT_NE(back, directed.end());
    }
    long long V = ISO.vertices(), E = directed.size() / 2, F = ISO.triangles();
    EXPECT_EQ(V - E + F, 2);
    // Normals point away from the maximum at the centre (toward lower values).
    for (std::size_t t = 0; t < ISO.triangles(); ++t) {
        const float *p = &ISO.xyz[3 * ISO.tri[3 * t]];
        double d = (p[0] - 5) * ISO.normal[3 * t] + (p[1] - 5) * ISO.normal[3 * t + 1] + (p[2] - 5) * ISO.normal[3 * t + 2];
        EXPECT_GT(d, 0);
    }
    EXPECT_NEAR(mesh_volume(ISO, '+'), 4.0 / 3 * kPi * 2.53 * 2.53 * 2.53, 0.03 * 67.8);
}

TEST_F(SurfaceTest, LevelAboveEveryValueGivesNoSurface)
{
    fill_grid(8, 8, 8, kCube10, [](double x, double, double) { return x; });
    testing::internal::CaptureStdout();
    EXPECT_EQ(full_shape(2.0f, 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Total number of triangles (isosurface) generated: 0\n"),
              std::string::npos);
    EXPECT_EQ(ISO.triangles(), 0u);
}

TEST_F(SurfaceTest, EmptyRangeVisitsNoCell)
{
    fill_grid(8, 8, 8, kCube10, [](double x, double y, double z) { return 3.0 - radius(x, y, z); });
    EXPECT_EQ(shape(cCell, DELC, ORIGIN, 0.5f, NPIX, 4, 0, 0, 4, 8, 8, 0), 0);
    EXPECT_EQ(shape(cCell, DELC, ORIGIN, 0.5f, NPIX, 0, 5, 0, 8, 2, 8, 0), 0);
}

TEST(PolygoniseCube, CornerEqualToTheLevelIsNotBelowIt)
{
    GridCell cell;
    for (int k = 0; k < 8; ++k) {
        cell.p[k][0] = k == 1 || k == 2 || k == 5 || k == 6;
        cell.p[k][1] = k == 2 || k == 3 || k == 6 || k == 7;
        cell.p[k][2] = k >= 4;
        cell.val[k] = 2;
    }
    Triangle t[MAX_CELL_TRIANGLES];
    cell.val[0] = 1;   // exactly the level: not below, no triangle
    EXPECT_EQ(polygonise_cube(cell, 1.0, t), 0);
    cell.val[0] = 0.5f;
    ASSERT_EQ(polygonise_cube(cell, 1.0, t), 1);
    // The three crossings lie halfway along the three edges at corner 0.
    for (int j = 0; j < 3; ++j) {
        double s = t[0].p[j][0] + t[0].p[j][1] + t[0].p[j][2];
        EXPECT_NEAR(s, 1.0 / 3, 1e-6);
    }
}

TEST_F(SurfaceTest, ModeZeroSignFollowsTheNonPositiveCornerCount)
{
    // A cell whose corners 0..3 (z = 0) carry v <= 0 and 4..7 v > 0: four
    // non-positive corners mark the cell '+'; making corner 4 negative too
    // marks it '-'.
    float cell[6] = {1, 1, 1, 90, 90, 90};
    for (int negatives : {4, 5}) {
        fill_grid(1, 1, 1, cell, [&](double x, double y, double z) {
            if (z == 0) return -1.0 + 0.01 * (x + y);
            if (negatives == 5 && x == 0 && y == 0) return -1.0;
            return 0.2;
        });
        ASSERT_GT(full_shape(0.5f, 0), 0);
        for (char s : ISO.sign) EXPECT_EQ(s, negatives == 4 ? '+' : '-') << negatives;
    }
    // A value of exactly 0 is not positive: a row of 99 cells with the lower
    // layer at -1 and the upper one at 0.2, but for a few zeros (in every
    // part of the row, however its points are sorted), marks the cells at
    // a zero '-' and the others '+'.
    const std::set<int> zeros = {3, 40, 70, 97};
    const float row[6] = {99, 1, 1, 90, 90, 90};
    fill_grid(99, 1, 1, row, [&](double x, double y, double z) {
        if (z == 0) return -1.0;
        return y == 0 && zeros.count(static_cast<int>(std::lround(99 * x))) ? 0.0 : 0.2;
    });
    ASSERT_GT(full_shape(0.5f, 0), 0);
    ASSERT_EQ(ISO.triangles(), 2u * 99);
    for (std::size_t t = 0; t < ISO.triangles(); ++t) {
        double x = 0;
        for (int j = 0; j < 3; ++j) x += ISO.xyz[3 * ISO.tri[3 * t + j]] / 3.0;
        const int cell_x = static_cast<int>(std::floor(x));
        EXPECT_EQ(ISO.sign[t], zeros.count(cell_x) || zeros.count(cell_x + 1) ? '-' : '+') << "cell " << cell_x;
    }
}

TEST_F(SurfaceTest, TriangleWithAnEdgeOf1e4OrLessIsDroppedButCounted)
{
    // One cell of a 1e-3 Å cube whose corner 0 alone lies below the level:
    // its one triangle joins the crossings at mu = level on the three edges
    // at corner 0, so its edges are sqrt(2) * 1e-3 * level Å long.
    const float cell[6] = {1e-3f, 1e-3f, 1e-3f, 90, 90, 90};
    fill_grid(1, 1, 1, cell, [](double x, double y, double z) { return x + y + z == 0 ? 0.0 : 1.0; });
    struct Case {
        double edge;   // Å
        bool kept;
    } cases[] = {{0.5e-4, false}, {0.95e-4, false}, {1.05e-4, true}, {2e-4, true}, {5e-4, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edge);
        testing::internal::CaptureStdout();
        const int n = full_shape(static_cast<float>(c.edge / (std::sqrt(2.0) * 1e-3)), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(n, c.kept ? 3 : 0);
        EXPECT_NE(out.find("Total number of triangles (isosurface) generated: 1\n"), std::string::npos) << out;
    }
}

TEST_F(SurfaceTest, TwoSignDensityGivesBothSurfacesMarkedWithTheirSigns)
{
    // f = 2.5 - r: +0.5 on the sphere r = 2, -0.5 on r = 3.
    fill_grid(40, 40, 40, kCube10, [](double x, double y, double z) { return 2.5 - radius(x, y, z); });
    ASSERT_GT(full_shape(0.5f, 1), 0);
    double plus = mesh_area(ISO, '+'), minus = mesh_area(ISO, '-');
    EXPECT_NEAR(plus, 4 * kPi * 4, 0.02 * 4 * kPi * 4);
    EXPECT_NEAR(minus, 4 * kPi * 9, 0.02 * 4 * kPi * 9);
    for (std::size_t t = 0; t < ISO.triangles(); ++t) {
        const float *p = &ISO.xyz[3 * ISO.tri[3 * t]];
        double r = std::sqrt((p[0] - 5) * (p[0] - 5) + (p[1] - 5) * (p[1] - 5) + (p[2] - 5) * (p[2] - 5));
        EXPECT_NEAR(r, ISO.sign[t] == '+' ? 2.0 : 3.0, 0.1);
    }
}

TEST_F(SurfaceTest, OriginShiftOfAnyNumberOfCellsReadsInsideThePeriodicGrid)
{
    // A periodic blob; shifts of 0, 1, 2.5 and -1.5 cells (F24, F25): the
    // surface is the same up to the shift, read inside the grid (ASan).
    auto f = [](double x, double y, double z) {
        double dx = std::remainder(x - 0.3, 1.0), dy = std::remainder(y - 0.6, 1.0), dz = std::remainder(z - 0.45, 1.0);
        return std::exp(-40 * (dx * dx + dy * dy + dz * dz));
    };
    fill_grid(16, 16, 16, kCube10, f);
    ASSERT_GT(full_shape(0.5f, 0), 0);
    const double area = mesh_area(ISO);
    const std::size_t tris = ISO.triangles();
    for (float s : {1.0f, 2.5f, -1.5f}) {
        for (float &o : ORIGIN) o = s;
        ASSERT_GT(full_shape(0.5f, 0), 0) << s;
        EXPECT_EQ(ISO.triangles(), tris) << s;
        EXPECT_NEAR(mesh_area(ISO), area, 1e-3 * area) << s;
        // Twice the cell along x: two blobs.
        ASSERT_GT(shape(cCell, DELC, ORIGIN, 0.5f, NPIX, 0, 0, 0, 32, 16, 16, 0), 0);
        EXPECT_EQ(ISO.triangles(), 2 * tris) << s;
    }
}

TEST(PolygoniseSquare, CaseTableFillsTheRegionAtOrAboveTheLevel)
{
    GridSquare sq;
    const float pos[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        sq.p[k][0] = pos[k][0];
        sq.p[k][1] = pos[k][1];
        sq.p[k][2] = 0;
    }
    SquarePolygons out;
    auto set = [&](float a, float b, float c, float d) {
        sq.val[0] = a;
        sq.val[1] = b;
        sq.val[2] = c;
        sq.val[3] = d;
    };
    set(2, 2, 2, 2);
    ASSERT_EQ(polygonise_square(sq, 1, 1, 0, 4, out), 1);
    EXPECT_EQ(out.vertices_per_polygon, 4);
    set(0, 0, 0, 0);
    EXPECT_EQ(polygonise_square(sq, 1, 1, 0, 4, out), 0);
    set(1, 1, 1, 1);   // on the level: filled
    EXPECT_EQ(polygonise_square(sq, 1, 1, 0, 4, out), 1);
    // Case 5 (corners 0 and 2 below): (corner 1, crossing 1-2, crossing 0-1)
    // and (corner 3, crossing 3-0, crossing 2-3); crossings carry the level's row.
    set(0, 2, 0, 2);
    ASSERT_EQ(polygonise_square(sq, 1, 1, 0, 4, out), 2);
    ASSERT_EQ(out.vertices_per_polygon, 3);
    const float want[2][3][2] = {{{1, 0}, {1, 0.5f}, {0.5f, 0}}, {{0, 1}, {0, 0.5f}, {0.5f, 1}}};
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(out.p[p][k][0], want[p][k][0]);
            EXPECT_FLOAT_EQ(out.p[p][k][1], want[p][k][1]);
        }
    EXPECT_EQ(out.palette[0][0], 49);   // 99 * 2/4
    EXPECT_EQ(out.palette[0][1], 24);   // the level 1: 99 * 1/4
    EXPECT_EQ(out.palette[1][2], 24);
}

TEST(PaletteRow, ZeroRangesAndNonNumbersStayInsideThePalette)
{
    // F26, F29, F51, F52: no division by a zero range, no NaN row.
    struct Case {
        double v;
        float factor, lo, hi;
        int row;
    } cases[] = {{2, 1, 0, 4, 49},  {4, 1, 0, 4, 99},   {9, 1, 0, 4, 99},   {2, 0.5f, 0, 4, 99},
                 {2, 0, 0, 4, 0},   {2, 1, 3, 3, 0},    {NAN, 1, 0, 4, 0},  {-1, 1, 0, 4, 0},
                 {INFINITY, 1, 0, 4, 0}};
    for (const Case &c : cases) EXPECT_EQ(palette_row(c.v, c.factor, c.lo, c.hi), c.row) << c.v << " " << c.factor;
}

TEST_F(SurfaceTest, CutFaceOfACylinderIsItsDisc)
{
    // f = 3 - distance from the c axis through the cell centre: each z face
    // is filled inside the circle of radius 3 - level; the x and y faces
    // lie outside it.
    fill_grid(40, 40, 20, kCube10, [](double x, double y, double) {
        return 3.0 - 10 * std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5));
    });
    make_cell_matrix(cCell, cell_matrix);
    for (int face : {2, 5}) {
        int n = section(face, DELC, ORIGIN, 1.0f, SECLEV, NPIX, 0, 0, 0, 40, 40, 20, HMIN, HMAX, 1);
        ASSERT_GT(n, 0);
        EXPECT_NEAR(polygons_area(slice[face], n), kPi * 4, 0.02 * kPi * 4) << face;
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(slice[face][k].vertex[0][2], face == 2 ? 0.0 : 10.0, 1e-4);
    }
    EXPECT_EQ(section(0, DELC, ORIGIN, 1.0f, SECLEV, NPIX, 0, 0, 0, 40, 40, 20, HMIN, HMAX, 1), 0);
}

TEST_F(SurfaceTest, RebuildKeepsTheBoxOnTheCellAndSkipsFacesOfEnergyBands)
{
    float cell[6] = {6, 7, 8, 80, 95, 110};
    fill_grid(12, 14, 16, cell, [](double x, double y, double z) { return std::sin(6.28 * x) + std::cos(6.28 * y) + z; });
    OBJLEV = 0.5f;
    ASSERT_GT(rebuild_surface_geometry(), 0);
    EXPECT_GT(TOTAL_S[0] + TOTAL_S[5], 0);
    // Box corners (0,0,0) and (1,1,1) of the cell; edges the full cell edges.
    float M[3][3];
    make_cell_matrix(cCell, M);
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(uCello[0][r], 0, 1e-5);
        EXPECT_NEAR(uCello[5][r], M[r][0] + M[r][1] + M[r][2], 1e-4);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(uTranso[i][r], M[r][i], 1e-5);
    }
    fileID = FMT_WIEN_EB;
    ASSERT_GT(rebuild_surface_geometry(), 0);
    for (int s : TOTAL_S) EXPECT_EQ(s, 0);
}

TEST(CellFrame, CubicAndMonoclinicScales)
{
    const float cubic[6] = {4, 4, 4, 90, 90, 90};
    std::copy(cubic, cubic + 6, cCell);
    set_orthoMatrix();
    set_Ortho_ABC();
    EXPECT_FLOAT_EQ(max_P, 4);
    for (float o : origin) EXPECT_FLOAT_EQ(o, -0.5f);
    EXPECT_NEAR(uCell[5][0], 1, 1e-6);
    EXPECT_NEAR(uCell[5][2], 1, 1e-6);
    // beta > 90: x of the far corner is a + c cos(beta) = 5 - 8 * 0.866 < 0;
    // max_P is the largest signed component.
    const float mono[6] = {5, 6, 8, 90, 150, 90};
    std::copy(mono, mono + 6, cCell);
    set_orthoMatrix();
    set_Ortho_ABC();
    EXPECT_LT(ortho_cCell[0], 0);
    EXPECT_FLOAT_EQ(max_P, std::max(ortho_cCell[1], ortho_cCell[2]));
}

TEST_F(SurfaceTest, RunningOutOfMemoryIsReportedAsSuchAndGivesNoSurface)
{
    // F23: memory that runs out while the surface grows is reported in a
    // block that names memory (the count limit was not reached), and the
    // rebuild shows nothing (-1), instead of ending RUMA.
    fill_grid(48, 48, 48, kCube10, [](double x, double y, double z) {
        return std::cos(12 * x) * std::cos(12 * y) * std::cos(12 * z);
    });
    ISO.clear();
    surface_memory_limit = surface_memory_mapped + (std::size_t(8) << 20);
    testing::internal::CaptureStdout();
    int n = full_shape(0.1f, 1);
    std::string out = testing::internal::GetCapturedStdout();
    surface_memory_limit = 0;
    EXPECT_EQ(n, -1);
    EXPECT_EQ(out, "==================================================\nInsufficient memory for the isosurface\n"
                   "Increase initial isosurface level.\n==================================================\n");
    EXPECT_STREQ(surface_failure_text, "Insufficient memory for the isosurface");
    EXPECT_EQ(ISO.triangles(), 0u);
    // With memory again the same surface is built.
    EXPECT_GT(full_shape(0.1f, 1), 0);
}

namespace {

// Ten distinct colour values from -1 to 1, unevenly spaced.
const double kTenColours[10] = {-1, -0.8, -0.55, -0.3, -0.1, 0.05, 0.3, 0.5, 0.75, 1};

// The colour of grid point (i, j, k): one of the ten, different at each
// point from its neighbours along every axis, so that a value blended from
// several points is none of the ten.
double ten_colour(int i, int j, int k) { return kTenColours[(i + 3 * j + 7 * k) % 10]; }

// The colour value the mesh gives corner `corner` of triangle `t` (one for
// the whole triangle).
float corner_colour(std::size_t t, int) { return ISO.t[t]; }

// Colour value of a value v on the coloured surface, by its stated rule:
// t = (v - min) / (max * scale - min), then 1 from 0.9999 up and 0 under
// 0.0001. Where max * scale equals min the quotient has no value: its limit
// there, 1 above the minimum and 0 at it.
double surface_colour_rule(double v, double mn, double mx, double scale)
{
    const double d = mx * scale - mn;
    double t = d == 0 ? (v > mn ? 1.0 : 0.0) : (v - mn) / d;
    if (t >= 0.9999) t = 1;
    if (t < 0.0001) t = 0;
    return t;
}

}  // namespace

TEST_F(SurfaceTest, EachCellsTrianglesTakeTheColourOfItsLowerCornerNormalisedByTheScaledMaximum)
{
    // A 10^3 grid holding a sphere off the centre, coloured by a grid of ten
    // distinct values. Every vertex of a cell's triangles takes the value of
    // the colouring grid's point at the cell's lower corner; the values are
    // normalised with the minimum and maximum over the points whose cells
    // have triangles.
    const float level = 0.5f;
    fill_grid(10, 10, 10, kCube10, [](double x, double y, double z) {
        return 3 - 10 * std::sqrt((x - 0.47) * (x - 0.47) + (y - 0.52) * (y - 0.52) + (z - 0.49) * (z - 0.49));
    });
    const int N = 10, P = N + 1;
    auto density = [&](int i, int j, int k) { return DELC[i + P * (j + P * k)]; };
    // The cells the table gives triangles: not all eight corners on one side.
    std::vector<std::array<int, 3>> crossed;
    for (int z = 0; z < N; ++z)
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                int below = 0;
                for (int c = 0; c < 8; ++c) below += density(x + (c & 1), y + (c >> 1 & 1), z + (c >> 2)) < level;
                if (below != 0 && below != 8) crossed.push_back({x, y, z});
            }
    char dir[] = "/tmp/colouring_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/colour.ked";
    struct Case {
        const char *name;
        std::function<double(int, int, int)> colour;
        float scale;
    };
    const auto shifted = [](double by) { return [by](int i, int j, int k) { return ten_colour(i, j, k) + by; }; };
    // The ten values at the lower corners of the cells with triangles, far
    // larger and smaller ones at every other point.
    std::set<std::array<int, 3>> lower_corners(crossed.begin(), crossed.end());
    const auto far_elsewhere = [&](int i, int j, int k) {
        return lower_corners.count({i, j, k}) ? ten_colour(i, j, k) : (i + j + k) % 2 ? 50.0 : -50.0;
    };
    const Case cases[] = {
        {"scale 1", ten_colour, 1.0f},
        // (Today's default: every value from 0.5 up saturates.)
        {"scale 0.5", ten_colour, 0.5f},
        // Points whose cells have no triangles do not widen the range.
        {"-50 and 50 elsewhere", far_elsewhere, 1.0f},
        // max * scale below the minimum: every value maps to 0 or less.
        {"3..5 at scale 0.5", shifted(4), 0.5f},
        // max * scale equal to the minimum.
        {"0..2 at scale 0", shifted(1), 0.0f},
        {"one value at scale 1", [](int, int, int) { return 0.3; }, 1.0f},
        // The range starts beyond every value, however large.
        {"2e8..4e8 at scale 1", [](int i, int j, int k) { return 3e8 + 1e8 * ten_colour(i, j, k); }, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::FILE *f = std::fopen(path.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fprintf(f, "colour\n 10.0 10.0 10.0 90.0 90.0 90.0\n%d %d %d\n", P, P, P);
            for (int i = 0; i < P; ++i)
                for (int j = 0; j < P; ++j)
                    for (int k = 0; k < P; ++k) std::fprintf(f, "%.6f\n", c.colour(i, j, k));
            ASSERT_EQ(std::fclose(f), 0);
        }
        // The range over the cells with triangles: for the ten values the
        // whole of -1..1.
        double mn = HUGE_VAL, mx = -HUGE_VAL;
        for (const auto &q : crossed) {
            const double v = static_cast<float>(c.colour(q[0], q[1], q[2]));
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
        testing::internal::CaptureStdout();
        const int vertices = shape1(cCell, DELC, ORIGIN, level, NPIX, 5, path.c_str(), c.scale);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_GT(vertices, 0) << out;
        ASSERT_EQ(vertices, static_cast<int>(3 * ISO.triangles()));
        std::set<float> seen;
        std::size_t wrong = 0;
        for (std::size_t t = 0; t < ISO.triangles(); ++t) {
            // The cell of a triangle holds its centroid (grid units are Å
            // here); one on a face between two cells may be of either.
            double g[3] = {0, 0, 0};
            for (int j = 0; j < 3; ++j)
                for (int a = 0; a < 3; ++a) g[a] += ISO.xyz[3 * ISO.tri[3 * t + j] + a] / 3.0;
            int lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                const double r = std::round(g[a]);
                const bool on_face = std::fabs(g[a] - r) < 1e-4;
                lo[a] = on_face ? static_cast<int>(r) - 1 : static_cast<int>(std::floor(g[a]));
                hi[a] = on_face ? static_cast<int>(r) : lo[a];
            }
            std::set<float> allowed;
            for (int x = std::max(lo[0], 0); x <= std::min(hi[0], N - 1); ++x)
                for (int y = std::max(lo[1], 0); y <= std::min(hi[1], N - 1); ++y)
                    for (int z = std::max(lo[2], 0); z <= std::min(hi[2], N - 1); ++z)
                        allowed.insert(static_cast<float>(
                            surface_colour_rule(static_cast<float>(c.colour(x, y, z)), mn, mx, c.scale)));
            ASSERT_FALSE(allowed.empty()) << "centroid " << g[0] << " " << g[1] << " " << g[2];
            for (int j = 0; j < 3; ++j) {
                const float got = corner_colour(t, j);
                seen.insert(got);
                bool match = false;
                for (float want : allowed) match |= std::fabs(got - want) <= 1e-6f;
                if (!match && wrong++ == 0)
                    ADD_FAILURE() << "triangle " << t << " corner " << j << ": " << got << ", expected "
                                  << *allowed.begin() << " (centroid " << g[0] << " " << g[1] << " " << g[2] << ")";
            }
        }
        EXPECT_EQ(wrong, 0u) << "corners of " << ISO.triangles() << " triangles with another colour";
        EXPECT_LE(seen.size(), 10u) << "distinct colour values";
    }
    std::remove(path.c_str());
    rmdir(dir);
}

namespace {

// Every array of a mesh, and the table's triangle count, to compare builds.
struct MeshCopy {
    std::vector<float> xyz, t, normal;
    std::vector<std::uint32_t> tri;
    std::vector<char> sign;
    long long table_triangles = 0;
    float colour_range[2] = {0, 0};
    explicit MeshCopy(const IsoMesh &m, long long table, float colour_min = 0, float colour_max = 0)
        : xyz(m.xyz.begin(), m.xyz.end()), t(m.t.begin(), m.t.end()), normal(m.normal.begin(), m.normal.end()),
          tri(m.tri.begin(), m.tri.end()), sign(m.sign.begin(), m.sign.end()), table_triangles(table),
          colour_range{colour_min, colour_max}
    {
    }
};

// Bit for bit: the floats compared as their bytes.
void expect_same_mesh(const MeshCopy &a, const MeshCopy &b)
{
    EXPECT_EQ(a.table_triangles, b.table_triangles);
    EXPECT_EQ(a.colour_range[0], b.colour_range[0]) << "colour minimum";
    EXPECT_EQ(a.colour_range[1], b.colour_range[1]) << "colour maximum";
    auto same = [](const std::vector<float> &x, const std::vector<float> &y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0;
    };
    EXPECT_TRUE(same(a.xyz, b.xyz)) << a.xyz.size() << " vs " << b.xyz.size() << " vertex coordinates";
    EXPECT_TRUE(same(a.t, b.t)) << "colour values";
    EXPECT_TRUE(same(a.normal, b.normal)) << "normals";
    EXPECT_EQ(a.tri, b.tri);
    EXPECT_EQ(a.sign, b.sign);
}

}  // namespace

TEST_F(SurfaceTest, EveryThreadCountBuildsTheOneThreadMesh)
{
    // Layer counts that split into slabs of unequal sizes, surfaces that
    // cross every slab boundary, both signs, a range that starts inside the
    // grid and wraps past its end, a coloured surface, and a grid of whole
    // numbers at a whole level, whose snapped vertices drop triangles; a
    // triclinic cell, and a cell of grid steps of a few 1e-4 Å, where
    // triangles are dropped all over the surface (the threaded count has
    // to find them to place every slab's triangles); steps of 0.01 Å, where
    // the triangles dropped lie in cells with a corner near the level
    // against the others, not on it (the count looks only in such cells);
    // a range of five layers, fewer than two per thread; a surface of many
    // blobs, whose arrays outgrow their first block of memory several times
    // while the one-thread build writes them; and the blobs of the top
    // third only, which the threads' counts of the layers below foretell as
    // no surface at all, so that the mesh grows again and again while other
    // threads write into it; and uniform noise, whose cells take nearly
    // every corner case, several polygons in one cell among them, which the
    // threads' counts have to get right to build their slabs. Every build
    // starts without memory.
    struct Case {
        const char *name;
        const float *cell;
        int n[3];
        std::function<double(double, double, double)> f;
        float level;
        int mode;
        int start[3], count[3], shift[3];
        bool colour;
    };
    const auto shells = [](double x, double y, double z) { return 2.5 - radius(x, y, z); };
    const auto waves = [](double x, double y, double z) {
        return std::cos(9 * x) * std::cos(7 * y + 0.3) * std::cos(11 * z + 0.2);
    };
    const auto blobs = [](double x, double y, double z) {
        return std::cos(40 * x) * std::cos(40 * y) * std::cos(40 * z);
    };
    const auto top_blobs = [&](double x, double y, double z) { return z > 0.66 ? blobs(x, y, z) : -1.0; };
    const auto steps = [](double x, double y, double z) {
        return std::floor(4 * (std::sin(6 * x) + std::cos(5 * y) * std::sin(4 * z)));
    };
    const float triclinic[6] = {7, 8, 9, 75, 100, 110}, tiny[6] = {0.012f, 0.012f, 0.012f, 90, 90, 90},
                fine[6] = {0.3f, 0.33f, 0.36f, 90, 90, 90};
    const Case cases[] = {
        {"two signs", kCube10, {40, 36, 37}, shells, 0.5f, 1, {0, 0, 0}, {41, 37, 38}, {0, 0, 0}, false},
        {"|v| range inside, wrapping", kCube10, {30, 20, 29}, waves, 0.3f, 0, {3, 2, 5}, {25, 30, 40}, {7, -3, 11},
         false},
        {"coloured", kCube10, {33, 31, 35}, shells, 0.7f, 3, {0, 0, 0}, {34, 32, 36}, {0, 0, 0}, true},
        {"snapped", kCube10, {26, 22, 31}, steps, 1.0f, 1, {1, 0, 4}, {24, 23, 26}, {0, 0, 0}, false},
        {"triclinic, |v|", triclinic, {27, 29, 33}, waves, 0.4f, 0, {0, 0, 0}, {28, 30, 34}, {2, 0, -1}, false},
        {"steps of 4e-4 Å", tiny, {30, 30, 30}, shells, 0.5f, 1, {0, 0, 0}, {31, 31, 31}, {0, 0, 0}, false},
        {"steps of 0.01 Å", fine, {30, 33, 36}, waves, 0.3f, 0, {0, 0, 0}, {31, 34, 37}, {0, 0, 0}, false},
        {"five layers", kCube10, {30, 30, 30}, waves, 0.3f, 1, {0, 0, 12}, {31, 31, 6}, {0, 0, 0}, false},
        {"many blobs", kCube10, {120, 120, 120}, blobs, 0.3f, 0, {0, 0, 0}, {121, 121, 121}, {0, 0, 0}, false},
        {"blobs of the top third", kCube10, {120, 120, 120}, top_blobs, 0.3f, 0, {0, 0, 0}, {121, 121, 121},
         {0, 0, 0}, false},
        {"uniform noise", kCube10, {31, 31, 31}, mesh_fixtures::noise, 0.5f, 0, {0, 0, 0}, {32, 32, 32}, {0, 0, 0},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill_grid(c.n[0], c.n[1], c.n[2], c.cell, c.f);
        std::vector<float> colour;
        if (c.colour) {
            colour.assign(DELC, DELC + std::size_t(c.n[0] + 1) * (c.n[1] + 1) * (c.n[2] + 1));
            for (std::size_t i = 0; i < colour.size(); ++i) colour[i] = std::sin(0.01f * i);
        }
        auto build = [&](int threads) {
            ISO.clear();
            IsoBuilder b(DELC, NPIX, c.level, c.start, c.count, c.shift, cell_matrix, ISO);
            EXPECT_EQ(b.run(c.mode, c.colour ? colour.data() : nullptr, threads), 0);
            EXPECT_EQ(b.slabs > 1, threads > 1) << threads << " threads, " << b.slabs << " slabs";
            return MeshCopy(ISO, b.triangle_count, b.colour_min, b.colour_max);
        };
        const MeshCopy one = build(1);
        ASSERT_GT(one.tri.size(), 3000u);
        if (c.colour) {
            EXPECT_LT(one.colour_range[0], one.colour_range[1]);
        }
        // Several times the 2 MB an array starts with.
        if (std::string(c.name) == "many blobs") {
            EXPECT_GT(one.tri.size() * sizeof(std::uint32_t), std::size_t(8) << 20);
        }
        if (std::string(c.name) == "blobs of the top third") {
            EXPECT_GT(one.tri.size() * sizeof(std::uint32_t), std::size_t(4) << 20);
        }
        if (c.mode == 1) {
            EXPECT_NE(std::count(one.sign.begin(), one.sign.end(), '+'), 0);
            EXPECT_NE(std::count(one.sign.begin(), one.sign.end(), '-'), 0);
        }
        if (std::string(c.name) == "snapped" || c.cell == tiny || c.cell == fine) {
            EXPECT_GT(one.table_triangles, static_cast<long long>(one.tri.size() / 3));
        }
        for (int threads : {2, 3, 7, 8}) {
            SCOPED_TRACE(threads);
            expect_same_mesh(build(threads), one);
        }
    }
    // Through shape, with the count from RUMA_THREADS.
    fill_grid(24, 20, 27, kCube10, waves);
    MeshCopy serial = [&] {
        ScopedThreads use(1);
        testing::internal::CaptureStdout();
        EXPECT_GT(full_shape(0.2f, 1), 0);
        testing::internal::GetCapturedStdout();
        return MeshCopy(ISO, 0);
    }();
    ScopedThreads use(5);
    testing::internal::CaptureStdout();
    EXPECT_GT(full_shape(0.2f, 1), 0);
    testing::internal::GetCapturedStdout();
    expect_same_mesh(MeshCopy(ISO, 0), serial);
}

namespace {

// The surface of a case is closed and consistently oriented inside its
// range: every edge of its triangles that does not lie in a boundary face of
// the range is used once in each direction. A fan diagonal of a cell's
// polygon that lies in a grid face may be one of the cell across the face
// too (used twice in each direction); an edge at a vertex that has another
// within 1e-4 Å may have lost a dropped triangle. An edge in a boundary face
// is used at most once in each direction.
void expect_edges_used_once_each_way(const mesh_fixtures::Case &c, const mesh_fixtures::Mesh &m)
{
    float M[3][3];
    make_cell_matrix(c.cell, M);
    // Grid position in the range of each vertex: fractions through the
    // inverse of the (upper triangular) cell matrix.
    const std::size_t nv = m.xyz.size() / 3;
    std::vector<std::array<double, 3>> q(nv);
    for (std::size_t v = 0; v < nv; ++v) {
        const float *x = &m.xyz[3 * v];
        double f[3];
        f[2] = x[2] / M[2][2];
        f[1] = (x[1] - M[1][2] * f[2]) / M[1][1];
        f[0] = (x[0] - M[0][1] * f[1] - M[0][2] * f[2]) / M[0][0];
        for (int a = 0; a < 3; ++a) q[v][a] = f[a] * c.n[a] - c.start[a] - c.shift[a];
    }
    auto at = [](double x, double plane) { return std::fabs(x - plane) < 1e-3; };
    auto in_boundary = [&](std::uint32_t u, std::uint32_t v) {
        for (int a = 0; a < 3; ++a)
            for (double plane : {0.0, double(c.count[a] - 1)})
                if (at(q[u][a], plane) && at(q[v][a], plane)) return true;
        return false;
    };
    auto in_grid_face = [&](std::uint32_t u, std::uint32_t v) {
        for (int a = 0; a < 3; ++a)
            if (at(q[u][a], std::round(q[u][a])) && at(q[v][a], std::round(q[u][a]))) return true;
        return false;
    };
    std::vector<std::size_t> by_x(nv);
    for (std::size_t v = 0; v < nv; ++v) by_x[v] = v;
    std::sort(by_x.begin(), by_x.end(), [&](std::size_t a, std::size_t b) { return m.xyz[3 * a] < m.xyz[3 * b]; });
    std::vector<char> crowded(nv, 0);
    const double reach = 1.0001e-4;
    for (std::size_t i = 0; i < nv; ++i)
        for (std::size_t j = i + 1; j < nv && m.xyz[3 * by_x[j]] - m.xyz[3 * by_x[i]] <= reach; ++j) {
            const float *a = &m.xyz[3 * by_x[i]], *b = &m.xyz[3 * by_x[j]];
            const double dy = a[1] - b[1], dz = a[2] - b[2], dx = a[0] - b[0];
            if (dx * dx + dy * dy + dz * dz <= reach * reach) crowded[by_x[i]] = crowded[by_x[j]] = 1;
        }
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (std::size_t t = 0; t < m.tri.size() / 3; ++t)
        for (int j = 0; j < 3; ++j) ++directed[{m.tri[3 * t + j], m.tri[3 * t + (j + 1) % 3]}];
    int bad = 0;
    for (const auto &e : directed) {
        const std::uint32_t u = e.first.first, v = e.first.second;
        const auto back = directed.find({v, u});
        if (u > v && back != directed.end()) continue;   // seen from the other way
        const int forth = e.second, backward = back == directed.end() ? 0 : back->second;
        bool ok;
        if (crowded[u] || crowded[v]) ok = true;
        else if (in_boundary(u, v)) ok = forth <= 1 && backward <= 1;
        else if (in_grid_face(u, v)) ok = forth == backward && (forth == 1 || forth == 2);
        else ok = forth == 1 && backward == 1;
        if (!ok && ++bad <= 10)
            ADD_FAILURE() << "edge " << u << "-" << v << " (grid " << q[u][0] << " " << q[u][1] << " " << q[u][2]
                          << " to " << q[v][0] << " " << q[v][1] << " " << q[v][2] << ") used " << forth
                          << " times one way and " << backward << " times the other";
    }
    EXPECT_EQ(bad, 0) << "edges inside the range not used once in each direction";
}

}  // namespace

TEST(KeptMeshes, EveryCaseBuildsItsKeptMesh)
{
    // The meshes of tests/fixtures/density/meshes (write_mesh_fixtures):
    // the same triangles in the same order with the same signs and colour
    // values (within 1e-5), each corner within 1e-5 Å of its kept place, the
    // same normals within 1e-5, and the same sharing of vertices (one vertex
    // of the build for each kept vertex); and each build closed and
    // consistently oriented inside its range.
    for (const mesh_fixtures::Case &c : mesh_fixtures::cases()) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "noise") {
            // The noise takes nearly every corner case, the one of four
            // corners apart from each other (0x5A) among them.
            std::set<int> seen;
            auto below = [&](int i, int j, int k) {
                return std::fabs(static_cast<float>(c.f(double(i) / c.n[0], double(j) / c.n[1], double(k) / c.n[2]))) <
                       c.level;
            };
            for (int k = 0; k < c.n[2]; ++k)
                for (int j = 0; j < c.n[1]; ++j)
                    for (int i = 0; i < c.n[0]; ++i) {
                        static const int d[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
                        int ci = 0;
                        for (int q = 0; q < 8; ++q) ci |= below(i + d[q][0], j + d[q][1], k + d[q][2]) << q;
                        seen.insert(ci);
                    }
            EXPECT_GE(seen.size(), 250u);
            EXPECT_EQ(seen.count(0x5A), 1u);
        }
        mesh_fixtures::Mesh kept;
        ASSERT_TRUE(mesh_fixtures::read(DENSITY_FIXTURES "meshes/" + mesh_fixtures::file_name(c), kept));
        for (int threads : {1, 3}) {
            SCOPED_TRACE(threads);
            int status = -1;
            const mesh_fixtures::Mesh m = mesh_fixtures::build(c, threads, status);
            ASSERT_EQ(status, 0);
            EXPECT_EQ(m.table_triangles, kept.table_triangles);
            ASSERT_EQ(m.tri.size(), kept.tri.size());
            ASSERT_EQ(m.t.size(), m.tri.size() / 3) << "one colour value per triangle";
            ASSERT_EQ(m.xyz.size(), kept.xyz.size());
            EXPECT_EQ(m.sign, kept.sign);
            std::vector<std::int64_t> to_new(kept.xyz.size() / 3, -1), to_kept(m.xyz.size() / 3, -1);
            int bad = 0;
            for (std::size_t i = 0; i < m.tri.size() && bad < 10; ++i) {
                const std::uint32_t a = kept.tri[i], b = m.tri[i];
                ASSERT_LT(a, to_new.size());
                ASSERT_LT(b, to_kept.size());
                if (to_new[a] < 0 && to_kept[b] < 0) to_new[a] = b, to_kept[b] = a;
                if (to_new[a] != b || to_kept[b] != a) {
                    ADD_FAILURE() << "corner " << i << ": vertex " << b << " where the kept mesh shares vertex " << a;
                    ++bad;
                }
                for (int j = 0; j < 3; ++j)
                    if (std::fabs(m.xyz[3 * b + j] - kept.xyz[3 * a + j]) > 1e-5f) {
                        ADD_FAILURE() << "corner " << i << " coordinate " << j << ": " << m.xyz[3 * b + j]
                                      << " where it was " << kept.xyz[3 * a + j];
                        ++bad;
                    }
            }
            for (std::size_t i = 0; i < m.t.size() && bad < 10; ++i)
                if (std::fabs(m.t[i] - kept.t[i]) > 1e-5f) {
                    ADD_FAILURE() << "triangle " << i << ": colour value " << m.t[i] << " where it was " << kept.t[i];
                    ++bad;
                }
            for (std::size_t i = 0; i < m.normal.size() && bad < 10; ++i)
                if (std::fabs(m.normal[i] - kept.normal[i]) > 1e-5f) {
                    ADD_FAILURE() << "normal of triangle " << i / 3 << ": " << m.normal[i] << " where it was "
                                  << kept.normal[i];
                    ++bad;
                }
            // The vertices no triangle uses (those of dropped triangles
            // only): the same places.
            auto unused = [](const mesh_fixtures::Mesh &mesh, const std::vector<std::int64_t> &mapped) {
                std::vector<std::vector<float>> v;
                for (std::size_t i = 0; i < mapped.size(); ++i)
                    if (mapped[i] < 0) v.push_back({mesh.xyz[3 * i], mesh.xyz[3 * i + 1], mesh.xyz[3 * i + 2]});
                std::sort(v.begin(), v.end());
                return v;
            };
            const auto lone = unused(m, to_kept), kept_lone = unused(kept, to_new);
            ASSERT_EQ(lone.size(), kept_lone.size());
            for (std::size_t i = 0; i < lone.size(); ++i)
                for (int j = 0; j < 3; ++j) {
                    EXPECT_NEAR(lone[i][j], kept_lone[i][j], 1e-5f) << "unused vertex " << i;
                }
            if (std::string(c.name) == "snapped") {
                EXPECT_FALSE(lone.empty());
            }
            expect_edges_used_once_each_way(c, m);
        }
    }
}

TEST_F(SurfaceTest, ALoweredSurfaceLimitIsReachedAtOneTriangleMoreThanItAllows)
{
    // The vertex limit (three per triangle) lowered to the surface of a noise
    // grid: a limit of all its vertices builds it whole, on several slabs
    // when there are several threads; one vertex fewer reports the limit,
    // keeps the triangles before it and gives no surface through shape.
    fill_grid(31, 31, 31, kCube10, mesh_fixtures::noise);
    const int start[3] = {0, 0, 0}, count[3] = {32, 32, 32}, none[3] = {0, 0, 0};
    ISO.clear();
    IsoBuilder whole(DELC, NPIX, 0.5f, start, count, none, cell_matrix, ISO);
    ASSERT_EQ(whole.run(0, nullptr, 1), 0);
    const std::vector<std::uint32_t> all(ISO.tri.begin(), ISO.tri.end());
    const long long triangles = static_cast<long long>(all.size() / 3);
    ASSERT_GT(triangles, 10000);
    struct Restore {
        ~Restore() { surface_vertex_limit = MAX_SURFACE_ITEMS; }
    } restore;
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        ISO.clear();
        surface_vertex_limit = 3 * triangles;
        IsoBuilder b(DELC, NPIX, 0.5f, start, count, none, cell_matrix, ISO);
        testing::internal::CaptureStdout();
        int r = b.run(0, nullptr, threads);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, 0) << out;
        EXPECT_EQ(static_cast<long long>(ISO.triangles()), triangles);
        EXPECT_EQ(b.slabs > 1, threads > 1) << b.slabs << " slabs";

        ISO.clear();
        surface_vertex_limit = 3 * triangles - 1;
        testing::internal::CaptureStdout();
        r = b.run(0, nullptr, threads);
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, -1);
        EXPECT_EQ(out, "==================================================\nNumber of triangle vertices out of range\n"
                       "Increase initial isosurface level.\n==================================================\n");
        ASSERT_EQ(static_cast<long long>(ISO.triangles()), triangles - 1);
        EXPECT_TRUE(std::equal(ISO.tri.begin(), ISO.tri.end(), all.begin()));

        ScopedThreads use(threads);
        testing::internal::CaptureStdout();
        r = full_shape(0.5f, 0);
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, -1);
        EXPECT_NE(out.find("Number of triangle vertices out of range\n"), std::string::npos) << out;
    }
}

TEST(WorkerThreads, RumaThreadsSetsTheCountUpTo256AndAnythingElseGivesEveryCore)
{
    int cores;
    {
        ScopedThreads use(1);
        unsetenv("RUMA_THREADS");
        cores = worker_thread_count();
    }
    EXPECT_GE(cores, 1);
    struct Case {
        const char *value;
        int expected;
    };
    const Case cases[] = {{"1", 1},           {"3", 3},          {"12", 12},       {"256", 256},
                          {"257", 256},       {"100000", 256},   {"99999999999999999999", 256},
                          {"0", cores},       {"-2", cores},     {"two", cores},   {"4x", cores},
                          {"", cores}};
    ScopedThreads keep(1);
    for (const Case &c : cases) {
        setenv("RUMA_THREADS", c.value, 1);
        EXPECT_EQ(worker_thread_count(), c.expected) << "'" << c.value << "'";
    }
}

TEST_F(SurfaceTest, ANewLevelReusesTheMeshMemoryAndASmallSurfaceGivesItBack)
{
    // Tens of megabytes of mesh, past the few chunks every array keeps.
    fill_grid(96, 96, 96, kCube10, [](double x, double y, double z) {
        return std::cos(30 * x) * std::cos(30 * y) * std::cos(30 * z);
    });
    auto quiet_shape = [&](float level) {
        testing::internal::CaptureStdout();
        int n = full_shape(level, 1);
        testing::internal::GetCapturedStdout();
        return n;
    };
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        ScopedThreads use(threads);
        ASSERT_GT(quiet_shape(0.2f), 0);
        const std::size_t mapped = surface_memory_mapped, triangles = ISO.triangles();
        const void *where = ISO.normal.data();
        // A nearby level: the same mapping, no new memory.
        ASSERT_GT(quiet_shape(0.21f), 0);
        EXPECT_NE(ISO.triangles(), triangles);
        EXPECT_EQ(ISO.normal.data(), where);
        EXPECT_EQ(surface_memory_mapped, mapped);
        // A level that leaves a few triangles: most of the memory goes back.
        ASSERT_GT(quiet_shape(0.99f), 0);
        EXPECT_LT(ISO.triangles() * 20, triangles);
        EXPECT_LT(surface_memory_mapped * 2, mapped);
        // A plain surface after a coloured one in the same memory: every
        // colour value is zero again.
        std::vector<float> colour(DELC, DELC + 97 * 97 * 97);
        for (float &v : colour) v = 0.5f + v;
        const int start[3] = {0, 0, 0}, count[3] = {97, 97, 97}, none[3] = {0, 0, 0};
        IsoBuilder coloured(DELC, NPIX, 0.2f, start, count, none, cell_matrix, ISO);
        ASSERT_EQ(coloured.run(3, colour.data(), threads), 0);
        ASSERT_GT(std::count_if(ISO.t.begin(), ISO.t.end(), [](float t) { return t != 0; }), 1000);
        ASSERT_GT(quiet_shape(0.2f), 0);
        EXPECT_EQ(std::count(ISO.t.begin(), ISO.t.end(), 0.0f), static_cast<long>(ISO.triangles()));
    }
}

TEST(SurfaceMemory, TheReserveStaysFreeOfTheProbeTheSurfaceArraysAndThePolygonRecords)
{
    // In a child limited to 64 MB beyond what it maps, with a reserve kept
    // as a viewer keeps it: the probe, a surface array and the polygon
    // records of a face get only what the reserve leaves; without the
    // reserve the same blocks are had.
    struct Row {
        std::size_t reserve_mb, block_mb;
        bool had;
    } rows[] = {{40, 16, true}, {40, 32, false}, {0, 32, true}, {64, 1, false}, {32, 1, true}};
    for (const Row &row : rows) {
        std::fflush(stdout);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!limit_address_space(std::size_t(64) << 20)) _exit(3);
            address_space_reserve = row.reserve_mb << 20;
            const std::size_t bytes = row.block_mb << 20;
            const bool probe = address_space_holds(bytes);
            SurfaceArray<float> array;
            const bool grown = array.try_reserve(bytes / sizeof(float), true);
            array.release();
            bool records = true;
            objVector<MSLICES> list;
            try {
                // One block of records, 4096 of them with their slots (under 1 MB).
                for (int k = 0; k < 4096; ++k) add_polygon_record(list);
            } catch (const std::bad_alloc &) {
                records = false;
            }
            list.clear();
            // Records are asked for by the block, of less than 1 MB: only the
            // rows of a 1 MB block look at them.
            if (row.block_mb == 1) _exit(records == row.had ? 0 : 6);
            _exit(probe != row.had ? 4 : grown != row.had ? 5 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "reserve " << row.reserve_mb << " MB, block " << row.block_mb
                                          << " MB (3: no limit set, 4: the probe, 5: the array, 6: the records)";
    }
}

TEST(SurfaceMemory, TheAddressSpaceProbeSaysWhatTheLimitLeavesAndGivesItBack)
{
    // In a child limited to 64 MB beyond what it maps: 48 MB can be had,
    // again and again (each look gives its mapping back), 128 MB cannot.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!limit_address_space(std::size_t(64) << 20)) _exit(3);
        for (int i = 0; i < 4; ++i)
            if (!address_space_holds(std::size_t(48) << 20)) _exit(4);
        _exit(address_space_holds(std::size_t(128) << 20) ? 5 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no limit set, 4: 48 MB refused, 5: 128 MB granted";
}

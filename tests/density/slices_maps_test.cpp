// Lattice-plane slices, 2-D maps, contour tracing and the model overlay,
// without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "density_grid.h"
#include "grid_fixture.h"
#include "density_maps.h"
#include "model_overlay.h"
#include "surface_geometry.h"

namespace {

const double kPi = 3.14159265358979;

struct Cleanup : ::testing::Test {
    void SetUp() override
    {
        for (float &o : ORIGIN) o = 0;
        for (int &n : numBox) n = 1;
        const float r[6] = {0, 1, 0, 1, 0, 1};
        std::copy(r, r + 6, range);
    }
    void TearDown() override
    {
        std::free(DELC);
        DELC = nullptr;
    }
};
using SliceTest = Cleanup;
using MapTest = Cleanup;
using OverlayTest = Cleanup;

// Area of the plane n.x = d clipped to the parallelepiped of the cell,
// computed on the whole cell at once: the crossings of its twelve edges,
// ordered about their centroid.
double clipped_area(const float M[3][3], const double n[3], double d)
{
    std::vector<std::array<double, 3>> pts;
    const int c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int e[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6}, {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    auto P = [&](int k, double out[3]) {
        for (int r = 0; r < 3; ++r) out[r] = M[r][0] * c[k][0] + M[r][1] * c[k][1] + M[r][2] * c[k][2];
    };
    for (auto &ed : e) {
        double a[3], b[3];
        P(ed[0], a);
        P(ed[1], b);
        double da = n[0] * a[0] + n[1] * a[1] + n[2] * a[2] - d, db = n[0] * b[0] + n[1] * b[1] + n[2] * b[2] - d;
        if ((da < 0) == (db < 0)) continue;
        double t = da / (da - db);
        pts.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
    }
    std::array<double, 3> cen{0, 0, 0};
    for (auto &p : pts)
        for (int r = 0; r < 3; ++r) cen[r] += p[r] / pts.size();
    double u[3] = {pts[0][0] - cen[0], pts[0][1] - cen[1], pts[0][2] - cen[2]};
    double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    std::sort(pts.begin(), pts.end(), [&](const auto &A, const auto &B) {
        auto ang = [&](const std::array<double, 3> &p) {
            double w[3] = {p[0] - cen[0], p[1] - cen[1], p[2] - cen[2]};
            return std::atan2(w[0] * v[0] + w[1] * v[1] + w[2] * v[2], w[0] * u[0] + w[1] * u[1] + w[2] * u[2]);
        };
        return ang(A) < ang(B);
    });
    double area = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto &A = pts[i], &B = pts[(i + 1) % pts.size()];
        double a[3] = {A[0] - cen[0], A[1] - cen[1], A[2] - cen[2]}, b[3] = {B[0] - cen[0], B[1] - cen[1], B[2] - cen[2]};
        double x[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        area += 0.5 * (x[0] * n[0] + x[1] * n[1] + x[2] * n[2]);
    }
    return std::fabs(area);
}

}  // namespace

TEST_F(SliceTest, GeneralPlaneAreaEqualsTheClippedPlaneAndPolygonsTurnAboutTheNormal)
{
    const float cell[6] = {5, 6, 7, 80, 100, 115};
    fill_grid(10, 12, 14, cell, [](double x, double y, double z) { return x + 2 * y + 3 * z; });
    struct Case {
        short hkl[3];
        float pos;
    } cases[] = {{{1, 1, 1}, 0.5f}, {{1, 1, 0}, 0.3f}, {{1, -1, 2}, 0.5f}, {{0, 1, 1}, 0.7f}, {{2, 1, 3}, 0.45f}};
    for (const Case &c : cases) {
        int n = make_plane(0, c.hkl, DELC, 0.0f, 1.0f, c.pos, NPIX, HMIN, HMAX);
        ASSERT_GT(n, 0);
        double nrm[3] = {Normal[0], Normal[1], Normal[2]};
        double d = nrm[0] * Origin[0] + nrm[1] * Origin[1] + nrm[2] * Origin[2];
        double want = clipped_area(cell_matrix, nrm, d);
        EXPECT_NEAR(polygons_area(plane[0], n), want, 1e-4 * want) << c.hkl[0] << c.hkl[1] << c.hkl[2];
        // The Cartesian normal is parallel to the reciprocal vector (h k l).
        for (int k = 0; k < n; ++k) {
            const MSLICES &p = plane[0][k];
            ASSERT_GE(p.vertex_count, 3);
            ASSERT_LE(p.vertex_count, 6);
            for (int j = 0; j + 2 < p.vertex_count + 2; ++j) {
                const float *A = p.vertex[j % p.vertex_count], *B = p.vertex[(j + 1) % p.vertex_count],
                            *C = p.vertex[(j + 2) % p.vertex_count];
                double a[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]}, b[3] = {C[0] - B[0], C[1] - B[1], C[2] - B[2]};
                double x[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                EXPECT_GE(x[0] * nrm[0] + x[1] * nrm[1] + x[2] * nrm[2], -1e-9);
            }
            // Linear density: each vertex's row follows its value.
            for (int j = 0; j < p.vertex_count; ++j) {
                double f[3];
                // fractions of the vertex: solve cell_matrix . f = v (upper triangular)
                f[2] = p.vertex[j][2] / cell_matrix[2][2];
                f[1] = (p.vertex[j][1] - cell_matrix[1][2] * f[2]) / cell_matrix[1][1];
                f[0] = (p.vertex[j][0] - cell_matrix[0][1] * f[1] - cell_matrix[0][2] * f[2]) / cell_matrix[0][0];
                double v = f[0] + 2 * f[1] + 3 * f[2];
                int row = static_cast<int>(99 * std::min(1.0, v / (HMAX - HMIN)));
                EXPECT_LE(std::abs(p.palette_index[j] - row), 1) << v;
            }
        }
    }
    // (0 0 0) is no plane: refused, the slot left empty (F34).
    const short zero[3] = {0, 0, 0};
    EXPECT_EQ(make_plane(1, zero, DELC, 0.0f, 1.0f, 0.5f, NPIX, HMIN, HMAX), -1);
    EXPECT_EQ(plane[1].size(), 0);
}

TEST_F(SliceTest, PlaneThroughGridCornersGivesOnePointPerCorner)
{
    const float cell[6] = {4, 4, 4, 90, 90, 90};
    fill_grid(4, 4, 4, cell, [](double x, double, double) { return x; });
    // x + y = 0.5 (fractions) passes through grid points and along grid
    // edges: the edges meeting there give one point each, not three.
    const short hkl[3] = {1, 1, 0};
    int n = make_plane(0, hkl, DELC, 0.0f, 1.0f, 0.25f / 0.9999f, NPIX, HMIN, HMAX);
    ASSERT_GT(n, 0);
    for (int k = 0; k < n; ++k) {
        const MSLICES &p = plane[0][k];
        for (int a = 0; a < p.vertex_count; ++a)
            for (int b = a + 1; b < p.vertex_count; ++b) {
                double d = std::hypot(p.vertex[a][0] - p.vertex[b][0], p.vertex[a][1] - p.vertex[b][1],
                                      p.vertex[a][2] - p.vertex[b][2]);
                EXPECT_GT(d, 1e-4);
            }
    }
}

TEST_F(SliceTest, ShortcutSlicesUseOneGridPlaneForEveryIndexAndFollowTheShift)
{
    const float cell[6] = {4, 5, 6, 90, 90, 90};
    fill_grid(8, 10, 12, cell, [](double x, double y, double z) { return 1 + x + y * y + z; });
    for (short h : {1, 2, -3}) {
        short hkl[3] = {h, 0, 0};
        ASSERT_EQ(plane_axis_kind(hkl), 0);
    }
    int n = make_shortcut_plane(0, 0, DELC, ORIGIN, 0.0f, 1.0f, 0.25f, NPIX, HMIN, HMAX);
    EXPECT_EQ(n, 10 * 12);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(plane[0][k].vertex[0][0], 1.0, 1e-5);   // x = 0.25 * 4 Å
    EXPECT_NEAR(polygons_area(plane[0], n), 5 * 6, 1e-3);
    n = make_shortcut_plane(0, 0, DELC, ORIGIN, 0.0f, 1.0f, 1.0f, NPIX, HMIN, HMAX);
    EXPECT_NEAR(plane[0][0].vertex[0][0], 4.0, 1e-5);
    // An origin shift of half a cell along b moves the in-plane squares.
    ORIGIN[1] = 0.5f;
    n = make_shortcut_plane(0, 0, DELC, ORIGIN, 0.0f, 1.0f, 0.0f, NPIX, HMIN, HMAX);
    float ymin = 1e9f;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < plane[0][k].vertex_count; ++j) ymin = std::min(ymin, plane[0][k].vertex[j][1]);
    EXPECT_NEAR(ymin, 2.5, 1e-5);
}

TEST_F(MapTest, FrameOfTheOneOneOnePlane)
{
    const float cell[6] = {5, 6, 7, 90, 90, 90};
    fill_grid(4, 4, 4, cell, [](double x, double y, double z) { return x + y + z; });
    int hkl[3] = {1, 1, 1};
    old_hkl[0] = old_hkl[1] = old_hkl[2] = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(map_HKL_Cell(hkl, map2D, true), 0);
    ASSERT_EQ(map_HKL_Cell(hkl, map2D, true), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(map2D.sec_X, std::sqrt(36.0 + 49), 1e-4);   // 9.22
    EXPECT_NEAR(map2D.sec_Y, std::sqrt(25.0 + 49), 1e-4);   // 8.60
    EXPECT_EQ(map2D.nx + 1, 4);
    EXPECT_EQ(map2D.ny + 1, 3);
    EXPECT_NEAR(map2D.sec_phi * 180 / kPi, 51.84, 0.01);   // arccos(49 / (9.22 * 8.60))
    // Reported once until another plane is mapped.
    EXPECT_EQ(out.find("2D map output for (1 1 1) plane"), out.rfind("2D map output for (1 1 1) plane"));
    EXPECT_NE(out.find("       X =   9.2195 Angstrom\n"), std::string::npos);
    // Sign rules written back.
    int a[3] = {-1, -1, 1};
    ASSERT_EQ(map_HKL_Cell(a, map2D, false), 0);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[2], -1);
    EXPECT_FLOAT_EQ(map2D.X[1], 1);
    EXPECT_FLOAT_EQ(map2D.X[2], 1);
    EXPECT_FLOAT_EQ(map2D.Y[0], 1);
    int b[3] = {-1, -1, 0};
    ASSERT_EQ(map_HKL_Cell(b, map2D, false), 0);
    EXPECT_EQ(b[0], 1);
    EXPECT_FLOAT_EQ(map2D.X[1], -1);
    // Fewer than two non-zero indices has no frame.
    int c[3] = {0, 0, 2};
    EXPECT_EQ(map_HKL_Cell(c, map2D, false), -2);
}

TEST_F(MapTest, FullCellProjectionCountsEachLayerOnce)
{
    // F49: the sum over From 0 .. To 1 adds the N layers of one period, not
    // layer 0 a second time as its periodic repeat.
    const float cell[6] = {4, 4, 4, 90, 90, 90};
    fill_grid(4, 4, 4, cell, [](double x, double y, double z) { return 1 + x + 10 * y + 100 * z; });
    const float full[2] = {0, 1};
    ASSERT_EQ(map_H00_Cell(2, full, map2D), 0);
    // layers z = 0, 0.25, 0.5, 0.75: 4 + 4x + 40y + 100 * 1.5
    EXPECT_NEAR(map2D.at(1, 2), 4 + 4 * 0.25 + 40 * 0.5 + 150, 1e-3);
    const float part[2] = {0.25f, 0.5f};
    ASSERT_EQ(map_H00_Cell(2, part, map2D), 0);
    EXPECT_NEAR(map2D.at(0, 0), 2 + 100 * 0.75, 1e-3);   // layers 1 and 2
    const float one[2] = {0.6f, 0.5f};
    ASSERT_EQ(map_H00_Cell(2, one, map2D), 0);
    EXPECT_NEAR(map2D.at(0, 0), 1 + 50, 1e-3);            // layer 2 alone
    const float none[2] = {0.5f, 0.2f};
    ASSERT_EQ(map_H00_Cell(2, none, map2D), 0);
    EXPECT_EQ(map2D.at(0, 0), 0);
}

TEST_F(MapTest, ContourLevelsAndTheExponentModeOfANonPositiveMap)
{
    const float cell[6] = {4, 4, 4, 90, 90, 90};
    fill_grid(4, 4, 4, cell, [](double x, double, double) { return -1 - x; });
    const float full[2] = {0, 1};
    ASSERT_EQ(map_H00_Cell(2, full, map2D), 0);
    conMAX[0] = conMAX[1] = conMIN[0] = conMIN[1] = -1;
    set_contour_levels();
    EXPECT_FLOAT_EQ(conMAX[0], map2D.max);
    EXPECT_FLOAT_EQ(conMIN[0], map2D.min);
    EXPECT_EQ(cont_NSTP[0], 10);
    // F48: no logarithm of a non-positive maximum.
    EXPECT_EQ(cont_NSTP[1], 1);
    double levels[100];
    const float mx[2] = {1.2f, 0.01f}, mn[2] = {0, 3};
    const int ns[2] = {4, 5};
    ASSERT_EQ(contour_levels(0, 0.5f, mx, mn, ns, levels, 100), 3);
    EXPECT_DOUBLE_EQ(levels[2], 1.0);
    ASSERT_EQ(contour_levels(1, 0, mx, mn, ns, levels, 100), 5);
    EXPECT_NEAR(levels[4], 0.81, 1e-6);
}

TEST(Conrec, LevelCasesAndDashedNegativeLevels)
{
    const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float on[4] = {1, 1, 1, 1};
    EXPECT_EQ(conrec(on, xy, 1.0), 0);
    const float hair[4] = {1 + 1e-8f, 1 + 1e-8f, 1 + 1e-8f, 1 + 1e-8f};
    EXPECT_EQ(conrec(hair, xy, 1.0), 0);
    const float touch[4] = {1, 2, 2, 2};
    EXPECT_EQ(conrec(touch, xy, 1.0), 0);
    const float ramp[4] = {0, 2, 2, 0};   // the line x = 0.5
    int n = conrec(ramp, xy, 1.0);
    ASSERT_GT(n, 0);
    double len = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(ContLine[i][0], 0.5, 1e-6);
        EXPECT_NEAR(ContLine[i][2], 0.5, 1e-6);
        len += std::fabs(ContLine[i][3] - ContLine[i][1]);
    }
    EXPECT_NEAR(len, 1.0, 1e-6);
    EXPECT_EQ(contour_sign(-1e-9), -1);
    EXPECT_EQ(contour_sign(1e-8), 0);
    // A negative level draws every second segment, beginning with the second.
    const float cell[6] = {4, 4, 4, 90, 90, 90};
    fill_grid(4, 4, 4, cell, [](double x, double, double) { return x - 0.5; });
    const float full[2] = {0, 0};
    ASSERT_EQ(map_H00_Cell(2, full, map2D), 0);
    std::vector<bool> drawn;
    const float mx[2] = {1, 0}, mn[2] = {-0.25f, 0};
    const int ns[2] = {1, 0};
    trace_contours(map2D, 2, 0, 1, mx, mn, ns, [&](float, float, float, float, bool d) { drawn.push_back(d); });
    ASSERT_GE(drawn.size(), 4u);
    for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], i % 2 == 1) << i;
    std::free(DELC);
    DELC = nullptr;
}

TEST(BirdsEye, NegativeRowsWrapToTheTopOfThePalette)
{
    struct Case {
        double t;
        int row;
    } cases[] = {{-0.02, 98}, {-0.5, 50}, {-1, 0}, {-0.005, 0}, {1, 99}, {0.5, 49}, {NAN, 0}, {INFINITY, 0}};
    for (const Case &c : cases) EXPECT_EQ(bird_palette_row(c.t), c.row) << c.t;
}

namespace {

const char kTwoAtoms[] = "  1 Na     Na1  1.0000    0.30000    0.40000    0.60000\n        0.0 0.0 0.0\n"
                        "  2 ClXY   Cl1LONGLABEL  1.0000    0.10000    0.10000    0.10000\n        0.0 0.0 0.0\n";

// A small TOKA scene file: the blocks the overlay reads.
std::string write_scene(const std::string &dir, const char *symop, const char *cellp, int model,
                        const char *after_atoms = "", const char *title = "test", const char *atoms = kTwoAtoms)
{
    std::string p = dir + "/model.tko";
    std::ofstream o(p);
    o << "TITLE\n" << title << "\nGROUP\n  1 1 P 1\nSYMOP\n" << symop << " -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n";
    if (cellp) o << "CELLP\n" << cellp << "\n   0.0 0.0 0.0 0.0 0.0 0.0\n";
    o << "STRUC\n" << atoms << "  0 0 0 0 0 0 0\n" << after_atoms
      << "ATOMT\n  1 Na  1.0000  1.0 0.0 0.0  1.0 0.0 0.0\n  2 Na  1.5000  0.0 1.0 0.0\n"
      << "  0 0 0 0 0 0\nMODEL " << model << "\nRADII 0\nSBOND\n  1 Na Cl    3.00000\n  0 0 0 0\nBONDS 1\n";
    return p;
}

// The overlay's model cell and its matrix.
void set_model_cell(const float cell[6])
{
    ruma::mcCell = ruma::modelcelltag();
    ruma::mcCell.a = cell[0];
    ruma::mcCell.b = cell[1];
    ruma::mcCell.c = cell[2];
    ruma::mcCell.alpha = cell[3];
    ruma::mcCell.beta = cell[4];
    ruma::mcCell.gamma = cell[5];
    make_orto_matrix();
}

}  // namespace

TEST_F(OverlayTest, SceneFileBlocksAndTheirFaults)
{
    char tmpl[] = "/tmp/overlay_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    testing::internal::CaptureStdout();
    // An empty SYMOP block stands for the identity (F40); words are cut to
    // their fields (F44); the second ATOMT row of a symbol wins; MODEL 5
    // (stick) and MODEL 4 both give the stick model (C5).
    std::string p = write_scene(dir, "", "   5.0 6.0 7.0 90.0 90.0 90.0", 5);
    ASSERT_EQ(readModelfile(p.c_str()), 0);
    EXPECT_EQ(ruma::mnPos, 1);
    EXPECT_EQ(ruma::msPos[0].r[0], 1);
    EXPECT_EQ(ruma::msPos[0].r[4], 1);
    EXPECT_EQ(ruma::nAtom, 2);
    EXPECT_STREQ(ruma::lAtom[1].symbol, "ClX");
    EXPECT_STREQ(ruma::lAtom[1].label, "Cl1LONG");
    EXPECT_FLOAT_EQ(ruma::lAtom[0].radius, 1.5f);
    EXPECT_FLOAT_EQ(ruma::lAtom[0].green, 1.0f);
    EXPECT_EQ(ruma::bini[0].mode, -1);
    EXPECT_FLOAT_EQ(ruma::bini[0].min, 0);
    EXPECT_EQ(model_type, 4);
    for (int style : {4, 1, 2}) {
        p = write_scene(dir, "", "   5.0 6.0 7.0 90.0 90.0 90.0", style);
        ASSERT_EQ(readModelfile(p.c_str()), 0);
        EXPECT_EQ(model_type, style == 4 ? 4 : 0) << style;
    }
    // A file without CELLP does not keep the previous model's cell (F45).
    const float cell[6] = {5, 6, 7, 90, 90, 90};
    std::copy(cell, cell + 6, cCell);
    EXPECT_TRUE(model_cell_matches());
    p = write_scene(dir, "", nullptr, 1);
    ASSERT_EQ(readModelfile(p.c_str()), 0);
    EXPECT_FALSE(model_cell_matches());
    // Lengths within 0.01 Å agree; angles are not compared.
    p = write_scene(dir, "", "   5.01 5.99 7.0 80.0 90.0 90.0", 1);
    ASSERT_EQ(readModelfile(p.c_str()), 0);
    EXPECT_TRUE(model_cell_matches());
    p = write_scene(dir, "", "   5.02 6.0 7.0 90.0 90.0 90.0", 1);
    ASSERT_EQ(readModelfile(p.c_str()), 0);
    EXPECT_FALSE(model_cell_matches());
    // A molecule's MOLEC line and the bond pairs after it (numbers only) are
    // read over; a MOLEC line that names no molecule format refuses the file.
    p = write_scene(dir, "", "   5.0 6.0 7.0 90.0 90.0 90.0", 1, "MOLEC 2 1\n    1     2\n    0     0\n");
    ASSERT_EQ(readModelfile(p.c_str()), 0);
    EXPECT_EQ(ruma::nAtom, 2);
    EXPECT_EQ(ruma::tAtom, 2);
    EXPECT_EQ(ruma::bond_sNum, 1);
    p = write_scene(dir, "", "   5.0 6.0 7.0 90.0 90.0 90.0", 1, "MOLEC 7 0\n");
    EXPECT_EQ(readModelfile(p.c_str()), -1);
    // A file that cannot be opened reads nothing.
    EXPECT_EQ(readModelfile((dir + "/missing.tko").c_str()), -1);
    EXPECT_EQ(readModelfile(""), -1);
    testing::internal::GetCapturedStdout();
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(OverlayTest, EachSceneReadInTurnIsAMoleculeOnlyByItsOwnMolecLine)
{
    // One atom on an edge of the cell: a crystal draws it on the four edges
    // of the cell's box, a molecule once where the scene puts it. Scenes
    // read one after another in one process, as the viewer reads them: a
    // molecule leaves nothing behind for the crystal read after it, and a
    // title that holds the word MOLECULAR is no MOLEC line.
    char tmpl[] = "/tmp/overlay_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const float cell[6] = {5, 6, 7, 90, 90, 90};
    fill_grid(10, 12, 14, cell, [](double x, double, double) { return x; });
    const char edge[] = "  1 Na     Na1  1.0000    0.00000    0.00000    0.50000\n        0.0 0.0 0.0\n";
    struct Row {
        const char *title, *after_atoms;
        int instances;
    } rows[] = {
        {"water", "MOLEC 2 1\n    0     0\n", 1},
        {"rock salt", "", 4},
        {"MOLECULAR SIEVE", "", 4},
        {"water again", "MOLEC 2 1\n    0     0\n", 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        const std::string p =
            write_scene(dir, "", "   5.0 6.0 7.0 90.0 90.0 90.0", 1, row.after_atoms, row.title, edge);
        testing::internal::CaptureStdout();
        const int read = readModelfile(p.c_str());
        make_orto_matrix();
        bool bonds_ok = false;
        const int built = read == 0 ? build_model_geometry(bonds_ok) : -1;
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(read, 0);
        ASSERT_EQ(built, 0);
        EXPECT_EQ(ruma::nXYZ, row.instances);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(OverlayTest, AtomCentredPeakCoincidesWithItsAtomSphere)
{
    // C11: a Gaussian centred on an atom of a triclinic cell; the centre of
    // its isosurface lies within half a voxel of the atom's drawn position.
    const float cell[6] = {6, 7, 8, 75, 100, 110};
    const double site[3] = {0.3, 0.4, 0.6};
    float M[3][3];
    make_cell_matrix(cell, M);
    auto cart = [&](const double f[3], double out[3]) {
        for (int r = 0; r < 3; ++r) out[r] = M[r][0] * f[0] + M[r][1] * f[1] + M[r][2] * f[2];
    };
    double at[3];
    cart(site, at);
    fill_grid(30, 35, 40, cell, [&](double x, double y, double z) {
        double f[3] = {x, y, z}, p[3];
        cart(f, p);
        double d2 = (p[0] - at[0]) * (p[0] - at[0]) + (p[1] - at[1]) * (p[1] - at[1]) + (p[2] - at[2]) * (p[2] - at[2]);
        return std::exp(-d2 / (2 * 0.6 * 0.6));
    });
    testing::internal::CaptureStdout();
    ASSERT_GT(shape(cCell, DELC, ORIGIN, 0.5f, NPIX, 0, 0, 0, NPIX[0], NPIX[1], NPIX[2], 0), 0);
    double c[3] = {0, 0, 0}, w = 0;
    for (std::size_t t = 0; t < ISO.triangles(); ++t)
        for (int j = 0; j < 3; ++j) {
            const float *p = &ISO.xyz[3 * ISO.tri[3 * t + j]];
            for (int r = 0; r < 3; ++r) c[r] += p[r];
            w += 1;
        }
    for (double &x : c) x /= w;
    // The overlay puts the atom at its box position.
    set_model_cell(cell);
    ruma::nAtom = 1;
    ruma::lAtom[0] = ruma::modelatomtag{"Na1", 0.3f, 0.4f, 0.6f, 1, 1, 0, 0, "Na"};
    ruma::mnPos = 1;
    ruma::msPos[0] = symmpostag{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    ruma::bond_sNum = 0;
    bool bonds_ok;
    ASSERT_EQ(build_model_geometry(bonds_ok), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(ruma::nXYZ, 1);
    const double half_voxel = 0.5 * 6.0 / 30;
    const ruma::modelsitetag &s = ruma::m[0];
    double d = std::hypot(s.bx - c[0], s.by - c[1], s.bz - c[2]);
    EXPECT_LT(d, half_voxel);
    EXPECT_LT(std::hypot(s.bx - at[0], s.by - at[1], s.bz - at[2]), 1e-4);
}

namespace {

struct OverlayAtom {
    const char *symbol;
    float x, y, z;
};

// The overlay's bond count for one bond row over the instances inside the
// drawn cells.
int overlay_bonds(const float cell[6], const std::vector<OverlayAtom> &atoms, const char *a1, const char *a2,
                  float min, float max)
{
    set_model_cell(cell);
    ruma::nAtom = static_cast<int>(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        ruma::modelatomtag &a = ruma::lAtom[i];
        a = ruma::modelatomtag();
        std::snprintf(a.label, sizeof a.label, "%.3s%d", atoms[i].symbol, static_cast<int>(i % 100) + 1);
        std::snprintf(a.symbol, sizeof a.symbol, "%s", atoms[i].symbol);
        a.x = atoms[i].x;
        a.y = atoms[i].y;
        a.z = atoms[i].z;
    }
    ruma::mnPos = 1;
    ruma::msPos[0] = symmpostag{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    ruma::bond_sNum = 1;
    ruma::modelbondspectag &b = ruma::bini[0];
    std::snprintf(b.a1, sizeof b.a1, "%s", a1);
    std::snprintf(b.a2, sizeof b.a2, "%s", a2);
    b.mode = 0;
    b.min = min;
    b.max = max;
    bool bonds_ok = false;
    testing::internal::CaptureStdout();
    const int built = build_model_geometry(bonds_ok);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(bonds_ok);
    return ruma::nBonds;
}

}  // namespace

TEST_F(OverlayTest, ABondAtExactlyItsLimitIsKeptOnEveryImage)
{
    // Pairs whose distance equals a limit of their bond row, on cells whose
    // single-precision positions put the images of one pair a few ulps
    // apart. Every image falls on the same side of the limit: a maximum
    // equal to the distance bonds as many pairs as one 1e-4 A above it, a
    // minimum equal to it as many as one 1e-4 A above it, and a limit 1e-4 A
    // below the maximum loses the pairs (so the distance does occur).
    const std::vector<OverlayAtom> cu_o = {{"Cu", 0, 0, 0}, {"O", 0, 0.8f, 0}};
    const std::vector<OverlayAtom> hex = {{"Zn", 1 / 3.0f, 2 / 3.0f, 0}, {"Zn", 2 / 3.0f, 1 / 3.0f, 0.5f}};
    const std::vector<OverlayAtom> tri = {{"Si", 0.1f, 0.2f, 0.3f}, {"Si", 0.6f, 0.2f, 0.3f}};
    struct Case {
        const char *name;
        float cell[6];
        int boxes[3];
        std::vector<OverlayAtom> atoms;
        const char *a1, *a2;
        float distance;
        int at_limit;  // bonds with the maximum at the distance, or -1
    } cases[] = {
        // a = 4.0: the four Cu-Cu edges along a.
        {"P 1 a = 4 Cu-Cu", {4, 5, 6, 90, 90, 90}, {1, 1, 1}, cu_o, "Cu", "Cu", 4.0f, 4},
        // Cu-O of 4.0 along b, and the four of 1.0 beside them.
        {"P 1 a = 4 Cu-O", {4, 5, 6, 90, 90, 90}, {1, 1, 1}, cu_o, "Cu", "O", 4.0f, 8},
        {"P 1 cubic 4 Cu-Cu", {4, 4, 4, 90, 90, 90}, {2, 2, 2}, cu_o, "Cu", "Cu", 4.0f, 54},
        {"hexagonal a = 3.25", {3.25f, 3.25f, 5.2f, 90, 90, 120}, {2, 2, 1}, hex, "Zn", "Zn", 3.25f, -1},
        {"triclinic a = 5.5", {5.5f, 6.1f, 7.3f, 81.3f, 102.7f, 97.1f}, {2, 2, 2}, tri, "Si", "Si", 5.5f, -1},
    };
    for (const Case &c : cases) {
        for (int a = 0; a < 3; ++a) numBox[a] = c.boxes[a];
        const float d = c.distance;
        const int at = overlay_bonds(c.cell, c.atoms, c.a1, c.a2, 0, d);
        EXPECT_EQ(at, overlay_bonds(c.cell, c.atoms, c.a1, c.a2, 0, d + 1e-4f)) << c.name;
        EXPECT_LT(overlay_bonds(c.cell, c.atoms, c.a1, c.a2, 0, d - 1e-4f), at) << c.name;
        if (c.at_limit >= 0) {
            EXPECT_EQ(at, c.at_limit) << c.name;
        }
        EXPECT_EQ(overlay_bonds(c.cell, c.atoms, c.a1, c.a2, d, d + 1.0f),
                  overlay_bonds(c.cell, c.atoms, c.a1, c.a2, d + 1e-4f, d + 1.0f))
            << c.name << " (minimum)";
    }
}

TEST(MapWindows, TheTwoMapWindowsOpenApartAndOnTheScreen)
{
    struct Case {
        int w, h;
        int map[2], bird[2];
    } cases[] = {
        {1600, 1200, {400, 50}, {820, 50}},   // side by side
        {1024, 768, {204, 50}, {624, 50}},    // moved left to fit
        {800, 1000, {400, 50}, {400, 490}},   // one below the other
        {640, 480, {240, 0}, {240, 80}},      // too small for two: on the screen
        {0, 0, {400, 50}, {820, 50}},         // size unknown
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        int map[2], bird[2];
        map_window_places(c.w, c.h, map, bird);
        EXPECT_EQ(map[0], c.map[0]);
        EXPECT_EQ(map[1], c.map[1]);
        EXPECT_EQ(bird[0], c.bird[0]);
        EXPECT_EQ(bird[1], c.bird[1]);
        if (c.w <= 0) continue;
        for (const int *p : {map, bird}) {
            EXPECT_GE(p[0], 0);
            EXPECT_GE(p[1], 0);
            EXPECT_LE(p[0] + 400, c.w);
            EXPECT_LE(p[1] + 400, c.h);
        }
        const bool room = c.w >= 820 || c.h >= 840;
        const bool apart = map[0] + 400 <= bird[0] || bird[0] + 400 <= map[0] || map[1] + 400 <= bird[1] ||
                           bird[1] + 400 <= map[1];
        if (room) {
            EXPECT_TRUE(apart);
        }
    }
}

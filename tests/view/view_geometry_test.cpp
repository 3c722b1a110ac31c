// Headless tests of the view's geometry: trackball increments under a fake
// clock, view orientation of a cubic cell, lattice-plane polygons, the
// reshape width rule and the status texts.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "atom_glyphs.h"
#include "lattice_plane.h"
#include "model_globals.h"
#include "mouse_tools.h"
#include "scene_settings.h"
#include "trackball.h"
#include "view_handlers.h"
#include "view_orientation.h"
#include "view_state.h"

namespace {

// ------------------------------------------------------------- trackball

int fake_now = 1000;
int redisplays = 0;
int redisplayed_window = 0;
int current = 0;  // the current window, as GLUT would report it
void (*idle_fn)() = nullptr;

int now_ms() { return fake_now; }
void post_redisplay(int window)
{
    ++redisplays;
    redisplayed_window = window;
}
void set_idle(void (*f)()) { idle_fn = f; }
int current_window() { return current; }

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class Trackball : public ::testing::Test {
protected:
    void SetUp() override
    {
        tbSetPlatform({now_ms, post_redisplay, set_idle, current_window});
        idle_fn = nullptr;
        redisplays = 0;
        redisplayed_window = 0;
        current = 1;  // "Graphics": its own mouse callback gives the events
        fake_now = 1000;
        tbReset(kIdentity);
        tbReshape(400, 400);
    }
    static std::vector<float> view()
    {
        std::vector<float> v(16);
        getOrientation(v.data());
        return v;
    }
    // angle in degrees between two orientations
    static double angle_between(const std::vector<float>& a, const std::vector<float>& b)
    {
        double tr = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) tr += double(a[4 * i + k]) * b[4 * i + k];
        double c = (tr - 1.0) / 2.0;
        c = c > 1 ? 1 : (c < -1 ? -1 : c);
        return std::acos(c) * 180.0 / M_PI;
    }
    static double max_diff(const std::vector<float>& a, const std::vector<float>& b)
    {
        double d = 0.0;
        for (int i = 0; i < 16; ++i) d = std::max(d, double(std::fabs(a[i] - b[i])));
        return d;
    }
    // a press at (x0, y0) and one motion step to (x1, y1)
    static void drag(int type, int mode, int x0, int y0, int x1, int y1)
    {
        tbMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x0, y0, mode, type);
        fake_now += 5;
        tbMotion(x1, y1, mode);
    }
};

TEST_F(Trackball, DragTurnsOncePerDisplayedFrameAndNotWithoutMotion)
{
    drag(0, 0, 200, 200, 230, 200);
    const double step = tbSpinAngle();
    ASSERT_GT(step, 1.0);
    tbFrame();
    std::vector<float> after_one = view();
    EXPECT_NEAR(angle_between(after_one, std::vector<float>(kIdentity, kIdentity + 16)), step, 1e-3);
    // the compass, the structure, a pick: any number of matrix applications
    // within the frame add nothing
    tbFrame();
    tbFrame();
    EXPECT_LT(max_diff(view(), after_one), 1e-6);
    fake_now += 30;
    EXPECT_EQ(tbMouse(GLUT_LEFT_BUTTON, GLUT_UP, 230, 200, 0, 0), 1);
    tbFrame();
    EXPECT_LT(max_diff(view(), after_one), 1e-6);
    EXPECT_EQ(idle_fn, nullptr);
}

TEST_F(Trackball, PressAndReleaseWithoutMotionChangesNothing)
{
    tbMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 120, 80, 0, 0);
    tbFrame();
    tbMouse(GLUT_LEFT_BUTTON, GLUT_UP, 120, 80, 0, 0);
    tbFrame();
    EXPECT_LT(max_diff(view(), std::vector<float>(kIdentity, kIdentity + 16)), 1e-6);
}

TEST_F(Trackball, PushKeepsTurningOneIncrementPerFrameUntilRelease)
{
    tbAnimate(true);
    drag(1, 0, 200, 200, 200, 240);
    const double step = tbSpinAngle();
    std::vector<float> start = view();
    for (int f = 1; f <= 3; ++f) {
        tbFrame();  // the cursor stands still, the button is held
        EXPECT_NEAR(angle_between(view(), start), f * step, 1e-2);
    }
    // released in a later millisecond: the increment is dropped
    fake_now += 7;
    tbMouse(GLUT_LEFT_BUTTON, GLUT_UP, 200, 240, 0, 1);
    std::vector<float> held = view();
    tbFrame();
    EXPECT_LT(max_diff(view(), held), 1e-6);
    EXPECT_FALSE(tbSpinning());
}

TEST_F(Trackball, PushReleasedInTheSameMillisecondSpinsUntilReset)
{
    tbAnimate(true);
    drag(1, 0, 200, 200, 240, 200);
    tbMouse(GLUT_LEFT_BUTTON, GLUT_UP, 240, 200, 0, 1);  // same fake millisecond
    EXPECT_TRUE(tbSpinning());
    ASSERT_NE(idle_fn, nullptr);
    // The idle function runs with whatever window the last event left
    // current: a dialog, or none once a dialog closed itself. The spin goes
    // on redrawing the window that was turned.
    for (int other : {7, 0}) {
        current = other;
        int before = redisplays;
        idle_fn();
        EXPECT_EQ(redisplays, before + 1);
        EXPECT_EQ(redisplayed_window, 1) << "with window " << other << " current";
    }
    // opening a file or F2 resets the view: the spin idle callback goes too
    qarvel_TB_init();
    EXPECT_FALSE(tbSpinning());
    EXPECT_EQ(idle_fn, nullptr);
}

TEST_F(Trackball, ClickSpinsAboutTheScreenAxisAndTheCentreChangesNothing)
{
    rotation_type = 2;
    tbMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 200, 2, 2);
    tbClickMotion(300, 200, 2, 5.0f);
    tbFrame();
    std::vector<float> v = view();
    // about the vertical screen axis by 5 degrees: the y axis stays
    EXPECT_NEAR(v[5], 1.0f, 1e-5);
    EXPECT_NEAR(angle_between(v, std::vector<float>(kIdentity, kIdentity + 16)), 5.0, 1e-3);
    tbFrame();
    EXPECT_NEAR(angle_between(view(), v), 5.0, 1e-3);

    // a click at the window centre gives a zero axis: nothing turns
    tbReset(kIdentity);
    tbReshape(400, 400);
    tbMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200, 0, 2);
    tbClickMotion(200, 200, 0, 5.0f);
    tbFrame();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(view()[i], kIdentity[i]) << i;
}

TEST_F(Trackball, XConstraintFromTheCentreHorizontallyChangesNothing)
{
    drag(0, 1, 200, 200, 260, 200);
    tbFrame();
    EXPECT_LT(max_diff(view(), std::vector<float>(kIdentity, kIdentity + 16)), 1e-6);
    // vertically it turns about X: the x axis stays
    drag(0, 1, 200, 200, 200, 260);
    tbFrame();
    EXPECT_NEAR(view()[0], 1.0f, 1e-5);
    EXPECT_GT(angle_between(view(), std::vector<float>(kIdentity, kIdentity + 16)), 1.0);
}

TEST_F(Trackball, StepwiseTurnsByTheStepAboutItsAxis)
{
    const float axis[3] = {0, 0, 1};
    tbStepAdvance(30.0f, axis);
    std::vector<float> v = view();
    EXPECT_NEAR(v[0], std::cos(30.0 * M_PI / 180), 1e-6);
    EXPECT_NEAR(v[1], std::sin(30.0 * M_PI / 180), 1e-6);
    EXPECT_NEAR(v[10], 1.0f, 1e-6);
}

// ------------------------------------------------------------ orientation

TEST(Orientation, CubicCellIdentityViewAndViewsAlong001And110)
{
    const float cell[6] = {4, 4, 4, 90, 90, 90};
    init_orient_dialog_param(kIdentity, cell);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(orient_axes_uvw[i][j], i == j ? 1.0 : 0.0, 1e-6);
            EXPECT_NEAR(orient_axes_hkl[i][j], i == j ? 1.0 : 0.0, 1e-6);
        }

    const int d001[3] = {0, 0, 1}, up[3] = {0, 1, 0};
    EXPECT_TRUE(calc_orient_view(d001, up, 0, 0));
    float v[16];
    get_view_point(v);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(v[i], kIdentity[i], 1e-6) << i;

    const int d110[3] = {1, 1, 0};
    EXPECT_TRUE(calc_orient_view(d110, up, 0, 0));
    get_view_point(v);
    const double s = 1.0 / std::sqrt(2.0);
    // rows of the rotation part: X = U x D = (0, 0, 1), U = (1, -1, 0)/sqrt2, D = (1, 1, 0)/sqrt2
    const double rows[3][3] = {{0, 0, 1}, {s, -s, 0}, {s, s, 0}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[4 * k + i], rows[i][k], 1e-6) << i << k;
    // the view matrix turns the viewing direction [110] onto the screen normal
    float d[3] = {float(s), float(s), 0};
    for (int i = 0; i < 3; ++i) {
        double r = v[i] * d[0] + v[4 + i] * d[1] + v[8 + i] * d[2];
        EXPECT_NEAR(r, i == 2 ? 1.0 : 0.0, 1e-6);
    }
}

TEST(Orientation, ManualUpwardDirectionNearTheProjectionIsRefused)
{
    const float cell[6] = {5, 5, 5, 90, 90, 90};
    init_orient_dialog_param(kIdentity, cell);
    const int d[3] = {0, 0, 1};
    const int tilted[3] = {0, 1, 1};  // 45 degrees from [001]
    EXPECT_FALSE(calc_orient_view(d, tilted, 0, 1));
    float v[16];
    get_view_point(v);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(v[i], kIdentity[i], 1e-6) << i;  // automatic choice
    const int upright[3] = {0, 1, 0};
    EXPECT_TRUE(calc_orient_view(d, upright, 0, 1));
}

// After Apply of a projection with a manual upward direction, the rows of
// "Current orientation" name the screen axes in the lattice: Z is the
// projection ([uvw], or the normal of (hkl)), Y the upward direction, in
// every cell. Each pair obeys the zone law hu + kv + lw = 0, so the two are
// perpendicular. Orthogonal cells are included: their rows along the axes
// are those of a cubic cell.
TEST(Orientation, TheRowsNameTheScreenAxesInTheLattice)
{
    struct Cell {
        float p[6];
        const char *name;
    } cells[] = {
        {{6.12f, 7.43f, 8.23f, 78.1f, 84.6f, 71.2f}, "triclinic"},
        {{7.10f, 5.91f, 8.33f, 90, 104.5f, 90}, "monoclinic"},
        {{4.9137f, 4.9137f, 5.4047f, 90, 90, 120}, "hexagonal (alpha-quartz)"},
        {{4.0f, 6.0f, 9.0f, 90, 90, 90}, "orthorhombic"},
        {{5.0f, 5.0f, 5.0f, 90, 90, 90}, "cubic"},
    };
    const int pairs[][2][3] = {{{1, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}, {{1, 2, 3}, {1, 1, -1}},
                               {{2, -1, 1}, {1, 1, -1}}, {{1, 0, 0}, {0, 1, 0}}};
    auto expect_along = [](const double row[3], const int idx[3], const char *what) {
        const double len = std::sqrt(double(idx[0] * idx[0] + idx[1] * idx[1] + idx[2] * idx[2]));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(row[k], idx[k] / len, 1e-5) << what << " component " << k;
    };
    for (const Cell &c : cells) {
        init_orient_dialog_param(kIdentity, c.p);
        for (const auto &pr : pairs) {
            const std::string what = std::string(c.name) + " [" + std::to_string(pr[0][0]) +
                                     std::to_string(pr[0][1]) + std::to_string(pr[0][2]) + "]";
            float v[16];
            // Along [uvw], the normal of (hkl) upwards.
            ASSERT_TRUE(calc_orient_view(pr[0], pr[1], 0, 1)) << what;
            get_view_point(v);
            calc_orient_rows(v);
            expect_along(orient_axes_uvw[2], pr[0], (what + " Z as [uvw]").c_str());
            expect_along(orient_axes_hkl[1], pr[1], (what + " Y as (hkl)").c_str());
            // Along the normal of (hkl), [uvw] upwards.
            ASSERT_TRUE(calc_orient_view(pr[1], pr[0], 1, 1)) << what;
            get_view_point(v);
            calc_orient_rows(v);
            expect_along(orient_axes_hkl[2], pr[1], (what + " Z as (hkl)").c_str());
            expect_along(orient_axes_uvw[1], pr[0], (what + " Y as [uvw]").c_str());
        }
    }
}

// A tilted view of a cubic cell: each screen axis as [uvw] and as (hkl) is
// the Cartesian row itself, as before.
TEST(Orientation, CubicRowsAreTheCartesianRows)
{
    const float cell[6] = {4, 4, 4, 90, 90, 90};
    init_orient_dialog_param(kIdentity, cell);
    const double c = std::cos(0.3), s = std::sin(0.3);
    const float view[16] = {float(c), float(s), 0, 0, float(-s), float(c), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    calc_orient_rows(view);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(orient_axes_uvw[i][k], view[i + 4 * k], 1e-6) << i << k;
            EXPECT_NEAR(orient_axes_hkl[i][k], view[i + 4 * k], 1e-6) << i << k;
        }
}

// ---------------------------------------------------------- lattice plane

class LatticePlane : public ::testing::Test {
protected:
    void SetUp() override
    {
        cCellX.a = cCellX.b = cCellX.c = 4.0f;
        cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
        cCellX.scale = 4.0f;
        std::memset(ortho_M, 0, sizeof ortho_M);
        ortho_M[0][0] = ortho_M[1][1] = ortho_M[2][2] = 1.0;
        shift_hkl[0] = shift_hkl[1] = 0.0f;
    }
    // vertices in fractional coordinates (display units times 4 / 4)
    static std::vector<std::vector<double>> poly(const float p[9][3])
    {
        std::vector<std::vector<double>> out;
        for (int i = 0; i < cPNum; ++i) out.push_back({p[i][0], p[i][1], p[i][2]});
        return out;
    }
    static void expect_poly(const float p[9][3], const std::vector<std::vector<double>>& want)
    {
        ASSERT_EQ(cPNum, int(want.size()));
        for (int i = 0; i < cPNum; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[i][k], want[i][k], 1e-6) << "vertex " << i;
    }
};

TEST_F(LatticePlane, FixedPlanesOfACubicCell)
{
    struct Case {
        int h, k, l;
        std::vector<std::vector<double>> first, second;
        float normal[3];
    };
    const double s3 = 1 / std::sqrt(3.0), s2 = 1 / std::sqrt(2.0);
    const std::vector<Case> cases = {
        {1, 0, 0, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {1, 0, 0}},
        {2, 0, 0, {{.5, 0, 0}, {.5, 1, 0}, {.5, 1, 1}, {.5, 0, 1}}, {{.5, 0, 0}, {.5, 1, 0}, {.5, 1, 1}, {.5, 0, 1}}, {1, 0, 0}},
        {1, 1, 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}, {float(s3), float(s3), float(s3)}},
        {1, 1, 0, {{1, 0, 0}, {0, 1, 0}, {0, 1, 1}, {1, 0, 1}}, {{0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {0, 1, 1}}, {float(s2), float(s2), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.h << c.k << c.l << ")");
        hkl[0] = c.h;
        hkl[1] = c.k;
        hkl[2] = c.l;
        makeHKLplane(0);
        expect_poly(cPlane1, c.first);
        expect_poly(cPlane2, c.second);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(Normal[k], c.normal[k], 1e-6);
    }
}

TEST_F(LatticePlane, MovablePlaneCutsTheDrawingRangeAndLeavesItWhenShifted)
{
    // orthorhombic drawing range 0..1 x 0..2 x 0..1 of a cubic 4 Å cell
    const float lo[3] = {0, 0, 0}, hi[3] = {4, 8, 4};
    for (int n = 0; n < 8; ++n) {
        o_range[n][0] = (n == 0 || n == 3 || n == 4 || n == 7) ? lo[0] : hi[0];
        o_range[n][1] = n < 4 ? lo[1] : hi[1];
        o_range[n][2] = (n == 0 || n == 1 || n == 4 || n == 5) ? lo[2] : hi[2];
    }
    o_center[0] = 2;
    o_center[1] = 4;
    o_center[2] = 2;
    hkl[0] = 1;
    hkl[1] = hkl[2] = 0;
    makeHKLplane(1);
    ASSERT_EQ(cPNum, 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cPlane1[i][0], 0.5, 1e-6);  // x = 2 Å, display units / 4
    // wound counter-clockwise about the normal
    for (int i = 0; i < 4; ++i) {
        const float* a = cPlane1[i];
        const float* b = cPlane1[(i + 1) % 4];
        const float* c = cPlane1[(i + 2) % 4];
        double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
        EXPECT_GT(u[1] * w[2] - u[2] * w[1], 0.0) << i;
    }
    shift_hkl[1] = 10.0f;
    makeHKLplane(1);
    EXPECT_EQ(cPNum, 0);
}

TEST_F(LatticePlane, ZeroIndicesKeepThePreviousPolygon)
{
    hkl[0] = 1;
    hkl[1] = hkl[2] = 0;
    makeHKLplane(0);
    hkl[0] = 0;
    makeHKLplane(0);
    EXPECT_EQ(cPNum, 4);
    EXPECT_NEAR(cPlane1[0][0], 1.0, 1e-6);
}

// ------------------------------------------------- reshape, status, glyphs

TEST(Reshape, WidthBecomesAMultipleOfFourAndZeroStays)
{
    const int cases[][2] = {{500, 500}, {501, 500}, {502, 504}, {503, 504}, {0, 0}, {1, 1}, {4, 4}};
    for (const auto& c : cases) EXPECT_EQ(view_round_width(c[0]), c[1]) << c[0];
}

TEST(StatusBar, TextsForTheToolsAndTheRotationModes)
{
    tw = 640;
    th = 480;
    statusbar = nullptr;
    struct Case {
        int tool, type, mode;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, "[640x480] Drag (Free rotation)"},
        {0, 1, 1, "[640x480] Push (X axis)"},
        {0, 0, 3, "[640x480] Drag (Z axis)"},
        {0, 2, 3, "[640x480] Click (Free rotation)"},
        {1, 0, 0, "[640x480] Magnify"},
        {4, 0, 0, "[640x480] Bond/torsion angle"},
        {5, 0, 0, "[640x480] Select object(s)"},
    };
    for (const Case& c : cases) {
        tools_mode = c.tool;
        rotation_type = c.type;
        rotation_mode = c.mode;
        updateStatusBar();
        EXPECT_STREQ(statustext, c.text);
    }
    tools_mode = 0;
    stepwise_active = 1;
    stepw_rot_axis = 1;
    updateStatusBar1();
    EXPECT_STREQ(statustext, "[640x480] Stepwise rotation (Y axis)");
    stepwise_active = 0;
    updateStatusBar1();
    EXPECT_STREQ(statustext, "[640x480] Stepwise rotation ");
    // a huge window still fits the 55-character text
    tw = th = 2000000000;
    tools_mode = 3;
    updateStatusBar();
    EXPECT_LT(std::strlen(statustext), sizeof statustext);
}

TEST(Glyphs, ProbabilityTableRowsAndClamp)
{
    const struct {
        int p;
        float r;
    } rows[] = {{1, 0.3389f}, {50, 1.5382f}, {90, 2.5003f}, {95, 2.7955f}, {99, 3.3682f}, {100, 5.9503f},
                {0, 0.3389f}, {-5, 0.3389f}, {150, 5.9503f}};
    for (const auto& r : rows) EXPECT_FLOAT_EQ(probability_radius(r.p), r.r) << r.p;
}

TEST(Glyphs, JacobiOfAnIsotropicTensorConvergesAtOnce)
{
    float a[3][3] = {{0.02f, 0, 0}, {0, 0.02f, 0}, {0, 0, 0.02f}};
    ASSERT_EQ(jacobi(a, 3), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(V[i], 0.02f);
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(VV[i][j], i == j ? 1.0f : 0.0f);
    }
}

}  // namespace

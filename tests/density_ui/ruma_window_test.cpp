// RUMA's windows under the X server: the command-line file shown, the real
// mouse turning the view, the Open dialog and the message box, the
// Orientation and Stepwise Rotation dialogs, the information dialog, the
// dialogs closed by a new data set, and Exit. Each test starts its own RUMA
// (ctest runs every test in a process of its own).
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "density_grid.h"
#include "density_settings.h"
#include "glui_test.h"
#include "oracle.h"
#include "ruma_shell.h"
#include "ruma_window_support.h"
#include "surface_geometry.h"
#include "trackball.h"
#include "view_handlers.h"
#include "window_picture.h"

using namespace glui_test;
using namespace ruma_gui;

namespace {

const std::string kShots = WINDOW_SHOT_DIR;

std::vector<unsigned char> pixels(int &w, int &h)
{
    std::vector<unsigned char> rgb;
    EXPECT_TRUE(read_window_pixels(main_window, RUMA_Display, rgb, w, h));
    return rgb;
}

struct Counts {
    int white = 0, positive = 0, negative = 0, total = 0;
};

// Cell lines are white; the positive surface is yellow (the material's
// diffuse colour 1 1 0), the negative one cyan (1-R, G, 1-B).
Counts classify(const std::vector<unsigned char> &rgb)
{
    Counts c;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        ++c.total;
        if (r > 200 && g > 200 && b > 200) ++c.white;
        else if (r > 60 && g > 60 && b < 0.5 * r && std::abs(r - g) < 0.25 * r) ++c.positive;
        else if (g > 60 && b > 60 && r < 0.5 * g && std::abs(g - b) < 0.25 * g) ++c.negative;
    }
    return c;
}

double matrix_distance_from_identity(const float *m)
{
    double d = 0;
    for (int i = 0; i < 16; ++i) d += std::fabs(m[i] - ((i % 5 == 0) ? 1.0 : 0.0));
    return d;
}

void expect_orthonormal(const float *m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double d = 0;
            for (int k = 0; k < 3; ++k) d += double(m[4 * k + i]) * m[4 * k + j];
            EXPECT_NEAR(d, i == j ? 1.0 : 0.0, 1e-4) << "rows " << i << j;
        }
}

bool have_xdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

bool xdotool(const std::string &args) { return std::system(("xdotool " + args).c_str()) == 0; }

}  // namespace

TEST(RumaWindow, CommandLineFileIsShownWithItsCellAndTheStatusBar)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    EXPECT_EQ(fileID, 0);
    EXPECT_FLOAT_EQ(OBJLEV, 0.5f);
    EXPECT_EQ(NPIX[0], 20);
    int w = 0, h = 0;
    std::vector<unsigned char> rgb = pixels(w, h);
    ASSERT_EQ(write_window_png(main_window, RUMA_Display, (kShots + "/positive.png").c_str()), true);
    const Counts c = classify(rgb);
    EXPECT_GT(c.white, 200) << "the cell edges";
    // The cut faces are shown by default: where the cell faces cut the
    // peaks, the palette's red (high) and blue (at the level) fill them.
    EXPECT_EQ(show_sls, 1);
    int red = 0, blue = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        if (rgb[i] > 200 && rgb[i + 1] < 80 && rgb[i + 2] < 80) ++red;
        if (rgb[i + 2] > 200 && rgb[i] < 80 && rgb[i + 1] < 200) ++blue;
    }
    EXPECT_GT(red, c.total / 100) << "cut faces at the peaks";
    EXPECT_GT(blue, c.total / 100) << "cut faces at the level";
    char expected[64];
    std::snprintf(expected, sizeof expected, "[%ix%i] Drag (Free rotation)", tw, th);
    EXPECT_STREQ(statusbar->get_text(), expected);
    EXPECT_EQ(tw % 4, 0);

    ASSERT_TRUE(click(control(glui, "Magnify")));
    std::snprintf(expected, sizeof expected, "[%ix%i] Magnify", tw, th);
    EXPECT_STREQ(statusbar->get_text(), expected);
    EXPECT_FALSE(rotation_panel->enabled());
    ASSERT_TRUE(click(control(glui, "Rotate")));
    EXPECT_TRUE(rotation_panel->enabled());
}

namespace {

// The surfaces alone (the cut faces off, through the check box), seen
// from a corner of the cell, as a picture kept in the build tree.
Counts surfaces_from_a_corner(const char *picture)
{
    if (show_sls == 1) click(control(glui, "Show sections"));
    float turn[16], tilt[16], view[16];
    const float y_axis[3] = {0, 1, 0}, x_axis[3] = {1, 0, 0};
    tb_rotation_matrix(35.0f, y_axis, turn);
    tb_rotation_matrix(25.0f, x_axis, tilt);
    tb_mult_matrix(tilt, turn, view);
    tbReset(view);
    pump(100);
    int w = 0, h = 0;
    const Counts c = classify(pixels(w, h));
    write_window_png(main_window, RUMA_Display, (kShots + "/" + picture).c_str());
    return c;
}

}  // namespace

TEST(RumaWindow, APositiveDensityShowsThePositiveColour)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    EXPECT_GT(TOTAL_T, 0);
    const Counts c = surfaces_from_a_corner("positive_surface.png");
    EXPECT_EQ(show_sls, 0);
    EXPECT_GT(c.positive, c.total / 50) << "positive " << c.positive << " of " << c.total;
    EXPECT_LT(c.negative, c.positive / 20) << "negative " << c.negative;
}

TEST(RumaWindow, ATwoSignDensityShowsBothColours)
{
    start({example(true), "-l0.5"});
    ASSERT_TRUE(load_done());
    EXPECT_NE(DELC_ID, 0);
    const Counts c = surfaces_from_a_corner("two_sign_surface.png");
    EXPECT_GT(c.positive, c.total / 100) << "positive " << c.positive << " of " << c.total;
    EXPECT_GT(c.negative, c.total / 100) << "negative " << c.negative << " of " << c.total;
}

TEST(RumaWindow, ARealDragTurnsTheViewAndKeepsItARotation)
{
    if (!have_xdotool()) SKIP_OR_FAIL_WITHOUT("xdotool");
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    int w = 0, h = 0;
    const std::vector<unsigned char> before = pixels(w, h);
    glutSetWindow(main_window);
    const int x0 = glutGet(GLUT_WINDOW_X), y0 = glutGet(GLUT_WINDOW_Y);
    const int cx = x0 + w / 2, cy = y0 + h / 2;
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " mousedown 1"));
    pump(100);
    for (int step = 1; step <= 8; ++step) {
        ASSERT_TRUE(xdotool("mousemove " + std::to_string(cx + 12 * step) + " " + std::to_string(cy + 5 * step)));
        pump(60);
    }
    ASSERT_TRUE(xdotool("mouseup 1"));
    pump(200);
    float m[16];
    getOrientation(m);
    EXPECT_GT(matrix_distance_from_identity(m), 0.2) << "the view did not turn";
    expect_orthonormal(m);
    const std::vector<unsigned char> after = pixels(w, h);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); i += 3)
        if (std::memcmp(&after[i], &before[i], 3) != 0) ++changed;
    EXPECT_GT(changed, 200) << "the picture did not change";
    write_window_png(main_window, RUMA_Display, (kShots + "/turned.png").c_str());
    EXPECT_EQ(motion, 0);
}

TEST(RumaWindow, AMissingFileShowsTheMessageAndTheOpenDialogRecovers)
{
    const std::string missing = work_dir() + "missing.dlt";
    start({missing});
    ASSERT_TRUE(pump_until([] { return window("RUMA message") != nullptr; }, 5000)) << "no message box";
    EXPECT_EQ(start_RUMA, 0);
    EXPECT_NE(find(window("RUMA message"), missing.c_str()), nullptr);
    ASSERT_TRUE(click(control(window("RUMA message"), "OK")));
    pump(100);
    EXPECT_EQ(message_dialog_ID, 0);

    // OK on a name that does not exist: the message, and the dialog stays.
    open_through_dialog(missing);
    ASSERT_TRUE(pump_until([] { return window("RUMA message") != nullptr; }, 5000));
    EXPECT_NE(find(window("RUMA message"), "Wrong file name. File not found."), nullptr);
    ASSERT_NE(window("Open"), nullptr);
    EXPECT_EQ(openfile_dialog_ID, -1);
    // The corrected name opens the file.
    GLUI *open = window("Open");
    ASSERT_TRUE(type_text(control(open, "File name :"), example(false).c_str(), false));
    ASSERT_TRUE(click(control(open, "OK")));
    ASSERT_TRUE(pump_until(load_done, 20000));
    EXPECT_EQ(window("Open"), nullptr);
    EXPECT_EQ(NPIX[1], 20);
}

TEST(RumaWindow, AFailedReadKeepsTheDataSetOnShow)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    const float *grid = DELC;
    const std::string broken = work_dir() + "broken.dlt";
    std::ofstream(broken) << "not a density file";
    open_through_dialog(broken);
    ASSERT_TRUE(pump_until([] { return window("RUMA message") != nullptr; }, 10000));
    // The message says why; the grid and the view stay as they were.
    EXPECT_NE(find(window("RUMA message"), broken.c_str()), nullptr);
    EXPECT_EQ(DELC, grid);
    EXPECT_EQ(NPIX[2], 20);
    EXPECT_TRUE(load_done());
    ASSERT_TRUE(click(control(menu_glui, "Info")));
    ASSERT_TRUE(pump_until([] { return window("Information") != nullptr; }, 5000));
    EXPECT_NE(find(window("Information"), "Grid: 20 x 20 x 20"), nullptr);
    EXPECT_NE(find(window("Information"), "Title: rock salt, Gaussian peaks"), nullptr);
}

TEST(RumaWindow, CommandsThatNeedDataWaitForIt)
{
    start({});
    EXPECT_EQ(start_RUMA, 0);
    for (const char *label : {"Info", "Save"}) ASSERT_TRUE(click(control(menu_glui, label)));
    ASSERT_TRUE(click(control(glui, "Orientation")));
    ASSERT_TRUE(click(control(glui, "Stepwise")));
    pump(100);
    EXPECT_EQ(window("Information"), nullptr);
    EXPECT_EQ(window("Orientation"), nullptr);
    EXPECT_EQ(window("Stepwise Rotation"), nullptr);
    // Before the first frame the viewer holds no data either.
    start_RUMA = -1;
    RUMA_control(4);
    EXPECT_EQ(window("Information"), nullptr);
    start_RUMA = 0;
    // About needs no data.
    ASSERT_TRUE(click(control(menu_glui, "About")));
    ASSERT_TRUE(pump_until([] { return window("About RUMA") != nullptr; }, 5000));
    EXPECT_FALSE(about_btn->enabled());
    ASSERT_TRUE(click(control(window("About RUMA"), "OK")));
    ASSERT_TRUE(pump_until([] { return about_btn->enabled(); }, 5000));
}

TEST(RumaWindow, OrientationDialogAppliesAlongADirectionAndCancelRestores)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    ASSERT_TRUE(click(control(glui, "Orientation")));
    ASSERT_TRUE(pump_until([] { return window("Orientation") != nullptr && orientation == 1; }, 5000));
    GLUI *o = window("Orientation");
    ASSERT_TRUE(click(control(o, "Automatic selection")));
    for (auto [label, value] : {std::pair<const char *, const char *>{"u: ", "1"}, {"v: ", "1"}, {"w: ", "0"}})
        ASSERT_TRUE(type_text(control(o, label), value, false));
    ASSERT_TRUE(click(control(o, "Apply")));
    ASSERT_TRUE(pump_until([] { return orient_dialog_ID == -1; }, 5000));
    pump(50);
    float m[16];
    getOrientation(m);
    const double s = 1.0 / std::sqrt(2.0);
    const double rows[3][3] = {{0, 0, 1}, {s, -s, 0}, {s, s, 0}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[4 * k + r], rows[r][k], 1e-5) << r << k;
    EXPECT_NE(find(o, "X:    +0.0000    +0.0000    +1.0000"), nullptr);
    // Mouse input is ignored while the dialog is open.
    RUMA_Mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
    EXPECT_EQ(motion, 0);
    ASSERT_TRUE(click(control(o, "Cancel")));
    ASSERT_TRUE(pump_until([] { return orient_dialog_ID == 0; }, 5000));
    getOrientation(m);
    EXPECT_LT(matrix_distance_from_identity(m), 1e-5);
    EXPECT_EQ(orientation, 0);
}

TEST(RumaWindow, ANewDataSetEndsTheStepwiseRotationAndFreesAbout)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    ASSERT_TRUE(click(control(glui, "Stepwise")));
    ASSERT_TRUE(pump_until([] { return window("Stepwise Rotation") != nullptr; }, 5000));
    EXPECT_FALSE(rotation_type_radio->enabled());
    GLUI *s = window("Stepwise Rotation");
    ASSERT_TRUE(type_text(control(s, "Step (deg): "), "30", false));
    ASSERT_TRUE(click(control(s, "X axis")));
    ASSERT_TRUE(pump_until([] { return stepwise_active == 1; }, 5000));
    float m[16];
    getOrientation(m);
    EXPECT_NEAR(m[5], std::cos(30.0 * M_PI / 180), 1e-5);  // one step of 30 degrees about x
    EXPECT_NEAR(m[6], std::sin(30.0 * M_PI / 180), 1e-5);
    ASSERT_TRUE(click(control(menu_glui, "About")));
    ASSERT_TRUE(pump_until([] { return window("About RUMA") != nullptr; }, 5000));

    open_through_dialog(example(true));
    ASSERT_TRUE(pump_until([] { return window("Stepwise Rotation") == nullptr; }, 20000));
    // Closed from outside as its Cancel closes it: no rotation, controls back.
    EXPECT_EQ(stepwise_active, 0);
    EXPECT_EQ(stepwise_dialog_ID, 0);
    EXPECT_TRUE(rotation_type_radio->enabled());
    EXPECT_TRUE(bX->enabled());
    EXPECT_EQ(window("About RUMA"), nullptr);
    EXPECT_TRUE(about_btn->enabled());
    getOrientation(m);
    EXPECT_LT(matrix_distance_from_identity(m), 1e-5);  // the new data set starts unturned
}

TEST(RumaWindow, ExitEndsWithStatusZero)
{
    EXPECT_EXIT(
        {
            start({example(false)});
            click(control(menu_glui, "Exit"));
            std::_Exit(3);  // Exit did not end the program
        },
        testing::ExitedWithCode(0), "");
}

// RUMA's windows under the X server: the command-line file shown, the real
// mouse turning the view, the Open dialog and the message box, the
// Orientation and Stepwise Rotation dialogs, the information dialog, the
// dialogs closed by a new data set, and Exit. Each test starts its own RUMA
// (ctest runs every test in a process of its own).
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "density_grid.h"
#include "density_lists.h"
#include "density_scene_file.h"
#include "density_settings.h"
#include "feedback_capture.h"
#include "glui_test.h"
#include "map_dialogs.h"
#include "model_overlay.h"
#include "oracle.h"
#include "ruma_picture_export.h"
#include "ruma_shell.h"
#include "ruma_window_support.h"
#include "surface_geometry.h"
#include "trackball.h"
#include "view_handlers.h"
#include "window_picture.h"

using namespace glui_test;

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

// Pixels of the axis arrows' and lines' pure colours (red a, green b).
int axis_pixels(const std::vector<unsigned char> &rgb)
{
    int n = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        if ((r > 150 && g < 60 && b < 60) || (g > 150 && r < 60 && b < 60)) ++n;
    }
    return n;
}

}  // namespace

// A surface of (almost) no triangles still has its cell and its axes: a
// level at the grid's largest value, and one above it.
TEST(RumaWindow, ALevelAtTheGridsMaximumShowsTheCellAndTheAxes)
{
    // 12 points per axis with values in [-0.9, 0.5] and one point 1.0.
    const std::string grid = work_dir() + "peak.ked";
    {
        std::ofstream f(grid);
        f << "one peak\n 5.0 5.0 5.0 90.0 90.0 90.0\n   12    12    12\n";
        for (int k = 0; k < 12; ++k)
            for (int j = 0; j < 12; ++j)
                for (int i = 0; i < 12; ++i) {
                    const double v = i == 5 && j == 6 && k == 7 ? 1.0 : -0.9 + 1.4 * ((i * 7 + j * 13 + k * 29) % 17) / 16.0;
                    f << v << (i % 6 == 5 ? "\n" : " ");
                }
    }
    start({grid, "-l1"});
    ASSERT_TRUE(load_done());
    for (float level : {1.0f, 2.0f}) {
        SCOPED_TRACE(level);
        if (level != OBJLEV) {
            OBJLEV = level;
            isosurface_dialog_ID = 10;
            ASSERT_TRUE(pump_until([] { return isosurface_dialog_ID == -1; }, 10000));
            isosurface_dialog_ID = 0;
            pump(100);
        }
        ASSERT_GE(TOTAL_T, 0);
        int w = 0, h = 0;
        const std::vector<unsigned char> rgb = pixels(w, h);
        write_window_png(main_window, RUMA_Display,
                         (kShots + "/level_at_maximum_" + std::to_string(int(level)) + ".png").c_str());
        EXPECT_GT(classify(rgb).white, 200) << "the cell edges";
        EXPECT_GT(axis_pixels(rgb), 20) << "the axes";
        // The view turned: the cell is still drawn.
        view_from_a_corner();
        pump(100);
        EXPECT_GT(classify(pixels(w, h)).white, 200) << "the cell edges, turned";
    }
}

namespace {

// The surfaces alone (the cut faces off, through the check box), seen
// from a corner of the cell, as a picture kept in the build tree.
Counts surfaces_from_a_corner(const char *picture)
{
    if (show_sls == 1) click(control(glui, "Show sections"));
    view_from_a_corner();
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

namespace {

// Asks for a surface (`ask`) with `limit` lowered to `value` until the
// message box opens, then sets the limit back; the box, or null when none
// opened.
GLUI *failure_box(std::size_t &limit, std::size_t value, const std::function<void()> &ask)
{
    limit = value;
    ask();
    const bool boxed = pump_until([] { return window("RUMA message") != nullptr; }, 5000);
    limit = 0;
    isosurface_dialog_ID = 0;
    return boxed ? window("RUMA message") : nullptr;
}

void expect_surface_box(GLUI *box, const char *reason)
{
    EXPECT_NE(find(box, "The surface could not be built:"), nullptr);
    EXPECT_NE(find(box, reason), nullptr) << reason;
    EXPECT_NE(find(box, "The picture shown before is kept."), nullptr);
}

void another_level()
{
    OBJLEV = 0.3f;
    isosurface_dialog_ID = 10;
}

}  // namespace

TEST(RumaWindow, ASurfaceThatRunsOutOfMemoryKeepsThePictureWithTheMessage)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    int w = 0, h = 0;
    const std::vector<unsigned char> before = pixels(w, h);
    // The surface at another level, recomputed on the next tick (as after
    // More), where its mesh finds no memory (the last one's is given back,
    // so that it must map its own).
    ISO.clear();
    GLUI *box = failure_box(surface_memory_limit, surface_memory_mapped + 1, another_level);
    ASSERT_NE(box, nullptr) << "no message box";
    expect_surface_box(box, "Insufficient memory for the isosurface");
    EXPECT_EQ(TOTAL_T, -1);
    const std::vector<unsigned char> after = pixels(w, h);
    EXPECT_TRUE(after == before) << "the picture changed";
    ASSERT_TRUE(click(control(box, "OK")));
    EXPECT_TRUE(pump_until([] { return message_dialog_ID == 0; }, 5000)) << "the timer did not take the OK";
}

TEST(RumaWindow, ASurfaceWhoseListsFindNoMemoryKeepsThePictureWithTheMessage)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    // The mesh fits, its lists do not: the surface asked at another level
    // (as Apply asks), and the surface shown drawn as wire frame.
    struct Row {
        const char *what;
        std::function<void()> ask;
        bool rebuilds;
    };
    const Row rows[] = {
        {"a surface at another level", another_level, true},
        {"the surface drawn as wire frame", [] { click(control(glui, "Wire-frame")); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        int w = 0, h = 0;
        const std::vector<unsigned char> shown = pixels(w, h);
        const int vertices = TOTAL_T;
        const float level = OBJLEV;
        GLUI *box = failure_box(display_list_memory_limit, 1, row.ask);
        ASSERT_NE(box, nullptr) << "no message box";
        expect_surface_box(box, "Insufficient memory for the display lists of the surface");
        EXPECT_TRUE(pixels(w, h) == shown) << "the picture changed";
        write_window_png(main_window, RUMA_Display, (kShots + "/lists_without_memory.png").c_str());
        ASSERT_TRUE(click(control(box, "OK")));
        ASSERT_TRUE(pump_until([] { return message_dialog_ID == 0; }, 5000));
        EXPECT_FLOAT_EQ(OBJLEV, level) << "the level of the picture shown";
        if (!row.rebuilds) {
            EXPECT_EQ(TOTAL_T, vertices) << "the mesh shown";
            continue;
        }
        // Failed whole: no part of the new surface is kept.
        EXPECT_EQ(TOTAL_T, -1);
        EXPECT_EQ(ISO.triangles(), 0u);
        // With the memory there, the same surface is built and drawn.
        another_level();
        isosurface_dialog_ID = 10;
        ASSERT_TRUE(pump_until([] { return isosurface_dialog_ID == -1; }, 5000));
        isosurface_dialog_ID = 0;
        EXPECT_GT(TOTAL_T, 0);
        pump(100);
        EXPECT_FALSE(pixels(w, h) == shown) << "the surface at the new level is not drawn";
    }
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
    ASSERT_TRUE(pump_until([] { return motion == 1; }, 5000)) << "the press did not reach the window";
    for (int step = 1; step <= 8; ++step) {
        ASSERT_TRUE(xdotool("mousemove " + std::to_string(cx + 12 * step) + " " + std::to_string(cy + 5 * step)));
        pump(60);
    }
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(pump_until([] { return motion == 0; }, 5000)) << "the release did not reach the window";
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
    EXPECT_TRUE(pump_until([] { return message_dialog_ID == 0; }, 5000)) << "the timer did not take the OK";

    // OK on a name that does not exist: the message, and the dialog stays.
    open_through_dialog(missing);
    ASSERT_TRUE(pump_until([] { return window("RUMA message") != nullptr; }, 5000));
    EXPECT_NE(find(window("RUMA message"), "Wrong file name. File not found."), nullptr);
    ASSERT_NE(window("Open"), nullptr);
    EXPECT_EQ(openfile_dialog_ID, -1);
    ASSERT_TRUE(click(control(window("RUMA message"), "OK")));
    ASSERT_TRUE(pump_until([] { return message_dialog_ID == 0; }, 5000)) << "the timer did not take the OK";
    // A name longer than FileName holds, whose first 511 characters name a
    // grid: refused with the system's reason, never opened cut.
    std::string cut = work_dir();
    for (int level = 0; level < 2; ++level) {
        cut += std::string(200, 'd') + "/";
        ASSERT_EQ(mkdir(cut.c_str(), 0755), 0);
    }
    cut += std::string(511 - cut.size(), 'g');
    ASSERT_EQ(std::system(("cp '" + example(false) + "' '" + cut + "'").c_str()), 0);
    open_through_dialog(cut + ".dlt");
    ASSERT_TRUE(pump_until([] { return window("RUMA message") != nullptr || load_done(); }, 20000));
    EXPECT_EQ(start_RUMA, 0) << "the grid the first 511 characters name was opened";
    ASSERT_NE(window("RUMA message"), nullptr);
    EXPECT_NE(find(window("RUMA message"), "File name too long"), nullptr);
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
    const std::string shown = example(false);
    start({shown, "-l0.5"});
    ASSERT_TRUE(load_done());
    const float *grid = DELC;
    const int format = fileID;
    const std::string broken = work_dir() + "broken.dlt", missing = work_dir() + "missing.dlt";
    std::ofstream(broken) << "this is not a delto file";
    // A file that is no density, then a name that does not exist (the Open
    // dialog stays open for it, and is cancelled).
    for (const std::string &bad : {broken, missing}) {
        SCOPED_TRACE(bad);
        open_through_dialog(bad);
        ASSERT_TRUE(pump_until([] { return window("RUMA message") != nullptr; }, 10000));
        // The message says why, naming the file asked for.
        EXPECT_NE(find(window("RUMA message"), bad.c_str()), nullptr);
        ASSERT_TRUE(click(control(window("RUMA message"), "OK")));
        ASSERT_TRUE(pump_until([] { return message_dialog_ID == 0; }, 5000));
        if (window("Open") != nullptr) {
            ASSERT_TRUE(click(control(window("Open"), "Cancel")));
            ASSERT_TRUE(pump_until([] { return openfile_dialog_ID == 0; }, 5000));
        }
        // The grid, the view and the name, format and level of the data
        // shown stay as they were.
        EXPECT_EQ(DELC, grid);
        EXPECT_EQ(NPIX[2], 20);
        EXPECT_TRUE(load_done());
        EXPECT_STREQ(FileName, shown.c_str());
        EXPECT_EQ(fileID, format);
        EXPECT_FLOAT_EQ(OBJLEV, 0.5f);
    }
    ASSERT_TRUE(click(control(menu_glui, "Info")));
    ASSERT_TRUE(pump_until([] { return window("Information") != nullptr; }, 5000));
    EXPECT_NE(find(window("Information"), ("File name: " + shown).c_str()), nullptr);
    EXPECT_NE(find(window("Information"), "Grid: 20 x 20 x 20"), nullptr);
    EXPECT_NE(find(window("Information"), "Title: rock salt, Gaussian peaks"), nullptr);
    // A scene saved now names the data shown and opens again.
    const std::string scene = work_dir() + "after_failed_open.rmq";
    ASSERT_EQ(saveSCRIPT(scene.c_str()), 0);
    DensityScene saved;
    std::string error;
    ASSERT_EQ(read_scene_file(scene.c_str(), saved, error), 0) << error;
    EXPECT_STREQ(saved.file_name, shown.c_str());
    EXPECT_FLOAT_EQ(saved.objlev, 0.5f);
    EXPECT_EQ(read_data_from_file(FMT_SCENE, scene.c_str()), 1) << read_error_text;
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

namespace {

// What the picture chooser leaves for the Export Graphics dialog.
GLUI *open_export(const std::string &name, int type)
{
    std::snprintf(img_fName, sizeof img_fName, "%s", (work_dir() + name).c_str());
    img_format = type;
    std::remove(img_fName);
    open_export_dialog(main_window);
    GLUI *d = window("Export Graphics");
    EXPECT_NE(d, nullptr);
    return d;
}

void keep_screenshot(GLUI *w, const std::string &name)
{
    int width = 0, height = 0;
    const auto shot = screenshot(w, &width, &height);
    write_ppm(kShots + "/" + name, shot, width, height);
}

// Width and height of a binary PPM, 0 0 when it is not one.
std::pair<int, int> ppm_size(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    return magic == "P6" ? std::make_pair(w, h) : std::make_pair(0, 0);
}

std::string file_text(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool checked(GLUI *d, const char *label) { return control(d, label) && control(d, label)->get_int_val() == 1; }

}  // namespace

TEST(RumaWindow, ExportGraphicsSavesARasterPictureAtItsScale)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    GLUI *d = open_export("dialog.ppm", 4);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(image_dialog_ID, -1);
    EXPECT_STREQ(control(d, "File name: ")->get_text(), "dialog.ppm");
    EXPECT_STREQ(control(d, " File format: ")->get_text(), "PPM");
    EXPECT_EQ(find(d, "Line width: "), nullptr);
    // Without map windows the graphics window is the only source.
    for (const char *source : {"Graphics Window", "2D Map Window", "Bird's-Eye View Window"})
        EXPECT_FALSE(control(d, source)->enabled()) << source;
    EXPECT_TRUE(checked(d, "Graphics Window"));
    keep_screenshot(d, "export_graphics_raster.ppm");
    ASSERT_TRUE(click_arrow(control(d, " Scale: "), true, 2));
    ASSERT_TRUE(click_arrow(control(d, " Smoothing: "), true, 1));
    ASSERT_TRUE(click(control(d, "Save")));
    EXPECT_EQ(img_scale, 3);
    EXPECT_EQ(img_smoothing, 2);
    EXPECT_EQ(export_result(), -2);
    EXPECT_EQ(run_img_export, 0);
    EXPECT_EQ(ppm_size(img_fName), std::make_pair(3 * tw, 3 * th));
    GLUI *box = window("Export Graphics");
    EXPECT_NE(find(box, "A graphics file from the Graphics Window"), nullptr);
    keep_screenshot(box, "export_result_written.ppm");
    confirm_result_box();

    // Cancel asks for nothing.
    d = open_export("cancelled.ppm", 4);
    ASSERT_TRUE(click(control(d, "Cancel")));
    EXPECT_TRUE(pump_until([] { return image_dialog_ID == 0; }, 5000)) << "the timer did not take the Cancel";
    EXPECT_EQ(run_img_export, 0);
    EXPECT_NE(access(img_fName, F_OK), 0);
}

// Every picture type from the running window, through the dialog: each file
// begins as its type does and holds the drawing area.
TEST(RumaWindow, EveryPictureTypeIsWrittenFromTheWindow)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    struct {
        int type;
        const char *name, *magic;
    } types[] = {
        {0, "all.bmp", "BM"}, {1, "all.eps", "%!PS-Adobe"}, {2, "all.jpg", "\xff\xd8\xff"},
        {3, "all.jp2", "\x00\x00\x00\x0cjP  "}, {4, "all.ppm", "P6"}, {5, "all.raw", ""},
        {6, "all.rgb", "\x01\xda"}, {7, "all.tga", ""}, {8, "all.tif", ""}, {9, "all_vector.eps", "%!PS-Adobe-2.0 EPSF-2.0"},
    };
    for (const auto &t : types) {
        GLUI *d = open_export(t.name, t.type);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(click(control(d, "Save")));
        EXPECT_EQ(export_result(), -2) << t.name;
        confirm_result_box();
        std::ifstream f(img_fName, std::ios::binary);
        std::string head(32, '\0');
        f.read(&head[0], 32);
        const size_t magic = t.type == 3 ? 8 : std::strlen(t.magic);  // the JPEG 2000 box holds NULs
        EXPECT_EQ(head.compare(0, magic, std::string(t.magic, magic)), 0) << t.name;
        f.seekg(0, std::ios::end);
        const long size = long(f.tellg()), pixels = long(tw) * th;
        if (t.type == 5) {
            EXPECT_EQ(size, 3 * pixels) << t.name;  // RGB bytes alone
        }
        if (t.type == 7) {
            EXPECT_EQ(size, 18 + 3 * pixels) << t.name;  // header and BGR bytes
        }
        if (t.type == 8) {  // either byte order
            EXPECT_TRUE(head.compare(0, 4, std::string("II*\0", 4)) == 0 ||
                        head.compare(0, 4, std::string("MM\0*", 4)) == 0);
        }
        EXPECT_GT(size, 1000L) << t.name;
    }
}

namespace {

// A rock-salt model of the example's cell: Na on the face-centred sites,
// bonded to one another.
std::string rock_salt_model()
{
    const std::string p = work_dir() + "nacl_model.tko";
    std::ofstream o(p);
    o << "GROUP\n  1 1 P 1\nSYMOP\n 0.0 0.0 0.0  1 0 0  0 1 0  0 0 1\n -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n"
      << "CELLP\n 5.64 5.64 5.64 90 90 90\n 0 0 0 0 0 0\nSTRUC\n"
      << "  1 Na Na1 1.0 0.0 0.0 0.0\n 0 0 0\n  2 Na Na2 1.0 0.5 0.5 0.0\n 0 0 0\n"
      << "  3 Na Na3 1.0 0.5 0.0 0.5\n 0 0 0\n  4 Na Na4 1.0 0.0 0.5 0.5\n 0 0 0\n"
      << "  0 0 0 0 0 0 0\nATOMT\n  1 Na 0.6 1.0 0.0 0.0\n  0 0 0 0 0 0\nMODEL 1\nSBOND\n  1 Na Na 4.1\n  0 0 0 0\n";
    return p;
}

// Elements of a vector EPS page: the lines after the background.
size_t element_lines(const std::string &eps)
{
    const size_t at = eps.find("rectfill\n\n");
    return at == std::string::npos ? 0 : size_t(std::count(eps.begin() + long(at), eps.end(), '\n'));
}

}  // namespace

TEST(RumaWindow, VectorEpsTakesTheLineSettingsAndTessellatesBondsFinely)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    glutSetWindow(main_window);
    ASSERT_EQ(readModelfile(rock_salt_model().c_str()), 0);
    ASSERT_TRUE(model_cell_matches());
    make_orto_matrix();
    start_TOKA = 1;
    show_model = 1;
    RUMA_control(22);
    ASSERT_GT(ruma::nBonds, 0);
    atoms_stack = atoms_slice = 6;  // coarse spheres: the bonds are what is counted
    // Bonds drawn 8 x 2 on the screen go out as 8 x 8, as when drawn 8 x 8.
    size_t elements[2] = {0, 0};
    const int tessellation[2][2] = {{8, 2}, {8, 8}};
    for (int run = 0; run < 2; ++run) {
        bonds_slice = tessellation[run][0];
        bonds_stack = tessellation[run][1];
        create_Atom_list();
        GLUI *d = open_export("model" + std::to_string(run) + ".eps", 9);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(find(d, " Scale: "), nullptr);
        EXPECT_EQ(find(d, " Smoothing: "), nullptr);
        if (run == 0) keep_screenshot(d, "export_graphics_vector.ppm");
        ASSERT_TRUE(type_text(control(d, "Line width: "), "2", false));
        ASSERT_TRUE(type_text(control(d, "Point size: "), "3", false));
        ASSERT_TRUE(click(control(d, "Save")));
        EXPECT_FLOAT_EQ(EPS_line_width, 2.0f);
        EXPECT_FLOAT_EQ(EPS_point_size, 3.0f);
        EXPECT_EQ(img_scale, 1);
        EXPECT_EQ(export_result(), -2);
        confirm_result_box();
        EXPECT_EQ(bonds_slice, tessellation[run][0]);
        EXPECT_EQ(bonds_stack, tessellation[run][1]);
        const std::string eps = file_text(img_fName);
        EXPECT_NE(eps.find("\n2 setlinewidth\n"), std::string::npos);
        elements[run] = element_lines(eps);
    }
    EXPECT_GT(elements[0], 1000u);
    EXPECT_EQ(elements[0], elements[1]);
}

TEST(RumaWindow, MapWindowSourcesActAsOneRadioGroupAndExportAt400)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    // Two windows stand in for the map windows; the 2-D one, of another
    // size, has the map window's own display and reshape, so that it shows
    // its background and shows it again at the size the export gives it.
    glutInitWindowSize(300, 200);
    glutInitWindowPosition(20, 700);
    window_2D_ID = glutCreateWindow("2D Map");
    glutDisplayFunc(D2D_display);
    glutReshapeFunc(D2D_reshape);
    glutInitWindowPosition(340, 700);
    window_3D_ID = glutCreateWindow("Bird's-Eye View");
    glutDisplayFunc([] {});
    glutSetWindow(main_window);
    pump(200);
    BKCL2D[0] = 0.2f;
    BKCL2D[1] = 0.4f;
    BKCL2D[2] = 0.6f;
    GLUI *d = open_export("map.ppm", 4);
    ASSERT_NE(d, nullptr);
    for (const char *source : {"Graphics Window", "2D Map Window", "Bird's-Eye View Window"})
        EXPECT_TRUE(control(d, source)->enabled()) << source;
    ASSERT_TRUE(click(control(d, "Bird's-Eye View Window")));
    EXPECT_EQ(img_exp_from, 2);
    ASSERT_TRUE(click(control(d, "Bird's-Eye View Window")));  // a second click keeps it chosen
    EXPECT_EQ(img_exp_from, 2);
    EXPECT_TRUE(checked(d, "Bird's-Eye View Window"));
    ASSERT_TRUE(click(control(d, "2D Map Window")));
    EXPECT_EQ(img_exp_from, 1);
    EXPECT_TRUE(checked(d, "2D Map Window"));
    EXPECT_FALSE(checked(d, "Graphics Window"));
    EXPECT_FALSE(checked(d, "Bird's-Eye View Window"));
    ASSERT_TRUE(click(control(d, "Save")));
    EXPECT_EQ(export_result(), -2);
    EXPECT_NE(find(window("Export Graphics"), "A graphics file from the 2D Map Window"), nullptr);
    confirm_result_box();
    // The map window's picture: its size, in its background where nothing
    // is drawn.
    const auto size = ppm_size(img_fName);
    glutSetWindow(window_2D_ID);
    EXPECT_EQ(size, std::make_pair(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT)));
    glutSetWindow(main_window);
    std::ifstream in(img_fName, std::ios::binary);
    std::string header;
    for (int i = 0; i < 4; ++i) in >> header;
    in.get();
    unsigned char px[3] = {0, 0, 0};
    in.read(reinterpret_cast<char *>(px), 3);
    EXPECT_NEAR(px[0], 51, 2);
    EXPECT_NEAR(px[1], 102, 2);
    EXPECT_NEAR(px[2], 153, 2);
    // A vector page of a map window with nothing drawn is an empty page.
    d = open_export("map.eps", 9);
    ASSERT_TRUE(click(control(d, "2D Map Window")));
    ASSERT_TRUE(click(control(d, "Save")));
    EXPECT_EQ(export_result(), -2);
    EXPECT_NE(file_text(img_fName).find("rectfill\n\n\ngrestore\nshowpage\n"), std::string::npos);
}

// With no file descriptor left the dump gets no temporary file: the request
// ends, and the box says the picture was not written.
TEST(RumaWindow, ADumpWithoutTemporaryFileEndsAndReportsTheFailure)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    std::snprintf(img_fName, sizeof img_fName, "%s", (work_dir() + "no_temporary.ppm").c_str());
    img_format = 4;
    img_exp_from = 0;
    img_scale = img_smoothing = 1;
    struct rlimit keep;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &keep), 0);
    const int lowest_free = dup(0);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    struct rlimit none = keep;
    none.rlim_cur = rlim_t(lowest_free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    run_img_export = 1;
    glutSetWindow(main_window);
    RUMA_Display();
    const int result = chk_image_ID;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &keep), 0);
    EXPECT_EQ(result, -4);
    EXPECT_EQ(run_img_export, 0);
    EXPECT_NE(access(img_fName, F_OK), 0);
    ASSERT_TRUE(pump_until([] { return chk_image_ID == -1 && window("Export Graphics") != nullptr; }, 5000));
    EXPECT_NE(find(window("Export Graphics"), "The graphics file could not be written"), nullptr);
    confirm_result_box();
}

// A frame with nothing in it gives a feedback count of 0: the capture ends
// at once with an empty scene.
TEST(RumaWindow, AnEmptyFeedbackFrameEndsTheCapture)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    glutSetWindow(main_window);
    std::vector<float> buffer;
    int draws = 0;
    EXPECT_EQ(capture_feedback([&draws] { ++draws; }, buffer), 0);
    EXPECT_EQ(draws, 1);
    EXPECT_GT(capture_feedback([] { RUMA_RenderScene(); }, buffer), 1000);
}

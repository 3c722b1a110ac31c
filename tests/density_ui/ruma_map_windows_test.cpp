// The "2D Map" and "Bird's-Eye View" windows with the "2D Projection" and
// "Contour Lines" dialogs, driven through the toolkit's test interface under
// the X server: "2D" then Apply shows both windows (pictures kept in the
// build tree), the contour lines drawn are those `ruma-driver map` traces,
// the dialogs' rules, and the mouse and reshape callbacks of the windows.
// Each test starts its own RUMA (ctest runs every test in a process of its
// own).
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "density_grid.h"
#include "glui_test.h"
#include "map_dialogs.h"
#include "palette_window.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"
#include "ruma_window_support.h"
#include "surface_geometry.h"
#include "window_picture.h"

using namespace glui_test;

namespace {

const std::string kShots = WINDOW_SHOT_DIR;

GLUI *wait_window(const char *title)
{
    pump_until([&] { return window(title) != nullptr; }, 5000);
    pump(50);
    return window(title);
}

bool wait_flag(const int &flag, int value) { return pump_until([&] { return flag == value; }, 5000); }

// RUMA on the positive example with the 2D Projection dialog open.
GLUI *start_with_projection_dialog()
{
    start({example(false)});
    EXPECT_TRUE(load_done());
    // A black map background (the test preferences give white), so the
    // white lines show.
    for (float &c : BKCL2D) c = 0;
    EXPECT_TRUE(click(control(menu_glui, "2D")));
    GLUI *w = wait_window("2D Projection");
    EXPECT_NE(w, nullptr);
    EXPECT_EQ(proj_dialog_ID, -1);
    return w;
}

void set_checked(GLUI *w, const char *label, bool on)
{
    GLUI_Control *c = control(w, label);
    if (c != nullptr && (c->get_int_val() != 0) != on) {
        EXPECT_TRUE(click(c)) << label;
        pump(30);
    }
}

// The applier has dealt with the code the dialog left.
void settle(int code_done = -1) { EXPECT_TRUE(wait_flag(proj_dialog_ID, code_done)); pump(50); }

// Total length of the lines of a display list of `window`, in the map's
// Å frame (the list's vertices are Å / (map_cells * map_scale)).
double list_line_length_A(int window, int list, int *segments)
{
    glutSetWindow(window);
    std::vector<GLfloat> buf(1 << 21);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_2D, buf.data());
    glRenderMode(GL_FEEDBACK);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double R = 4.0;   // the view holds the whole list unclipped
    glOrtho(-R, R, -R, R, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glCallList(list);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const int n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer too small";
    double px = 0;
    *segments = 0;
    for (int i = 0; i < n;) {
        const int token = static_cast<int>(buf[i++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            px += std::hypot((buf[i + 2] - buf[i]) * 2.0 * R / vp[2], (buf[i + 3] - buf[i + 1]) * 2.0 * R / vp[3]);
            i += 4;
            ++*segments;
        } else if (token == GL_POLYGON_TOKEN) {
            i += 1 + 2 * static_cast<int>(buf[i]);
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += 2;
        } else {
            i += 1;   // pass-through
        }
    }
    const float scale = prj_plane == 3 ? map2D.sec_max : max_P;
    return px * map_cells * scale;
}

// The filled polygons of the 2-D scene as drawn (those of the colour bar, in
// the left tenth of the window, left out) and their extent in window pixels.
struct MapShape {
    int polygons = 0;
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
};

MapShape map_shape(int window)
{
    glutSetWindow(window);
    std::vector<GLfloat> buf(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_2D, buf.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    D2D_RenderScene();
    glPopMatrix();
    const int n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer too small";
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    MapShape shape;
    for (int i = 0; i < n;) {
        const int token = static_cast<int>(buf[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int count = static_cast<int>(buf[i++]);
            float right = -1e9f;
            for (int v = 0; v < count; ++v) right = std::max(right, buf[i + 2 * v]);
            if (right > 0.1f * vp[2]) {
                ++shape.polygons;
                for (int v = 0; v < count; ++v)
                    for (int a = 0; a < 2; ++a) {
                        shape.lo[a] = std::min(shape.lo[a], buf[i + 2 * v + a]);
                        shape.hi[a] = std::max(shape.hi[a], buf[i + 2 * v + a]);
                    }
            }
            i += 2 * count;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            i += 4;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += 2;
        } else {
            i += 1;
        }
    }
    return shape;
}

struct DriverMap {
    int levels = -1;
    double length = -1;
};

// `ruma-driver map FILE H K L [LEVEL]`, run as its own program.
DriverMap driver_map(const std::string &file, const char *hkl, const char *level)
{
    std::string cmd = std::string(RUMA_DRIVER) + " map " + file + " " + hkl + (level ? std::string(" ") + level : "");
    DriverMap out;
    FILE *p = popen(cmd.c_str(), "r");
    EXPECT_NE(p, nullptr) << cmd;
    if (!p) return out;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        std::sscanf(line, "levels %d", &out.levels);
        std::sscanf(line, "length %lf", &out.length);
    }
    EXPECT_EQ(pclose(p), 0) << cmd;
    return out;
}

struct Pixels {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    int count(bool (*pred)(const unsigned char *)) const
    {
        int n = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) n += pred(&rgb[i]);
        return n;
    }
};

Pixels shot(int window, void (*display)(), const char *picture)
{
    // The window read is raised, so the screen shows all of it (the test's
    // own windows may lie under the map windows).
    glutSetWindow(window);
    glutPopWindow();
    pump(150);
    Pixels p;
    EXPECT_TRUE(read_window_pixels(window, display, p.rgb, p.w, p.h));
    EXPECT_TRUE(write_window_png(window, display, (kShots + "/" + picture).c_str()));
    return p;
}

bool coloured(const unsigned char *c) { return std::abs(c[0] - c[1]) > 40 || std::abs(c[1] - c[2]) > 40; }
bool white(const unsigned char *c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; }
bool not_black(const unsigned char *c) { return c[0] + c[1] + c[2] > 60; }

}  // namespace

TEST(RumaMapWindows, TwoDThenApplyShowsBothWindowsWithTheDriversContours)
{
    GLUI *w = start_with_projection_dialog();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(window_2D_ID, -1);
    set_checked(w, "Show 2D map", true);
    set_checked(w, "Show bird's-eye view", true);
    set_checked(w, "Show contour lines", true);
    settle();
    ASSERT_TRUE(click(control(w, "Apply")));
    ASSERT_TRUE(pump_until([] { return window_2D_ID != -1 && window_3D_ID != -1; }, 5000));
    settle();
    EXPECT_EQ(prj_plane, 0);
    EXPECT_EQ(prj_show_2D, 1);
    EXPECT_EQ(prj_show_3D, 1);
    EXPECT_EQ(prj_cont_show, 1);
    pump(200);

    // The two windows side by side on the screen, neither covering the
    // other, so the map shows whole and square.
    int place[2][4];
    for (int k = 0; k < 2; ++k) {
        glutSetWindow(k == 0 ? window_2D_ID : window_3D_ID);
        place[k][0] = glutGet(GLUT_WINDOW_X);
        place[k][1] = glutGet(GLUT_WINDOW_Y);
        place[k][2] = glutGet(GLUT_WINDOW_WIDTH);
        place[k][3] = glutGet(GLUT_WINDOW_HEIGHT);
        EXPECT_EQ(place[k][2], 400) << k;
        EXPECT_EQ(place[k][3], 400) << k;
        EXPECT_GE(place[k][0], 0) << k;
        EXPECT_GE(place[k][1], 0) << k;
        EXPECT_LE(place[k][0] + place[k][2], glutGet(GLUT_SCREEN_WIDTH)) << k;
        EXPECT_LE(place[k][1] + place[k][3], glutGet(GLUT_SCREEN_HEIGHT)) << k;
    }
    EXPECT_TRUE(place[0][0] + place[0][2] <= place[1][0] || place[1][0] + place[1][2] <= place[0][0] ||
                place[0][1] + place[0][3] <= place[1][1] || place[1][1] + place[1][3] <= place[0][1])
        << "the 2-D map at " << place[0][0] << ", " << place[0][1] << ", the bird's-eye view at " << place[1][0]
        << ", " << place[1][1];

    const Pixels map = shot(window_2D_ID, D2D_display, "map_2D.png");
    EXPECT_EQ(map.w, 400);
    EXPECT_GT(map.count(coloured), map.w * map.h / 5) << "the colour-filled map and the bar";
    EXPECT_GT(map.count(white), 300) << "the white contour lines and outline";
    const Pixels bird = shot(window_3D_ID, D3D_display, "birds_eye.png");
    EXPECT_GT(bird.count(coloured), bird.w * bird.h / 10) << "the height field";

    // The lines of list 4 are the ones the driver traces for the same plane
    // with the same default levels.
    const DriverMap drv = driver_map(FileName, "1 0 0", nullptr);
    ASSERT_GT(drv.length, 0);
    EXPECT_EQ(drv.levels, 10);
    int segments = 0;
    const double drawn = list_line_length_A(window_2D_ID, 4, &segments);
    EXPECT_GT(segments, 50);
    EXPECT_NEAR(drawn, drv.length, 2e-3 * drv.length);

    // "Show 2D map" off and Apply closes that window and keeps the other.
    set_checked(w, "Show 2D map", false);
    EXPECT_EQ(find_as<GLUI_Checkbox>(w, "Grid")->enabled(), false);
    ASSERT_TRUE(click(control(w, "Apply")));
    ASSERT_TRUE(pump_until([] { return window_2D_ID == -1; }, 5000));
    EXPECT_NE(window_3D_ID, -1);

    ASSERT_TRUE(click(control(w, "Close")));
    settle(0);
    EXPECT_EQ(window("2D Projection"), nullptr);
    EXPECT_EQ(dialog_window[SLOT_PROJECTION], nullptr);
}

TEST(RumaMapWindows, ProjectionDialogReadsPlanesRangesAndCheckBoxes)
{
    GLUI *w = start_with_projection_dialog();
    ASSERT_NE(w, nullptr);
    GLUI_Control *hkl_panel = control(w, "(hkl) plane"), *dimension = control(w, "Dimension"),
                 *projection = control(w, "Projection");
    EXPECT_FALSE(hkl_panel->enabled());
    EXPECT_TRUE(dimension->enabled());

    // From 0.6 and To 0.4 become From 0.6, To 0.6; the range is the plane's
    // code 10, which leaves the contour levels to be set afresh.
    conMAX[0] = 5;
    ASSERT_TRUE(type_text(control(w, "From: "), "0.6"));
    ASSERT_TRUE(type_text(control(w, "To: "), "0.4"));
    settle();
    EXPECT_FLOAT_EQ(control(w, "To: ")->get_float_val(), 0.6f);
    EXPECT_FLOAT_EQ(conMAX[0], -1);

    ASSERT_TRUE(click(control(w, "2 x 2 unit cells")));
    ASSERT_TRUE(click(control(w, "(hkl)")));
    settle();
    EXPECT_TRUE(hkl_panel->enabled());
    EXPECT_FALSE(dimension->enabled());
    EXPECT_FALSE(projection->enabled());

    // Indices that name fewer than two non-zero indices select a face-parallel
    // plane on Apply; two or more stay a general plane.
    struct Case {
        const char *h, *k, *l;
        int plane;
        int hkl[3];
    };
    const Case cases[] = {
        {"0", "3", "0", 1, {0, 1, 0}},
        {"0", "0", "0", 0, {1, 0, 0}},
        {"0", "0", "-2", 2, {0, 0, 1}},
        {"1", "1", "0", 3, {1, 1, 0}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(click(control(w, "(hkl)")));
        settle();
        ASSERT_TRUE(type_text(control(w, "h = "), c.h));
        ASSERT_TRUE(type_text(control(w, "k = "), c.k));
        ASSERT_TRUE(type_text(control(w, "l = "), c.l));
        ASSERT_TRUE(click(control(w, "Apply")));
        settle();
        EXPECT_EQ(prj_plane, c.plane) << c.h << c.k << c.l;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(prj_hkl[i], c.hkl[i]) << c.h << c.k << c.l << " index " << i;
        EXPECT_EQ(hkl_panel->enabled(), c.plane == 3);
        EXPECT_EQ(prj_cell, 0) << "a general plane shows one cell";
    }

    // Scales and colours as whole percentages; "Show 2D map" off takes the
    // grid away.
    ASSERT_TRUE(type_text(control(w, "2D map (%): "), "40"));
    ASSERT_TRUE(type_text(control(w, "Red (%): "), "29"));
    ASSERT_TRUE(type_text(control(w, "Outlines width: "), "2.5"));
    set_checked(w, "Show 2D map", true);
    set_checked(w, "Grid", true);
    ASSERT_TRUE(click(control(w, "Gray")));
    ASSERT_TRUE(click(control(w, "Apply")));
    settle();
    EXPECT_FLOAT_EQ(prj_seclev_scale, 0.4f);
    EXPECT_FLOAT_EQ(prj_RGB[0], 0.29f);
    EXPECT_FLOAT_EQ(prj_width, 2.5f);
    EXPECT_EQ(prj_pal, 2);
    EXPECT_EQ(prj_grid, 1);
    set_checked(w, "Show 2D map", false);
    EXPECT_EQ(control(w, "Grid")->get_int_val(), 0);
    EXPECT_FALSE(control(w, "Grid")->enabled());
    click(control(w, "Grid"));
    EXPECT_EQ(control(w, "Grid")->get_int_val(), 0) << "a disabled check box ignores the user";

    // Close copies back what was read, so the next opening shows it.
    ASSERT_TRUE(click(control(w, "Close")));
    settle(0);
    EXPECT_EQ(prj_grid, 0);
    ASSERT_TRUE(click(control(menu_glui, "2D")));
    w = wait_window("2D Projection");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(control(w, "Red (%): ")->get_int_val(), 29);
    EXPECT_EQ(control(w, "2D map (%): ")->get_int_val(), 40);
    EXPECT_EQ(control(w, "h = ")->get_int_val(), 1);
    EXPECT_EQ(control(w, "k = ")->get_int_val(), 1);
}

TEST(RumaMapWindows, ContourLinesDialogStepsModesPaletteAndOk)
{
    GLUI *w = start_with_projection_dialog();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(click(control(w, "Settings")));
    GLUI *c = wait_window("Contour Lines");
    ASSERT_NE(c, nullptr);
    settle();
    for (const char *label : {"Apply", "Close", "Settings"}) EXPECT_FALSE(control(w, label)->enabled()) << label;
    // The levels come from the map's range: ten of them from its minimum.
    EXPECT_FLOAT_EQ(control(c, "Max.: ")->get_float_val(), map2D.max);
    EXPECT_FLOAT_EQ(control(c, "Min.: ")->get_float_val(), map2D.min);
    EXPECT_EQ(control(c, "N: ")->get_int_val(), 10);
    EXPECT_FALSE(control(c, "N: ")->enabled());

    // The count a step gives is truncated and kept within 0..100; a step of
    // 0 or below is refused (the field shows the step kept).
    struct Case {
        const char *max, *min, *step;
        int count;
        float step_kept;
    };
    const Case cases[] = {
        {"1.0", "0.0", "0.3", 3, 0.3f},
        {"1.0", "0.0", "0", 3, 0.3f},
        {"1.0", "0.0", "-0.5", 3, 0.3f},
        {"1000", "0", "0.001", 100, 0.001f},
        {"0", "1", "0.25", 0, 0.25f},
        {"2", "0", "0.5", 4, 0.5f},
    };
    for (const Case &k : cases) {
        ASSERT_TRUE(type_text(control(c, "Max.: "), k.max));
        ASSERT_TRUE(type_text(control(c, "Min.: "), k.min));
        ASSERT_TRUE(type_text(control(c, "Step: "), k.step));
        pump(30);
        EXPECT_EQ(control(c, "N: ")->get_int_val(), k.count) << k.max << " " << k.min << " " << k.step;
        EXPECT_FLOAT_EQ(control(c, "Step: ")->get_float_val(), k.step_kept) << k.step;
    }

    // "Exponent" relabels and re-enables the fields at once; each mode keeps
    // its own values.
    ASSERT_TRUE(click(control(c, "Exponent")));
    EXPECT_EQ(cont_stype, 1);
    EXPECT_NE(find(c, "C: "), nullptr);
    EXPECT_NE(find(c, "X: "), nullptr);
    EXPECT_EQ(find(c, "Max.: "), nullptr);
    EXPECT_FALSE(control(c, "Step: ")->enabled());
    EXPECT_TRUE(control(c, "N: ")->enabled());
    ASSERT_TRUE(type_text(control(c, "C: "), "0.5"));
    ASSERT_TRUE(type_text(control(c, "X: "), "2"));
    ASSERT_TRUE(type_text(control(c, "N: "), "250"));
    EXPECT_EQ(control(c, "N: ")->get_int_val(), 100) << "the count field's limit";
    ASSERT_TRUE(type_text(control(c, "N: "), "6"));
    ASSERT_TRUE(click(control(c, "Normal")));
    EXPECT_EQ(cont_stype, 0);
    EXPECT_FLOAT_EQ(control(c, "Max.: ")->get_float_val(), 2.0f);
    EXPECT_EQ(control(c, "N: ")->get_int_val(), 4);
    EXPECT_TRUE(control(c, "Step: ")->enabled());
    ASSERT_TRUE(click(control(c, "Exponent")));
    EXPECT_FLOAT_EQ(control(c, "C: ")->get_float_val(), 0.5f);
    EXPECT_EQ(control(c, "N: ")->get_int_val(), 6);
    ASSERT_TRUE(click(control(c, "Normal")));

    // "Palette" keeps OK disabled until the pick comes back; the pick shows
    // as truncated percentages.
    ASSERT_TRUE(click(control(c, "Palette")));
    ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 5000));
    EXPECT_EQ(color_dialog_ID, 106);
    EXPECT_FALSE(control(c, "OK")->enabled());
    close_palette_window();
    color_dialog_ID = 0;
    float pick[3] = {0.559f, 0.2f, 1.0f};
    set_contour_colors(pick);
    EXPECT_TRUE(control(c, "OK")->enabled());
    EXPECT_EQ(control(c, "Red (%): ")->get_int_val(), 55);
    EXPECT_EQ(control(c, "Green (%): ")->get_int_val(), 20);
    EXPECT_EQ(control(c, "Blue (%): ")->get_int_val(), 100);

    ASSERT_TRUE(type_text(control(c, "Width: "), "3"));
    ASSERT_TRUE(click(control(c, "OK")));
    ASSERT_TRUE(wait_flag(cont_dialog_ID, 0));
    settle();
    EXPECT_EQ(window("Contour Lines"), nullptr);
    for (const char *label : {"Apply", "Close", "Settings"}) EXPECT_TRUE(control(w, label)->enabled()) << label;
    EXPECT_EQ(cont_stype, 0);
    EXPECT_FLOAT_EQ(conMAX[0], 2.0f);
    EXPECT_FLOAT_EQ(conMIN[0], 0.0f);
    EXPECT_FLOAT_EQ(cont_step, 0.5f);
    EXPECT_EQ(cont_NSTP[0], 4);
    EXPECT_FLOAT_EQ(conMAX[1], 0.5f);
    EXPECT_FLOAT_EQ(conMIN[1], 2.0f);
    EXPECT_EQ(cont_NSTP[1], 6);
    EXPECT_FLOAT_EQ(cont_RGB[0], 0.55f);
    EXPECT_FLOAT_EQ(cont_width, 3.0f);

    // A pick that arrives after the dialog closed keeps the colour only.
    float late[3] = {0.1f, 0.2f, 0.3f};
    set_contour_colors(late);
    float got[3];
    get_contour_colors(got);
    EXPECT_FLOAT_EQ(got[2], 0.3f);
}

TEST(RumaMapWindows, OneLevelFromTheDialogOnlyTheLinesAsTheDriverTracesIt)
{
    GLUI *w = start_with_projection_dialog();
    ASSERT_NE(w, nullptr);
    set_checked(w, "Show contour lines", true);
    settle();
    ASSERT_TRUE(click(control(w, "Settings")));
    GLUI *c = wait_window("Contour Lines");
    ASSERT_NE(c, nullptr);
    settle();
    // One level at 2.5: Min 2.5, Max 3.5 and a step of 1.
    ASSERT_TRUE(type_text(control(c, "Max.: "), "3.5"));
    ASSERT_TRUE(type_text(control(c, "Min.: "), "2.5"));
    ASSERT_TRUE(type_text(control(c, "Step: "), "1"));
    EXPECT_EQ(control(c, "N: ")->get_int_val(), 1);
    set_checked(c, "Show only contour lines", true);
    ASSERT_TRUE(click(control(c, "OK")));
    ASSERT_TRUE(wait_flag(cont_dialog_ID, 0));
    settle();
    set_checked(w, "Show 2D map", true);
    ASSERT_TRUE(click(control(w, "Apply")));
    ASSERT_TRUE(pump_until([] { return window_2D_ID != -1; }, 5000));
    settle();
    pump(200);

    // Only the lines, placed in the frame of this map although no full
    // drawing came before.
    const Pixels map = shot(window_2D_ID, D2D_display, "map_2D_lines_only.png");
    EXPECT_EQ(map.count(coloured), 0) << "no filled map, no colour bar";
    EXPECT_GT(map.count(white), 100) << "the contour lines";
    EXPECT_EQ(map_cells, 1);
    const DriverMap drv = driver_map(FileName, "1 0 0", "2.5");
    ASSERT_GT(drv.length, 0);
    int segments = 0;
    EXPECT_NEAR(list_line_length_A(window_2D_ID, 4, &segments), drv.length, 2e-3 * drv.length);
    EXPECT_EQ(list_line_length_A(window_2D_ID, 1, &segments), 0) << "no outline";
}

TEST(RumaMapWindows, MapWindowsZoomTurnMoveAndStaySquare)
{
    GLUI *w = start_with_projection_dialog();
    ASSERT_NE(w, nullptr);
    set_checked(w, "Show 2D map", true);
    set_checked(w, "Show bird's-eye view", true);
    ASSERT_TRUE(click(control(w, "Apply")));
    ASSERT_TRUE(pump_until([] { return window_2D_ID != -1 && window_3D_ID != -1; }, 5000));
    settle();

    // "2 x 2 unit cells" draws four copies of the map, each scaled by 1/2:
    // four times the polygons over the same extent.
    const MapShape one = map_shape(window_2D_ID);
    ASSERT_TRUE(click(control(w, "2 x 2 unit cells")));
    ASSERT_TRUE(click(control(w, "Apply")));
    settle();
    EXPECT_EQ(prj_cell, 1);
    const MapShape four = map_shape(window_2D_ID);
    EXPECT_GT(one.polygons, 100);
    EXPECT_EQ(four.polygons, 4 * one.polygons);
    for (int a = 0; a < 2; ++a) {
        EXPECT_NEAR(four.lo[a], one.lo[a], 1.5) << "axis " << a;
        EXPECT_NEAR(four.hi[a], one.hi[a], 1.5) << "axis " << a;
    }
    shot(window_2D_ID, D2D_display, "map_2D_2x2.png");

    // Reshaping the 2-D window to 300 x 500 leaves it 300 x 300.
    glutSetWindow(window_2D_ID);
    glutReshapeWindow(300, 500);
    ASSERT_TRUE(pump_until([] {
        glutSetWindow(window_2D_ID);
        return glutGet(GLUT_WINDOW_WIDTH) == 300 && glutGet(GLUT_WINDOW_HEIGHT) == 300;
    }, 5000)) << glutGet(GLUT_WINDOW_WIDTH) << " x " << glutGet(GLUT_WINDOW_HEIGHT);
    EXPECT_EQ(win2D_w, 300);
    EXPECT_EQ(win2D_h, 300);

    // 20 pixels upwards zoom the map by 0.1; the drawn map grows with it.
    const Pixels before = shot(window_2D_ID, D2D_display, "map_2D_small.png");
    const float zoom = map_zoom;
    glutSetWindow(window_2D_ID);
    D2DMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 150, 200);
    D2DMotion(150, 190);
    D2DMotion(150, 180);
    EXPECT_NEAR(map_zoom, zoom + 0.1f, 1e-5);
    const Pixels after = shot(window_2D_ID, D2D_display, "map_2D_zoomed.png");
    EXPECT_GT(after.count(coloured), before.count(coloured) * 11 / 10);

    // Bird's-eye: a right drag of 100 pixels down moves the surface 1 unit
    // away, a left drag of 30 to the right turns it 30 degrees about y.
    glutSetWindow(window_3D_ID);
    const float dist = bird_distance, turn_y = bird_angle_y, turn_x = bird_angle_x;
    D3DMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
    D3DMotion(100, 150);
    D3DMotion(100, 200);
    D3DMouse(GLUT_RIGHT_BUTTON, GLUT_UP, 100, 200);
    EXPECT_NEAR(bird_distance, dist + 1.0f, 1e-5);
    D3DMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    D3DMotion(130, 100);
    EXPECT_NEAR(bird_angle_y, turn_y + 30, 1e-5);
    EXPECT_NEAR(bird_angle_x, turn_x, 1e-5);
    const Pixels far_away = shot(window_3D_ID, D3D_display, "birds_eye_turned.png");
    EXPECT_GT(far_away.count(not_black), 100);

    // A map window that goes away (as the window manager's close does it):
    // the next Apply opens a new one instead of drawing into the lost one.
    glutDestroyWindow(window_2D_ID);
    pump(50);
    EXPECT_EQ(window_2D_ID, -1);
    ASSERT_TRUE(click(control(w, "Apply")));
    ASSERT_TRUE(pump_until([] { return window_2D_ID != -1; }, 5000));

    // A new data set closes both windows and the dialog.
    ASSERT_TRUE(click(control(menu_glui, "Open")));
    GLUI *open = wait_window("Open");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(type_text(control(open, "File name :"), example(true).c_str(), false));
    ASSERT_TRUE(click(control(open, "OK")));
    ASSERT_TRUE(pump_until([] { return window("2D Projection") == nullptr; }, 20000));
    EXPECT_EQ(window_2D_ID, -1);
    EXPECT_EQ(window_3D_ID, -1);
    EXPECT_EQ(proj_dialog_ID, 0);
}

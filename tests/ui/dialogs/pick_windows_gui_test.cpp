// The two pick windows under the X server: the palette picks a colour that
// the timer hands to its target, the style window picks a style; one pick
// window at a time, and each goes with the dialog that asked for it.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <vector>

#include "glui_test.h"
#include "palette_window.h"
#include "pick_windows.h"
#include "polyhedral_style_window.h"
#include "preferences_file.h"
#include "dialog_gui_support.h"
#include "toka_shell.h"

namespace {

using namespace glui_test;

float received[3] = {-1.0f, -1.0f, -1.0f};
int deliveries = 0;
int style_received = -1;

void receive(float *rgb)
{
    for (int k = 0; k < 3; ++k) received[k] = rgb[k];
    ++deliveries;
}

void receive_style(int style) { style_received = style; }

// The pixel at window (x, y), y from the bottom, of the window just drawn.
void pixel_at(int x, int y, unsigned char *rgb)
{
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

// A picture of the current window's back buffer, in the build tree, to look at.
void keep_picture(const char *path, int w, int h)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3), rows(rgb.size());
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int r = 0; r < h; ++r)
        std::copy_n(&rgb[static_cast<std::size_t>(h - 1 - r) * w * 3], w * 3, &rows[static_cast<std::size_t>(r) * w * 3]);
    EXPECT_TRUE(write_ppm(path, rows, w, h));
}

class PickWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_toka_on("cif/rutile.cif"); }
    void SetUp() override
    {
        deliveries = 0;
        style_received = -1;
        received[0] = received[1] = received[2] = -1.0f;
        for (int t = 101; t <= 107; ++t) set_colour_receiver(t, receive);
        dwp[14] = 700;
        dwp[NUM_DIALOG_SLOTS + 14] = 40;
    }
    void TearDown() override
    {
        close_dialog_slot(14);
        close_dialog_slot(6);
        pump(30);
        ASSERT_FALSE(pick_window_open());
    }
};

TEST_F(PickWindows, APickReachesItsTargetOnTheNextTick)
{
    const float seed[3] = {1.0f, 0.0f, 0.0f};
    ASSERT_TRUE(open_palette_for(103, 14, seed));
    const int win = glutGetWindow();
    EXPECT_EQ(color_dialog_ID, 103);
    EXPECT_TRUE(palette_window_open());
    EXPECT_EQ(glutGet(GLUT_WINDOW_X), 700);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 390);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 230);
    pump(100);
    EXPECT_EQ(deliveries, 0) << "nothing is delivered while the user picks";

    // Seeded with red: the swatch shows it; a press in the field at hue
    // 180 (cyan) and nearly full saturation, then the lightness strip at 0.5.
    glutSetWindow(win);
    palette_draw();
    unsigned char px[3];
    pixel_at(320, 180, px);
    EXPECT_GT(px[0], 240);
    EXPECT_LT(px[1], 15);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 115, 1);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 115, 1);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 245, 115);
    float h, l, s;
    get_palette_hls(h, l, s);
    EXPECT_NEAR(h, 180.0f, 1e-3);
    EXPECT_NEAR(l, 0.5f, 1e-6);
    EXPECT_NEAR(s, 229.0f / 230.0f, 1e-6);
    palette_draw();
    pixel_at(320, 180, px);
    EXPECT_LT(px[0], 5);
    EXPECT_GT(px[1], 250);
    EXPECT_GT(px[2], 250);
    keep_picture("palette_cyan.ppm", 390, 230);
    EXPECT_EQ(get_palette_ID(), -1);

    // "OK": the window goes, the colour arrives on the next tick.
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 230 - 20);
    EXPECT_FALSE(palette_window_open());
    EXPECT_EQ(get_palette_ID(), 0);
    ASSERT_TRUE(pump_until([] { return deliveries == 1; }, 2000));
    EXPECT_EQ(color_dialog_ID, 0);
    const float m2 = 0.5f * (1.0f + 229.0f / 230.0f);
    EXPECT_NEAR(received[0], 1.0f - m2, 1e-5);
    EXPECT_NEAR(received[1], m2, 1e-5);
    EXPECT_NEAR(received[2], m2, 1e-5);
    pump(50);
    EXPECT_EQ(deliveries, 1) << "a pick is delivered once";
}

TEST_F(PickWindows, DraggingFromOutsidePicksButMotionAloneDoesNot)
{
    const float seed[3] = {0.3f, 0.3f, 0.3f};
    ASSERT_TRUE(open_palette_for(105, 14, seed));
    const int win = glutGetWindow();
    float h, l, s;
    get_palette_hls(h, l, s);
    EXPECT_FLOAT_EQ(h, 1.0f);
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(l, 0.3f);
    glutSetWindow(win);
    palette_motion(100, 100);  // no press before: nothing
    get_palette_hls(h, l, s);
    EXPECT_FLOAT_EQ(h, 1.0f);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 100);  // beside the swatch: no colour
    get_palette_hls(h, l, s);
    EXPECT_FLOAT_EQ(h, 1.0f);
    palette_motion(115, 115);  // dragged into the field
    get_palette_hls(h, l, s);
    EXPECT_NEAR(h, 180.0f, 1e-3);
    EXPECT_NEAR(s, 0.5f, 1e-6);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 400, 400);  // released outside: the drag ends
    palette_motion(50, 50);
    get_palette_hls(h, l, s);
    EXPECT_NEAR(h, 180.0f, 1e-3);
    palette_motion(300, 219);  // dragging never presses OK
    EXPECT_TRUE(palette_window_open());
}

TEST_F(PickWindows, ASecondRequestIsRefusedWhileOneIsOpen)
{
    const float seed[3] = {0.2f, 0.4f, 0.6f};
    ASSERT_TRUE(open_palette_for(103, 14, seed));
    const int win = glutGetWindow();
    EXPECT_FALSE(open_palette_for(105, 13, seed));
    EXPECT_EQ(color_dialog_ID, 103) << "the open request keeps its target";
    EXPECT_FALSE(open_style_window_for(6, 2, receive_style));
    EXPECT_EQ(poly_type_dialog_ID, 0);
    EXPECT_FALSE(open_palette_for(99, 14, seed)) << "not a colour target";
    // The seed comes back unchanged when the user just presses OK.
    glutSetWindow(win);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 230 - 20);
    ASSERT_TRUE(pump_until([] { return deliveries == 1; }, 2000));
    EXPECT_FLOAT_EQ(received[0], 0.2f);
    EXPECT_FLOAT_EQ(received[1], 0.4f);
    EXPECT_FLOAT_EQ(received[2], 0.6f);
}

TEST_F(PickWindows, ClosingTheOwnerClosesThePaletteAndDropsTheRequest)
{
    const float seed[3] = {1.0f, 1.0f, 0.0f};
    ASSERT_TRUE(open_palette_for(103, 14, seed));
    close_dialog_slot(13);  // another dialog: the palette stays
    EXPECT_TRUE(palette_window_open());
    close_dialog_slot(14);
    EXPECT_FALSE(palette_window_open());
    EXPECT_EQ(color_dialog_ID, 0);
    pump(100);
    EXPECT_EQ(deliveries, 0);
    // The next request is served again.
    ASSERT_TRUE(open_palette_for(103, 14, seed));
}

TEST_F(PickWindows, AWindowManagerCloseGivesTheSeedBack)
{
    const float seed[3] = {0.25f, 0.5f, 0.75f};
    ASSERT_TRUE(open_palette_for(107, 14, seed));
    const int win = glutGetWindow();
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);  // a pick, then the window is closed
    glutDestroyWindow(win);
    // freeglut's close callback runs on our own destroy too; the palette
    // tells its own destroy apart, so this one counts as the user's close.
    pump(50);
    EXPECT_FALSE(palette_window_open());
    ASSERT_TRUE(pump_until([] { return deliveries == 1; }, 2000));
    EXPECT_FLOAT_EQ(received[0], 0.25f);
    EXPECT_FLOAT_EQ(received[2], 0.75f);
}

TEST_F(PickWindows, StyleWindowHitTests)
{
    InitPolygonDialog(0);
    const struct {
        int x, y, hit;
    } cases[] = {
        {130, 130, 0},          {131, 131, 4},          {10, 10, 0},           {250, 20, 1},
        {251, 20, 2},           {370, 250, 5},          {371, 250, POLYGON_KEEP}, {5, 50, POLYGON_KEEP},
        {190, 280, POLYGON_OK}, {190, 262, POLYGON_NONE}, {146, 280, POLYGON_NONE}, {147, 280, POLYGON_OK},
        {190, 5, POLYGON_NONE},
    };
    for (const auto &c : cases) EXPECT_EQ(polygon_hit(c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST_F(PickWindows, StyleWindowPicksAStyle)
{
    int picked_before = style_received;
    ASSERT_TRUE(open_style_window_for(6, 4, receive_style));
    const int win = glutGetWindow();
    EXPECT_EQ(poly_type_dialog_ID, 100);
    EXPECT_EQ(get_Polygon_ID(), -1);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 380);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 300);
    // Style 4 is marked: the middle cell of the second row is pale yellow.
    glutSetWindow(win);
    polygon_draw();
    keep_picture("polyhedral_style.ppm", 380, 300);
    unsigned char px[3];
    pixel_at(190 + 50, 300 - 10 - 120 - 10, px);  // inside cell 4, away from its sample
    EXPECT_GT(px[0], 240);
    EXPECT_GT(px[1], 240);
    EXPECT_NEAR(px[2], 153, 4);
    pixel_at(70 + 50, 300 - 10 - 10, px);  // cell 0: white
    EXPECT_GT(px[2], 240);
    polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 5, 50);  // beside the cells: kept
    EXPECT_EQ(GetPolygonType(), 4);
    polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 251, 20);
    EXPECT_EQ(GetPolygonType(), 2);
    glutSetWindow(win);
    glutReshapeWindow(500, 500);  // snaps back
    EXPECT_TRUE(pump_until(
        [win] {
            glutSetWindow(win);
            return glutGet(GLUT_WINDOW_WIDTH) == 380 && glutGet(GLUT_WINDOW_HEIGHT) == 300;
        },
        3000));
    EXPECT_EQ(style_received, picked_before);
    glutSetWindow(win);
    polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 190, 280);
    EXPECT_FALSE(polygon_window_open());
    EXPECT_EQ(get_Polygon_ID(), 1);
    ASSERT_TRUE(pump_until([] { return style_received == 2; }, 2000));
    EXPECT_EQ(poly_type_dialog_ID, 0);
}

TEST_F(PickWindows, ClosingTheOwnerClosesTheStyleWindow)
{
    ASSERT_TRUE(open_style_window_for(6, 1, receive_style));
    close_dialog_slot(6);
    EXPECT_FALSE(polygon_window_open());
    EXPECT_EQ(poly_type_dialog_ID, 0);
    pump(50);
    EXPECT_EQ(style_received, -1);
}

}  // namespace

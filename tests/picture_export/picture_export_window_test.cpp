// The picture export of a graphics window under X: a fixed scene drawn in a
// 400 x 300 window, exported as raster pictures (scale 1 and 2) and as
// vector EPS, compared with what the window shows.
#include <GL/freeglut.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/ppm_file.h"
#include "frame_drawing.h"
#include "picture_export.h"
#include "scene_settings.h"
#include "vector_eps.h"
#include "view_handlers.h"
#include "view_state.h"

namespace {

constexpr int W = 400, H = 300;
int small_window, big_window;

// Overlapping flat triangles at several depths, and lines of two colours.
void test_scene()
{
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    glRotatef(20.0f, 1.0f, 0.3f, 0.0f);
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < 12; ++k) {
        const float a = 0.5236f * k, r = 0.35f + 0.05f * (k % 3);
        glColor3f(0.2f + 0.06f * k, 0.9f - 0.07f * k, 0.5f + 0.04f * (k % 4));
        glVertex3f(r * std::cos(a), r * std::sin(a), 0.1f * (k % 5));
        glVertex3f(1.1f * std::cos(a + 0.9f), 0.8f * std::sin(a + 0.9f), -0.2f);
        glVertex3f(0.9f * std::cos(a - 0.7f), 0.9f * std::sin(a - 0.7f), 0.3f - 0.05f * k);
    }
    glEnd();
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    glColor3f(1, 1, 0);
    glVertex3f(-1.2f, -0.8f, 0.5f);
    glVertex3f(1.2f, 0.8f, 0.5f);
    glEnd();
}

void frame_projection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    set_projection();
    glMatrixMode(GL_MODELVIEW);
}

// The frame as the window shows it, rows from the bottom, RGB.
std::vector<unsigned char> screen(int window, int w, int h)
{
    glutSetWindow(window);
    glViewport(0, 0, w, h);
    frame_projection();
    glClearColor(BKCL[0], BKCL[1], BKCL[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    test_scene();
    glFinish();
    std::vector<unsigned char> px(size_t(3) * w * h);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glutSwapBuffers();
    return px;
}

std::string out_path(const std::string &name) { return std::string(EXPORT_TEST_DIR) + "/" + name; }

int export_picture(int type, const std::string &name, int scale, int smoothing)
{
    glutSetWindow(small_window);
    std::snprintf(img_fName, sizeof img_fName, "%s", out_path(name).c_str());
    img_format = type;
    img_scale = scale;
    img_smoothing = smoothing;
    run_img_export = 1;
    glViewport(0, 0, W, H);
    frame_projection();
    glClearColor(BKCL[0], BKCL[1], BKCL[2], 1.0f);
    return qarvel_picture_export();
}

size_t differing(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b, int tolerance)
{
    size_t n = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > tolerance) {
                ++n;
                break;
            }
    return n;
}

class PictureExportWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(W, H);
        glutInitWindowPosition(10, 700);
        small_window = glutCreateWindow("export test");
        glutDisplayFunc([] {});
        glutInitWindowSize(2 * W, 2 * H);
        glutInitWindowPosition(700, 600);
        big_window = glutCreateWindow("export test x2");
        glutDisplayFunc([] {});
        for (int i = 0; i < 20; ++i) glutMainLoopEvent();
        tx = ty = 0;
        tw = W;
        th = H;
        xy_aspect = float(W) / H;
        projection_type = 0;
        BKCL[0] = 0.1f;
        BKCL[1] = 0.2f;
        BKCL[2] = 0.3f;
        picture_export_render = test_scene;
        std::system(("mkdir -p " + std::string(EXPORT_TEST_DIR)).c_str());
    }
};

TEST_F(PictureExportWindow, ScaleOneIsTheFramePixelForPixel)
{
    const auto shown = screen(small_window, W, H);
    ASSERT_EQ(export_picture(4, "scale1.ppm", 1, 1), -2);
    EXPECT_EQ(chk_image_ID, -2);
    EXPECT_EQ(run_img_export, 0);
    int w, h;
    std::vector<unsigned char> px;
    ASSERT_TRUE(read_ppm(out_path("scale1.ppm"), w, h, px, true));
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_EQ(differing(px, shown, 0), 0u);
}

// Scale 2: four tiles that join into the frame of a window twice the size,
// and that, halved, match the small window's frame.
TEST_F(PictureExportWindow, ScaleTwoTilesJoinWithoutSeams)
{
    const auto shown = screen(small_window, W, H);
    xy_aspect = float(W) / H;
    const auto big = screen(big_window, 2 * W, 2 * H);
    ASSERT_EQ(export_picture(4, "scale2.ppm", 2, 1), -2);
    int w, h;
    std::vector<unsigned char> px;
    ASSERT_TRUE(read_ppm(out_path("scale2.ppm"), w, h, px, true));
    ASSERT_EQ(w, 2 * W);
    ASSERT_EQ(h, 2 * H);
    EXPECT_LE(differing(px, big, 0), size_t(w * h) / 1000);
    std::vector<unsigned char> half(size_t(3) * W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c) {
                int s = 0;
                for (int d = 0; d < 4; ++d) s += px[size_t(3) * ((2 * y + d / 2) * w + 2 * x + d % 2) + c];
                half[size_t(3) * (size_t(y) * W + x) + c] = static_cast<unsigned char>(s / 4);
            }
    EXPECT_LE(differing(half, shown, 40), size_t(W * H) / 50);
}

// A drawing area whose rows are not a multiple of 4 bytes (399 pixels) is
// read row by row into a tile of its own size: no overrun (the sanitizer
// watches the tile), no skewed rows.
TEST_F(PictureExportWindow, AnOddWidthIsReadWithoutOverrunOrSkew)
{
    tw = W - 1;
    xy_aspect = float(tw) / H;
    const auto shown = screen(small_window, tw, H);
    const int r = export_picture(4, "odd_width.ppm", 1, 1);
    tw = W;
    xy_aspect = float(W) / H;
    ASSERT_EQ(r, -2);
    int w, h;
    std::vector<unsigned char> px;
    ASSERT_TRUE(read_ppm(out_path("odd_width.ppm"), w, h, px, true));
    EXPECT_EQ(w, W - 1);
    EXPECT_EQ(h, H);
    EXPECT_EQ(differing(px, shown, 0), 0u);
}

TEST_F(PictureExportWindow, EveryPictureTypeIsWritten)
{
    const char *names[10] = {"all.bmp", "all.eps", "all.jpg", "all.jp2", "all.ppm",
                             "all.raw", "all.rgb", "all.tga", "all.tif", "all_vector.eps"};
    for (int type = 0; type <= 9; ++type) {
        unlink(out_path(names[type]).c_str());
        EXPECT_EQ(export_picture(type, names[type], 1, 2), -2) << type;
        std::ifstream f(out_path(names[type]), std::ios::binary | std::ios::ate);
        EXPECT_GT(long(f.tellg()), 1000L) << names[type];
    }
}

TEST_F(PictureExportWindow, FailuresAreReportedAndLeaveNoFile)
{
    EXPECT_EQ(export_picture(4, "no/such/folder/x.ppm", 1, 1), -4);
    EXPECT_EQ(chk_image_ID, -4);
    EXPECT_EQ(export_picture(9, "no/such/folder/x.eps", 1, 1), -4);
    unlink(out_path("typeless.png").c_str());
    EXPECT_EQ(export_picture(-1, "typeless.png", 1, 1), -4);
    EXPECT_NE(access(out_path("typeless.png").c_str(), F_OK), 0);
    EXPECT_EQ(run_img_export, 0);
}

std::string run_output(const std::string &cmd)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    if (pclose(p) != 0) out += "\n(command failed)";
    return out;
}

// The vector EPS rendered by ghostscript at one point per pixel is close to
// the frame, and ghostscript's bounding box agrees with the file's.
TEST_F(PictureExportWindow, VectorEpsRendersLikeTheScreen)
{
    const auto shown = screen(small_window, W, H);
    EPS_line_width = 1.0f;
    ASSERT_EQ(export_picture(9, "vector.eps", 1, 1), -2);
    const std::string eps = out_path("vector.eps"), ppm = out_path("vector_gs.ppm");
    const std::string gs = run_output("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=ppmraw -sOutputFile=" +
                                      ppm + " " + eps + " 2>&1");
    ASSERT_EQ(gs, "");
    int w, h;
    std::vector<unsigned char> px;
    ASSERT_TRUE(read_ppm(ppm, w, h, px, true));
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    // Edges, the one-pixel line and the crossings of intersecting triangles
    // (which a depth sort of whole triangles orders one way) land
    // differently; the areas agree.
    EXPECT_LE(differing(px, shown, 24), size_t(W * H) / 20);
    const std::string bbox = run_output("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + eps + " 2>&1");
    // The marks fill the drawing area (the background) and stay within it
    // but for the half width of a stroke ending at its edge.
    double box[4] = {-1, -1, -1, -1};
    const size_t at = bbox.find("%%HiResBoundingBox:");
    ASSERT_NE(at, std::string::npos) << bbox;
    std::sscanf(bbox.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]);
    const double declared[4] = {0, 0, W, H};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], declared[i], 0.5) << bbox;
    std::ifstream in(eps);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("%%BoundingBox: 0 0 400 300\n"), std::string::npos);
}

}  // namespace

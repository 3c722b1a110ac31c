// The Export Graphics dialog operated through the toolkit as a user would.
#include <GL/freeglut.h>

#include <string>

#include <gtest/gtest.h>

#include "export_graphics_dialog.h"
#include "glui_test.h"
#include "picture_export.h"
#include "vector_eps.h"

// Opens the export dialog on a real freeglut window, finds its controls by label, types and clicks
// in them, then checks the globals the dialog leaves behind. Settings go in through globals and
// setter calls before the dialog opens, and results come back in img_scale, img_smoothing, the
// EPS_ values and image_dialog_ID. That flag reads -1 while the dialog is open, 10 after Save and
// 1 after Cancel or a window close. These globals outlive each test, so a test sets the ones it
// depends on.
int image_dialog_ID;  // the shell's flag

namespace {

int graphics_window;

class ExportGraphicsDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // GLUT window numbers start at 1, so 0 means not created yet; a repeated run of the suite
        // keeps the first window.
        if (graphics_window) return;
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowPosition(900, 400);
        glutInitWindowSize(200, 150);
        graphics_window = glutCreateWindow("Graphics");
        // freeglut aborts when it has to draw a window that has no display callback, so an empty
        // one is registered.
        glutDisplayFunc([] {});
    }
    GLUI *open(const char *path, int type, int model)
    {
        set_Export_param(const_cast<char *>(path), type);
        // The current EPS_ globals are handed over as the starting values, so a test must assign
        // them before calling open.
        set_Export_param2(EPS_line_width, EPS_point_size, EPS_line_smooth, EPS_threshold, EPS_tri_aria, model);
        Export_Dialog(graphics_window);
        // The event loop has to run before the new window is looked up and used.
        glui_test::pump(20);
        return glui_test::window("Export Graphics");
    }
};

TEST_F(ExportGraphicsDialog, RasterOptionsOpenAtOneAndAreClamped)
{
    img_scale = 7;
    img_smoothing = 5;
    GLUI *w = open("/home/user/pictures/shot.tif", 8, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(image_dialog_ID, -1);
    EXPECT_STREQ(glui_test::find(w, "File name:")->get_text(), "shot.tif");
    EXPECT_STREQ(glui_test::find(w, " File format:")->get_text(), "TIF");
    GLUI_Control *smoothing = glui_test::find(w, " Smoothing:"), *scale = glui_test::find(w, " Scale:");
    ASSERT_NE(smoothing, nullptr);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(smoothing->get_int_val(), 1);
    EXPECT_EQ(scale->get_int_val(), 1);
    EXPECT_EQ(glui_test::find(w, "Line width: "), nullptr);
    int sw = 0, sh = 0;
    const auto shot = glui_test::screenshot(w, &sw, &sh);
    glui_test::write_ppm(std::string(DIALOG_SHOT_DIR) + "/export_graphics_raster.ppm", shot, sw, sh);
    ASSERT_TRUE(glui_test::type_text(scale, "25"));
    ASSERT_TRUE(glui_test::type_text(smoothing, "3"));
    // 25 is cut to the upper limit of 10, while the 3 typed for smoothing is kept.
    EXPECT_EQ(scale->get_int_val(), 10);
    ASSERT_TRUE(glui_test::click(glui_test::find(w, "Save")));
    glui_test::pump(20);
    EXPECT_EQ(image_dialog_ID, 10);
    EXPECT_EQ(img_scale, 10);
    EXPECT_EQ(img_smoothing, 3);
    EXPECT_EQ(glui_test::window("Export Graphics"), nullptr);
}

TEST_F(ExportGraphicsDialog, VectorFieldsBecomeTheSettingsOnSave)
{
    EPS_tri_aria = 10.0f;
    GLUI *w = open("C:\\pictures\\scene.eps", 9, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(glui_test::find(w, "File name:")->get_text(), "scene.eps");
    EXPECT_EQ(glui_test::find(w, " Scale:"), nullptr);
    GLUI_Control *width = glui_test::find(w, "Line width: "), *triangle = glui_test::find(w, "Triangle size: ");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(triangle, nullptr);
    // Outside the polyhedral model the triangle size cannot be edited.
    glui_test::type_text(triangle, "99");
    ASSERT_TRUE(glui_test::type_text(width, "2.5"));
    ASSERT_TRUE(glui_test::click(glui_test::find(w, "Save")));
    glui_test::pump(20);
    EXPECT_EQ(image_dialog_ID, 10);
    EXPECT_FLOAT_EQ(EPS_line_width, 2.5f);
    // The 99 typed above had no effect: the triangle size is still the 10 set before opening.
    EXPECT_FLOAT_EQ(EPS_tri_aria, 10.0f);
    EXPECT_EQ(img_scale, 1);

    w = open("scene.eps", 9, 2);
    ASSERT_TRUE(glui_test::type_text(glui_test::find(w, "Triangle size: "), "40"));
    ASSERT_TRUE(glui_test::click(glui_test::find(w, "Save")));
    glui_test::pump(20);
    EXPECT_FLOAT_EQ(EPS_tri_aria, 40.0f);
}

TEST_F(ExportGraphicsDialog, CancelAndCloseChangeNothing)
{
    // Neither value is the 1 that the raster fields open with, so a Cancel that stored the fields
    // would show up here.
    img_scale = 2;
    img_smoothing = 4;
    EPS_line_width = 1.0f;
    GLUI *w = open("shot", -1, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(glui_test::find(w, " File format:")->get_text(), "");
    ASSERT_NE(glui_test::find(w, " Scale:"), nullptr);  // an unnamed type gets the raster options
    glui_test::type_text(glui_test::find(w, " Scale:"), "5");
    ASSERT_TRUE(glui_test::click(glui_test::find(w, "Cancel")));
    glui_test::pump(20);
    EXPECT_EQ(image_dialog_ID, 1);
    EXPECT_EQ(img_scale, 2);
    EXPECT_EQ(img_smoothing, 4);
    // Opening puts the flag back to -1, so the 1 expected below comes from the close and not from
    // the earlier Cancel.
    w = open("shot.bmp", 0, 0);
    glui_test::wm_close(w);
    glui_test::pump(20);
    EXPECT_EQ(image_dialog_ID, 1);
    EXPECT_EQ(glui_test::window("Export Graphics"), nullptr);
}

}  // namespace

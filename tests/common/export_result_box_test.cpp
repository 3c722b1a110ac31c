// The export result box: its texts for each result, OK and a window-manager
// close.
#include <GL/freeglut.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "export_result_box.h"
#include "glui_test.h"

namespace {

int graphics_window;

// The graphics window the box belongs to, made once.
class ExportResultBox : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (graphics_window) return;
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowPosition(900, 20);
        glutInitWindowSize(200, 150);
        graphics_window = glutCreateWindow("Graphics");
        glutDisplayFunc([] {});
    }
};

TEST_F(ExportResultBox, ResultsOfTheExportChooseTheBox)
{
    EXPECT_EQ(export_result_kind(-2), EXPORT_RESULT_WRITTEN);
    EXPECT_EQ(export_result_kind(-3), EXPORT_RESULT_NO_MEMORY);
    EXPECT_EQ(export_result_kind(-4), EXPORT_RESULT_NOT_WRITTEN);
    EXPECT_EQ(export_result_kind(0), -1);
    EXPECT_EQ(export_result_kind(-1), -1);
}

TEST_F(ExportResultBox, EachKindShowsItsLinesAndOkCloses)
{
    struct {
        int kind;
        const char *first, *second;
    } cases[] = {
        {EXPORT_RESULT_WRITTEN, "A graphics file from the Graphics Window", "has successfully been created"},
        {EXPORT_RESULT_NO_MEMORY, "Insufficient memory to output an EPS", "file with vector data"},
        {EXPORT_RESULT_NOT_WRITTEN, "The graphics file could not be written", "(the console tells why)"},
    };
    for (const auto &c : cases) {
        Msg_Export_Dialog(graphics_window, c.kind);
        EXPECT_EQ(get_msg_export_dialog_id(), -1);
        GLUI *w = glui_test::window("Export Graphics");
        ASSERT_NE(w, nullptr);
        EXPECT_NE(glui_test::find(w, c.first), nullptr) << c.kind;
        EXPECT_NE(glui_test::find(w, c.second), nullptr) << c.kind;
        EXPECT_NE(glui_test::find(w, "Click OK to continue"), nullptr);
        int width = 0, height = 0;
        auto shot = glui_test::screenshot(w, &width, &height);
        glui_test::write_ppm(std::string(RESULT_BOX_SHOT_DIR) + "/export_result_" + std::to_string(c.kind) + ".ppm",
                             shot, width, height);
        ASSERT_TRUE(glui_test::click(glui_test::find(w, "OK")));
        glui_test::pump(20);
        EXPECT_EQ(get_msg_export_dialog_id(), 1);
        EXPECT_EQ(glui_test::window("Export Graphics"), nullptr);
    }
}

TEST_F(ExportResultBox, WindowManagerCloseCountsAsOk)
{
    Msg_Export_Dialog(graphics_window, EXPORT_RESULT_WRITTEN);
    GLUI *w = glui_test::window("Export Graphics");
    ASSERT_NE(w, nullptr);
    glui_test::wm_close(w);
    glui_test::pump(20);
    EXPECT_EQ(get_msg_export_dialog_id(), 1);
    EXPECT_EQ(glui_test::window("Export Graphics"), nullptr);
}

}  // namespace

// The export result box: its texts for each result, OK and a window-manager
// close.
#include <GL/freeglut.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "export_result_box.h"
#include "glui_test.h"

namespace {

// Opens the box that reports how an export ended as a real GLUI window, reads its texts and
// dismisses it. Both window tests pass graphics_window to Msg_Export_Dialog, find the box by its
// title, act on it, pump events and then read get_msg_export_dialog_id(): -1 while the box is
// open, 1 once it is dismissed. The mapping from export results to box kinds is checked without a
// window.
int graphics_window;

// The graphics window the box belongs to, made once.
class ExportResultBox : public ::testing::Test {
protected:
    // GoogleTest runs this before the suite's first test. GLUT must already be initialised by
    // then, because glutCreateWindow needs it.
    static void SetUpTestSuite()
    {
        // A repeated run of the suite calls this again; the non-zero id keeps the window already
        // made.
        if (graphics_window) return;
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowPosition(900, 20);
        glutInitWindowSize(200, 150);
        graphics_window = glutCreateWindow("Graphics");
        // freeglut stops the program when it has to draw a window that has no display callback, so
        // an empty one is set.
        glutDisplayFunc([] {});
    }
};

TEST_F(ExportResultBox, ResultsOfTheExportChooseTheBox)
{
    EXPECT_EQ(export_result_kind(-2), EXPORT_RESULT_WRITTEN);
    EXPECT_EQ(export_result_kind(-3), EXPORT_RESULT_NO_MEMORY);
    EXPECT_EQ(export_result_kind(-4), EXPORT_RESULT_NOT_WRITTEN);
    // 0 and -1 map to no kind, so -1 here means that there is no box to show.
    EXPECT_EQ(export_result_kind(0), -1);
    EXPECT_EQ(export_result_kind(-1), -1);
}

TEST_F(ExportResultBox, EachKindShowsItsLinesAndOkCloses)
{
    struct {
        int kind, source;
        const char *first, *second;
    } cases[] = {
        {EXPORT_RESULT_WRITTEN, EXPORT_FROM_GRAPHICS, "A graphics file from the Graphics Window",
         "has successfully been created"},
        {EXPORT_RESULT_NO_MEMORY, EXPORT_FROM_GRAPHICS, "Insufficient memory to output an EPS", "file with vector data"},
        {EXPORT_RESULT_NOT_WRITTEN, EXPORT_FROM_GRAPHICS, "The graphics file could not be written",
         "(the console tells why)"},
        {EXPORT_RESULT_WRITTEN, EXPORT_FROM_2D_MAP, "A graphics file from the 2D Map Window",
         "has successfully been created"},
        {EXPORT_RESULT_WRITTEN, EXPORT_FROM_BIRDS_EYE, "A graphics file from the Bird's-Eye View Window",
         "has successfully been created"},
    };
    for (const auto &c : cases) {
        // Every pass opens a new box, so the previous one must be gone by now; the checks at the
        // end of the loop body make sure of it.
        Msg_Export_Dialog(graphics_window, c.kind, c.source);
        EXPECT_EQ(get_msg_export_dialog_id(), -1);
        GLUI *w = glui_test::window("Export Graphics");
        ASSERT_NE(w, nullptr);
        EXPECT_NE(glui_test::find(w, c.first), nullptr) << c.kind;
        EXPECT_NE(glui_test::find(w, c.second), nullptr) << c.kind;
        EXPECT_NE(glui_test::find(w, "Click OK to continue"), nullptr);
        int width = 0, height = 0;
        auto shot = glui_test::screenshot(w, &width, &height);
        // Kind and source both go into the name, since three of the cases share
        // EXPORT_RESULT_WRITTEN and would otherwise overwrite each other's picture.
        glui_test::write_ppm(std::string(RESULT_BOX_SHOT_DIR) + "/export_result_" + std::to_string(c.kind) + "_" +
                                 std::to_string(c.source) + ".ppm",
                             shot, width, height);
        ASSERT_TRUE(glui_test::click(glui_test::find(w, "OK")));
        // The click's effect is checked only after events have been pumped.
        glui_test::pump(20);
        EXPECT_EQ(get_msg_export_dialog_id(), 1);
        EXPECT_EQ(glui_test::window("Export Graphics"), nullptr);
    }
}

TEST_F(ExportResultBox, WindowManagerCloseCountsAsOk)
{
    // The source is left to its default argument here.
    Msg_Export_Dialog(graphics_window, EXPORT_RESULT_WRITTEN);
    GLUI *w = glui_test::window("Export Graphics");
    ASSERT_NE(w, nullptr);
    glui_test::wm_close(w);
    glui_test::pump(20);
    EXPECT_EQ(get_msg_export_dialog_id(), 1);
    EXPECT_EQ(glui_test::window("Export Graphics"), nullptr);
}

}  // namespace

// The Boundary dialog on rock salt: OK rebuilds the crystal in the new
// range, a window-manager close changes nothing, a range that would pass
// the atom capacity is reported and the previous crystal kept, and the
// dialog reopens where it was closed.
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dialog_gui_support.h"
#include "model_globals.h"
#include "oracle.h"
#include "rebuild_pipeline.h"
#include "toka_shell.h"

namespace {

using namespace glui_test;

class Boundary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_toka_on("cif/nacl.cif"); }

    static GLUI *open_boundary()
    {
        qarvel_control(37);
        return wait_for_window("Boundary");
    }
    static void ok(GLUI *w)
    {
        press(w, "OK");
        EXPECT_TRUE(wait_for_flag(plot_range_dialog_ID, 0));
    }
};

TEST_F(Boundary, OkRebuildsTheCrystalInTheNewRange)
{
    ASSERT_EQ(nXYZ, 27);  // 14 Na and 13 Cl in one cell
    GLUI *w = open_boundary();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(control(w, "x (max): ")->get_float_val(), 1.0f);
    type_into(w, "x (max): ", "2");
    EXPECT_FLOAT_EQ(range[1], 1.0f) << "nothing is applied before OK";
    ok(w);
    EXPECT_FLOAT_EQ(range[1], 2.0f);
    // two cells along x: 23 Na and 22 Cl
    EXPECT_EQ(nXYZ, 45);
}

TEST_F(Boundary, WindowManagerCloseChangesNothing)
{
    const int atoms = nXYZ;
    float before[6];
    std::copy(range, range + 6, before);
    GLUI *w = open_boundary();
    ASSERT_NE(w, nullptr);
    type_into(w, "y (max): ", "3");
    wm_close(w);
    EXPECT_TRUE(wait_for_flag(plot_range_dialog_ID, 0));
    EXPECT_EQ(window("Boundary"), nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(range[i], before[i]);
    EXPECT_EQ(nXYZ, atoms);
}

TEST_F(Boundary, RangePastTheAtomCapacityKeepsThePreviousCrystal)
{
    const int atoms = nXYZ;
    float before[6];
    std::copy(range, range + 6, before);
    // Hide one atom: the kept state keeps it hidden.
    del_Object[0][0] = 1;
    del_Object[0][1] = 3;
    load_data(1);
    ASSERT_EQ(m[3].state, 'd');
    GLUI *w = open_boundary();
    ASSERT_NE(w, nullptr);
    for (const char *label : {"x (max): ", "y (max): ", "z (max): "}) type_into(w, label, "12");
    ok(w);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(range[i], before[i]);
    EXPECT_EQ(nXYZ, atoms);
    EXPECT_EQ(del_Object[0][0], 1);
    EXPECT_EQ(m[3].state, 'd');
    GLUI *box = wait_for_window("TOKA message");
    ASSERT_NE(box, nullptr) << "the capacity is reported";
    EXPECT_NE(find(box, "The previous setting is kept."), nullptr);
    press(box, "OK");
    EXPECT_TRUE(pump_until([] { return message_dialog_ID3 == 0; }, 3000));
    // TOKA goes on: the dialog opens again and a sound range applies.
    w = open_boundary();
    ASSERT_NE(w, nullptr);
    type_into(w, "x (max): ", "1");
    ok(w);
    EXPECT_EQ(nXYZ, 27);
    EXPECT_EQ(del_Object[0][0], 0) << "OK shows the hidden objects again";
}

TEST_F(Boundary, ReopensWhereItWasClosed)
{
    GLUI *w = open_boundary();
    ASSERT_NE(w, nullptr);
    glutSetWindow(w->get_glut_window_id());
    glutPositionWindow(900, 333);
    pump_until([&] {
        glutSetWindow(w->get_glut_window_id());
        return glutGet(GLUT_WINDOW_X) == 900 && glutGet(GLUT_WINDOW_Y) == 333;
    }, 3000);
    ok(w);
    EXPECT_EQ(dwp[8], 900);
    EXPECT_EQ(dwp[NUM_DIALOG_SLOTS + 8], 333);
    w = open_boundary();
    ASSERT_NE(w, nullptr);
    glutSetWindow(w->get_glut_window_id());
    EXPECT_EQ(glutGet(GLUT_WINDOW_X), 900);
    EXPECT_EQ(glutGet(GLUT_WINDOW_Y), 333);
    wm_close(w);
    EXPECT_TRUE(wait_for_flag(plot_range_dialog_ID, 0));
}

}  // namespace

namespace {

bool xdotool(const std::string &args) { return std::system(("xdotool " + args).c_str()) == 0; }

bool click_on_screen(GLUI_Control *c)
{
    int x = 0, y = 0;
    return glui_test::screen_point_of(c, &x, &y) &&
           xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// Real X events: the "Boundary" button of the control window, a typed
// range, Enter, OK.
TEST_F(Boundary, DrivenByRealXEvents)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) SKIP_OR_FAIL_WITHOUT("xdotool");
    ASSERT_EQ(plot_range_dialog_ID, 0);
    dwp[8] = 1000;
    dwp[NUM_DIALOG_SLOTS + 8] = 500;
    pump(100);
    GLUI_Control *button = control(glui, "Boundary");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(click_on_screen(button));
    GLUI *w = wait_for_window("Boundary");
    ASSERT_NE(w, nullptr) << "the button's click opened no dialog";
    ASSERT_TRUE(pump_until([&] {
        glutSetWindow(w->get_glut_window_id());
        return glutGet(GLUT_WINDOW_X) == 1000 && glutGet(GLUT_WINDOW_WIDTH) == w->content_w();
    }, 3000));
    pump(100);
    ASSERT_TRUE(click_on_screen(control(w, "z (max): ")));
    pump(100);
    ASSERT_TRUE(xdotool("key ctrl+a"));
    ASSERT_TRUE(xdotool("type 2"));
    ASSERT_TRUE(xdotool("key Return"));
    pump(100);
    EXPECT_FLOAT_EQ(range[5], 1.0f) << "nothing applies before OK";
    ASSERT_TRUE(click_on_screen(control(w, "OK")));
    ASSERT_TRUE(pump_until([] { return plot_range_dialog_ID == 0 && range[5] == 2.0f; }, 5000))
        << "z max is " << range[5];
    EXPECT_EQ(nXYZ, 45);  // two cells along z
}

}  // namespace

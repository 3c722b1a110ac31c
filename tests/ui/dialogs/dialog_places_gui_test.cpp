// Every dialog reopens where it was when it was closed, by its own close
// button or by the window manager, and remembers it in its own slot.
#include <GL/freeglut.h>

#include "dialog_gui_support.h"
#include "preferences_file.h"
#include "toka_shell.h"

namespace {

using namespace glui_test;

struct Place {
    const char *title;
    int command;
    int slot;
    int *flag;
    const char *close;  // nullptr: the window manager closes it
};

const Place places[] = {
    {"Atoms", 11, 1, &atoms_prop_dialog_ID, "Cancel"},
    {"Lattice Plane", 9, 2, &hkl_prop_dialog_ID, "OK"},
    {"Orientation", 36, 4, &orient_dialog_ID, "Cancel"},
    {"Preferences", 91, 7, &preferences_dialog_ID, nullptr},
    {"Boundary", 37, 8, &plot_range_dialog_ID, "OK"},
    {"General", 10, 9, &general_prop_dialog_ID, "OK"},
    {"Stepwise Rotation", 41, 12, &stepwise_dialog_ID, nullptr},
};

bool at(GLUI *w, int x, int y)
{
    glutSetWindow(w->get_glut_window_id());
    return glutGet(GLUT_WINDOW_X) == x && glutGet(GLUT_WINDOW_Y) == y;
}

TEST(DialogPlaces, EachDialogReopensWhereItWasClosed)
{
    start_toka_on("cif/nacl.cif");
    int n = 0;
    for (const Place &p : places) {
        SCOPED_TRACE(p.title);
        const int x = 760 + 7 * n, y = 80 + 11 * n;
        ++n;
        qarvel_control(p.command);
        GLUI *w = wait_for_window(p.title);
        ASSERT_NE(w, nullptr);
        glutSetWindow(w->get_glut_window_id());
        glutPositionWindow(x, y);
        ASSERT_TRUE(pump_until([&] { return at(w, x, y); }, 3000));
        if (p.close != nullptr)
            press(w, p.close);
        else
            wm_close(w);
        ASSERT_TRUE(wait_for_flag(*p.flag, 0));
        EXPECT_EQ(dwp[p.slot], x);
        EXPECT_EQ(dwp[NUM_DIALOG_SLOTS + p.slot], y);
        qarvel_control(p.command);
        w = wait_for_window(p.title);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(pump_until([&] { return at(w, x, y); }, 3000));
        wm_close(w);
        ASSERT_TRUE(wait_for_flag(*p.flag, 0));
    }
}

}  // namespace

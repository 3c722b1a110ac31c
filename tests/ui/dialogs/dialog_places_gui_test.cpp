// Every dialog reopens where it was when it was closed, by its own close
// button or by the window manager, and remembers it in its own slot.
#include <GL/freeglut.h>

#include <string>

#include "atoms_dialog.h"
#include "dialog_gui_support.h"
#include "general_dialog.h"
#include "lattice_plane_dialog.h"
#include "scene_settings.h"
#include "toka_file_commands.h"
#include "view_state.h"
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

// A new structure closes every open dialog; the stepwise rotation and the
// Orientation dialog's hold on the mouse end with them, and a colour that
// arrives for a closed dialog changes nothing.
TEST(DialogPlaces, ANewStructureClosesTheOpenDialogs)
{
    ASSERT_EQ(start_TOKA, 1) << "runs after the places test";
    for (int command : {9, 10, 11, 36, 41}) qarvel_control(command);
    ASSERT_NE(wait_for_window("Stepwise Rotation"), nullptr);
    ASSERT_TRUE(pump_until([] { return orientation == 1; }, 3000));
    const std::string path = std::string(TEST_FIXTURES_DIR) + "cif/zno_hexagonal.cif";
    ASSERT_NE(read_structure_file(3, path.c_str(), 1), -1);
    show_read_structure();
    pump(60);
    for (const char *title : {"Lattice Plane", "General", "Atoms", "Orientation", "Stepwise Rotation"})
        EXPECT_EQ(window(title), nullptr) << title;
    for (int flag : {hkl_prop_dialog_ID, general_prop_dialog_ID, atoms_prop_dialog_ID, orient_dialog_ID,
                     stepwise_dialog_ID})
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(orientation, 0);
    EXPECT_EQ(stepwise_active, 0);
    EXPECT_TRUE(rotation_tipe_radio->enabled());
    const float red[3] = {1, 0, 0};
    const float hkl_before[3] = {hkl_rgb[0], hkl_rgb[1], hkl_rgb[2]};
    set_hkl_colors(red);
    set_atom_colors(red);
    set_bkg_colors(red);
    ASSERT_TRUE(wait_for_timer_pass());
    for (int c = 0; c < 3; ++c) EXPECT_EQ(hkl_rgb[c], hkl_before[c]);
    EXPECT_EQ(hkl_prop_dialog_ID, 0);
    // The dialogs open again on the new structure.
    qarvel_control(9);
    GLUI *w = wait_for_window("Lattice Plane");
    ASSERT_NE(w, nullptr);
    press(w, "Cancel");
    EXPECT_TRUE(wait_for_flag(hkl_prop_dialog_ID, 0));
}

}  // namespace

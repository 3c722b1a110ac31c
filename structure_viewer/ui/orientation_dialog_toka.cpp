/*
 * Opens the Orientation dialog on the trackball's present rotation and cell, and from the timer
 * turns the dialog's code into a change of view. In the shared orient_dialog_ID, -1 means open and
 * idle; 1 and 2 end the dialog and reset it to 0, while 20 loads the chosen view and goes back to
 * -1.
 */
#include "orientation_dialog_toka.h"

#include "dialog_support.h"
#include "model_globals.h"
#include "orientation_dialog.h"
#include "scene_settings.h"
#include "toka_shell.h"
#include "toka_view_calls.h"
#include "view_orientation.h"

extern const int orient_dialog_slot = 4;

void orientation_command()
{
    if (!dialog_may_open(orient_dialog_ID)) return;
    orient_dialog_ID = -1;
    getOrientation(c_rotation);
    const float cell[6] = {cCellX.a, cCellX.b, cCellX.c, cCellX.alpha, cCellX.beta, cCellX.gamma};
    init_orient_dialog_param(c_rotation, cell);
    open_orient_prop_dialog(main_window, dwp[orient_dialog_slot], dwp[NUM_DIALOG_SLOTS + orient_dialog_slot]);
    dialog_window[orient_dialog_slot] = orient_prop_window();
}

bool orientation_dialog_idle()
{
    switch (orient_dialog_ID) {
    case 0: return false;
    case -1: orientation = 1; return false;
    case 1:
    case 2:
        if (orient_dialog_ID == 2) {
            // Cancel: the view of the opening comes back.
            get_view_point(c_rotation);
            tbUpdate(0, 0, c_rotation);
        }
        orient_dialog_ID = 0;
        orientation = 0;
        glutSetWindow(main_window);
        return true;
    case 20:
        get_view_point(c_rotation);
        tbUpdate(0, 0, c_rotation);
        orient_dialog_ID = -1;
        // Read back after tbUpdate, so the dialog shows the rotation the trackball now holds.
        getOrientation(c_rotation);
        set_orient_param(c_rotation);
        return true;
    default: return false;  // open and idle, or a code left waiting
    }
}

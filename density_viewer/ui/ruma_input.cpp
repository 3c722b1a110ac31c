// Mouse input of the graphics window, and the dialogs that set the view by
// numbers: "Orientation" and "Stepwise Rotation".
#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "density_grid.h"
#include "density_settings.h"
#include "dialog_positions.h"
#include "ruma_shell.h"
#include "trackball.h"
#include "view_handlers.h"
#include "orientation_dialog.h"
#include "stepwise_dialog.h"
#include "view_orientation.h"

void RUMA_Keyboard(unsigned char, int, int) {}

// motion is cleared by every button event before anything else, so only a left press leaves it at
// 1. The timer reads it too: in Push mode (rotation_type 1) the picture is redrawn again and again
// only while motion is 1.
void RUMA_Mouse(int button, int state, int x, int y)
{
    motion = 0;
    // While orientation is 1 the Orientation dialog owns the view and the mouse is ignored. The
    // test comes after motion is cleared, so a drag that was under way stops as well.
    if (orientation == 1) return;
    if (tbMouse(button, state, x, y, rotation_mode, rotation_type) == 1) glutPostRedisplay();
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) {
        motion = 1;
        last_x = x;
        last_y = y;
        static const int cursors[3] = {GLUT_CURSOR_CROSSHAIR, GLUT_CURSOR_UP_DOWN, GLUT_CURSOR_INFO};
        // The table has entries for tools_mode 0 to 2 only; any other mode keeps the cursor it
        // had.
        if (tools_mode >= 0 && tools_mode < 3) glutSetCursor(cursors[tools_mode]);
        // Click rotation starts at the press. Only the size of the step is passed, so a
        // stepw_angle of -5 counts as 5 here.
        if (tools_mode == 0 && rotation_type == 2) tbClickMotion(x, y, rotation_mode, std::fabs(stepw_angle));
    } else if (button == GLUT_LEFT_BUTTON && state == GLUT_UP) {
        motion = 0;
        glutSetCursor(GLUT_CURSOR_RIGHT_ARROW);
    }
    // The button is locked while the left button is held, and in Click rotation also after the
    // release, because the model goes on turning then.
    if (stw_btn != nullptr) {
        if (motion == 1 || (tools_mode == 0 && rotation_type == 2)) stw_btn->disable();
        else stw_btn->enable();
    }
}

void RUMA_Mouse_Motion(int x, int y)
{
    // In Click rotation the press has already set the turning, so moving the mouse must not add to
    // it. The other modes act only between a left press and its release.
    if ((tools_mode == 0 && rotation_type == 2) || motion != 1) return;
    switch (tools_mode) {
    case 0: tbMotion(x, y, rotation_mode); break;
    case 1: view_magnify_drag(x, y); break;
    case 2: view_translate_drag(x, y); break;
    default: break;
    }
}

// ------------------------------------------------------------ Orientation

extern const int orient_dialog_slot = SLOT_ORIENTATION;
// The extern is needed: a const at namespace scope is otherwise private to its file and could not
// be linked from elsewhere.
extern const int stepwise_dialog_slot = SLOT_STEPWISE;
extern const int dialog_slot_count = NUM_DIALOG_SLOTS;

void open_orientation_dialog()
{
    // rotation is brought up to date first, because the dialog takes its starting values from it.
    getOrientation(rotation);
    init_orient_dialog_param(rotation, cCell);
    open_orient_prop_dialog(main_window, dwp[SLOT_ORIENTATION], dwp[NUM_DIALOG_SLOTS + SLOT_ORIENTATION]);
    dialog_window[SLOT_ORIENTATION] = orient_prop_window();
}

// Handles the code left in orient_dialog_ID: -1 keeps the mouse locked out, 1 and 2 end the
// dialog, and 20 applies a view while the dialog stays open.
void set_orientation_properties()
{
    switch (orient_dialog_ID) {
    case -1: orientation = 1; break;
    case 1:
    case 2:
        if (orient_dialog_ID == 2) {
            // Cancel: the view the dialog opened with comes back.
            get_view_point(view_point_matrix);
            std::memcpy(rotation, view_point_matrix, sizeof rotation);
            tbReset(rotation);
        }
        orient_dialog_ID = 0;
        orientation = 0;
        dialog_window[SLOT_ORIENTATION] = nullptr;
        glutSetWindow(main_window);
        break;
    case 20:
        get_view_point(view_point_matrix);
        std::memcpy(rotation, view_point_matrix, sizeof rotation);
        tbReset(rotation);
        // The change from 20 to -1 is what tells the timer that something was applied and a redraw
        // is due.
        orient_dialog_ID = -1;
        getOrientation(rotation);
        set_orient_param(rotation);
        break;
    default: break;
    }
}

// ------------------------------------------------------ Stepwise Rotation

void set_stepwise_rotation_axis(int axis)
{
    // An axis outside 0 to 2 leaves the old one in place; axis 1 gives (0, 1, 0).
    if (axis < 0 || axis > 2) return;
    for (int i = 0; i < 3; ++i) stepw_rot[i] = i == axis ? 1.0f : 0.0f;
}

void open_stepwise_rotation_dialog()
{
    // The rotation controls stay off until end_stepwise_rotation turns them on again.
    enable_rotation_controls(false);
    updateStatusBar1();
    init_stepwise_dialog(stepw_angle, stepw_mode);
    open_stepwise_dialog(main_window, dwp[SLOT_STEPWISE], dwp[NUM_DIALOG_SLOTS + SLOT_STEPWISE]);
    dialog_window[SLOT_STEPWISE] = stepwise_window();
}

void set_stepwise_properties()
{
    switch (stepwise_dialog_ID) {
    case 1:
    case 2:
        stepwise_dialog_ID = 0;
        dialog_window[SLOT_STEPWISE] = nullptr;
        glutSetWindow(main_window);
        end_stepwise_rotation();
        break;
    case 10:
        stepwise_dialog_ID = -1;
        stepwise_active = 1;
        set_stepwise_rotation_axis(stepw_rot_axis);
        // The trackball's own copies of the state are set before tbStepAdvance is called.
        tb_step_active = stepwise_active;
        tb_step_mode = stepw_mode;
        tbStepAdvance(stepw_angle, stepw_rot);
        updateStatusBar1();
        break;
    default: break;
    }
}

// Clearing stepwise_active also stops the timer's steady redraw in continuous mode.
void end_stepwise_rotation()
{
    stepwise_active = 0;
    tb_step_active = 0;
    enable_rotation_controls(true);
    updateStatusBar();
}

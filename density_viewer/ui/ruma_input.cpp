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
#include "view_orientation.h"

void RUMA_Keyboard(unsigned char, int, int) {}

void RUMA_Mouse(int button, int state, int x, int y)
{
    motion = 0;
    if (orientation == 1) return;
    if (tbMouse(button, state, x, y, rotation_mode, rotation_type) == 1) glutPostRedisplay();
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) {
        motion = 1;
        last_x = x;
        last_y = y;
        static const int cursors[3] = {GLUT_CURSOR_CROSSHAIR, GLUT_CURSOR_UP_DOWN, GLUT_CURSOR_INFO};
        if (tools_mode >= 0 && tools_mode < 3) glutSetCursor(cursors[tools_mode]);
        if (tools_mode == 0 && rotation_type == 2) tbClickMotion(x, y, rotation_mode, std::fabs(stepw_angle));
    } else if (button == GLUT_LEFT_BUTTON && state == GLUT_UP) {
        motion = 0;
        glutSetCursor(GLUT_CURSOR_RIGHT_ARROW);
    }
    if (stw_btn != nullptr) {
        if (motion == 1 || (tools_mode == 0 && rotation_type == 2)) stw_btn->disable();
        else stw_btn->enable();
    }
}

void RUMA_Mouse_Motion(int x, int y)
{
    if ((tools_mode == 0 && rotation_type == 2) || motion != 1) return;
    switch (tools_mode) {
    case 0: tbMotion(x, y, rotation_mode); break;
    case 1: view_magnify_drag(x, y); break;
    case 2: view_translate_drag(x, y); break;
    default: break;
    }
}

// ------------------------------------------------------------ Orientation

namespace {

GLUI *orient_window = nullptr;
GLUI_RadioGroup *orient_mode_radio = nullptr, *orient_up_radio = nullptr;
GLUI_StaticText *orient_text[3];
GLUI_EditText *view_field[3], *up_field[3];
float cancel_view[16];
// The indices last entered; they persist between openings.
float p_index[3] = {0, 0, 1}, q_index[3] = {0, 1, 0};

void show_orientation_lines()
{
    char lines[3][64];
    orientation_lines(orient_view, orient_mode_radio ? orient_mode_radio->get_int_val() : 0, lines);
    for (int i = 0; i < 3; ++i)
        if (orient_text[i] != nullptr) orient_text[i]->set_text(lines[i]);
}

void label_fields(int mode)
{
    static const char *const uvw[3] = {"u: ", "v: ", "w: "}, *const hkl[3] = {"h: ", "k: ", "l: "};
    for (int i = 0; i < 3; ++i) {
        view_field[i]->set_name(mode == 0 ? uvw[i] : hkl[i]);
        up_field[i]->set_name(mode == 0 ? hkl[i] : uvw[i]);
    }
}

void enable_up_fields(bool on)
{
    for (GLUI_EditText *f : up_field) {
        if (on) f->enable();
        else f->disable();
    }
}

void close_orient_window(int code)
{
    orient_dialog_ID = code;
    get_dialog_pos(orient_window, dwp[SLOT_ORIENTATION], dwp[NUM_DIALOG_SLOTS + SLOT_ORIENTATION]);
    orient_window->close();
    orient_window = nullptr;
    dialog_window[SLOT_ORIENTATION] = nullptr;
}

void apply_orientation()
{
    int f[3], g[3];
    for (int i = 0; i < 3; ++i) {
        f[i] = view_field[i]->get_int_val();
        g[i] = up_field[i]->get_int_val();
    }
    const bool manual = orient_up_radio->get_int_val() == 1;
    if ((f[0] == 0 && f[1] == 0 && f[2] == 0) || (manual && g[0] == 0 && g[1] == 0 && g[2] == 0)) {
        orient_dialog_ID = -1;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        p_index[i] = float(f[i]);
        q_index[i] = float(g[i]);
    }
    if (!calc_orient_view(f, g, orient_mode_radio->get_int_val(), manual ? 1 : 0)) {
        // The upward direction lies too near the view: the automatic one
        // was used, and the dialog says so.
        orient_up_radio->set_int_val(0);
        enable_up_fields(false);
        glutPostRedisplay();
    }
    get_view_point(view_point_matrix);
    orient_dialog_ID = 20;
}

void orient_control(int id)
{
    if (orient_window == nullptr) return;
    switch (id) {
    case 1: close_orient_window(1); break;
    case 2:
        std::memcpy(view_point_matrix, cancel_view, sizeof view_point_matrix);
        close_orient_window(2);
        break;
    case 10:
        orient_dialog_ID = -1;
        show_orientation_lines();
        label_fields(orient_mode_radio->get_int_val());
        break;
    case 15:
        orient_dialog_ID = -1;
        enable_up_fields(orient_up_radio->get_int_val() == 1);
        break;
    case 20: apply_orientation(); break;
    default: break;
    }
}

}  // namespace

void orientation_lines(const float *m, int mode, char lines[3][64])
{
    calc_orient_rows(m);
    static const char axes[3] = {'X', 'Y', 'Z'};
    for (int i = 0; i < 3; ++i) {
        const double *v = mode == 0 ? orient_axes_uvw[i] : orient_axes_hkl[i];
        // Rounding residue of a zero component shows as +0.0000, not -0.0000.
        double c[3];
        for (int k = 0; k < 3; ++k) c[k] = std::fabs(v[k]) < 5e-5 ? 0.0 : v[k];
        std::snprintf(lines[i], 64, "%c: %+10.4f %+10.4f %+10.4f", axes[i], c[0], c[1], c[2]);
    }
}

void set_orient_param(const float *m)
{
    calc_orient_rows(m);
    show_orientation_lines();
}

void get_orient_dialog_pos(int &x, int &y)
{
    if (orient_window == nullptr) return;
    glutSetWindow(orient_window->get_glut_window_id());
    x = glutGet(GLUT_WINDOW_X);
    y = glutGet(GLUT_WINDOW_Y);
}

void open_orient_prop_dialog(int gfx_window, int x, int y)
{
    init_orient_dialog_param(rotation, cCell);
    std::memcpy(cancel_view, rotation, sizeof cancel_view);
    std::memcpy(view_point_matrix, rotation, sizeof view_point_matrix);
    orient_dialog_ID = -1;
    orient_window = GLUI_Master.create_glui("Orientation", 0, x, y);
    orient_window->set_main_gfx_window(gfx_window);
    dialog_window[SLOT_ORIENTATION] = orient_window;
    GLUI *w = orient_window;

    GLUI_Panel *left = w->add_panel("", GLUI_PANEL_RAISED);
    orient_mode_radio = w->add_radiogroup_to_panel(left, nullptr, 10, orient_control);
    w->add_radiobutton_to_group(orient_mode_radio, "Project along [uvw]");
    w->add_radiobutton_to_group(orient_mode_radio, "Project along the normal to (hkl)");
    orient_mode_radio->set_int_val(0);
    w->add_separator_to_panel(left);
    GLUI_Panel *current = w->add_panel_to_panel(left, "Current orientation");
    current->set_alignment(GLUI_ALIGN_LEFT);
    for (GLUI_StaticText *&t : orient_text) t = w->add_statictext_to_panel(current, "");
    w->add_separator_to_panel(left);
    GLUI_Panel *upward = w->add_panel_to_panel(left, "Upward direction");
    upward->set_alignment(GLUI_ALIGN_CENTER);
    orient_up_radio = w->add_radiogroup_to_panel(upward, nullptr, 15, orient_control);
    w->add_radiobutton_to_group(orient_up_radio, "Automatic selection");
    w->add_radiobutton_to_group(orient_up_radio, "Manual selection");
    orient_up_radio->set_int_val(1);
    w->add_column_to_panel(left, true);
    GLUI_Panel *view = w->add_panel_to_panel(left, "View direction");
    view->set_alignment(GLUI_ALIGN_LEFT);
    w->add_statictext_to_panel(view, "Direction of projection");
    static const char *const uvw[3] = {"u: ", "v: ", "w: "}, *const hkl[3] = {"h: ", "k: ", "l: "};
    for (int i = 0; i < 3; ++i)
        view_field[i] = w->add_edittext_to_panel(view, uvw[i], GLUI_EDITTEXT_INT, nullptr, -1, orient_control);
    w->add_separator_to_panel(view);
    w->add_statictext_to_panel(view, "Upward direction on the screen");
    for (int i = 0; i < 3; ++i)
        up_field[i] = w->add_edittext_to_panel(view, hkl[i], GLUI_EDITTEXT_INT, nullptr, -1, orient_control);
    w->add_separator_to_panel(view);
    w->add_button_to_panel(view, "Apply", 20, orient_control);
    GLUI_Panel *buttons = w->add_panel("", GLUI_PANEL_RAISED);
    w->add_button_to_panel(buttons, "OK", 1, orient_control);
    w->add_column_to_panel(buttons, false);
    w->add_button_to_panel(buttons, "Cancel", 2, orient_control);

    show_orientation_lines();
    for (int i = 0; i < 3; ++i) {
        view_field[i]->set_int_val(int(p_index[i]));
        up_field[i]->set_int_val(int(q_index[i]));
    }
}

void set_orientation_properties()
{
    switch (orient_dialog_ID) {
    case -1: orientation = 1; break;
    case 1:
        orient_dialog_ID = 0;
        orientation = 0;
        glutSetWindow(main_window);
        break;
    case 2:
        orient_dialog_ID = 0;
        orientation = 0;
        glutSetWindow(main_window);
        std::memcpy(rotation, view_point_matrix, sizeof rotation);
        tbReset(rotation);
        break;
    case 20:
        std::memcpy(rotation, view_point_matrix, sizeof rotation);
        tbReset(rotation);
        orient_dialog_ID = -1;
        getOrientation(rotation);
        set_orient_param(rotation);
        break;
    default: break;
    }
}

// ------------------------------------------------------ Stepwise Rotation

namespace {

GLUI *stepwise_window = nullptr;
GLUI_RadioGroup *stepwise_mode_radio = nullptr;
GLUI_EditText *stepwise_step_field = nullptr;
int stepwise_work_mode = 0;
float stepwise_work_angle = 0;
int stepwise_axis_choice = 0;

void copy_stepwise_values()
{
    // The controls are read as they stand (a typed step counts without Enter).
    if (stepwise_mode_radio != nullptr) stepwise_work_mode = stepwise_mode_radio->get_int_val();
    if (stepwise_step_field != nullptr) stepwise_work_angle = stepwise_step_field->get_float_val();
    stepw_mode = stepwise_work_mode;
    stepw_rot_axis = stepwise_axis_choice;
    stepw_angle = stepwise_work_angle;
}

void stepwise_control(int id)
{
    if (stepwise_window == nullptr) return;
    if (id >= 10 && id <= 12) {
        stepwise_dialog_ID = 10;
        stepwise_axis_choice = id - 10;
        copy_stepwise_values();
        return;
    }
    if (id != 1 && id != 2) return;
    stepwise_dialog_ID = id;
    get_dialog_pos(stepwise_window, dwp[SLOT_STEPWISE], dwp[NUM_DIALOG_SLOTS + SLOT_STEPWISE]);
    copy_stepwise_values();
    stepwise_window->close();
    stepwise_window = nullptr;
    dialog_window[SLOT_STEPWISE] = nullptr;
}

}  // namespace

void set_stepwise_rotation_axis(int axis)
{
    if (axis < 0 || axis > 2) return;
    for (int i = 0; i < 3; ++i) stepw_rot[i] = i == axis ? 1.0f : 0.0f;
}

void open_stepwise_dialog(int gfx_window, int x, int y)
{
    stepwise_work_angle = stepw_angle;
    stepwise_work_mode = stepw_mode;
    stepwise_axis_choice = 0;
    stepwise_dialog_ID = -1;
    stepwise_window = GLUI_Master.create_glui("Stepwise Rotation", 0, x, y);
    stepwise_window->set_main_gfx_window(gfx_window);
    dialog_window[SLOT_STEPWISE] = stepwise_window;
    GLUI *w = stepwise_window;
    GLUI_Panel *top = w->add_panel("", GLUI_PANEL_RAISED);
    top->set_alignment(GLUI_ALIGN_CENTER);
    w->add_separator_to_panel(top);
    GLUI_RadioGroup *mode = stepwise_mode_radio = w->add_radiogroup_to_panel(top, &stepwise_work_mode);
    w->add_radiobutton_to_group(mode, "Single step");
    w->add_radiobutton_to_group(mode, "Continuous");
    mode->set_alignment(GLUI_ALIGN_LEFT);
    GLUI_EditText *step = stepwise_step_field = w->add_edittext_to_panel(top, "Step (deg): ", GLUI_EDITTEXT_FLOAT, &stepwise_work_angle);
    step->set_float_limits(-180.0f, 180.0f, GLUI_LIMIT_CLAMP);
    step->set_alignment(GLUI_ALIGN_LEFT);
    GLUI_Panel *axis = w->add_panel_to_panel(top, "Rotation axis");
    static const char *const names[3] = {"X axis", "Y axis", "Z axis"};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) w->add_column_to_panel(axis, false);
        w->add_button_to_panel(axis, names[i], 10 + i, stepwise_control)->set_w(60);
    }
    GLUI_Panel *buttons = w->add_panel("", GLUI_PANEL_NONE);
    w->add_button_to_panel(buttons, "OK", 1, stepwise_control);
    w->add_column_to_panel(buttons, false);
    w->add_button_to_panel(buttons, "Cancel", 2, stepwise_control);
}

void set_stepwise_properties()
{
    switch (stepwise_dialog_ID) {
    case 1:
    case 2:
        stepwise_dialog_ID = 0;
        glutSetWindow(main_window);
        stepwise_active = 0;
        enable_rotation_controls(true);
        updateStatusBar();
        break;
    case 10:
        stepwise_dialog_ID = -1;
        stepwise_active = 1;
        set_stepwise_rotation_axis(stepw_rot_axis);
        tb_step_active = stepwise_active;
        tb_step_mode = stepw_mode;
        tbStepAdvance(stepw_angle, stepw_rot);
        updateStatusBar1();
        break;
    default: break;
    }
}

/*
 * Runs the rotation dialog by keeping its mode, axis and step in private variables and copying
 * them to the viewer's settings when a button is pressed. Each press also sets stepwise_dialog_ID,
 * which tells the viewer what happened. init_stepwise_dialog must come before
 * open_stepwise_dialog, since the new controls show the values it stored.
 */
#include "stepwise_dialog.h"

#include "dialog_positions.h"
#include "glui.h"

namespace {

GLUI *window_ = nullptr;
int mode_ = 0;
int axis_ = 0;
float step_ = 0.0f;
GLUI_EditText *step_box = nullptr;

// The radio group writes mode_ by itself, but the step has no such link and is read from its box
// here, so this must run while the box still exists.
void take_settings()
{
    if (step_box != nullptr) step_ = step_box->get_float_val();
    stepw_mode = mode_;
    stepw_rot_axis = axis_;
    stepw_angle = step_;
}

}  // namespace

void init_stepwise_dialog(float angle, int mode)
{
    // An angle of 270 becomes 180. The viewer's own settings stay as they are until a button is
    // pressed.
    step_ = angle < -180.0f ? -180.0f : (angle > 180.0f ? 180.0f : angle);
    axis_ = 0;
    mode_ = mode == 1 ? 1 : 0;
}

void open_stepwise_dialog(int window, int x, int y)
{
    stepwise_dialog_ID = -1;
    window_ = GLUI_Master.create_glui("Stepwise Rotation", 0, x, y);
    window_->set_main_gfx_window(window);
    GLUI_Panel *panel = window_->add_panel("", GLUI_PANEL_RAISED);
    panel->set_alignment(GLUI_ALIGN_CENTER);
    window_->add_separator_to_panel(panel);
    GLUI_RadioGroup *modes = window_->add_radiogroup_to_panel(panel, &mode_);
    window_->add_radiobutton_to_group(modes, "Single step");
    window_->add_radiobutton_to_group(modes, "Continuous");
    modes->set_alignment(GLUI_ALIGN_LEFT);
    step_box = window_->add_edittext_to_panel(panel, "Step (deg): ", GLUI_EDITTEXT_FLOAT);
    step_box->set_float_limits(-180.0f, 180.0f, GLUI_LIMIT_CLAMP);
    step_box->set_alignment(GLUI_ALIGN_LEFT);
    step_box->set_float_val(step_);
    GLUI_Panel *axes = window_->add_panel_to_panel(panel, "Rotation axis");
    const char *labels[3] = {"X axis", "Y axis", "Z axis"};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) window_->add_column_to_panel(axes, false);
        window_->add_button_to_panel(axes, labels[i], 10 + i, stepwise_control)->set_w(60);
    }
    GLUI_Panel *bottom = window_->add_panel("", GLUI_PANEL_NONE);
    window_->add_button_to_panel(bottom, "OK", 1, stepwise_control);
    window_->add_column_to_panel(bottom, false);
    window_->add_button_to_panel(bottom, "Cancel", 2, stepwise_control);
}

void stepwise_control(int id)
{
    if (window_ == nullptr) return;
    if (id >= 10 && id <= 12) {
        stepwise_dialog_ID = 10;
        // Button ids are 10 plus the axis, so id 11 gives axis 1, Y.
        axis_ = id - 10;
        take_settings();
    } else if (id == 1 || id == 2) {
        stepwise_dialog_ID = id;
        save_dialog_pos(window_, stepwise_dialog_slot);
        // Cancel keeps what was typed, as OK does: it only ends the rotation.
        take_settings();
        // Closing comes last because the position and the step are both read from the live window.
        // The cleared pointers make a later callback return at once.
        window_->close();
        window_ = nullptr;
        step_box = nullptr;
    }
}

GLUI *stepwise_window() { return window_ != nullptr && !window_->is_closed() ? window_ : nullptr; }

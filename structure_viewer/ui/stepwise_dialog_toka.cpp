/*
 * Opens the stepwise rotation dialog and turns the codes found in stepwise_dialog_ID into rotation
 * steps. The command sets the flag to -1 for open; the idle poll takes 10 as one step and puts -1
 * back, or takes 1 or 2 as the end and leaves 0. The rotation controls are disabled from opening
 * until end_stepwise_rotation.
 */
#include "stepwise_dialog_toka.h"

#include "dialog_support.h"
#include "stepwise_dialog.h"
#include "toka_shell.h"
#include "toka_view_calls.h"

// A namespace-scope const has internal linkage by default; extern lets other files link to this
// slot number.
extern const int stepwise_dialog_slot = 12;

namespace {

void enable_rotation_controls(bool on)
{
    for (GLUI_Control *c : {static_cast<GLUI_Control *>(rotation_tipe_radio), static_cast<GLUI_Control *>(bFree),
                            static_cast<GLUI_Control *>(bX), static_cast<GLUI_Control *>(bY),
                            static_cast<GLUI_Control *>(bZ)}) {
        if (c == nullptr) continue;
        if (on)
            c->enable();
        else
            c->disable();
    }
}

}  // namespace

void stepwise_command()
{
    if (!dialog_may_open(stepwise_dialog_ID)) return;
    stepwise_dialog_ID = -1;
    enable_rotation_controls(false);
    updateStatusBar1();
    init_stepwise_dialog(stepw_angle, stepw_mode);
    open_stepwise_dialog(main_window, dwp[stepwise_dialog_slot], dwp[NUM_DIALOG_SLOTS + stepwise_dialog_slot]);
    dialog_window[stepwise_dialog_slot] = stepwise_window();
}

void end_stepwise_rotation()
{
    stepwise_active = 0;
    tb_step_active = 0;
    enable_rotation_controls(true);
    updateStatusBar();
}

bool stepwise_dialog_idle()
{
    switch (stepwise_dialog_ID) {
    case 0: return false;
    case 1:
    case 2:
        stepwise_dialog_ID = 0;
        glutSetWindow(main_window);
        end_stepwise_rotation();
        return true;
    case 10: {
        stepwise_dialog_ID = -1;
        stepwise_active = 1;
        updateStatusBar1();
        const int axis = stepw_rot_axis >= 0 && stepw_rot_axis < 3 ? stepw_rot_axis : 0;
        // Unit vector along the chosen axis: index 1 gives (0, 1, 0), and an index outside 0 to 2
        // falls back to (1, 0, 0).
        for (int i = 0; i < 3; ++i) stepw_rot[i] = i == axis ? 1.0f : 0.0f;
        tb_step_active = stepwise_active;
        tb_step_mode = stepw_mode;
        tbStepAdvance(stepw_angle, stepw_rot);
        return true;
    }
    default: return false;  // open and idle, or a code left waiting
    }
}

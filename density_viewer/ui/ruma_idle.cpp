// The 10 ms timer: applies what the dialogs report, in a fixed order, opens
// the file named on the command line and keeps the picture redrawn while the
// model turns. The picture is redrawn only when a row changed something: a
// dialog that is open and idle (its flag -1, or a code it leaves waiting)
// costs no redisplay.
#include <GL/freeglut.h>

#include <cstdio>

#include "density_grid.h"
#include "export_result_box.h"
#include "message_boxes.h"
#include "ruma_general_dialog.h"
#include "ruma_palette_routing.h"
#include "ruma_picture_export.h"
#include "ruma_preferences_dialog.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"
#include "stepwise_dialog.h"
#include "view_handlers.h"

void openfile_control()
{
    switch (openfile_dialog_ID) {
    case 1:
        openfile_dialog_ID = 0;
        open_file();
        break;
    case 2: openfile_dialog_ID = 0; break;
    case 3:
        openfile_dialog_ID = -1;
        open_message_dialog(main_window, 0, FileName);
        restore_shown_file();
        break;
    default: break;
    }
}

void RUMA_Idle(int)
{
    if (glutGetWindow() != main_window) glutSetWindow(main_window);
    bool changed = false;

    if (run_img_export == 2) {
        // The map window is sized once more, then the graphics window's next
        // display exports it. A map window closed meanwhile (a new file
        // closes both) cancels the export instead of drawing into a window
        // that is gone.
        const int source = img_exp_from == 1 ? window_2D_ID : (img_exp_from == 2 ? window_3D_ID : main_window);
        if (source != -1 && source != main_window) {
            glutSetWindow(source);
            if (img_exp_from == 1) D2D_reshape(400, 400);
            else D3D_reshape(400, 400);
            glutSetWindow(main_window);
        }
        run_img_export = source == -1 ? 0 : 1;
        changed = true;
    }
    // The export's result box, and its OK.
    if (export_result_kind(chk_image_ID) >= 0) {
        const int kind = export_result_kind(chk_image_ID);
        chk_image_ID = -1;
        msg_export_dialog(main_window, img_exp_from, kind);
        changed = true;
    }
    if (chk_image_ID == -1 && get_msg_export_dialog_id() == 1) {
        chk_image_ID = 0;
        changed = true;
    }
    // The palette window: a picked colour goes to its target.
    if (color_dialog_ID != 0) {
        set_colors_by_palette();
        if (color_dialog_ID == 0) changed = true;
    }
    // The message box confirmed.
    if (message_dialog_ID == -1 && get_message_dialog_id3() == 1) message_dialog_ID = 1;
    if (message_dialog_ID == 1) {
        message_dialog_ID = 0;
        changed = true;
    }
    if (about_dialog_ID == 1) {
        about_dialog_ID = 0;
        if (about_btn != nullptr) about_btn->enable();
        changed = true;
    }
    if (arg_openfile_ID != 0) {
        arg_openfile_ID = 0;
        std::snprintf(FileName, sizeof FileName, "%s", arg_fname);
        open_file();
        changed = true;
    }
    if (openfile_dialog_ID != 0) {
        const int before = openfile_dialog_ID;
        openfile_control();
        if (openfile_dialog_ID != before) changed = true;
    }
    // An applier that acted on a code has set its flag to -1 (open) or 0
    // (closed); a flag it left as it was applied nothing.
    struct Applier {
        int *flag;
        void (*apply)();
        bool applied() const
        {
            if (*flag == 0) return false;
            const int before = *flag;
            apply();
            return *flag != before;
        }
    };
    static const Applier first[] = {
        {&general_dialog_ID, set_general_properties},
        {&isosurface_dialog_ID, set_isosurface_properties},
        {&slice_dialog_ID, set_slice_properties},
        {&unitcell_dialog_ID, set_unitcell_properties},
        {&model_proper_dialog_ID, set_model_properties},
    };
    for (const Applier &a : first)
        if (a.applied()) changed = true;
    if (info_dialog_ID == 1) {
        info_dialog_ID = 0;
        glutSetWindow(main_window);
        changed = true;
    }
    static const Applier second[] = {
        {&preferences_dialog_ID, set_preference_properties},
        {&image_dialog_ID, set_image_export_properties},
        {&cont_dialog_ID, set_contour_properties},
        {&proj_dialog_ID, set_projection_properties},
        {&model_Dialog_ID, set_model_structure_properties},
        {&orient_dialog_ID, set_orientation_properties},
    };
    for (const Applier &a : second)
        if (a.applied()) changed = true;

    if ((Applier{&stepwise_dialog_ID, set_stepwise_properties}).applied()) changed = true;

    // The model keeps turning: Click, Push with a button held, or the
    // Stepwise Rotation dialog's continuous mode (each frame turns it a step).
    bool redisplay = changed;
    if (tools_mode == 0 && (rotation_type == 2 || (rotation_type == 1 && motion == 1))) redisplay = true;
    if (stepwise_active == 1 && stepw_mode == 1) redisplay = true;
    if (redisplay) {
        if (glutGetWindow() != main_window) glutSetWindow(main_window);
        glutPostRedisplay();
    }
    screenshot_after_first_data();
    glutTimerFunc(10, RUMA_Idle, 0);
}

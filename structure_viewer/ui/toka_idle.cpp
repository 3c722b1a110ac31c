// The 10 ms timer: applies what the dialogs and message boxes report, opens
// the file named on the command line, and keeps the picture redrawn while
// the model turns. The picture is redrawn only when a row changed
// something, not on every tick while a dialog is open. A tick with nothing
// to draw warms picking up once after new lists have been shown.
#include <cstdio>

#include "atoms_dialog.h"
#include "bonds_dialog.h"
#include "boundary_dialog.h"
#include "define_vector_dialog.h"
#include "general_dialog.h"
#include "lattice_plane_dialog.h"
#include "export_result_box.h"
#include "message_boxes.h"
#include "model_globals.h"
#include "new_edit_data_dialog.h"
#include "orientation_dialog_toka.h"
#include "pick_windows.h"
#include "polyhedra_dialog.h"
#include "preferences_dialog.h"
#include "search_bonds_dialog.h"
#include "stepwise_dialog_toka.h"
#include "toka_file_commands.h"
#include "toka_shell.h"
#include "toka_view_calls.h"
#include "unit_cell_settings.h"

namespace {
bool redisplay_requested = false;
}

void request_redisplay() { redisplay_requested = true; }

void qarvel_Idle(int)
{
    if (glutGetWindow() != main_window) glutSetWindow(main_window);
    bool redisplay = redisplay_requested;
    redisplay_requested = false;

    // The pick windows: a picked polyhedral style, then a picked colour.
    if (style_window_idle()) redisplay = true;
    if (palette_idle()) redisplay = true;

    // A finished picture export: the result box, then its OK.
    if (chk_image_ID == -2 || chk_image_ID == -3 || chk_image_ID == -4) {
        const int kind = export_result_kind(chk_image_ID);
        chk_image_ID = -1;
        Msg_Export_Dialog(main_window, kind);
        redisplay = true;
    }
    if (chk_image_ID == -1 && get_msg_export_dialog_id() == 1) {
        chk_image_ID = 0;
        msg_export_dialog_ID = 0;
    }
    // Error box: its OK only closes it; TOKA goes on with the structure it
    // shows.
    if (message_dialog_ID2 != 0 && get_message_dialog_id2() == 1) {
        message_dialog_ID2 = 0;
        redisplay = true;
    }
    // Warning box.
    if (message_dialog_ID3 != 0 && get_message_dialog_id3() == 1) {
        message_dialog_ID3 = 0;
        redisplay = true;
    }
    // About dialog closed with OK.
    if (about_dialog_ID == 1) {
        glutSetWindow(main_window);
        about_dialog_ID = 0;
        if (about_btn != nullptr) about_btn->enable();
        redisplay = true;
    }
    // The structure editor: New confirmed, Apply, Origin Choice.
    if (new_edit_dialog_idle()) redisplay = true;
    // The file named on the command line, once every window exists.
    if (arg_openfile_ID != 0) {
        arg_openfile_ID = 0;
        if (read_structure_file(fileID, arg_fname, 0) != -1) {
            if (fileID == 0) new_TOKA = 1;
            show_read_structure();
        }
        redisplay = true;
    }
    // Export Graphics: Save makes the next frame write the picture.
    if (image_dialog_ID == 1 || image_dialog_ID == 10) {
        run_img_export = image_dialog_ID == 10 ? 1 : 0;
        image_dialog_ID = 0;
        redisplay = true;
    }
    // "File export" box answered: write the pending export.
    if (message_dialog_ID1 != 0) {
        const int answer = get_message_dialog_id1();
        if (answer == 1 || answer == 2) {
            message_dialog_ID1 = 0;
            finish_pending_export(answer);
            redisplay = true;
        }
    }

    // The dialogs, in the order of the timer's table.
    if (preferences_dialog_idle()) redisplay = true;
    if (bonds_dialog_idle()) redisplay = true;
    if (general_dialog_idle()) redisplay = true;
    if (atoms_dialog_idle()) redisplay = true;
    if (bonds_prop_dialog_idle()) redisplay = true;
    if (poly_prop_dialog_idle()) redisplay = true;
    if (ucell_prop_dialog_idle()) redisplay = true;
    if (boundary_dialog_idle()) redisplay = true;
    if (orientation_dialog_idle()) redisplay = true;
    if (stepwise_dialog_idle()) redisplay = true;
    if (lattice_plane_dialog_idle()) redisplay = true;
    if (spin_dialog_idle()) redisplay = true;

    // The model keeps turning: Push with a button held, Click, or the
    // Stepwise Rotation dialog's continuous mode (each frame turns it a
    // step). An open dialog that applied nothing asks for no redisplay.
    if (!redisplay && tools_mode == 0 && ((rotation_type == 1 && motion == 1) || rotation_type == 2))
        redisplay = true;
    if (stepwise_active == 1 && stepw_mode == 1) redisplay = true;
    if (redisplay) {
        glutSetWindow(main_window);
        glutPostRedisplay();
    } else {
        // Nothing waits to be drawn: once the first frame of new lists has
        // been shown, the renderer's selection code is made ready for the
        // user's first pick.
        warm_up_picking();
    }
    screenshot_after_first_structure();
    glutTimerFunc(10, qarvel_Idle, 0);
}

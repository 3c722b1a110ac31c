// RUMA's command dispatcher, its status bar and the closing of dialogs.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "density_grid.h"
#include "density_scene_file.h"
#include "density_settings.h"
#include "file_chooser.h"
#include "isosurfaces_dialog.h"
#include "map_dialogs.h"
#include "output_check.h"
#include "ruma_general_dialog.h"
#include "ruma_model_dialog.h"
#include "ruma_picture_export.h"
#include "ruma_preferences_dialog.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"
#include "ruma_unit_cell_dialog.h"
#include "slices_dialog.h"
#include "trackball.h"
#include "view_handlers.h"

namespace {

// A slot out of range or already empty is ignored. Clearing the entry makes a second call
// harmless. The dialog's own flag is left to the caller.
void close_slot(int slot)
{
    if (slot < 0 || slot >= NUM_DIALOG_SLOTS) return;
    if (dialog_window[slot] != nullptr) dialog_window[slot]->close();
    dialog_window[slot] = nullptr;
}

// Runs the save chooser of `kind` (0 RUMA's files, 1 pictures): true with
// the type and the path, its extension completed, when a file that can be
// written was chosen; a chosen file that cannot be shows the message box.
bool choose_file_to_write(int kind, int &type, char (&path)[CHOOSER_PATH_SIZE])
{
    type = 0;
    path[0] = '\0';
    const int chosen = save_file_dialog(type, path, kind);
    // The main window is made current again on every outcome, before a message box or any drawing
    // call follows.
    glutSetWindow(main_window);
    if (chosen != CHOOSER_CHOSEN) {
        // A cancelled chooser returns quietly; only an unusable choice is reported.
        if (chosen == CHOOSER_UNUSABLE) open_message_dialog(main_window, 3, path);
        return false;
    }
    // The extension is completed before the refusal test, so the test judges the very name that
    // will be written.
    check_file_ext_exist(type, path, kind);
    // No file the run reads is replaced (a scene's data file, the model, the
    // colouring grid, the preferences and the palette), nor is a name that
    // is not a regular file.
    const std::string refused = fortran_io::output_refusal(path);
    if (!refused.empty()) {
        std::printf("%s\n", refused.c_str());
        std::fflush(stdout);
        open_message_dialog(main_window, 3, path);
        return false;
    }
    return true;
}

// Type and name are cleared first, so a cancelled or refused choice leaves type 0 and an empty
// name. The chooser's type is the row of saveFilter1: 0 for .rmq, 1 for the *ed grid, 2 for .grd.
void save_command()
{
    sfileID = 0;
    sFileName[0] = '\0';
    int type = 0;
    char path[CHOOSER_PATH_SIZE];
    if (!choose_file_to_write(0, type, path)) return;
    sfileID = type;
    std::snprintf(sFileName, sizeof sFileName, "%s", path);
    // Starts as a failure: a type outside 0 to 2 calls no writer and still ends in the message
    // box.
    int written = -1;
    if (sfileID == 0) {
        // The orientation is fetched just before the scene is written; the two grid formats do
        // without it.
        getOrientation(rotation);
        written = saveSCRIPT(sFileName);
    } else if (sfileID == 1) {
        written = saveELENfile(sFileName);
    } else if (sfileID == 2) {
        written = saveGSASfile(sFileName);
    }
    if (written != 0) open_message_dialog(main_window, 3, sFileName);
}

// Image: the picture chooser gives the file and its type, then the Export
// Graphics dialog asks for the rest.
void image_command()
{
    // Stays empty when the chooser is cancelled or the file is refused.
    img_fName[0] = '\0';
    int type = 0;
    char path[CHOOSER_PATH_SIZE];
    if (!choose_file_to_write(1, type, path)) return;
    // Format and name must both be set before the dialog opens, because open_export_dialog copies
    // them into its own texts and picks its fields by the format: 9 gives the vector EPS fields,
    // the others smoothing and scale.
    img_format = type;
    std::snprintf(img_fName, sizeof img_fName, "%s", path);
    open_export_dialog(main_window);
}

// Rebuilds the atoms only when the model has just been switched on; switching it off needs no new
// list here.
void show_model_changed()
{
    if (show_model != 1) return;
    // Each atom takes the radius and colour of the first type of its symbol.
    get_atom_R_and_colors();
    create_Atom_list();
}

}  // namespace

// The casts give the radio group and the buttons one common pointer type for the loop. Controls
// that do not exist yet are skipped, so the call is allowed before the panel is built.
void enable_rotation_controls(bool on)
{
    for (GLUI_Control *c : {static_cast<GLUI_Control *>(rotation_type_radio), static_cast<GLUI_Control *>(bFree),
                            static_cast<GLUI_Control *>(bX), static_cast<GLUI_Control *>(bY),
                            static_cast<GLUI_Control *>(bZ)}) {
        if (c == nullptr) continue;
        if (on) c->enable();
        else c->disable();
    }
}

// These wrappers close the window only. They do not touch the dialog's flag, and they do nothing
// when the slot is empty.
void close_general_dialog() { close_slot(SLOT_GENERAL); }
void close_isosurface_dialog() { close_slot(SLOT_ISOSURFACE); }
void close_slice_dialog() { close_slot(SLOT_SLICES); }
void close_ucell_dialog() { close_slot(SLOT_UNIT_CELL); }
void close_model_dialog() { close_slot(SLOT_MODEL); }
void close_orient_dialog() { close_slot(SLOT_ORIENTATION); }
void close_proj_dialog() { close_slot(SLOT_PROJECTION); }
void close_contour_dialog() { close_slot(SLOT_CONTOUR); }
void close_info_dialog() { close_slot(SLOT_INFO); }
void close_pref_dialog() { close_slot(SLOT_PREFERENCES); }
// The map windows are plain GLUT windows held by number, outside the dialog slots.
void close2Dwindow(int window) { glutDestroyWindow(window); }
void close3Dwindow(int window) { glutDestroyWindow(window); }

// Closes every listed dialog whose flag is not 0. That takes in -1, the value of a dialog that is
// simply open, as well as the codes of a pending action. The export and file dialogs are not in
// the table and are left alone.
void check_Dialog_ID()
{
    struct Entry {
        int *flag;
        int slot;
    };
    // The table holds addresses, so one static copy sees the current flags at every call.
    static const Entry order[] = {
        {&general_dialog_ID, SLOT_GENERAL},   {&isosurface_dialog_ID, SLOT_ISOSURFACE},
        {&slice_dialog_ID, SLOT_SLICES},      {&unitcell_dialog_ID, SLOT_UNIT_CELL},
        {&model_proper_dialog_ID, SLOT_MODEL}, {&orient_dialog_ID, SLOT_ORIENTATION},
        {&stepwise_dialog_ID, SLOT_STEPWISE}, {&proj_dialog_ID, SLOT_PROJECTION},
        {&cont_dialog_ID, SLOT_CONTOUR},      {&info_dialog_ID, SLOT_INFO},
        {&preferences_dialog_ID, SLOT_PREFERENCES}, {&about_dialog_ID, SLOT_ABOUT},
    };
    for (const Entry &e : order) {
        if (*e.flag == 0) continue;
        *e.flag = 0;
        close_slot(e.slot);
        if (e.slot == SLOT_ORIENTATION) orientation = 0;
        if (e.slot == SLOT_STEPWISE) {
            // Closed from outside, the dialog ends its rotation as its Cancel
            // does: the next data set does not keep turning.
            end_stepwise_rotation();
        }
        // The button was disabled when the box opened. This also runs after the box's own OK,
        // which leaves flag 1 and an empty slot.
        if (e.slot == SLOT_ABOUT && about_btn != nullptr) about_btn->enable();
    }
}

// Writes for example "[400x300] Drag (X axis)" for tool 0, rotation type 0 and mode 1. For an
// unknown tool it returns false and leaves `out` as it was.
bool status_bar_text(char *out, int size)
{
    static const char *const types[3] = {"Drag", "Push", "Click"};
    static const char *const axes[4] = {"(Free rotation)", "(X axis)", "(Y axis)", "(Z axis)"};
    // Two ints of at most 11 characters, three signs and the terminator come to 26, so 32 is
    // enough.
    char dims[32];
    std::snprintf(dims, sizeof dims, "[%ix%i]", tw, th);
    // Values outside the tables give an empty word instead of an index past the end.
    const char *type = rotation_type >= 0 && rotation_type < 3 ? types[rotation_type] : "";
    const char *axis = rotation_mode >= 0 && rotation_mode < 4 ? axes[rotation_mode] : "";
    // Click in mode 3 is labelled "(Free rotation)", not "(Z axis)".
    if (rotation_mode == 3 && rotation_type == 2) axis = axes[0];
    switch (tools_mode) {
    case 0: std::snprintf(out, size, "%s %s %s", dims, type, axis); return true;
    case 1: std::snprintf(out, size, "%s %s", dims, "Magnify"); return true;
    case 2: std::snprintf(out, size, "%s %s", dims, "Translate"); return true;
    default: return false;
    }
}

// The result is not needed: for an unknown tool, statustext keeps its last text and the bar shows
// that again.
void updateStatusBar()
{
    status_bar_text(statustext, sizeof statustext);
    if (statusbar != nullptr) statusbar->set_text(statustext);
}

// Takes the ids of the menu and tool controls. Most dialog commands ask for loaded data and for a
// dialog flag of 0, so a second press cannot open a second window. Open and About work without
// data.
void RUMA_control(int id)
{
    switch (id) {
    case 1:
        if (openfile_dialog_ID == 0) {
            // The default format is set first because the dialog is opened with it.
            fileID = def_file_format_ID;
            open_filename_dialog(main_window, fileID);
        }
        break;
    case 2:
        if (ruma_has_data()) save_command();
        break;
    case 3:
        if (ruma_has_data() && image_dialog_ID == 0) image_command();
        break;
    case 4:
        if (ruma_has_data() && info_dialog_ID == 0)
            open_info_dialog(main_window, FileName, Title, NPIX, HMIN, HMAX, dwp[SLOT_INFO],
                             dwp[NUM_DIALOG_SLOTS + SLOT_INFO]);
        break;
    case 5:
        // Only raises the flag; no window is opened at this point.
        if (ruma_has_data() && model_Dialog_ID == 0) model_Dialog_ID = -1;
        break;
    case 6:
        if (ruma_has_data() && proj_dialog_ID == 0)
            open_proj_dialog(main_window, dwp[SLOT_PROJECTION], dwp[NUM_DIALOG_SLOTS + SLOT_PROJECTION]);
        break;
    case 7:
        if (ruma_has_data() && preferences_dialog_ID == 0)
            open_preferences_dialog(main_window, dwp[SLOT_PREFERENCES], dwp[NUM_DIALOG_SLOTS + SLOT_PREFERENCES]);
        break;
    case 8:
        if (about_dialog_ID == 0) {
            // Stays disabled until check_Dialog_ID handles the closed box.
            if (about_btn != nullptr) about_btn->disable();
            open_about_dialog(main_window, dwp[SLOT_ABOUT], dwp[NUM_DIALOG_SLOTS + SLOT_ABOUT]);
        }
        break;
    case 10:
        if (ruma_has_data() && general_dialog_ID == 0)
            open_general_dialog(main_window, dwp[SLOT_GENERAL], dwp[NUM_DIALOG_SLOTS + SLOT_GENERAL]);
        break;
    case 11:
        if (ruma_has_data() && isosurface_dialog_ID == 0)
            open_isosurface_dialog(main_window, dwp[SLOT_ISOSURFACE], dwp[NUM_DIALOG_SLOTS + SLOT_ISOSURFACE]);
        break;
    case 12:
        if (ruma_has_data() && slice_dialog_ID == 0)
            open_slice_dialog(main_window, dwp[SLOT_SLICES], dwp[NUM_DIALOG_SLOTS + SLOT_SLICES]);
        break;
    case 13:
        if (ruma_has_data() && unitcell_dialog_ID == 0) open_unit_cell_dialog();
        break;
    case 14:
        if (ruma_has_data() && model_proper_dialog_ID == 0)
            open_model_prop_dialog(main_window, dwp[SLOT_MODEL], dwp[NUM_DIALOG_SLOTS + SLOT_MODEL]);
        break;
    case 20: set_display_list(); break;
    case 21: break;  // the display reads show_iso and show_sls
    case 22: show_model_changed(); break;
    case 25:
        if (ruma_has_data() && orient_dialog_ID == 0) {
            open_orientation_dialog();
        }
        break;
    case 30: case 31: case 32:
        // The id carries the mode: 31 gives 1, Magnify. The rotation panel is of use only in mode
        // 0, so it is disabled for the others.
        tools_mode = id - 30;
        if (rotation_panel != nullptr) {
            if (tools_mode == 0) rotation_panel->enable();
            else rotation_panel->disable();
        }
        break;
    // Only type 1, Push, turns the animation on; Drag and Click turn it off.
    case 40: tbAnimate(rotation_type == 1); break;
    // Ids 50 to 53 give modes 0 to 3, in the order of the axis names in status_bar_text: 52 is the
    // Y axis.
    case 50: case 51: case 52: case 53: rotation_mode = id - 50; break;
    case 54:
        if (ruma_has_data() && stepwise_dialog_ID == 0) {
            open_stepwise_rotation_dialog();
            updateStatusBar1();
            glutSetWindow(main_window);
            glutPostRedisplay();
            // Returns early so that updateStatusBar does not write over what updateStatusBar1 has
            // just shown. If the dialog was not opened, the common ending below runs.
            return;
        }
        break;
    default: break;
    }
    // Every other command ends here, even one that did nothing. The main window is set first
    // because glutPostRedisplay marks the current window.
    updateStatusBar();
    glutSetWindow(main_window);
    glutPostRedisplay();
}

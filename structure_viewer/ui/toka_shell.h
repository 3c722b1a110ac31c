// TOKA's shell: start-up, the menu and control windows, the command
// dispatcher and the 10 ms timer that applies dialog results.
#pragma once

#include <vector>

#include "glui.h"
#include "preferences_file.h"
#include "viewer_windows.h"

// ---- command line ----
extern char *arg_fname;        // the structure file named on the command line
extern int arg_openfile_ID;    // -1 while it waits for the first timer tick

// Reads the command line into fileID, arg_fname and arg_openfile_ID: the
// first argument is the file; a second one, only when it is the last, is the
// format number ("%i": decimal, octal, hexadecimal); a number outside 0..22,
// or none, leaves the choice to the extension.
void take_command_line(int argc, char **argv);

// ---- the shown file ----
extern int start_TOKA;         // -1 before the first frame, 0 then, 1 once a structure is shown
extern int new_TOKA;           // 1 when the shown structure is a scene file under a known name
extern int sfileID;            // type chosen in the scene-file save chooser
extern char e_FileName[512];   // last structure export
extern int e_fileID;           // its type: 0 CIF, 1 PDB, 2 HOLMAR, 3 XMol xyz

// ---- windows and controls ----
extern GLUI *menu_glui;        // "TOKA: Menu"
extern GLUI *glui;             // "Dialog"
extern GLUI_Button *new_btn, *open_btn, *save_btn, *exp_btn, *img_btn, *edit_btn, *bonds_btn, *pref_btn,
    *about_btn, *exit_btn;
extern GLUI_Panel *main_panel, *model_panel, *tools_panel, *rotation_panel;
extern GLUI_Rollout *rollout_prop;
extern GLUI_RadioGroup *model_radio, *rotation_tipe_radio;
extern GLUI_Checkbox *dot_surf_check;
extern GLUI_Button *bOrient, *hkl_btn, *bR, *bM, *bT, *bS, *bD, *bA, *stw_btn, *bFree, *bX, *bY, *bZ;

// ---- dialog flags: 0 closed, -1 open, 1 OK, 2 Cancel, 10 and above an action ----
extern int about_dialog_ID;         // slot 0
extern int atoms_prop_dialog_ID;    // slot 1
extern int hkl_prop_dialog_ID;      // slot 2
extern int new_edit_dialog_ID;      // slot 3
extern int orient_dialog_ID;        // slot 4
extern int orig_dialog_ID;          // slot 5
extern int poly_prop_dialog_ID;     // slot 6
extern int preferences_dialog_ID;   // slot 7
extern int plot_range_dialog_ID;    // slot 8
extern int general_prop_dialog_ID;  // slot 9
extern int bonds_dialog_ID;         // slot 10
extern int spin_dialog_ID;          // slot 11
extern int stepwise_dialog_ID;      // slot 12
extern int ucell_prop_dialog_ID;    // slot 13
extern int bonds_prop_dialog_ID;    // slot 14
extern int image_dialog_ID;
extern int message_dialog_ID1, message_dialog_ID2, message_dialog_ID3;
extern int color_dialog_ID;
extern int poly_type_dialog_ID;

// The open window of each dialog slot, set by the dialog's opener; closing
// a dialog through its flag closes this window (and the pick windows it
// owns, see close_dialog_slot).
extern GLUI *dialog_window[NUM_DIALOG_SLOTS];
// Pick windows a dialog has opened (palette, polyhedral style, Origin
// Choice): each entry names its owner's slot and how to close it.
struct OwnedWindow {
    int owner_slot;          // -1: the entry is free
    void (*close)();         // closes the window and clears its state
};
constexpr int MAX_OWNED_WINDOWS = 4;
extern OwnedWindow owned_window[MAX_OWNED_WINDOWS];
// Registers a pick window owned by the dialog of `slot`.
void own_window(int slot, void (*close)());
// Closes the dialog window of `slot` and every pick window it owns.
void close_dialog_slot(int slot);

// ---- start-up and the main loop ----
// Steps of main before the event loop: GTK+ and GLUT, settings, command
// line, "Graphics" with its status bar, "TOKA: Menu", "Dialog", the timer.
void toka_start(int argc, char **argv);

// The command dispatcher of every button and control.
void qarvel_control(int id);
// Closes every property dialog and clears its flag.
void check_Dialog_ID();
void close_about_dialog();
void close_atoms_prop_dialog();
void close_bonds_prop_dialog();
void close_hkl_prop_dialog();
void close_new_edit_file_dialog();
void close_orient_prop_dialog();
void close_poly_prop_dialog();
void close_preferences_dialog();
void close_plot_range_dialog();
void close_rendering_dialog();
void close_bonds_dialog();
void close_spin_dialog();
void close_stepwise_dialog();
void close_ucell_prop_dialog();

// The 10 ms timer.
void qarvel_Idle(int value);
// Asks the timer to redisplay on its next tick (something changed).
void request_redisplay();

// About dialog.
void open_about_dialog(int window, int x, int y);
void about_control(int id);

// Sets the title of "Graphics" from FileName.
void _update__window_title();

// One-shot picture of "Graphics" for headless runs (TOKA_SCREENSHOT).
void screenshot_after_first_structure();
// Draws a frame and reads the drawing area of "Graphics" as the screen
// shows it: RGB rows from the top. False when there is nothing to read.
bool read_graphics_pixels(std::vector<unsigned char> &rgb, int &width, int &height);
// Writes it as a PNG; false, with a console message, on failure.
bool write_graphics_png(const char *path);

// The structure editor's window "New Data" / "Edit Data" and the "Origin
// Choice" window it opens. Their controls are bound to the working copy of
// editor_working_copy.h; the result travels in new_edit_dialog_ID and
// orig_dialog_ID, which the timer hands to new_edit_dialog_idle.
#pragma once

class GLUI;

// Opens the editor for New (mode 0) or Edit (mode 1) at (x, y). The working
// copy must be filled first (initial_new_edit_file_settings, and for Edit
// fill_working_copy_from_model). Without the space-group tables the window
// says so and its controls stay disabled.
void open_new_edit_file_dialog(int window, int mode, int x, int y);
void new_edit_file_control_cb(int id);
// The open editor window (nullptr when closed).
GLUI *new_edit_file_window();

// The timer's part: code 1 builds the new structure, 3 applies the edit, 10
// opens the Origin Choice window; after the Origin Choice OK the origin is
// recorded in the working copy. Returns true when the picture must be drawn
// again.
bool new_edit_dialog_idle();

// ---- Origin Choice ----
void set_ortho_origin_dialog(int number, int origin);
void open_ortho_origin_dialog(int window, int x, int y);
void ortho_origin_control_cb(int id);
int get_ortho_origin_dialog();
// Closes the window and drops its result (the editor closed under it).
void close_ortho_origin_dialog();

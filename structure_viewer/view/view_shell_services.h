// What the graphics window uses of the shell: the error box, the window
// title, the scene-file save chooser and the Define Vector dialog. The shell defines these; the view's
// tests link a stand-in.
#pragma once

// Opens the error box of `kind` over the graphics window (1: "Error during
// reading data from the file.", 2: "Error during writing data to the
// file."); the shell's timer waits for its OK.
void open_error_box(int kind);
// Sets the title of the current GLUT window from FileName.
void _update__window_title();
// Runs the save chooser of `kind` (0 scene files); 0 when nothing was chosen
// (a ChooserResult of file_chooser.h).
int save_file_dialog(int& type, char* path, int kind);
// Appends the default extension of (kind, type) when path has none.
void check_file_ext_exist(int type, char* path, int kind);
// Opens the Define Vector dialog for the displayed atom of 1-based pick
// name `pick`; nothing while that dialog is open.
void set_spin_for_atom(int pick);

// Screen positions of the viewers' dialogs.
#pragma once

#include "glui.h"

// Makes the dialog's window current and stores its screen position (the
// place its frame was opened at, so a dialog reopens where it was closed);
// the dialog's window stays current.
void get_dialog_pos(GLUI *window, int &x, int &y);

// Each viewer's table of dialog positions: x of its `dialog_slot_count`
// slots, then their y (TOKA 15 slots, RUMA 12). Each viewer defines both.
extern int dwp[];
extern const int dialog_slot_count;
// Where the dialog of `slot` opens.
int dialog_x(int slot);
int dialog_y(int slot);
// Records the place of the dialog's window in `slot` (get_dialog_pos).
void save_dialog_pos(GLUI *window, int slot);

// Makes `window` current and sets its title to the graphics-window title of
// the file `path` ("Graphics: NAME", or "Graphics" for an empty path).
void set_graphics_title(int window, const char *path);

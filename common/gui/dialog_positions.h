// Screen positions of the viewers' dialogs.
#pragma once

#include "glui.h"

// Makes the dialog's window current and stores its screen position (the
// place its frame was opened at, so a dialog reopens where it was closed);
// the dialog's window stays current.
void get_dialog_pos(GLUI *window, int &x, int &y);

// Makes `window` current and sets its title to the graphics-window title of
// the file `path` ("Graphics: NAME", or "Graphics" for an empty path).
void set_graphics_title(int window, const char *path);

// The About box both viewers show: the program's name and version lines, a
// warranty notice and a request to report problems, and "OK".
#pragma once

#include "glui.h"

// Builds the box "About NAME" at (x, y) over `window` with the program's own
// lines first; OK calls `ok` with id 1. Returns the box's window.
GLUI *open_about_box(int window, int x, int y, const char *title, const char *const *lines, int count,
                     GLUI_CB ok);

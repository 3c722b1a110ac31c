// The window of a RUMA property dialog: created at its remembered place as
// the window of its dialog slot (so check_Dialog_ID can close it), and the
// left-aligned titled panels the dialogs are laid out in.
#pragma once

#include "glui.h"

// A dialog window titled `title` at (x, y) with graphics window `gfx_window`;
// it becomes dialog_window[slot] (close_*_dialog of ruma_shell.h close it).
GLUI *open_dialog_window(const char *title, int slot, int gfx_window, int x, int y);
// A panel titled `title` in `parent`, aligned to the left.
GLUI_Panel *add_left_panel(GLUI *w, GLUI_Panel *parent, const char *title, int type = GLUI_PANEL_EMBOSSED);

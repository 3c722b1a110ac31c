// The About dialog.
#include "about_box.h"
#include "dialog_positions.h"
#include "toka_shell.h"

namespace {
GLUI *about_window = nullptr;
}  // namespace

void open_about_dialog(int window, int x, int y)
{
    about_dialog_ID = -1;
    static const char *const lines[] = {
        "TOKA", "Three-dimensional Observer of Krystal Arrangements", "Version 1.0", nullptr,
        "Copyright (C) 2026 the TOKA developers", "Written by the crystallography suite team"};
    about_window = open_about_box(window, x, y, "About TOKA", lines, 6, about_control);
    dialog_window[0] = about_window;
}

// The position is read while the window still exists, then the slot is cleared so that
// close_dialog_slot does not close it twice. The flag stays nonzero, blocking a new About dialog,
// until check_Dialog_ID resets it.
void about_control(int id)
{
    if (id != 1) return;
    about_dialog_ID = 1;
    get_dialog_pos(about_window, dwp[0], dwp[15]);
    about_window->close();
    dialog_window[0] = nullptr;
}

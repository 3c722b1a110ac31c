// RUMA's About box.
#include "about_box.h"
#include "dialog_positions.h"
#include "ruma_shell.h"

namespace {

GLUI *about_window = nullptr;

void about_control(int id)
{
    // Any other id, or a press once the window has gone, is ignored.
    if (id != 1 || about_window == nullptr) return;
    about_dialog_ID = 1;
    // The place is read while the window still exists, x into the first half of dwp and y into the
    // second.
    get_dialog_pos(about_window, dwp[SLOT_ABOUT], dwp[NUM_DIALOG_SLOTS + SLOT_ABOUT]);
    about_window->close();
    about_window = nullptr;
    // With the slot empty, check_Dialog_ID finds flag 1, closes nothing more and only enables the
    // About button again.
    dialog_window[SLOT_ABOUT] = nullptr;
}

}  // namespace

void open_about_dialog(int window, int x, int y)
{
    about_dialog_ID = -1;
    static const char *const lines[] = {"RUMA", "Three-dimensional viewer of densities on a grid", "Version 1.0",
                                        nullptr, "Copyright (C) 2026 the RUMA developers",
                                        "Written by the crystallography suite team"};
    about_window = open_about_box(window, x, y, "About RUMA", lines, 6, about_control);
    dialog_window[SLOT_ABOUT] = about_window;
}

// What TOKA's property dialogs share. How a dialog is written:
//
//  - Its opener (called by qarvel_control) starts with
//        if (!dialog_may_open(flag)) return;
//    sets the flag to -1, fills its working values and builds its window
//    with create_dialog_window(title, slot, main_window, dwp[slot],
//    dwp[15 + slot]), which makes it the slot's window (check_Dialog_ID and
//    close_dialog_slot close it, with the pick windows it owns).
//  - OK and Cancel end with finish_dialog(slot, flag, code): the place is
//    remembered, the code stored, the window closed.
//  - Values a Cancel must give back are kept in a SettingsCopy
//    (settings_copy.h), taken when the dialog opens and restored by the
//    timer on Cancel.
//  - Its timer rows live in the dialog's file as `bool NAME_dialog_idle()`
//    (true: a code was applied, redisplay; false while the dialog is open
//    and idle or a code waits), called by qarvel_Idle in the order of the
//    timer's table.
//  - A "Palette" button asks open_palette_for(target, slot, colour).
//  - A rebuild that could pass the model's capacities goes through
//    rebuild_within_limits.
//  - toka-driver's `dialogs` command drives every dialog: a dialog is added
//    to its run by a DialogDrive in tests/drivers/dialogs/ (see
//    tests/drivers/dialog_drive.h).
#pragma once

#include "dialog_positions.h"
#include "glui.h"

// The "structure" gate of the openers: a structure is shown and the
// dialog's flag is 0 (closed, nothing pending).
bool dialog_may_open(int flag);

// A colour or opacity c shown as a whole percentage: c x 100 truncated
// towards zero, so 0.555 shows as 55; a value stored from a typed v as
// v x 0.01 shows as v again (the product is nudged past float rounding).
int percent_of(float c);

// A dialog window titled `title` at (x, y) (the opener passes the place
// remembered in `slot`) with graphics window `window`; it becomes
// dialog_window[slot].
GLUI *create_dialog_window(const char *title, int slot, int window, int x, int y);

// OK or Cancel: records the window's place in `slot`, stores `code` in the
// flag and closes the window (and the pick windows it owns).
void finish_dialog(int slot, int &flag, int code);

// Opens the palette window for colour target `target` (101 background ..
// 107 vector) at the place of dialog `slot`, seeded with `rgb`; the dialog
// of `slot` owns it. False when it was refused (a palette is open already,
// or there is none): the dialog then enables its buttons again itself.
bool open_palette_for(int target, int slot, const float rgb[3]);

// Rebuilds the crystal silently (load_data(1)) after `change` has been
// applied to the settings. When the rebuild would pass 9000 displayed
// atoms, 12000 bonds or 2500 polyhedra, the state before `change` (the
// structure, its settings and the hidden objects) comes back, the crystal
// is rebuilt from it, the warning box says which limit was passed, and the
// result is false.
bool rebuild_within_limits(void (*change)());

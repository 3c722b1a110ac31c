// What TOKA's property dialogs share: the opening gate, the window at its
// remembered place, the end of OK and Cancel, and rebuilds that keep the
// model within its capacities.
#include "dialog_support.h"

#include "percent_colour_rows.h"

#include "dialog_positions.h"
#include "message_boxes.h"
#include "rebuild_pipeline.h"
#include "structure_snapshot.h"
#include "toka_shell.h"
#include "view_state.h"

extern const int dialog_slot_count = NUM_DIALOG_SLOTS;

int percent_of(float c) { return colour_to_percent(c); }

bool dialog_may_open(int flag) { return start_TOKA == 1 && flag == 0; }

GLUI *create_dialog_window(const char *title, int slot, int window, int x, int y)
{
    GLUI *w = GLUI_Master.create_glui(title, 0, x, y);
    w->set_main_gfx_window(window);
    if (slot >= 0 && slot < NUM_DIALOG_SLOTS) dialog_window[slot] = w;
    return w;
}

void finish_dialog(int slot, int &flag, int code)
{
    if (slot >= 0 && slot < NUM_DIALOG_SLOTS) save_dialog_pos(dialog_window[slot], slot);
    flag = code;
    close_dialog_slot(slot);
}

bool rebuild_within_limits(void (*change)())
{
    const StructureSnapshot before = take_structure_snapshot();
    change();
    load_data(1);
    if (!load_data_passed_limits()) return true;
    // Keep what was shown: the structure, its settings and the hidden
    // objects as they were before the change.
    restore_structure_snapshot(before);
    load_data(1);
    message_dialog_ID3 = -1;
    open_message_dialog3(main_window, 2, "9000 atoms, 12000 bonds or 2500 polyhedra");
    return false;
}

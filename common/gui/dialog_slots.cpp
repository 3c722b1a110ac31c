// The viewer's table of dialog positions, by slot (kept apart from
// get_dialog_pos so that programs without a table can link that one).
#include "dialog_positions.h"

int dialog_x(int slot) { return slot >= 0 && slot < dialog_slot_count ? dwp[slot] : 180; }
int dialog_y(int slot) { return slot >= 0 && slot < dialog_slot_count ? dwp[dialog_slot_count + slot] : 140; }

void save_dialog_pos(GLUI *window, int slot)
{
    if (slot < 0 || slot >= dialog_slot_count) return;
    get_dialog_pos(window, dwp[slot], dwp[dialog_slot_count + slot]);
}

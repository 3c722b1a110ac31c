/*
 * Binds the shared unit-cell dialog to its flag, fills it from the live settings, opens it at its
 * stored position, then records the window in dialog_window.
 */
#include "ruma_unit_cell_dialog.h"

#include "density_settings.h"
#include "dialog_positions.h"
#include "ruma_shell.h"
#include "unit_cell_dialog.h"

namespace {
void save_position(GLUI *window) { save_dialog_pos(window, SLOT_UNIT_CELL); }
}  // namespace

void open_unit_cell_dialog()
{
    bind_ucell_prop_dialog(&unitcell_dialog_ID, save_position);
    set_ucell_prop_dialog(unit_cell_show, unit_cell_width, unit_cell_color, unit_cell_type);
    open_ucell_prop_dialog(main_window, dwp[SLOT_UNIT_CELL], dwp[NUM_DIALOG_SLOTS + SLOT_UNIT_CELL]);
    dialog_window[SLOT_UNIT_CELL] = ucell_prop_window();
}

// RUMA's "Unit Cell" dialog: the dialog both viewers share (unit_cell_dialog.h)
// on RUMA's flag unitcell_dialog_ID, its dwp slot 11 and the live settings
// unit_cell_show, unit_cell_type, unit_cell_width and unit_cell_color. The
// timer's applier is set_unitcell_properties.
#pragma once

// Opens the dialog on the live settings.
void open_unit_cell_dialog();

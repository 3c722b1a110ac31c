// TOKA's side of the shared "Unit Cell" dialog: command 14 and the timer's
// row that applies its changes to the unit-cell display list.
#pragma once

void open_ucell_prop_command();
// The timer's row of the dialog; true when it asks for a redisplay.
bool ucell_prop_dialog_idle();

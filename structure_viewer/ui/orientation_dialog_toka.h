// TOKA's side of the Orientation dialog: the "Orientation" command and the
// timer's row that loads the chosen view into the trackball.
#pragma once

void orientation_command();
// True when the picture must be drawn again.
bool orientation_dialog_idle();

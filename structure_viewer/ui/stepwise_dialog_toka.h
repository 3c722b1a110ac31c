// TOKA's side of the Stepwise Rotation dialog: the "Stepwise" command, the
// timer's row that makes the steps, and the end of the rotation.
#pragma once

void stepwise_command();
// True when the picture must be drawn again.
bool stepwise_dialog_idle();
// Ends the stepwise rotation: the normal status text, and the rotation-type
// radio group and the axis buttons of the control window enabled again.
void end_stepwise_rotation();

// The dialog "Boundary": the drawing range of fractional coordinates inside
// which the crystal builder places atoms. OK reports 1 through
// plot_range_dialog_ID and the timer rebuilds the crystal with the new
// range; a window-manager close reports 2 and changes nothing.
#pragma once

// The dialog's copy of the range (x min, x max, y min, y max, z min, z max).
void set_plot_range_param(const float r[6]);
void open_plot_range_dialog(int window, int x, int y);
void plot_range_control(int id);

// The "Boundary" command: opens the dialog on the range shown.
void boundary_command();
// The timer's row: applies OK; true when the picture must be drawn again.
bool boundary_dialog_idle();

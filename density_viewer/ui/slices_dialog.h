// The "Slices" dialog: one current lattice plane (h, k, l and a shift),
// shown at once or through the shortcuts (100), (010), (001), and a list of
// up to three planes chosen for drawing; the slices' colour scale factors,
// palette and opacity. Its callback publishes the planes into the slice
// settings and leaves a code in slice_dialog_ID for the timer's applier
// (set_slice_properties). get_slice_mode_id and get_slice_preview_id
// (density_services.h) are the dialog's too.
#pragma once

// Opens the dialog at (x, y) (RUMA_control, command 12, with dwp slot 9).
void open_slice_dialog(int gfx_window, int x, int y);
// Fills the open dialog's controls from its state.
void init_slice_dialog();
void slice_control(int id);
// The three "Select planes" boxes into the dialog's show flags and into
// flags[0..2] (the flags as last read once the window is closed).
void get_slice_show_param(short *flags);

// TOKA's side of the two pick windows, "Palette" and "Polyhedral Style":
// a dialog asks for one, the timer opens it at the dialog's place and, once
// the user has picked, hands the pick to the dialog. One pick window is open
// at a time: a second request is refused. The window belongs to the dialog that asked: closing that
// dialog (close_dialog_slot) closes the window and drops the request.
#pragma once

// The receiver of colour target `target` (101 background, 102 atoms, 103
// bonds, 104 polyhedra, 105 unit cell, 106 lattice plane, 107 vector): the
// dialog's setter followed by the target's own work (copy into the scene
// settings, rebuild a display list). The dialog registers it before it asks
// for a palette; it is called on the tick after the palette's "OK".
void set_colour_receiver(int target, void (*deliver)(float *rgb));

// Opens the palette for `target` at the place of dialog `slot`, seeded with
// `rgb`; the dialog of `slot` owns it. False when refused (a pick window is
// open already, or the target is unknown): the dialog then enables its
// buttons again itself.
bool open_palette_for(int target, int slot, const float rgb[3]);

// A polyhedral-style pick for the dialog of `slot`, showing `style`;
// `deliver` receives the picked style after the window's "OK". False when
// refused, as for the palette.
bool open_style_window_for(int slot, int style, void (*deliver)(int style));

// True while either pick window is open.
bool pick_window_open();

// The timer's rows for the two windows: the style pick (row 2) and the
// colour pick (row 3). Each returns true when it asks for a redisplay.
bool style_window_idle();
bool palette_idle();

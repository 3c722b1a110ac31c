// The way back from the palette window: a colour confirmed there reaches the
// dialog that asked for it (color_dialog_ID, targets 101 to 107), its
// working colour and spinners, and the settings the dialog edits live.
#pragma once

// Called by the timer while color_dialog_ID is not 0. Nothing while the
// palette window is still open; otherwise the colour is routed and
// color_dialog_ID becomes 0. A dialog closed meanwhile (a new data set
// closes them all) only keeps the colour as its working colour: none of its
// controls and none of the settings are touched.
void set_colors_by_palette();

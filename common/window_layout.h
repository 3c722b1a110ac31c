// The places of a viewer's windows that its preferences file keeps: the
// menu window, the control window, the graphics window and the dialog slots.
// Each viewer defines the window variables (the same names in both).
#pragma once

#include <cstdio>

extern int menu_x, menu_y, tools_x, tools_y, graph_x, graph_y, graph_w, graph_h;

// The start-up places: menu (10, 30), control window (10, 90), graphics
// window (210, 90) of 500 x 600, and each of the `slots` dialog slots of
// `dwp` and `cdwp` (x of every slot, then y) at (180, 140).
void set_default_window_layout(int *dwp, int *cdwp, int slots);
// The window lines of the preferences file: "x y" of the menu and of the
// control window, "x y w h" of the graphics window, then "x y" of each of
// the `slots` dialog slots of `cdwp`.
void write_window_layout(FILE *f, const int *cdwp, int slots);

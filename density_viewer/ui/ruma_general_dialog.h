// The dialog "General": light, the backgrounds of the three graphics
// windows, the projection and the axes compass of the data set on show.
// Every change is copied into the live settings at once and the timer
// applies it (set_general_properties); OK only closes the dialog, and there
// is no Cancel.
#pragma once

#include "glui.h"

// Builds the dialog at (x, y) from the live settings (dwp slot 2).
void open_general_dialog(int window, int x, int y);
void general_control(int id);
// The timer's applier of general_dialog_ID.
void set_general_properties();
// The colour the dialog hands to the palette window.
void get_general_colors(float *rgb);
// A palette pick for target 101: the colour of the chosen window; an open
// dialog shows it and gets "Palette", "OK" and the window choice back. A
// closed dialog only keeps the colour.
void set_general_colors(float *rgb);
// The three background colours the dialog holds (graphics, 2-D map,
// bird's-eye), each red, green, blue.
void get_general_backgrounds(float *bk, float *bk2d, float *bk3d);
void get_projection_perspective(int &type, float &accentuation);
// Loads the dialog's copies; the chosen window becomes 0.
void set_general_param(float *ambient, float *diffuse, float *light_matrix, float *bk, float *bk2d, float *bk3d,
                       int show_axis, int projection, float accentuation);
// The open window, or null.
GLUI *general_window();

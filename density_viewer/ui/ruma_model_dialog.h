// The dialog "Model": how the structure-model overlay is drawn (radius and
// colour per atom type, sphere and cylinder tessellation, ball-and-stick or
// stick, the two bond radii, the bond colour and style). It edits copies
// of its own; OK writes them into the model settings, Cancel only closes.
// Its callback leaves a code in model_proper_dialog_ID for the timer's
// applier set_model_properties.
#pragma once

#include "glui.h"

// Opens the dialog at (x, y) on the current model settings (dwp slot 5).
void open_model_prop_dialog(int gfx_window, int x, int y);
// Loads the dialog's state: the model choice is "Stick" exactly when
// model_type is 4.
void set_model_prop_params(int model_type, int atoms_stack, int atoms_slice, int bonds_stack, int bonds_slice,
                           float *bond_rgb, float bond_radius_bs, float bond_radius_stick, int type_count,
                           int bonds_type);
// Loads working atom type `index` (its symbol cut to 3 characters).
void set_model_atom_params(int index, const char *symbol, const float *rgb, float radius);
// Fills the controls from the state, atom type 0 selected.
void init_model_dialog();
void model_control(int id);
int get_model_proper_dialog_id();
void set_model_proper_dialog_id(int id);
// The colour the palette starts from: the selected working type's colour,
// and the bond spinners x 0.01 (also kept as the working bond colour).
void get_model_atom_colors(float *rgb);
void get_model_bond_colors(float *rgb);
// Palette picks for targets 104 and 105: the working colour, and in an open
// dialog its spinners and both "Palette" buttons, "Cancel" and "OK" again.
// A closed dialog only keeps the colour.
void set_model_atom_colors(float *rgb);
void set_model_bond_colors(float *rgb);
// The open window, or null.
GLUI *model_prop_window();

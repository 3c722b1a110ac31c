// The "Bonds" dialog: bond style, hydrogen-bond style, cylinder
// tessellation, bond radii, line width and bond colour, previewed in the
// graphics window while "Preview" is ticked.
#pragma once

extern int bond_preview;  // "Preview": 1 at start-up and at every opening

// Working and opening values (radii[0] ball-and-stick, radii[1] stick).
void set_bond_prop_params(int type, int stacks, int slices, float *radii, float line_width, float *rgb, int model,
                          int hbond_type);
void open_bonds_prop_dialog(int gfx_window, int x, int y);
void init_bonds_prop_dialog();
void bonds_prop_control(int id);
void get_bond_main_prop_params(int &type, int &stacks, int &slices, float &line_width, int &hbond_type);
float get_bond_prop_radius_B_S();
float get_bond_prop_radius_Stick();
void get_bond_colors(float *rgb);
// A picked colour into the spinners; the disabled controls enabled again.
// Does nothing while the dialog is closed.
void set_bond_colors(float *rgb);
int get_bond_prop_preview_id();

// Command 12: fills the dialog from the scene settings and opens it.
void open_bonds_prop_command();
// The timer's row of the dialog; true when it asks for a redisplay.
bool bonds_prop_dialog_idle();

// The dialog "Atoms": radius and colour of each atom type, the sphere
// tessellation, balls or thermal ellipsoids with their probability level,
// and the principal ellipses with their line width. The dialog works on a
// copy of the type table and keeps a second copy for Cancel; its codes in
// atoms_prop_dialog_ID are applied by the timer. With "Preview" on most
// changes show at once; Cancel brings back what the dialog opened with.
#pragma once

class GLUI;

// The parameters (each kept as working and as saved value); `types` is the
// number of rows (tAtom).
void set_atom_prop_main_params(int types, int stacks, int slices, int drawing, int ellipses, int probability,
                               int aniso);
// Row k of both tables.
void set_atom_prop_params(int k, const char *symbol, float radius, const float *rgb);
void open_atoms_prop_dialog(int window, int x, int y);
void atoms_prop_control(int id);

// The parameters into the settings (atoms_stack, atoms_slice, Probability,
// TEOL, TEOLw, atom_type).
void get_atom_main_prop_params();
void get_type_R_RGB(int k, float &radius, float *rgb);
// The colour of the selected row, for the palette (target 102).
void get_atom_colors(float *rgb);
// A colour picked in the palette: the selected row's colour, shown in the
// spinners; Palette, Cancel and OK enabled again. Nothing when the dialog
// is closed.
void set_atom_colors(const float *rgb);
int get_atom_prop_preview_id();

// Every atom type takes the dialog's radius and colour, and the atoms
// theirs.
void apply_atom_types();

// The "Atoms" command.
void atoms_command();
// The timer's row; true when the picture must be drawn again.
bool atoms_dialog_idle();

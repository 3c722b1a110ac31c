// The dialog "General": the material of each object class (atoms, bonds,
// polyhedra, lattice plane), light 0, the background colour, the
// projection, the axes compass, the radius set of the atoms and the depth
// cue. Every change reports a code through general_prop_dialog_ID and the
// timer applies it at once; the dialog has OK and no Cancel.
#pragma once

// The dialog's working values from the settings.
void init_rendering_dialog();
void open_rendering_dialog(int window, int x, int y);
void rendering_control(int id);

void get_atom_rendering(float *ambient, float *diffuse, float *specular, float &shininess);
void get_bond_rendering(float *ambient, float *diffuse, float *specular, float &shininess);
void get_poly_rendering(float *ambient, float *diffuse, float *specular, float &shininess);
void get_plane_rendering(float *ambient, float *diffuse, float *specular, float &shininess);
void get_background_rendering(float &r, float &g, float &b);
// 1 compass with labels, 2 compass alone, 0 none.
int get_compass_rendering();
// The background colour of the three spinners, for the palette (target 101).
void get_bkg_colors(float *rgb);
// A background colour picked in the palette: into the working colour and
// the spinners, "Palette" and "OK" enabled again. Nothing when the dialog
// is closed.
void set_bkg_colors(const float *rgb);
// The depth cue of the spinner value p: 1.0 at 1 % to 1.5 at 100 %.
float get_fog_rendering();
void get_projection_perspective(int &type, float &accentuation);
int get_radii_rendering();

// What the spinners show for a material level or shininess and what they
// store: shininess s shows as s x 100 / 128 and a spinner value v stores
// (v x 128) / 100 in integer arithmetic; the depth cue f shows as
// (f - 1) x 198 + 1.
int shininess_percent(float shininess);
float shininess_of_percent(int percent);
int fog_percent(float fog);
float fog_of_percent(int percent);

// The "General" command.
void general_command();
// The timer's row; true when the picture must be drawn again.
bool general_dialog_idle();

// The "Polyhedra" dialog: polyhedral style (picked in the style window),
// face opacity, outlines and the face colour of each central-atom element.
#pragma once

extern int poly_preview;  // "Preview": 1 at start-up and at every opening

void set_poly_prop(int type, float opacity, float outline_width, float *outline_rgb, int outline);
void set_poly_plane_colors(int atom, const char *element, float r, float g, float b);
void open_poly_prop_dialog(int gfx_window, int x, int y);
void init_poly_prop_dialog();
void poly_prop_control(int id);
// A style picked in the style window; the disabled controls enabled again.
void set_poly_type(int type);
void get_poly_prop_main_param(int &type, float &opacity, float &outline_width, int &outline);
void get_poly_plane_colors(int k, int &atom, float *rgb);
void get_poly_colors(float *rgb);
// A picked colour into the current target and the spinners; the disabled
// controls enabled again. Does nothing while the dialog is closed.
void set_poly_colors(float *rgb);
int get_poly_atom_num();
int get_poly_type();

// Command 13: fills the dialog from the scene and opens it.
void open_poly_prop_command();
// The timer's row of the dialog; true when it asks for a redisplay.
bool poly_prop_dialog_idle();

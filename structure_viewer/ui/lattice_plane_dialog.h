// The dialog "Lattice Plane": whether the plane (hkl) is shown, its Miller
// indices with the spacing d shown as they are entered, fixed or movable,
// its colour and opacity, its outline and the opposite plane. The callback
// keeps working values and reports through hkl_prop_dialog_ID; the timer
// copies them into the scene, recomputes the plane and rebuilds list 6.
// With "Preview" on every change shows at once; Cancel gives back the
// values the dialog opened with, previewed or not.
#pragma once

class GLUI;

void set_hkl_prop_dialog(int show, int origin, int inv, int out, const int *hkl, const float *rgb, float trans,
                         float width);
void set_cell_param(const float *cell);
void open_hkl_prop_dialog(int window, int x, int y);
void init_hkl_prop_dialog();
void hkl_prop_control(int id);
// Writes "d = %8.5f Angstrom" for the working indices into the dialog.
void calc_Dhkl();
// The spacing of the planes (h k l) of the cell a, b, c, alpha, beta, gamma
// (degrees); infinite for (0 0 0).
double lattice_plane_spacing(const float cell[6], int h, int k, int l);
// The d text the dialog shows.
const char *hkl_d_text();

void get_hkl_prop_main_param(int &show, int &origin, int &inv, int &out, float &width);
void get_hkl_prop_index(int &h, int &k, int &l);
void get_hkl_prop_colors(float &r, float &g, float &b, float &opacity);
int get_hkl_prop_preview_id();
// The colour of the three spinners, for the palette (target 106).
void get_hkl_colors(float rgb[3]);
// A colour picked in the palette: into the working colour and the
// spinners, and "Palette", "OK" and "Cancel" enabled again. Nothing when
// the dialog is closed.
void set_hkl_colors(const float rgb[3]);

// The "Lattice plane" command.
void lattice_plane_command();
// The timer's row; true when the picture must be drawn again.
bool lattice_plane_dialog_idle();

// The "Isosurfaces" dialog: level, face level factor, signs, repeated
// cells, origin shift or inner boundaries, the grid resolution ("More",
// "Less"), the colouring grid and the surface material. Its callback writes
// the settings and leaves a code in isosurface_dialog_ID for the timer's
// applier (set_isosurface_properties). get_iso_tex_param and
// upd_iso_tex_param (density_services.h) are the dialog's too.
#pragma once

// Opens the dialog at (x, y) on the current settings (RUMA_control, command
// 11, with dwp slot 4).
void open_isosurface_dialog(int gfx_window, int x, int y);
// Fills the open dialog's controls from its working values.
void init_isosurface_dialog();
void isosurface_control(int id);
// The working material: four RGBA floats each, and the shininess.
void get_isosurface_material_param(float *ambient, float *diffuse, float *specular, float *emission,
                                   float &shininess);
// A palette pick for target 102: the palette colour and red, green, blue of
// the selected material component (its alpha kept); an open dialog shows it
// and gets its "Palette", "OK", "Cancel" and component buttons back. A closed
// dialog only keeps the colour.
void set_isosurface_colors(float *rgb);
// The colour the dialog hands to the palette window.
void get_isosurface_colors(float *rgb);

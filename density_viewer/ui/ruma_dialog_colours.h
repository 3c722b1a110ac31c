// The palette updaters and material getter of the dialogs whose colours
// the palette routing delivers (each defined with its dialog).
#pragma once

// Isosurfaces (target 102): the pick, and the working material it changed
// (four RGBA floats each, the shininess).
void set_isosurface_colors(float *rgb);
void get_isosurface_material_param(float *ambient, float *diffuse, float *specular, float *emission,
                                   float &shininess);
// Contour Lines (106) and 2D Projection (107).
void set_contour_colors(float *rgb);
void set_proj_colors(float *rgb);

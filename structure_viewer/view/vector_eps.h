// Vector EPS of the graphics window: the frame rendered once in OpenGL
// feedback mode, every point, line and polygon stored as an element record
// with its depth, the records sorted far to near and written as PostScript
// over the background. In the polyhedral model large triangles are split
// first so that the depth sort orders them better.
#pragma once

#include <cstdio>

#include "feedback_eps.h"  // EpsFrame

// Settings of the export (defaults 1, 0.5, 0.06, 1.05 and 10).
extern float EPS_line_width;    // PostScript line width
extern float EPS_point_size;    // diameter of a point
extern float EPS_line_smooth;   // segments per unit of colour change per pixel
extern float EPS_threshold;     // kept for the dialog; the writer does not use it
extern float EPS_tri_aria;      // largest triangle (px^2) written unsplit
extern int EPS_model;           // model mode of the last export

// The smallest triangle area the splitting goes down to, and the most
// rounds it takes: a setting at or below 0 would never end.
constexpr float EPS_MIN_TRI_ARIA = 1.0f;
constexpr int EPS_MAX_SPLIT_ROUNDS = 10;

// One element: token (points 1793, lines 1794, triangles 1795), vertex
// count, depth, and up to three vertices of x, y, z, r, g, b, a. Polygons
// of more vertices are fanned into triangles of one colour.
struct elocTag {
    int token;
    int nv;
    float depth;
    float v[3][7];
};

// Writes the EPS of the `size` feedback values (GL_3D_COLOR) into `file`
// for `frame`. 0 written; -2 when the element records could not be
// allocated (prolog, background and epilogue are written then); -1 when a
// write failed. The caller closes the file.
int write_vector_eps(FILE *file, const float *buffer, int size, const EpsFrame &frame);

// The same for the current GL viewport and clear colour.
int run_eps(FILE *file, float *buffer, int size, int sort);

// Builds, sorts and writes the element records. 0, or -2 out of memory.
int spewSortedFeedback(FILE *file, int size, float *buffer);
void spewPrimitiveEPS1(FILE *file);
int compare_eloc(const void *a, const void *b);
// Splits a triangle for the sort (mode 0 counts the pieces into Nitem, mode
// 1 stores them, with the colours of bTriangle).
void check_split_tri(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                     float z3, int mode);

// Runs a pending vector EPS export of the graphics window into img_fName:
// renders the frame with `render` in feedback mode (with the export's bond
// tessellation and no polyhedron outlines) and writes the file whole or not
// at all. Returns -2 written, -3 out of memory, -4 the file could not be
// written (the values of chk_image_ID).
int vector_eps_export(void (*render)());

// View orientation in crystal terms, shared by both viewers: the Cartesian
// direct and reciprocal cell vectors (a along x, b in the x-y plane), the
// screen axes of a view matrix as rows of [uvw] or (hkl) numbers, and the
// view matrix that looks along a direction with a chosen upward direction.
// View matrices are float[16] in OpenGL column-major order.
#pragma once

// Cell basis of the last calc_orient_cell.
extern float orient_cell[6];           // a, b, c (Å), alpha, beta, gamma (degrees)
extern double orient_volume;
extern double orient_direct[3][3];     // rows: the cell vectors a, b, c
extern double orient_ortho[3][3];      // columns: the cell vectors
extern double orient_recip[3][3];      // rows: a*, b*, c*

// View state.
extern float orient_view[16];          // the view matrix last analysed
extern float orient_start_view[16];    // the view when the dialog opened
extern float orient_new_view[16];      // the view the viewer installs next
extern double orient_axes_uvw[3][3];   // screen axes X, Y, Z along [uvw]
extern double orient_axes_hkl[3][3];   // screen axes X, Y, Z as (hkl) normals

void calc_orient_cell();
void init_orient_dialog_param(const float view[16], const float cell[6]);
// Analyses a view matrix into the rows (without showing them).
void calc_orient_rows(const float view[16]);

void calc_cross_product(const double u[3], const double v[3], double s, double out[3]);
void normalize_vector(double v[3]);
double calc_cos_angle(const double u[3], const double v[3]);

// Builds orient_new_view from a projection direction f and an upward
// direction g (integer indices): projection 0 looks along [f] with the
// normal of (g) upwards, projection 1 along the normal of (f) with [g]
// upwards. manual_up 0 picks the upward direction itself. A manual upward
// direction whose |cos| to the projection is 0.1 or more is refused: the
// automatic choice is used and the result is false, so the caller switches
// its upward choice to automatic. The upward row is orthogonalised against
// the projection, so the result is always orthonormal.
bool calc_orient_view(const int f[3], const int g[3], int projection, int manual_up);
void get_view_point(float out[16]);

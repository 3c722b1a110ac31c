// The Cartesian frame of the cell: orthogonalisation matrix, display scale,
// unit-cell corners, axis vectors, the origin that centres the drawing range
// and the drawing-range box.
#pragma once

#include "model_records.h"

void setOrthoMatrix();
void setOrthoABC();
void set_ortho_cell();
void setOrthoUCell_and_UAxis();
void setOrthoXYZ();
void setOrigin();
void set_boundaries_ortho_XYZ();
void get_ortho_origin();
void get_ortho_XYZ();
float maxf(float a, float b, float c);
float minf(float a, float b, float c);

// Orthogonalisation matrix of any cell (angles in degrees), row by row; the
// density viewer uses it for its own cell. Returns false when the cell has
// no volume (an angle of 0 or 180 degrees, or angles that admit no cell).
bool ortho_matrix_for(double alpha, double beta, double gamma, double M[3][3]);

// True when the six cell parameters describe a cell with a shape: the test
// of cell_shape_fault (common), which the readers of both viewers make.
bool cell_is_valid(double a, double b, double c, double alpha, double beta, double gamma);

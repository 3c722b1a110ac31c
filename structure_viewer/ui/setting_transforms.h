// Cell-setting transformations of the structure editor: they re-express the
// working copy (cell, standard uncertainties, coordinates of every row and
// the six anisotropic values, U or beta) when the setting of a monoclinic,
// orthorhombic or rhombohedral group changes, and tie the cell values
// together by crystal system. They work on the variables of
// editor_working_copy.h only, never on the model records.
//
// Matrices: P gives the new axes in terms of the old ones, row by row
// (a' = P11 a + P12 b + P13 c, ...). With Q = P^-1, coordinates go as
// x' = Q^T x and a beta tensor as beta' = Q^T beta Q.
#pragma once

#include "matrix3.h"

// U-to-beta factors of the cell before (old) and after (new) a change, order
// 11, 22, 33, 12, 13, 23.
extern double edit_ubeta_old[6];
extern double edit_ubeta_new[6];
// Block (i, j) (rows 3(i-1).., columns 3(j-1)..) carries orthorhombic axis
// setting i into setting j.
extern int edit_ortho_blocks[18][18];

// 2 pi^2 a*_i a*_j of `cell` (a, b, c, alpha, beta, gamma), order 11, 22, 33,
// 12, 13, 23. False, with the factors 0, for a cell without volume.
bool ubeta_factors(const float cell[6], double f[6]);
// Factors of edit_cell into edit_ubeta_old (which 0) or edit_ubeta_new.
// False for a cell without volume.
bool calc_U_Beta_trans_coefficients(int which);
// Symmetric tensor from the upper triangle of T, each component multiplied
// by its old factor (which 0) or divided by its new factor (otherwise).
matrtag U_Beta_trans(int which, matrtag T);
// (x', y', z') = M(i -> j) (x, y, z) with row = 3(i-1), column = 3(j-1);
// absolute 1 takes the absolute values. The outputs may alias the inputs.
void make_trasformation(int absolute, int row, int column, float x, float y, float z, float &xo, float &yo,
                        float &zo);
// One step of the wrap: below 0 adds 1, then 1 or more subtracts 1.
float wrap_coordinate(float v);

// Rhombohedral groups: setting 1 hexagonal axes, 2 rhombohedral axes. False
// (nothing changed) when the rhombohedral angle gives no hexagonal cell.
bool update_rhombohedral_param();
// Orthorhombic groups: the six axis settings (Edit Data only).
void update_orthorombic_param();
// Monoclinic groups: unique axis and cell choice. Settings that are not
// neighbours are reached through the neighbouring steps. False (nothing
// changed) when a step meets a degenerate cell.
bool update_monoclinic_param();
// Ties the cell values together by edit_system.
void make_lattice_constrains();

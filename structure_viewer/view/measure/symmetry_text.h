// Symmetry operations as the structure's setting sees them: the image of a
// site under an operation and a lattice translation, and the text form of an
// operation ("-x,y+1/2,-z").
#pragma once

#include "model_records.h"

// Rotation R (R[i][j]: output coordinate i, input j) and translation t of
// operation sPos[op] in the axis setting of cCellX. The operations are
// stored for the standard setting; orthorhombic groups 16 to 74 in setting
// 2 to 6, or 8 to 12 (origin choice 2, setting - 6), see them through the
// axis permutation S of the setting: R' = S^-1 R S, t' = S^-1 t.
void symmetry_in_setting(int op, int R[3][3], float t[3]);

// Fractional coordinates of the image of xyz under sPos[op] (in the
// structure's setting) plus the lattice translation trans[0..2].
vectorftag make_symmetry(int op, int *trans, vectorftag xyz);

// Appends the text of operation op, as seen in the structure's setting, to
// `text` (room for at least SYMMETRY_TEXT_SIZE characters in all).
// Negative translations are reduced modulo 1 before the fraction table.
void get_symmetry_string(int op, char *text);
constexpr int SYMMETRY_TEXT_SIZE = 96;

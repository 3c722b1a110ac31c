// Symmetry operations from operator texts, inversion images and lattice
// centring.
#pragma once

// Parses one component of an x,y,z operator ("-x+1/2", "1/4-y", "+X",
// "x-y+0.5", "2/3+x-y") into integer coefficients of x, y, z and a
// translation wrapped into [0, 1). Variables may be upper or lower case;
// numbers are integers, decimals or fractions. Returns false, with all
// outputs 0, for an empty or unreadable text or a non-integer coefficient.
bool parse_xyz_component(const char *text, int coef[3], float *translation);

// Number of components that the last XYZ_to_Matrix call could not parse
// (each also reported on the console); their rows keep zero coefficients and
// translation for that component.
extern int symm_parse_errors;

// Rebuilds sPos rows 0..nPos-1 from sOperation; flag 1 appends the inversion
// image of each row and doubles nPos. Doubling past MAX_SYMM_POS is refused
// with a console message and the listed rows stay as they are.
void XYZ_to_Matrix(int flag);

// Appends the centring copies of cCellX.lattice (R only for gamma = 120) and
// lowers translations that reached 1. Copies that would take nPos past
// MAX_SYMM_POS are refused with a console message; the reduction still runs.
void Check_Lattice_Type();

// nPos = 0, get_group_name_and_XYZ, XYZ_to_Matrix, Check_Lattice_Type.
void update_symmetry();

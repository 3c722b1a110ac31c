// Symmetry operations from operator texts, inversion images and lattice
// centring.
#pragma once

void XYZ_to_Matrix(int flag);
void Check_Lattice_Type();
void update_symmetry();

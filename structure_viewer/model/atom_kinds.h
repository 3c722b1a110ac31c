// Atom kinds, the element table, radii, colours, labels and the console
// summary of the structure.
#pragma once

// Reads "elements.ini" of the installation directory into dPar.
void loadDefPar();
void get_atom_R_and_colors();
void update_atom_type();
void set_atom_R();
void print_out_result();
double calc_uvol();
void setDefPar();
void setDefPar1(int i);
void setAtomT();
void set_atom_R_and_RGB();
void update_atom_type1();
// Every label becomes its element and a running number within that element,
// in the order of the atoms: C, C, O, C give C1, C2, O1, C3.
void set_atoms_name();

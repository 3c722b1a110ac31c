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
void set_atoms_name();

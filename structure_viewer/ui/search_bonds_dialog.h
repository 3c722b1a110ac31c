// The "Search Bonds" dialog: a private copy of the bond specifications
// (bini, bond_sNum) and of the hydrogen-bond switch, edited as a list;
// OK hands the copy to the timer, which rebuilds the crystal from it.
#pragma once

void init_bonds_dialog(float max_dist, int atom_count, int spec_count, int hbonds);
void set_atoms_to_bonds_dialog(int i, const char *element);
void set_bonds_to_bonds_dialog(int i, const char *A1, const char *A2, float max, float min, int mode, int beyond,
                               int show_poly);
void open_bonds_dialog(int gfx_window, int x, int y);
void set_atoms_list();
void bonds_control(int id);
int get_h_bond_id();
int get_new_number_bond_spec();
// Record i of the working copy; element texts of at most `text_size` - 1
// characters.
void get_new_bond_spec(int i, char *A1, char *A2, int text_size, float &max, float &min, int &mode, int &beyond,
                       int &show_poly);

// Command 6: fills the dialog from the structure and opens it.
void open_bonds_command();
// The timer's row of the dialog; true when it asks for a redisplay.
bool bonds_dialog_idle();

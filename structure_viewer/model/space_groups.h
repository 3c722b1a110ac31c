// Space-group lookups in "spgra.dat" and "spgro.dat" of the installation
// directory, and the structure editor's table of all groups and settings.
#pragma once

// Each lookup works on cCellX, sOperation, nPos and origID.
int get_group_number_and_XYZ();
int get_group_name_and_XYZ();
int check_standart_group_name();
void check_standart_group_name_number();
int check_non_standart_group_name();
int get_non_standart_ortho();
void load_spgra();
void load_ortho_group();

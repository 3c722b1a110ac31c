// Space-group lookups in "spgra.dat" and "spgro.dat" of the installation
// directory, and the structure editor's table of all groups and settings.
//
// Every lookup opens its file through open_data_file: a missing file is
// reported with its full path and ends the program with status 1. An entry
// whose operator count exceeds MAX_SYMM_POS is refused with a console message
// (nothing is written, the lookup returns its no-match value). The headers of
// "spgra.dat" are read once and kept between lookups while the file's path
// and identity (device, inode, size, time stamps) stay the same; a file
// changed within the last seconds is read again at every lookup.
#pragma once

// Each lookup works on cCellX, sOperation, nPos and origID.
//
// The table holds a full symbol (P 32 2 1, P 1 1 21/b) where the short one
// would name another group or setting, or none, to other programs. The
// symbol searches take such an entry by its short form as well (P 32 2,
// P 21/b: its words without the 1s that name only the axes), the form that
// the table held before and that scenes and files written with it hold.
//
// get_group_number_and_XYZ: first entry whose blank-joined symbol, or its
// short form, contains cCellX.SGname and whose setting equals cCellX.SGset.
// For the monoclinic groups 3 to 15 in a cell with the unique axis c
// (alpha = beta = 90 != gamma) only the unique-c settings are taken (2 for
// groups 3, 4, 6, 10, 11; 4 to 6 for the others): the cell's own setting when
// it is one of them, otherwise the first of them whose symbol matches. A
// cCellX.SGname that is the entry's short form becomes its full symbol.
// Returns the centrosymmetric flag, 0 when nothing matches.
int get_group_number_and_XYZ();
int get_group_name_and_XYZ();
// check_standart_group_name and check_non_standart_group_name match the
// compact cCellX.SGname in any case of its letters (P21/C, PMNM): the tables
// hold no two symbols that differ in case alone. check_standart_group_name
// takes an entry by the compact short form of its symbol as well.
int check_standart_group_name();
void check_standart_group_name_number();
int check_non_standart_group_name();
int get_non_standart_ortho();
// Fills spgr_table/spgr_count; groups past MAX_SPGR_TABLE and settings past
// MAX_SPGR_SETTINGS are refused with a console message, the rest is kept.
void load_spgra();
void load_ortho_group();

// The unique axis of monoclinic group `group` (3 to 15) in setting `setting`
// of "spgra.dat": 1 for b (setting 1 of groups 3, 4, 6, 10, 11; settings 1
// to 3, the three cell choices, of the others), 2 for c (setting 2; settings
// 4 to 6). 0 for any other group and for a setting the group does not have.
int monoclinic_unique_axis(int group, int setting);

// cCellX.SGname, when it is the short form of the full symbol of the entry
// of cCellX.SGnum and cCellX.SGset (a scene saved with an earlier table
// holds P 32 2 for P 32 2 1), becomes that full symbol; any other symbol is
// left as it is. Group 0 (a group of its operations alone) reads no table.
void complete_group_symbol();

// Whether `compact` (in any case) is the compact short form of the
// blank-separated `symbol`: P21/b for P 1 1 21/b.
bool short_symbol_is(const char *symbol, const char *compact);

// Whether "spgra.dat" holds setting `setting` of group `group`. The
// orthorhombic groups 16 to 74 count their six axis settings per origin
// choice (1 to 6, and 7 to 12 for a group with a second origin entry).
bool group_has_setting(int group, int setting);

// ---- matching a file's own operations against the tables ----
struct symmpostag;

// Signed permutation of orthorhombic axis setting k (1..6) into the
// standard axes: X_i = sum_j P[i][j] x_j (setting 1 and other k: identity).
void axis_setting_matrix(int k, int P[3][3]);

// The group and setting whose complete operations (inversion images and
// centring included) are, as a set, the n operations given (translations
// compared modulo 1). Orthorhombic groups are tried in their six axis
// settings as well; the setting then counts as the builder does (1 to 6, 7
// to 12 with origin choice 2). Only the entries with n complete operations
// are parsed. False when no entry matches.
bool find_group_of_operations(const symmpostag *ops, int n, int *number, int *setting);

// Whether two operations are equal, translations compared modulo 1.
bool same_operation(const symmpostag &a, const symmpostag &b);

// The axis setting (2 to 6) in which setting `setting` of orthorhombic group
// `group` writes its axes (7 to 12 count the same axes for origin choice
// 2); 0 for the standard axes and for every other group.
int orthorhombic_axis_setting(int group, int setting);

// Operation `s` of the standard axes as axis setting k writes it:
// R' = P^-1 R P, t' = P^-1 t (P of axis_setting_matrix), t' in [0, 1).
symmpostag operation_in_axis_setting(const symmpostag &s, int k);

// The symbol of cCellX's group in its setting, as the summary and the CIF
// export name it: for an orthorhombic group in an axis setting the
// setting's own symbol of "spgro.dat" (P b n m for setting 3 of P n m a),
// else cCellX.SGname.
void setting_symbol(char *out, int cap);

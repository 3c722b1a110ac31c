// CIF reader: the first data block of a CIF file into the model records
// (title, cell, space group, atoms with displacement parameters).
#pragma once

// 0 read; -1 failed (unknown space group, too many atoms or operations).
// `phase` is accepted for the dispatch and not used.
int readCIFfile(char *path, int phase);

// A number with its standard uncertainty in parentheses: 5.43(12) gives 5.43
// and 0.12, 90(1) gives 90 and 1, 10.5 gives 10.5 and 0. The whole text must
// be a number of CIF's grammar (a sign, digits with at most one point, an
// exponent with digits, then at most an s.u. of digits in parentheses): a
// text that is none (0,3048, 1e, 0x10, 0.3048.5), or a number beyond the
// float range, leaves both values unchanged and gives false.
bool cif_value_su(const char *text, float *value, float *su);

// Compact forms of a Hermann-Mauguin symbol value (quotes, blanks between
// parts and an origin or axes suffix ":2", ":H", ":R" allowed). `full` joins
// the parts as written; `reduced` drops the explicit 1s of a full symbol
// (P 1 21/c 1 -> P21/c). `suffix` gets the character after ':' (in upper
// case) or that of a last word S, Z, H or R in either case (S as 1, Z as 2),
// or 0;
// `unique_c` is set for a full monoclinic symbol with unique axis c
// (P 1 1 21/b). Returns the lattice letter, or 0 when the value is empty.
char cif_symbol_forms(const char *value, char *full, char *reduced, int cap, char *suffix,
                      bool *unique_c);

// One symmetry operation text such as "-x+1/2, y, -z+1/2" into a rotation
// (stored by columns, as in symmpostag) and a translation reduced to [0, 1).
// False when a component cannot be read.
bool cif_parse_operation(const char *text, int r[9], float t[3]);

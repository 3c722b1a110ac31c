// Bonds between the displayed atoms: classification of the bond
// specifications, coordination numbers, the distance search, bonds taken
// from a molecule's connection lists, and the hydrogen-bond marks.
#pragma once

#include <string_view>

// Gives every bond specification of search mode -1 its mode and flags.
void get_bond_search_mode();

// Coordination number of every asymmetric-unit atom: the neighbour count of
// the first displayed atom of that site that has neighbours.
void CalcCN();

// Rebuilds bAtom and the neighbour lists of m from the bond specifications.
void searchBonds();

// Rebuilds bAtom from the neighbour lists that a molecule reader left, and
// bini from the bonds found. unique 1 skips pairs already in the table.
void bonds_for_molecule(int unique);

// Marks bonds to H or D ('b') and long ones as hydrogen bonds ('h');
// returns the number of hydrogen bonds.
int search_hydr_bond();

// 1 when bAtom holds a bond between displayed atoms a and b, in either order.
int checkBondsDub(int a, int b);

// Bond-specification symbol with one leading blank skipped, bounded by the
// field size.
std::string_view bond_symbol(const char *field, int cap);

// Element symbol of displayed atom i (empty when its site is unknown).
std::string_view element_of_atom(int i);

// How often a bond search has found the bond table full (a search stops
// adding bonds there).
int bond_table_full_count();

// Prints the framed capacity block of the named limit.
void report_named_limit(const char *what, const char *count_name, int count, const char *limit_name, int limit);

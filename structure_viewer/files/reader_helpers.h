// Line and field helpers shared by the structure-file readers, and the steps
// that every reader takes around its own parsing (atom limit, default bond
// specification, the P 1 identity, bounded text fields).
#pragma once

#include <cstddef>
#include <cstdio>

#include "line_reader.h"

// The stream of the structure file being read. A reader opens its file into
// it and closes it before it returns; nothing else uses it meanwhile.
extern FILE *WinStream;
// The block of the file that a keyword-driven reader is in (0 none).
extern int controlID;
// Set when a structure file was closed after a read of it had failed (a
// folder opened as a file, an I/O error): what was read of it is not the
// file. readdata clears it before a reader runs and refuses the file when
// it is set afterwards.
extern bool structure_read_error;

// Reads and drops `count` lines; the end of the file ends the skipping.
void skipLines(FILE *f, int count);
void skipLinesB(FILE *f, int count);
// Reads one character; non-null exactly when it was CR or LF.
char *checkLine(FILE *f);
// Opens `path` for reading into WinStream and returns the stream.
FILE *checkFileFormat(const char *path);
int strlens(const char *s);
int strcspns(const char *s, const char *set);
// 1 when the line holds no ASCII letter or digit or begins with '#'.
int checkEmptyLine(const char *line);

// The symbol's leading letters, one or two of them and in any case, name an
// element (H to Og, or D for deuterium): Fe, FE, Fe3, O- and D do; X, Du,
// Q, Xx, Wat and an empty symbol do not.
bool names_element(const char *symbol);

// What kind of text a file gives for an atom's element, where the rule
// differs: a type symbol, an atom label or name, a POTCAR name (symbol),
// or a PDB atom name of four columns read without element columns.
enum class ElementText { symbol, pdb_name };

// The element that a file's text names, for every reader: into `element`
// as the element table spells it (SI, si give Si), and true. Leading blanks
// and digits are passed (1Ca is Ca). Wat, WAT, Wat1 are water's oxygen; the
// two letters name the element when they do (CA is calcium, FeM1 iron),
// else the first letter with a site letter after it (OW1 and Ob1 are O, HN1
// H, DW1 deuterium); what follows the letters is no part of them (Fe3+,
// Si', C(1), Fe_pv, H.75). A dummy atom (Du, DU, Du+, DUM), a word (two
// letters of an element and a small one: Hoh, Carbon), and letters that name no element (Q, X2, Xx3, Zz,
// LP, *) give false, with `element` holding the symbol as the file writes
// it (at most 3 characters; empty when the text has no letters), for the
// line that leaves the atom out. A PDB atom name keeps PDB's column rule
// (" CA " carbon, "CA  " calcium, "HG11" hydrogen) before the general one.
bool element_of_text(const char *text, char element[4], ElementText kind = ElementText::symbol);
// The element of an atomic number of the element table into `element`, and
// true; 0 is the dummy X (false, to be left out); another number leaves
// `element` empty (false).
bool element_of_atomic_number(int z, char element[4]);

// Element symbol of atom i (0 <= i < MAX_ATOMS_IN_ASYMM) from its label, by
// element_of_text.
void get_atom_symbol(int i, const char *label);
// Lowers A, B, C, D, N, M in place; returns the length.
int Up2Lo(char *s);
// Short form of a blank-separated space-group symbol into cCellX (symbol and
// setting 1): the unique-axis 1s after the lattice letter and a closing 1
// after m, a, c, n, d or 1 dropped (P 1 1 21/m gives P 21/m, P 1 21/c 1
// gives P 21/c 1).
void get_spgr_name(const char *symbol);
// Cell lengths and alpha, and beta and gamma, with their s.u. from fixed
// columns of a line.
void get_a_b_c_alpha(const char *line);
void get_Beta_Gamma(const char *line);
// The text of columns first..last (counted from 1) of a line, as much of it as
// the line and `cap` hold.
void column_text(const char *line, int first, int last, char *out, std::size_t cap);
// The number in columns first..last into *value when they hold a finite one
// (blanks around it allowed); otherwise *value is left as it was.
void read_float_columns(const char *line, int first, int last, float *value);
// The text is one number and nothing else (blanks around it allowed); the
// number goes into `value`.
bool one_number(const char *text, float &value);
// Tests and reads an AMSCD cell line: 1 when it is not one, else the result
// of get_space_group_for_AMC on its symbol.
int check_is_cell_for_AMC(const char *line);
// Blank-separated symbol of an AMSCD compact symbol into cCellX (its reader).
int get_space_group_for_AMC(char *symbol);

// ---- common reader steps ----

// Copies at most cap - 1 characters of src into dst and terminates it.
void copy_field(char *dst, std::size_t cap, const char *src);
// Removes trailing CR and LF characters.
void strip_line_end(char *s);
// Prints the framed "Number of Atoms out of range" block with `count`.
void report_atoms_out_of_range(int count);
// Prints the framed "Number of Symmetry Operations out of range" block.
void report_symmetry_out_of_range(int count);
// Prints the framed "Number of Atom Types out of range" block with `count`.
void report_types_out_of_range(int count);
// Gives atom record i defined starting values: empty label and element,
// occupancy 1, coordinates, standard uncertainties and displacement values 0,
// colours unset. Notes where WinStream stands, the end of the line that
// gives the atom for a reader that reads it line by line (atom_line_end).
void reset_atom_record(int i);
// The offset in the file just past the line that gave atom record i, as
// reset_atom_record noted it; -1 when the reader read the atom otherwise.
long atom_line_end(int i);
// Notes `end` as that offset of atom record i (a reader that moves or
// copies atom records).
void set_atom_line_end(int i, long end);
// Space group "P 1" (or the symbol given) number 1 setting 1, lattice 'P',
// with the identity as the only operation.
void set_P1_identity(const char *symbol);
// When def_search_bond is 1: one bond specification XX-XX of search mode 2
// from 0 to def_mol_bond.
void add_default_bond_spec();
// The cell of cCellX has a shape (cell_shape_fault, the test both viewers
// make); otherwise prints why, naming the values, and returns false.
bool check_cell_or_report();

// Opens `path` for reading into WinStream. When it cannot, prints "The file
// (path) was not opened" and returns nullptr.
FILE *open_structure_file(const char *path);
// Closes `f`, a structure file that a reader opened, and returns `result`;
// when a read of it had failed, sets structure_read_error and returns -1.
int close_read_file(FILE *f, int result);
// Closes `f` (the stream opened into WinStream) as close_read_file does and
// clears WinStream.
int close_structure_file(FILE *f, int result);
// Closes WinStream when it is open, clears it and returns `result`.
int close_structure_file(int result);

// One part of a compact space-group symbol from p on, blank-free, into out:
// a glide letter, or an axis with optional sign, screw suffix and mirror
// (/f). The screw suffix is `screw_mark` followed by the digit and
// `screw_width` - 1 characters in all (AMSCD "_2": '_', 2; MINCRYST "(2)":
// '(', 3); only the digit is kept. p is left after the part.
void compact_symbol_part(const char *&p, char *out, std::size_t cap, char screw_mark, int screw_width);

// The symbol of cCellX as the file wrote it, then in the table's short form
// (P 1 21/c 1 is kept there as P 21/c). Returns the lookup's flag; nPos
// stays 0 and the symbol as written when neither is known.
int lookup_symbol_with_short_form();

// The model style a file names (1 ball-and-stick .. 5 stick) into MODL; a
// number outside 1..5 is not taken (the style stays as it was) and a note
// says so.
void set_model_style(int style);

// Cell lengths and angles of cCellX, with their standard uncertainties 0.
void set_cell_without_su(float a, float b, float c, float alpha, float beta, float gamma);

// Inverse of M as its adjugate divided by `det` (the determinant of M).
void inverse_by_adjugate(const double M[3][3], double det, double inv[3][3]);

// Displayed atom i as the untransformed copy of atom record i: its site,
// coordinates, identity operation, no translation, shown, no spin (unit z
// spin vector). The rest of the displayed atom is left to the reader.
void show_record_as_displayed_atom(int i);

// What the molecule readers share: the start of a read, connection lists of
// the displayed atoms taken from the file, and the cubic box cell in which a
// molecule is stored as a P 1 structure.
#pragma once

#include <cstdio>

#include "model_records.h"

// Chain terminators of the PDB file being read: the serial numbers of its
// TER records in file order, and their count.
constexpr int MAX_CHAIN_TERMINATORS = 3000;
extern int line_shift[MAX_CHAIN_TERMINATORS];
extern int num_shift;

// Atom number (from 1) that a PDB serial number stands for, counting atoms
// only: each TER record before the atom took a serial number of its own.
int _get_shift_num(int serial);

// Smallest distance between an atom and a face of a molecule's box, Å. The
// box ending widens it to the default bond search distance or the longest
// bond of the file when either is longer, so no atom lies on a face and a
// scene file written from the molecule reads back without periodic copies
// on the opposite faces or bonded across them.
constexpr float MOLECULE_BOX_MARGIN = 0.5f;

// Per-axis minimum of the raw coordinates, kept while the atoms are read.
struct MoleculeExtent {
    float min[3];
    explicit MoleculeExtent(float start) : min{start, start, start} {}
    void note(float x, float y, float z);
};

// The extent of the atoms of lAtom as they now are: for a reader whose
// atoms were left out after it noted them.
MoleculeExtent extent_of_atoms();

// Starts a molecule read: empty atom count, no file bonds, and the displayed
// atoms that the reader may name in connection lists without neighbours or
// partner marks.
void begin_molecule_read();

// Resets atom record i for a molecule (occupancy 1, s.u. and displacement
// values 0, empty label and element).
void begin_molecule_atom(int i);

// Appends atom `second` to the neighbour list of atom `first` and marks it as
// a bond partner. Both are atom numbers from 1 as the file gives them and
// must lie in 1..count (checked before any arithmetic on them, so that any
// number a file holds is safe); otherwise the message names them and the
// result is -1. A list that already holds the atom gets nothing when
// `skip_duplicate` is set (result 0); a list that is full keeps its
// MAX_NEIGHBOURS entries, the first overflow of a read is reported, and the
// result is 0. 1 when the entry was added.
int add_molecule_neighbour(int first, int second, int count, bool skip_duplicate);

// Prints the message of a file that ends before its announced records and
// closes WinStream; returns -1.
int refuse_truncated(const char *what, int read, int announced);

// The number (from 1) of the line that was read last from `f`, counted from
// the line ends (LF, CR or CR LF) before the stream's position; the
// position is kept. 0 when the position is not known.
int line_number_read(FILE *f);

// Prints that the line just read from WinStream, an atom line of a
// `file_kind` ("MOLDA file"), holds fewer than three coordinates, closes
// WinStream and returns -1: an atom is not placed with a made-up value.
int refuse_short_atom_line(const char *file_kind);

// Reads x, y and z of `a` from the fields f[first], f[first + 1] and
// f[first + 2] of a line split into `nf` fields; false when any of the three
// is missing or no number.
bool three_coordinates(char *const *f, int nf, int first, atomtypetag &a);

// The box steps common to the molecule readers: refuses a structure without
// atoms; shifts every axis by the absolute value of its minimum; makes the
// cubic edge `factor` times the largest absolute shifted coordinate (at least
// `max_start`), widened when needed so that every atom keeps `margin` Å
// from the faces (margin > 0) or so that the edge is not below
// 2 * MOLECULE_BOX_MARGIN (margin 0); rebuilds the labels; stores
// the P 1 cell; turns the coordinates into fractions centred at 0.5 on each
// axis. 0, or -1 after a message when there is no atom.
int place_molecule_in_box(const MoleculeExtent &extent, float max_start, float factor, float margin);

// The molecule box ending of the Chem3D, molfile, MOLDA and PDB readers
// (of the file `path`): the atoms whose symbol names no element left out
// with their bonds (leave_out_atoms_naming_no_element), so that the box
// fits the atoms that remain; place_molecule_in_box, then the displayed atoms m from lAtom (keeping the
// connection lists the reader built), the drawing range 0..1, and the
// default bond specification when the file named no bonds.
int finish_molecule_box(const char *path, const MoleculeExtent &extent, float max_start);

// Splits `line` in place at runs of comma, blank, tab, CR and LF; stores at
// most `cap` field pointers and returns how many were stored.
int split_molecule_fields(char *line, char **fields, int cap);

// The leading count line of a molecule file, read from WinStream into
// `line`: its number, 0 when it gives none or a negative one. A count above
// MAX_ATOMS_IN_ASYMM or beyond the range of int is reported and closes
// WinStream; the result is then -1.
int read_atom_count_line(char *line, int cap);

// Whether the box of a grid holds apart what the file places apart, checked
// on the Cartesian positions of lAtom (Å) before they become fractions of
// the box whose corner is `corner` and whose edges are `len` (Å). The crystal
// builder tells positions apart only to BUILDER_LOOSE_TOL of an edge on some
// axis (it neither bonds nor tells apart two atoms closer than that in every
// fraction), and takes a position within BUILDER_BOX_TOL of a face for one on
// it, with images on the opposite faces. Both tolerances are fractions of an
// edge, so they reach any atom near enough in a box of any size; but the
// builder makes no bond shorter than BUILDER_BOND_FLOOR Å, and an atom closer
// than that to a face, or to another atom, is built as in any crystal. A box
// so large that two atoms farther apart in the file, or an atom farther off a
// face, fall within those tolerances would show the molecule as one point or
// on the corners of its cell; it is refused with a message naming the box,
// the file it came from and the atoms.
bool box_holds_atoms_apart(const float corner[3], const float len[3], const char *grid_file);

// The same for the cell of the three vectors v (rows, Å) with the atoms of
// lAtom at the fractional places frac (three per atom); in a periodic cell the places count
// modulo 1. `axes` names the three axes in the messages.
bool cell_holds_atoms_apart(const double v[3][3], const double *frac, bool periodic, const char *axes,
                            const char *grid_file);

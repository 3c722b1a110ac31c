// MOLDA molecule file: a title line, the atom count, one line per atom with
// x y z in Å and the atomic number, the bond count and one line per bond
// (first atom, second atom, bond order). Each bond is listed once.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "bond_search.h"
#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"

namespace {
constexpr int kLineCap = 90;
constexpr int kMaxFields = 8;

// A count as fscanf's "%i\n" reads it: the number, then the white space and
// line ends after it. 1 read, 0 none, -1 beyond int (reported).
int read_count(FILE *f, int &count, const char *field)
{
    const int got = read_int_word(f, count, field, 0);
    if (got != 1) return got;
    int c;
    // Blank lines are eaten too, so the next get_line starts at the first record and not at the
    // rest of the count line. The character that ends the run belongs to that record and goes
    // back.
    while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
    }
    if (c != EOF) std::ungetc(c, f);
    return 1;
}
}  // namespace

int readMOLDAfile(char *path)
{
    // Runs before the file is opened, so a path that cannot be opened still leaves no atoms or
    // neighbour lists from an earlier molecule.
    begin_molecule_read();
    if (open_structure_file(path) == nullptr) return -1;
    char line[kLineCap];
    get_line(line, kLineCap, WinStream);
    strip_line_end(line);
    copy_field(Title, sizeof Title, line);

    int atoms = 0;
    const int got_atoms = read_count(WinStream, atoms, "atom count");
    if (got_atoms < 0) return close_structure_file(-1);
    // A missing or negative count goes on as zero atoms; the file is refused later, since
    // finish_molecule_box accepts no empty structure.
    if (got_atoms == 0 || atoms < 0) atoms = 0;
    if (atoms > MAX_ATOMS_IN_ASYMM) {
        nAtom = atoms;
        report_atoms_out_of_range(atoms);
        return close_structure_file(-1);
    }
    MoleculeExtent extent(10000.0f);
    // Declared outside the loop, so a line of three fields takes the atomic number used for the
    // atom before it: after a line with 8, "1.0 2.0 3.0" gives another 8. On the first line it
    // gives 6, carbon.
    int z = 6;
    for (int i = 0; i < atoms; ++i) {
        if (lines_ended(WinStream)) return refuse_truncated("atoms", i, atoms);
        get_line(line, kLineCap, WinStream);
        char *f[kMaxFields];
        const int nf = split_molecule_fields(line, f, kMaxFields);
        if (nf == 0) return refuse_truncated("atoms", i, atoms);
        begin_molecule_atom(i);
        atomtypetag &a = lAtom[i];
        if (!three_coordinates(f, nf, 0, a)) return refuse_short_atom_line("MOLDA file");
        const int got_z = nf >= 4 ? read_int_word(f[3], z, "atomic number", 0) : 0;
        if (got_z < 0) return close_structure_file(-1);
        if (got_z == 1 && z == 0) z = 6;
        if (z < 1 || z > NUM_ELEMENTS) {
            std::printf("Atom %i has the atomic number %i, outside the element table (1 to %i)\n", i + 1, z,
                        NUM_ELEMENTS);
            return close_structure_file(-1);
        }
        copy_field(a.element, sizeof a.element, dPar[z - 1].symbol);
        copy_field(a.label, sizeof a.label, dPar[z - 1].symbol);
        // Moves on only when a record is complete, so a refusal at a later atom line leaves nAtom
        // at the number of atoms filled.
        nAtom = i + 1;
        extent.note(a.x, a.y, a.z);
    }

    int bonds = 0;
    const int got_bonds = read_count(WinStream, bonds, "bond count");
    if (got_bonds < 0) return close_structure_file(-1);
    if (got_bonds == 0 || bonds < 0) bonds = 0;
    if (bonds > MAX_NUM_OF_BONDS) {
        report_named_limit("Number of Bonds out of range", "mol_bond", bonds, "MAX_NUM_OF_BONDS",
                           MAX_NUM_OF_BONDS);
        return close_structure_file(-1);
    }
    mol_bond = bonds;
    for (int b = 0; b < bonds; ++b) {
        if (lines_ended(WinStream)) return refuse_truncated("bonds", b, bonds);
        get_line(line, kLineCap, WinStream);
        char *f[kMaxFields];
        int first = 0, second = 0;
        const int nf = split_molecule_fields(line, f, kMaxFields);
        if (nf == 0) return refuse_truncated("bonds", b, bonds);
        // The reads are chained so that got_second is 1 only when both numbers were read; a line
        // of one field ends at the same message. The bond order is not read.
        const int got_first = nf < 2 ? 0 : read_int_word(f[0], first, "bonded atom number", 0);
        const int got_second = got_first != 1 ? 0 : read_int_word(f[1], second, "bonded atom number", 0);
        if (got_first < 0 || got_second < 0) return close_structure_file(-1);
        if (got_second != 1) {
            std::printf("Bond line %i of the file names no two atoms\n", b + 1);
            return close_structure_file(-1);
        }
        // Only -1 refuses the file. A full neighbour list gives 0 and reading goes on without that
        // bond; a repeated bond line adds a second entry.
        if (add_molecule_neighbour(first, second, atoms, false) < 0) return close_structure_file(-1);
    }
    close_structure_file(WinStream, 0);
    // The start value lies below every absolute coordinate, so the box edge comes from the atoms
    // and the margin alone.
    return finish_molecule_box(path, extent, -100000.0f);
}

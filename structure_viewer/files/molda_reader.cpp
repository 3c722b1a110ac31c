// MOLDA molecule file: a title line, the atom count, one line per atom with
// x y z in Å and the atomic number, the bond count and one line per bond
// (first atom, second atom, bond order). Each bond is listed once.
#include <cstdio>
#include <cstring>

#include "bond_search.h"
#include "format_table.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"

namespace {
constexpr int kLineCap = 90;
constexpr int kMaxFields = 8;
}  // namespace

int readMOLDAfile(char *path)
{
    begin_molecule_read();
    if (open_structure_file(path) == nullptr) return -1;
    char line[kLineCap];
    get_line(line, kLineCap, WinStream);
    strip_line_end(line);
    copy_field(Title, sizeof Title, line);

    int atoms = 0;
    if (std::fscanf(WinStream, "%i\n", &atoms) != 1 || atoms < 0) atoms = 0;
    if (atoms > MAX_ATOMS_IN_ASYMM) {
        nAtom = atoms;
        report_atoms_out_of_range(atoms);
        return close_structure_file(-1);
    }
    MoleculeExtent extent(10000.0f);
    int z = 6;
    for (int i = 0; i < atoms; ++i) {
        if (lines_ended(WinStream)) return refuse_truncated("atoms", i, atoms);
        get_line(line, kLineCap, WinStream);
        char *f[kMaxFields];
        const int nf = split_molecule_fields(line, f, kMaxFields);
        if (nf == 0) return refuse_truncated("atoms", i, atoms);
        begin_molecule_atom(i);
        atomtypetag &a = lAtom[i];
        float *xyz[3] = {&a.x, &a.y, &a.z};
        int coordinates = 0;
        for (int k = 0; k < 3 && k < nf; ++k) coordinates += std::sscanf(f[k], "%f", xyz[k]) == 1 ? 1 : 0;
        if (coordinates < 3) return refuse_short_atom_line("MOLDA file");
        if (nf >= 4 && std::sscanf(f[3], "%i", &z) == 1 && z == 0) z = 6;
        if (z < 1 || z > NUM_ELEMENTS) {
            std::printf("Atom %i has the atomic number %i, outside the element table (1 to %i)\n", i + 1, z,
                        NUM_ELEMENTS);
            return close_structure_file(-1);
        }
        copy_field(a.element, sizeof a.element, dPar[z - 1].symbol);
        copy_field(a.label, sizeof a.label, dPar[z - 1].symbol);
        nAtom = i + 1;
        extent.note(a.x, a.y, a.z);
    }

    int bonds = 0;
    if (std::fscanf(WinStream, "%i\n", &bonds) != 1 || bonds < 0) bonds = 0;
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
        if (nf < 2 || std::sscanf(f[0], "%i", &first) != 1 || std::sscanf(f[1], "%i", &second) != 1) {
            std::printf("Bond line %i of the file names no two atoms\n", b + 1);
            return close_structure_file(-1);
        }
        if (add_molecule_neighbour(first, second, atoms, false) < 0) return close_structure_file(-1);
    }
    close_structure_file(WinStream, 0);
    return finish_molecule_box(extent, -100000.0f);
}

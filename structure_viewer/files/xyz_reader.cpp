// XMol xyz file: the atom count, a comment line and one line per atom with
// its element and x y z in Å. The molecule is stored in a P 1 box half as
// wide again as itself and built like a crystal; bonds are found by distance.
#include <cstdio>
#include <cstring>

#include "format_table.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"
#include "shell_services.h"

namespace {
constexpr int kLineCap = 90;
}  // namespace

int readXYZfile(char *path)
{
    nAtom = 0;
    if (open_structure_file(path) == nullptr) return -1;
    char line[kLineCap];
    const int count = read_atom_count_line(line, kLineCap);
    if (count < 0) return -1;
    get_line(line, kLineCap, WinStream);
    char word[kLineCap];
    if (checkEmptyLine(line) == 1 || std::sscanf(line, "%89s", word) != 1)
        copy_field(Title, sizeof Title, "XYZ file");
    else
        copy_field(Title, sizeof Title, word);

    MoleculeExtent extent(100000.0f);
    for (int i = 0; i < count; ++i) {
        if (lines_ended(WinStream)) return refuse_truncated("atoms", i, count);
        get_line(line, kLineCap, WinStream);
        reset_atom_record(i);
        atomtypetag &a = lAtom[i];
        char el[kLineCap] = {};
        const int got = std::sscanf(line, "%89s %f %f %f", el, &a.x, &a.y, &a.z);
        if (got < 1) return refuse_truncated("atoms", i, count);
        if (got < 4) return refuse_short_atom_line("XYZ file");
        // A symbol with a number after it (C12) keeps its letters.
        for (char *d = std::strpbrk(el, "0123456789"); d; d = std::strpbrk(el, "0123456789")) {
            *d = '\0';
        }
        element_of_text(el, a.element);
        nAtom = i + 1;
        extent.note(a.x, a.y, a.z);
    }
    close_structure_file(WinStream, 0);
    // The box fits the atoms that remain when some name no element.
    if (leave_out_atoms_naming_no_element(path, false) > 0) extent = extent_of_atoms();

    // A small molecule in a box of 1.5 times its size would meet its own
    // periodic copies within the bond search distance, and the crystal build
    // would chain them; the box keeps that distance from every face.
    const float margin = def_mol_bond > MOLECULE_BOX_MARGIN ? def_mol_bond : MOLECULE_BOX_MARGIN;
    if (place_molecule_in_box(extent, -100000.0f, 1.5001f, margin) != 0) return -1;
    range[0] = range[2] = range[4] = 0.0f;
    range[1] = range[3] = range[5] = 0.9f;
    add_default_bond_spec();
    return 0;
}

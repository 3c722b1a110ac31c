// Chem3D Cartesian coordinate file: the atom count, then one line per atom
// with element, serial, x y z in Å, a type code and the serials of the atoms
// bonded to it. Each bond is listed from both ends.
#include <cstdio>
#include <cstring>

#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"

namespace {
constexpr int kLineCap = 90;
constexpr int kMaxFields = 8 + MAX_NEIGHBOURS * 2;
}  // namespace

int readChem3Dfile(char *path)
{
    begin_molecule_read();
    if (open_structure_file(path) == nullptr) return -1;
    char line[kLineCap];
    const int count = read_atom_count_line(line, kLineCap);
    if (count < 0) return -1;
    MoleculeExtent extent(100000.0f);
    for (int i = 0; i < count; ++i) {
        if (lines_ended(WinStream)) return refuse_truncated("atoms", i, count);
        get_line(line, kLineCap, WinStream);
        char *f[kMaxFields];
        const int nf = split_molecule_fields(line, f, kMaxFields);
        if (nf == 0) return refuse_truncated("atoms", i, count);
        begin_molecule_atom(i);
        atomtypetag &a = lAtom[i];
        element_of_text(f[0], a.element);
        if (!three_coordinates(f, nf, 2, a)) return refuse_short_atom_line("Chem3D file");
        nAtom = i + 1;
        for (int k = 6; k < nf; ++k) {
            int serial;
            const int got = read_int_word(f[k], serial, "bonded atom's serial", 0);
            if (got < 0) return close_structure_file(-1);
            if (got == 0) break;
            const int r = add_molecule_neighbour(i + 1, serial, count, false);
            if (r < 0) return close_structure_file(-1);
            mol_bond += r;
        }
        extent.note(a.x, a.y, a.z);
    }
    close_structure_file(WinStream, 0);
    if (finish_molecule_box(path, extent, -100000.0f) != 0) return -1;
    copy_field(Title, sizeof Title, "Chem3D_File");
    return 0;
}

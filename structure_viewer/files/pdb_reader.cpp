// PDB file: ATOM and HETATM records give the atoms, TER records end chains
// (each takes a serial number of its own), CONECT records give the bonds,
// named from both ends. Every other record, the cell of CRYST1 too, is
// passed over; the atoms of all MODEL sections are read one after another.
#include <cfloat>
#include <cmath>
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
constexpr int kMaxFields = 45;


// Character of the record at `column` (from 1, counted from where the
// record name begins); 0 beyond its end.
char column_char(const char *record, std::size_t len, int column)
{
    const std::size_t at = static_cast<std::size_t>(column - 1);
    return at < len ? record[at] : '\0';
}

// Element symbol of an atom record: columns 77-78, else from the atom name
// (its first capital letter up to the next digit).
void element_of_record(const char *record, std::size_t len, atomtypetag &a)
{
    const char c77 = column_char(record, len, 77), c78 = column_char(record, len, 78);
    char sym[4] = {};
    if (c77 != '\0' && c77 != ' ') {
        sym[0] = c77;
        if (c78 != '\0' && c78 != ' ') sym[1] = c78;
    } else if (c77 == ' ' && c78 != '\0' && c78 != ' ') {
        sym[0] = c78;
    } else {
        const char *p = a.label;
        while (*p && !(*p >= 'A' && *p <= 'Z')) ++p;
        std::size_t n = 0;
        while (*p && !(*p >= '0' && *p <= '9') && n + 1 < sizeof sym) sym[n++] = *p++;
    }
    copy_field(a.element, sizeof a.element, sym);
}

void read_atom_record(const char *record, int i, MoleculeExtent &extent)
{
    begin_molecule_atom(i);
    atomtypetag &a = lAtom[i];
    const std::size_t len = std::strlen(record);
    char word[kLineCap];
    if (len > 12 && std::sscanf(record + 12, "%89s", word) == 1)
        copy_field(a.label, sizeof a.label, word);
    else
        copy_field(a.label, sizeof a.label, "A");
    float occ = 0.0f;
    int got = 0;
    if (len > 30) got = std::sscanf(record + 30, "%f %f %f %f", &a.x, &a.y, &a.z, &occ);
    a.occ = (got < 4 || std::fabs(occ) < FLT_EPSILON) ? 1.0f : occ;
    element_of_record(record, len, a);
    extent.note(a.x, a.y, a.z);
}

// A CONECT record: the central atom, then the atoms bonded to it. A later
// record for the same atom continues its list; a partner it already holds
// is not added again. -1 after a message when a serial names no atom or
// lies beyond the range of int.
int read_connect_record(char *line)
{
    char *f[kMaxFields];
    const int nf = split_molecule_fields(line, f, kMaxFields);
    int serial;
    if (nf < 2) return 0;
    const int got = read_int_word(f[1], serial, "CONECT serial", 0);
    if (got <= 0) return got;
    const int k = _get_shift_num(serial);
    if (k < 1 || k > nAtom) {
        std::printf("CONECT record of serial %i names no atom of the file\n", serial);
        return -1;
    }
    for (int t = 2; t < nf; ++t) {
        int other;
        const int got_other = read_int_word(f[t], other, "CONECT serial", 0);
        if (got_other < 0) return -1;
        if (got_other == 0) break;
        const int j = _get_shift_num(other);
        if (add_molecule_neighbour(k, j, nAtom, true) < 0) {
            std::printf("CONECT record of serial %i names serial %i\n", serial, other);
            return -1;
        }
    }
    mol_bond += 1;
    return 0;
}
}  // namespace

int readPDBfile(char *path)
{
    begin_molecule_read();
    num_shift = 0;
    if (open_structure_file(path) == nullptr) return -1;
    MoleculeExtent extent(10000.0f);
    char line[kLineCap];
    while (!lines_ended(WinStream)) {
        get_line(line, kLineCap, WinStream);
        strip_line_end(line);
        if (checkEmptyLine(line) == 1) continue;
        const char *rec = std::strstr(line, "ATOM");
        if (!rec) rec = std::strstr(line, "HETATM");
        if (rec) {
            if (nAtom >= MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(nAtom + 1);
                return close_structure_file(-1);
            }
            read_atom_record(rec, nAtom, extent);
            ++nAtom;
            continue;
        }
        if (std::strstr(line, "CONECT")) {
            if (read_connect_record(line) < 0) return close_structure_file(-1);
            continue;
        }
        rec = std::strstr(line, "TER");
        if (rec) {
            int serial;
            // A TER record without a serial number takes none.
            if (std::strlen(rec) <= 6) continue;
            const int got = read_int_word(rec + 6, serial, "TER serial", 0);
            if (got < 0) return close_structure_file(-1);
            if (got == 0) continue;
            if (num_shift >= MAX_CHAIN_TERMINATORS) {
                report_named_limit("Number of Chain Terminators out of range", "num_shift", num_shift + 1,
                                   "MAX_CHAIN_TERMINATORS", MAX_CHAIN_TERMINATORS);
                return close_structure_file(-1);
            }
            line_shift[num_shift++] = serial;
        }
    }
    close_structure_file(WinStream, 0);
    if (finish_molecule_box(extent, -100000.0f) != 0) return -1;
    copy_field(Title, sizeof Title, "PDB File");
    return 0;
}

// MINCRYST records: a fixed header block (title on line 12, crystal system
// and space group on line 19), the "Lattice parameters" block and the atom
// table after "Co-ordinates,". Atoms are labelled per element in file order.
#include <cstdio>
#include <cstring>

#include "atom_kinds.h"
#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "space_groups.h"
#include "symmetry_ops.h"

namespace {

// Shared by the reader's line buffer and the calls that refill it. What get_line leaves in the
// buffer is all that the searches and sscanf calls see.
constexpr int kLineCap = 80;

// Skips lines up to and including the first that holds `what`.
bool skip_past(FILE *f, const char *what, char *line, int cap)
{
    // On success `line` still holds the matching line and the next read starts after it; on
    // failure the rest of the file has been consumed, so the blocks must be sought in file order.
    while (!lines_ended(f)) {
        get_line(line, cap, f);
        if (std::strstr(line, what)) return true;
    }
    return false;
}

}  // namespace

// 1 when the text names a crystal system.
int check_is_symmetry(char *text)
{
    static const char *const systems[] = {"Triclinic", "Monoclinic",  "Orthorhombic", "Tetragonal",
                                          "Hexagonal", "Rhomohedral", "Rhombohedral", "Cubic"};
    // The match is case-sensitive and may lie anywhere in the text, so the whole header line can
    // be passed in.
    for (const char *s : systems)
        if (std::strstr(text, s)) return 1;
    return 0;
}

// The blank-separated symbol of a compact one (without its lattice letter)
// into cCellX; returns its length.
int get_space_group_for_MINCR(char *s)
{
    // cCellX.lattice must be set before the call, since it becomes the first letter: lattice 'F'
    // with parts "d", "3" and "m" gives "F d 3 m".
    const char *p = s;
    char part[3][16];
    for (auto &pt : part) compact_symbol_part(p, pt, sizeof pt, '(', 3);
    char sym[64];
    std::snprintf(sym, sizeof sym, "%c %s %s %s", cCellX.lattice, part[0], part[1], part[2]);
    copy_field(cCellX.SGname, sizeof cCellX.SGname, sym);
    return static_cast<int>(std::strlen(cCellX.SGname));
}

// Returns 0 on success and -1 on failure. The title, cell and atoms go straight into the globals
// as they are read, so after a failure these may hold part of the new structure.
int readMINCRfile(char *path)
{
    FILE *f = open_structure_file(path);
    if (f == nullptr) return -1;
    std::rewind(f);
    char line[kLineCap];
    for (int n = 1; n <= 19; ++n) {
        if (lines_ended(f)) {
            std::printf("The MINCRYST file ended in its header\n");
            return close_structure_file(f, -1);
        }
        get_line(line, sizeof line, f);
        if (n == 12) {
            copy_field(Title, sizeof Title, line);
            strip_line_end(Title);
        }
    }
    if (check_is_symmetry(line) == 0) {
        std::printf("Line 19 of the MINCRYST file names no crystal system\n");
        return close_structure_file(f, -1);
    }
    char system[32] = "", symbol[32] = "";
    char lattice = 0;
    // The blank before %c skips spaces, so "Cubic Fd3m" and "Cubic F d3m" both give lattice 'F'
    // and symbol "d3m".
    if (std::sscanf(line, "%31s %c %31s", system, &lattice, symbol) != 3) {
        std::printf("Line 19 of the MINCRYST file names no space group\n");
        return close_structure_file(f, -1);
    }
    cCellX.lattice = lattice;
    get_space_group_for_MINCR(symbol);

    if (!skip_past(f, "Lattice parameters", line, kLineCap)) {
        std::printf("The MINCRYST file has no Lattice parameters block\n");
        return close_structure_file(f, -1);
    }
    skipLines(f, 1);
    float *len[3] = {&cCellX.a, &cCellX.b, &cCellX.c};
    float *ang[3] = {&cCellX.alpha, &cCellX.beta, &cCellX.gamma};
    for (int k = 0; k < 3; ++k) {
        get_line(line, sizeof line, f);
        char c1, c2, c3, c4, word[32];
        float l = 0, a = 0;
        // The first %c skips no blanks: in " a = 5.43 alpha = 90" it takes the leading blank, c2
        // and c3 take "a" and "=", and the two %f give 5.43 and 90. The values are stored only
        // when all seven fields convert.
        if (std::sscanf(line, "%c %c %c %f %31s %c %f", &c1, &c2, &c3, &l, word, &c4, &a) != 7) {
            std::printf("The cell line %d of the MINCRYST file was not read\n", k + 1);
            return close_structure_file(f, -1);
        }
        *len[k] = l;
        *ang[k] = a;
    }

    if (!skip_past(f, "Co-ordinates,", line, kLineCap)) {
        std::printf("The MINCRYST file has no Co-ordinates table\n");
        return close_structure_file(f, -1);
    }
    skipLines(f, 3);
    nAtom = 0;
    while (!lines_ended(f)) {
        get_line(line, sizeof line, f);
        if (checkEmptyLine(line) == 1) break;
        // Checked before the row is parsed, so lAtom is never indexed past its limit.
        if (nAtom >= MAX_ATOMS_IN_ASYMM) {
            report_atoms_out_of_range(nAtom + 1);
            return close_structure_file(f, -1);
        }
        int serial = 0;
        float x = 0, y = 0, z = 0, iso = 0;
        char el[32] = "";
        const char *rest = line;
        const int got = read_int_word(line, serial, "atom serial", 10, &rest);
        if (got < 0) return close_structure_file(f, -1);
        // A row without a serial or its five further fields ends the table quietly, keeping the
        // atoms already read; only a negative result fails the whole read.
        if (got == 0 || std::sscanf(rest, "%f %f %f %f %31s", &x, &y, &z, &iso, el) != 5) break;
        // Counted only once the row has parsed, so nAtom covers complete rows alone.
        const int i = nAtom++;
        reset_atom_record(i);
        atomtypetag &a = lAtom[i];
        a.x = x;
        a.y = y;
        a.z = z;
        a.Biso = iso;
        element_of_text(el, a.element);
    }
    close_structure_file(f, 0);
    // The file is already closed here, hence the plain return.
    if (nAtom == 0) {
        std::printf("The MINCRYST file holds no atoms\n");
        return -1;
    }

    // Labels numbered per element in file order.
    set_atoms_name();
    Btype = 0;

    // Runs after the header has filled cCellX.SGname, and its result selects how XYZ_to_Matrix is
    // called.
    const int flag = lookup_symbol_with_short_form();
    XYZ_to_Matrix(flag);
    Check_Lattice_Type();
    return 0;
}

// FDAT and CSD records: fixed columns, the cell and coordinates written as
// integers with implied decimals. A first line with an upper-case letter is
// the FDAT variant, any other the CSD variant.
#include <cstdio>
#include <cstring>

#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "space_groups.h"
#include "symmetry_ops.h"

namespace {

constexpr int kLineCap = 90;

// Tests the ASCII range A to Z only. The reader uses it twice: on the first line to choose the
// variant, and in the CSD variant to find the line after which the coordinates start.
bool has_upper(const char *s)
{
    for (; *s; ++s)
        if (*s >= 'A' && *s <= 'Z') return true;
    return false;
}

// The text of columns [from, from + width) of a line (empty past its end).
void field(const char *line, std::size_t from, std::size_t width, char *out)
{
    const std::size_t len = std::strlen(line);
    std::size_t n = 0;
    // Columns count from 0. `out` needs room for width + 1 characters, since the terminator is
    // written after the copied ones.
    for (std::size_t k = from; k < from + width && k < len && line[k] != '\n'; ++k) out[n++] = line[k];
    out[n] = '\0';
}

// An integer of at most 7 columns: it always fits an int.
bool int_field(const char *line, std::size_t from, std::size_t width, int *v)
{
    char buf[16];
    field(line, from, width, buf);
    // A blank field and a failed read both give false, so callers that need to allow a blank must
    // supply their own default.
    return read_int_word(buf, *v, "fixed-column number") == 1;
}

// One atom of 27 columns: label, x, y, z (fractions times 100000).
bool read_atom(const char *chunk_line, std::size_t at, int i, float iso)
{
    reset_atom_record(i);
    atomtypetag &a = lAtom[i];
    char label[8];
    field(chunk_line, at, 5, label);
    char word[8] = "";
    // The scan drops the blanks around the label within its five columns; an all-blank label
    // leaves `word` empty, and the atom is refused below.
    std::sscanf(label, "%7s", word);
    int v[3];
    if (word[0] == '\0' || !int_field(chunk_line, at + 5, 7, &v[0]) || !int_field(chunk_line, at + 12, 7, &v[1]) ||
        !int_field(chunk_line, at + 19, 7, &v[2]))
        return false;
    copy_field(a.label, sizeof a.label, word);
    float *c[3] = {&a.x, &a.y, &a.z};
    for (int k = 0; k < 3; ++k) {
        // Five steps of one tenth place the implied decimal point: 12345 becomes about 0.12345.
        // The product is kept in long double and rounded to float once, at the end.
        long double x = v[k];
        for (int d = 0; d < 5; ++d) x *= static_cast<long double>(0.1f);
        *c[k] = static_cast<float>(x);
    }
    a.Biso = iso;
    element_of_text(word, a.element);
    return true;
}

}  // namespace

// Reads in file order: counts and flags, cell, coordinates, and only then builds the symmetry from
// the group number. Returns 0, or -1 after closing the file. The cell globals are overwritten
// before the atoms are read, so a late failure leaves them changed.
int readFDATfile(char *path)
{
    FILE *f = open_structure_file(path);
    if (f == nullptr) return -1;
    std::rewind(f);
    char head[kLineCap], line[kLineCap];
    get_line(head, sizeof head, f);
    const bool fdat = has_upper(head);
    int n1 = 0, n2 = 0;
    if (!int_field(head, 44, 3, &n1) || !int_field(head, 47, 3, &n2) || n1 < 0 || n2 < 0) {
        std::printf("The first line of the FDAT file gives no atom counts\n");
        return close_structure_file(f, -1);
    }
    // Each count comes from three columns, so the sum cannot overflow.
    if (n1 + n2 > MAX_ATOMS_IN_ASYMM) {
        report_atoms_out_of_range(n1 + n2);
        return close_structure_file(f, -1);
    }
    int cell_flag = 0, coord_flag = 0;
    if (!int_field(head, 56, 1, &cell_flag) || !int_field(head, 58, 1, &coord_flag)) {
        std::printf("The first line of the FDAT file gives no cell and coordinate flags\n");
        return close_structure_file(f, -1);
    }
    if (cell_flag == 0 || coord_flag == 0) {
        std::printf("The FDAT file gives no %s\n", cell_flag == 0 ? "cell" : "coordinates");
        return close_structure_file(f, -1);
    }
    const int count = n1 + n2;

    get_line(line, sizeof line, f);
    int value[6], decimals[6], su[6];
    float *cell[6] = {&cCellX.a, &cCellX.b, &cCellX.c, &cCellX.alpha, &cCellX.beta, &cCellX.gamma};
    float *cell_su[6] = {&cCellX.sa, &cCellX.sb, &cCellX.sc, &cCellX.salpha, &cCellX.sbeta, &cCellX.sgamma};
    // Three runs of columns describe the six cell values: the integers from column 0, one digit of
    // decimals each from column 36, and two-column uncertainties from column 42. Value 10234 with
    // 3 decimals and uncertainty 5 gives about 10.234 and 0.005. Blank decimals or uncertainties
    // count as 0, a blank value is an error.
    for (int k = 0; k < 6; ++k) {
        if (!int_field(line, 6 * k, 6, &value[k])) {
            std::printf("The cell line of the FDAT file is incomplete\n");
            return close_structure_file(f, -1);
        }
        if (!int_field(line, 36 + k, 1, &decimals[k])) decimals[k] = 0;
        if (!int_field(line, 42 + 2 * k, 2, &su[k])) su[k] = 0;
        float v = static_cast<float>(value[k]), s = static_cast<float>(su[k]);
        for (int d = 0; d < decimals[k]; ++d) {
            v *= 0.1f;
            s *= 0.1f;
        }
        *cell[k] = v;
        *cell_su[k] = s;
    }
    int group = 0;
    int_field(line, 60, 3, &group);
    cCellX.SGnum = group;

    if (fdat) {
        skipLines(f, 3);
    } else {
        // The line that ends this search is used up here; atoms are read from what follows it.
        bool found = false;
        while (!found && !lines_ended(f)) {
            get_line(line, sizeof line, f);
            found = has_upper(line);
        }
        if (!found) {
            std::printf("The CSD file ended before its coordinates\n");
            return close_structure_file(f, -1);
        }
    }

    // Atoms run down the columns, not along the lines: place j of full line L holds atom L + j *
    // F. With 7 atoms, F = 2 and r = 1: the lines hold atoms 0, 2, 4, then 1, 3, 5, then 6 alone.
    // Without a remainder L never reaches F, so no line counts as last.
    const int F = count / 3, r = count - 3 * F;
    for (int L = 0; L < F + (r > 0 ? 1 : 0); ++L) {
        if (!get_next_line(line, sizeof line, f)) {
            std::printf("The FDAT file ended before all %d atoms were read\n", count);
            return close_structure_file(f, -1);
        }
        const bool last = L == F;
        const int places = last ? r : 3;
        for (int j = 0; j < places; ++j) {
            const int i = last ? 3 * F + j : L + j * F;
            if (!read_atom(line, 27 * static_cast<std::size_t>(j), i, last ? 0.0f : 1.0f)) {
                std::printf("The coordinate line %d of the FDAT file is incomplete\n", L + 1);
                return close_structure_file(f, -1);
            }
        }
    }
    // Set only once every record is filled.
    nAtom = count;
    close_structure_file(f, 0);
    copy_field(Title, sizeof Title, fdat ? "FDAT File" : "CSD File");
    Btype = 0;

    nPos = 0;
    const int flag = get_group_name_and_XYZ();
    XYZ_to_Matrix(flag);
    Check_Lattice_Type();
    return 0;
}

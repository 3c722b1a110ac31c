// MDL molfile (V2000 layout): three header lines, the counts line, the atom
// block in fixed columns (x 1-10, y 11-20, z 21-30, symbol 32-34) or, in
// files written without them, in words, and the bond block, whose pairs name
// each bond once. Only the first molecule of the file is read.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "bond_search.h"
#include "format_table.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"

namespace {
constexpr int kLineCap = 90;


// A three-column count or atom number read as a number and truncated
// towards zero; what gives no number, or no number of int range, is -1.
int column_number(const char *line, int column)
{
    char field[4];
    column_text(line, column, column + 2, field, sizeof field);
    float v;
    if (std::sscanf(field, "%f", &v) != 1 || !std::isfinite(v) || std::fabs(v) > 1e9f) return -1;
    return static_cast<int>(v);
}

// The text is one atom symbol and nothing else; the symbol goes into `out`.
// The symbol field holds an element symbol or one of the query and pseudo
// symbols the format allows there (A, Q, L, LP, R#, D, T, all beginning with
// a letter, and '*', the unspecified atom); a symbol the element table does
// not know is left to the rule for unknown elements.
bool one_symbol(const char *text, char *out, std::size_t cap)
{
    char word[kLineCap];
    int used = 0;
    if (std::sscanf(text, "%89s%n", word, &used) != 1) return false;
    if (!std::isalpha(static_cast<unsigned char>(word[0])) && std::strcmp(word, "*") != 0) return false;
    for (const char *p = text + used; *p != '\0'; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    copy_field(out, cap, word);
    return true;
}

// One line of the atom block into the coordinates and element of atom
// record `a`; false when the line holds no atom. The fields are columns
// when they hold one (a number in each of columns 1-10, 11-20 and 21-30,
// column 31 blank, a symbol in 32-34): a coordinate may fill its ten
// columns, so that a minus sign or a digit of one field touches the next
// ("    0.7500-1234.0000"). A line written without the columns (" 0.0 0.0
// 0.0 O") is read by its words: three numbers and a symbol.
// A coordinate that is not finite is stored as read, for the molecule box
// to refuse with its message.
bool read_atom_line(const char *line, atomtypetag &a)
{
    float xyz[3];
    char field[kLineCap], symbol[4];
    bool columns = true;
    for (int k = 0; k < 3 && columns; ++k) {
        column_text(line, 1 + 10 * k, 10 + 10 * k, field, sizeof field);
        columns = one_number(field, xyz[k]);
    }
    if (columns) {
        column_text(line, 31, 31, field, sizeof field);
        column_text(line, 32, 34, field + 1, sizeof field - 1);
        columns = (field[0] == '\0' || field[0] == ' ') && one_symbol(field + 1, symbol, sizeof symbol);
    }
    if (!columns) {
        char words[4][kLineCap];
        if (std::sscanf(line, "%89s %89s %89s %89s", words[0], words[1], words[2], words[3]) != 4) return false;
        for (int k = 0; k < 3; ++k)
            if (!one_number(words[k], xyz[k])) return false;
        if (!one_symbol(words[3], symbol, sizeof symbol)) return false;
    }
    a.x = xyz[0];
    a.y = xyz[1];
    a.z = xyz[2];
    element_of_text(symbol, a.element);
    return true;
}
}  // namespace

int readMDLfile(char *path)
{
    begin_molecule_read();
    copy_field(Title, sizeof Title, "MDL molfile");
    if (open_structure_file(path) == nullptr) return -1;
    char line[kLineCap];
    get_line(line, kLineCap, WinStream);
    if (checkEmptyLine(line) == 0) {
        char word[kLineCap];
        if (std::sscanf(line, "%89s", word) == 1) copy_field(Title, sizeof Title, word);
    }
    skipLines(WinStream, 2);
    int line_no = 3;  // the lines read so far, for the messages

    int atoms = 0, bonds = 0;
    bool counts = false;
    while (!lines_ended(WinStream)) {
        get_line(line, kLineCap, WinStream);
        ++line_no;
        if (checkEmptyLine(line) == 1) continue;
        counts = true;
        break;
    }
    if (counts) {
        atoms = column_number(line, 1);
        bonds = column_number(line, 4);
        if (atoms < 0) atoms = 0;
        if (bonds < 0) bonds = 0;
    }
    if (atoms > MAX_ATOMS_IN_ASYMM) {
        nAtom = atoms;
        report_atoms_out_of_range(atoms);
        return close_structure_file(-1);
    }
    if (bonds > MAX_NUM_OF_BONDS) {
        report_named_limit("Number of Bonds out of range", "mol_bond", bonds, "MAX_NUM_OF_BONDS",
                           MAX_NUM_OF_BONDS);
        return close_structure_file(-1);
    }
    mol_bond = bonds;

    MoleculeExtent extent(10000.0f);
    for (int i = 0; i < atoms; ++i) {
        if (lines_ended(WinStream)) return refuse_truncated("atoms", i, atoms);
        get_line(line, kLineCap, WinStream);
        ++line_no;
        char word[2];
        if (std::sscanf(line, "%1s", word) != 1) return refuse_truncated("atoms", i, atoms);
        begin_molecule_atom(i);
        atomtypetag &a = lAtom[i];
        if (!read_atom_line(line, a)) {
            std::printf("Line %i of the molfile is no atom line: it holds neither three coordinates and a symbol "
                        "in their columns nor three numbers and a symbol as words\n",
                        line_no);
            return close_structure_file(-1);
        }
        nAtom = i + 1;
        extent.note(a.x, a.y, a.z);
    }
    for (int b = 0; b < bonds; ++b) {
        if (lines_ended(WinStream)) return refuse_truncated("bonds", b, bonds);
        get_line(line, kLineCap, WinStream);
        const int first = column_number(line, 1), second = column_number(line, 4);
        if (first < 0 && second < 0) return refuse_truncated("bonds", b, bonds);
        if (add_molecule_neighbour(first, second, atoms, false) < 0) return close_structure_file(-1);
    }
    close_structure_file(WinStream, 0);
    return finish_molecule_box(path, extent, 0.0f);
}

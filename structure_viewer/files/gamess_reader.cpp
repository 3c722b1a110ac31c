// GAMESS input: the atoms of the $DATA group, placed in the box of the grid
// whose header lies in the companion file of the same name with the
// extension "mmp". The result is a P 1 crystal whose cell is the grid box.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "atom_kinds.h"
#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"

namespace {
constexpr int kLineCap = 80;

// True when the line holds nothing but blanks and its end.
bool is_blank(const char *line)
{
    for (; *line; ++line)
        if (!std::strchr(" \t\r\n", *line)) return false;
    return true;
}

// Name of the grid file: the input path up to its last dot (in the file
// name itself), then "mmp"; a name without a dot gets ".mmp".
std::string companion_name(const char *path)
{
    std::string p(path);
    const std::size_t slash = p.find_last_of('/');
    const std::size_t dot = p.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return p + ".mmp";
    return p.substr(0, dot + 1) + "mmp";
}

// The atom name and x, y, z of an atom line "NAME CHARGE X Y Z"; false when
// the line holds no atom of three coordinates.
bool atom_line(const char *line, char (&name)[kLineCap], float (&xyz)[3])
{
    float charge;
    return std::sscanf(line, "%79s %f %f %f %f", name, &charge, &xyz[0], &xyz[1], &xyz[2]) == 5;
}

// Stores an atom read by atom_line as the next atom.
void add_atom(const char *name, const float (&xyz)[3])
{
    const int i = nAtom;
    reset_atom_record(i);
    atomtypetag &a = lAtom[i];
    copy_field(a.element, sizeof a.element, name);
    copy_field(a.label, sizeof a.label, name);
    a.x = xyz[0];
    a.y = xyz[1];
    a.z = xyz[2];
    a.Biso = 1.0f;
    ++nAtom;
}

// The words of a line (split at blanks, tabs and commas) into `w`, whose
// text `copy` holds; their count.
int words_of(const char *line, char (&copy)[kLineCap], char *(&w)[8])
{
    std::snprintf(copy, sizeof copy, "%s", line);
    return split_molecule_fields(copy, w, 8);
}

// What a card of an atom's basis announces. Without a $BASIS group GAMESS
// reads each atom's basis in $DATA, after the atom line and up to a blank
// line: shells ("S 3": the type, the number of primitives and at most a
// scale factor), each followed by its primitives one a line, or a basis by
// its name ("N31 6": the name, the number of Gaussians and scale factors;
// "TZV" alone). The number of primitive lines after the card (0 after a
// named basis); -1 when the line is no card; -2 when its count lies beyond
// the range of its field (reported).
int basis_card(const char *line)
{
    char copy[kLineCap];
    char *w[8];
    const int nw = words_of(line, copy, w);
    if (nw < 1 || nw > 6 || !std::isalpha(static_cast<unsigned char>(w[0][0]))) return -1;
    float v;
    for (int k = 1; k < nw; ++k)
        if (!one_number(w[k], v)) return -1;
    int count = 0;
    if (nw > 1) {
        const int got = whole_int_word(w[1], count, "number of Gaussians");
        if (got <= 0) return got < 0 ? -2 : -1;
    }
    const bool shell = w[0][1] == '\0' && std::strchr("SPDFGHILspdfghil", w[0][0]) != nullptr;
    if (!shell) return 0;
    return nw <= 3 && count >= 1 ? count : -1;
}

// Whether the line is a primitive of a shell: its number, its exponent and
// its one or two coefficients. -1 for a number beyond the range of its field
// (reported).
int primitive_line(const char *line)
{
    char copy[kLineCap];
    char *w[8];
    const int nw = words_of(line, copy, w);
    if (nw < 3 || nw > 4) return 0;
    float v;
    for (int k = 1; k < nw; ++k)
        if (!one_number(w[k], v)) return 0;
    int number = 0;
    return whole_int_word(w[0], number, "primitive number");
}

// Prints that the line just read, in the basis of atom `atom` (from 1), is
// `what`, closes WinStream and returns -1.
int refuse_basis_line(const char *what, int atom)
{
    std::printf("Line %i of the GAMESS input is %s of atom %i\n", line_number_read(WinStream), what, atom);
    return close_structure_file(-1);
}
}  // namespace

int readGAM_MMPfile(char *path)
{
    nAtom = 0;
    if (open_structure_file(path) == nullptr) return -1;
    char line[kLineCap];
    bool data = false;
    while (!lines_ended(WinStream)) {
        get_line(line, kLineCap, WinStream);
        if (std::strstr(line, "$DATA")) {
            data = true;
            break;
        }
    }
    if (!data) {
        std::printf("The file (%s) holds no $DATA group\n", path);
        return close_structure_file(-1);
    }
    get_line(line, kLineCap, WinStream);
    strip_line_end(line);
    copy_field(Title, sizeof Title, line);
    // The point-group line; a blank line follows it for every group but C1.
    get_line(line, kLineCap, WinStream);
    // The atom lines: one after the other, or each followed by the cards of
    // its basis and a blank line, which are passed over.
    bool in_basis = false;  // after an atom line, up to the next blank line
    int cards = 0;          // cards of the basis of the last atom
    while (!lines_ended(WinStream)) {
        get_line(line, kLineCap, WinStream);
        if (std::strstr(line, "END")) break;
        if (is_blank(line)) {
            in_basis = false;
            cards = 0;
            continue;
        }
        char name[kLineCap];
        float xyz[3];
        if (atom_line(line, name, xyz)) {
            if (nAtom >= MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(nAtom + 1);
                return close_structure_file(-1);
            }
            add_atom(name, xyz);
            in_basis = true;
            cards = 0;
            continue;
        }
        const int primitives = in_basis ? basis_card(line) : -1;
        if (primitives == -2) return close_structure_file(-1);
        if (primitives < 0) {
            if (cards == 0) return refuse_short_atom_line("GAMESS input");
            return refuse_basis_line("neither an atom line nor a card of the basis", nAtom);
        }
        ++cards;
        for (int p = 0; p < primitives; ++p) {
            get_line(line, kLineCap, WinStream);
            const int got = primitive_line(line);
            if (got < 0) return close_structure_file(-1);
            if (got == 0) return refuse_basis_line("not the next primitive of a shell in the basis", nAtom);
        }
    }
    set_atoms_name();
    close_structure_file(0);
    if (nAtom == 0) {
        std::printf("The $DATA group of (%s) holds no atoms\n", path);
        return -1;
    }

    const std::string grid = companion_name(path);
    if (!companion_file_or_report(grid.c_str(), "grid file of the input")) return -1;
    FILE *g = std::fopen(grid.c_str(), "r");
    if (!g) {
        std::printf("The file (%s) was not opened\n", grid.c_str());
        return -1;
    }
    char l1[kLineCap], l2[kLineCap], l3[kLineCap], l4[kLineCap];
    get_line(l1, kLineCap, g);
    get_line(l2, kLineCap, g);
    get_line(l3, kLineCap, g);
    get_line(l4, kLineCap, g);
    std::fclose(g);
    int n[3];
    float o[3], s[3];
    const char *p = l2;
    int counts = 0;
    for (int k = 0; k < 3 && counts == k; ++k) {
        const int got = read_int_word(p, n[k], "grid point count", 0, &p);
        if (got < 0) return -1;
        counts += got;
    }
    if (counts != 3 || std::sscanf(l3, "%f %f %f", &o[0], &o[1], &o[2]) != 3 ||
        std::sscanf(l4, "%f %f %f", &s[0], &s[1], &s[2]) != 3) {
        std::printf("The grid header (%s) gives no grid counts, origin and steps\n", grid.c_str());
        return -1;
    }
    // A negative step runs the grid down its axis from the origin: the box
    // is the one of the same grid stored upward from its low end, as RUMA
    // reads the grid file.
    float len[3];
    for (int k = 0; k < 3; ++k) {
        if (s[k] < 0.0f) {
            o[k] += s[k] * static_cast<float>(n[k] - 1);
            s[k] = -s[k];
        }
        len[k] = s[k] * static_cast<float>(n[k]);
    }
    if (!(len[0] > 0.0f && len[1] > 0.0f && len[2] > 0.0f)) {
        std::printf("The grid header (%s) gives a grid box without volume\n", grid.c_str());
        return -1;
    }
    if (!box_holds_atoms_apart(o, len, grid.c_str())) return -1;
    set_cell_without_su(len[0], len[1], len[2], 90.0f, 90.0f, 90.0f);
    // Fractions of the box whose corner is the grid origin.
    for (int i = 0; i < nAtom; ++i) {
        lAtom[i].x = (lAtom[i].x - o[0]) / len[0];
        lAtom[i].y = (lAtom[i].y - o[1]) / len[1];
        lAtom[i].z = (lAtom[i].z - o[2]) / len[2];
    }
    Btype = 0;
    set_P1_identity("P1");
    tAtom = 0;
    update_atom_type();
    return 0;
}

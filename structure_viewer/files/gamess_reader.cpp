// GAMESS input: the atoms of the $DATA group, placed in the box of the grid
// whose header lies in the companion file of the same name with the
// extension "mmp". The result is a P 1 crystal whose cell is the grid box.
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

// Reads one atom line "NAME CHARGE X Y Z" into the next atom; false when the
// line holds no atom of three coordinates.
bool read_atom_line(const char *line)
{
    char name[kLineCap];
    float charge, x = 0.0f, y = 0.0f, z = 0.0f;
    if (std::sscanf(line, "%79s %f %f %f %f", name, &charge, &x, &y, &z) < 5) return false;
    const int i = nAtom;
    reset_atom_record(i);
    atomtypetag &a = lAtom[i];
    copy_field(a.element, sizeof a.element, name);
    copy_field(a.label, sizeof a.label, name);
    a.x = x;
    a.y = y;
    a.z = z;
    a.Biso = 1.0f;
    ++nAtom;
    return true;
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
    get_line(line, kLineCap, WinStream);
    bool pending = !is_blank(line);
    while (pending || !lines_ended(WinStream)) {
        if (!pending) get_line(line, kLineCap, WinStream);
        pending = false;
        if (std::strstr(line, "END")) break;
        if (is_blank(line)) continue;
        if (nAtom >= MAX_ATOMS_IN_ASYMM) {
            report_atoms_out_of_range(nAtom + 1);
            return close_structure_file(-1);
        }
        if (!read_atom_line(line)) return refuse_short_atom_line("GAMESS input");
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
    float len[3];
    for (int k = 0; k < 3; ++k) len[k] = s[k] * static_cast<float>(n[k]);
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

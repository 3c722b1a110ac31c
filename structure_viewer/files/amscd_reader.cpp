// AMSCD structure files: a title line, free header lines, one cell line that
// ends with the compact space-group symbol (P4_2/mnm), a column-header line
// that names the atom columns, and one line per atom. Optional columns may be
// blank on a line; the header's column ends tell which one a token belongs to.
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "format_table.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "space_groups.h"
#include "symmetry_ops.h"

namespace {

// Lines of files with anisotropic columns run well past 80 characters; a cut
// line would lose its last columns.
constexpr int kLineCap = 256;
constexpr int kFields = 19;

const char *const kHeaderWords[kFields] = {"atom",   "x",      "y",      "z",      "occ",    "Biso",   "Uiso",
                                           "B(1,1)", "B(2,2)", "B(3,3)", "B(1,2)", "B(1,3)", "B(2,3)", "U(1,1)",
                                           "U(2,2)", "U(3,3)", "U(1,2)", "U(1,3)", "U(2,3)"};

// How far past its first character a header word's column ends.
int end_offset(int field)
{
    if (field == 0 || field == 5 || field == 6) return 3;
    if (field <= 3) return 0;
    if (field == 4) return 2;
    return 5;
}

bool is_sep(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Splits `s` in place at blanks, tabs and line ends.
int split(char *s, char **tok, int max)
{
    int n = 0;
    char *p = s;
    while (*p) {
        while (*p && is_sep(*p)) *p++ = '\0';
        if (!*p) break;
        if (n < max) tok[n] = p;
        ++n;
        while (*p && !is_sep(*p)) ++p;
    }
    return n;
}

bool read_significant(FILE *f, char *line, int cap)
{
    while (!lines_ended(f)) {
        get_line(line, cap, f);
        if (checkEmptyLine(line) == 0) return true;
    }
    return false;
}

}  // namespace

int get_space_group_for_AMC(char *s)
{
    if (s == nullptr || s[0] == '*' || s[0] == '\0') return -1;
    cCellX.lattice = s[0];
    const char *p = s + 1;
    char part[3][16];
    for (auto &pt : part) compact_symbol_part(p, pt, sizeof pt, '_', 2);
    char sym[64];
    std::snprintf(sym, sizeof sym, "%c %s %s %s", s[0], part[0], part[1], part[2]);
    copy_field(cCellX.SGname, sizeof cCellX.SGname, sym);
    return 0;
}

// Column map of the header line: presence (row 0) and end column (row 1) of
// each field. Splits the line in place; returns its token count.
int check_atom_format_for_AMC(char *line, int16_t map[2][kFields])
{
    char copy[kLineCap];
    copy_field(copy, sizeof copy, line);
    char *tok[64];
    const int n = split(line, tok, 64);
    for (int t = 0; t < n && t < 64; ++t)
        for (int i = 0; i < kFields; ++i)
            if (std::strstr(tok[t], kHeaderWords[i])) map[0][i] = 1;
    for (int i = 0; i < kFields; ++i) {
        const char *at = std::strstr(copy, kHeaderWords[i]);
        if (at == nullptr) continue;
        map[1][i] = static_cast<int16_t>((at - copy) + end_offset(i));
        if (i == 5) use_iso = 0;
    }
    if (std::strstr(copy, "Uiso")) use_iso = 1;
    return n;
}

// Reads one atom line into lAtom[n] through the column map.
void get_struc_param_for_AMC(char *line, int16_t map[2][kFields], int n)
{
    if (n < 0 || n >= MAX_ATOMS_IN_ASYMM) return;
    char copy[kLineCap];
    copy_field(copy, sizeof copy, line);
    const std::size_t len = std::strlen(copy);
    auto blank_at = [&](int col) { return col >= 0 && static_cast<std::size_t>(col) < len && (copy[col] == ' ' || copy[col] == '\t'); };
    auto next_present = [&](int k) {
        while (k < kFields && map[0][k] != 1) ++k;
        return k;
    };
    char *tok[64];
    const int count = split(line, tok, 64);
    atomtypetag &a = lAtom[n];
    float *coord[3] = {&a.x, &a.y, &a.z};
    float *su[3] = {&a.sx, &a.sy, &a.sz};
    int k = 0;
    for (int t = 0; t < count && t < 64; ++t) {
        k = next_present(k);
        while (k >= 4 && k < kFields && blank_at(map[1][k])) k = next_present(k + 1);
        if (k >= kFields) break;
        const char *w = tok[t];
        if (k == 0) {
            copy_field(a.label, sizeof a.label, w);
            get_atom_symbol(n, a.label);
        } else if (k <= 3) {
            if (std::strchr(w, '/')) {
                int num = 0, den = 0;
                char sep = 0;
                if (std::sscanf(w, "%d%c%d", &num, &sep, &den) == 3 && den != 0)
                    *coord[k - 1] = static_cast<float>(num) * (1.0f / static_cast<float>(den));
            } else {
                std::sscanf(w, "%f", coord[k - 1]);
            }
            *su[k - 1] = 0.0f;
        } else if (k == 4) {
            std::sscanf(w, "%f", &a.occ);
        } else if (k <= 6) {
            std::sscanf(w, "%f", &a.Biso);
        } else {
            std::sscanf(w, "%f", &a.aniso[(k - 7) % 6]);
        }
        ++k;
    }
}

int readAMCfile(char *path)
{
    FILE *f = open_structure_file(path);
    if (f == nullptr) return -1;
    std::rewind(f);
    char line[kLineCap];
    if (!read_significant(f, line, kLineCap)) {
        std::printf("The AMSCD file holds no title line\n");
        return close_structure_file(f, -1);
    }
    copy_field(Title, sizeof Title, line);
    strip_line_end(Title);

    // The cell line: the first line of seven fields.
    for (;;) {
        if (!read_significant(f, line, kLineCap)) {
            std::printf("The AMSCD file ended before its cell line\n");
            return close_structure_file(f, -1);
        }
        cCellX.a = cCellX.b = cCellX.c = 1.0f;
        cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
        cCellX.sa = cCellX.sb = cCellX.sc = 0.0f;
        cCellX.salpha = cCellX.sbeta = cCellX.sgamma = 0.0f;
        cCellX.SGname[0] = '\0';
        const int r = check_is_cell_for_AMC(line);
        if (r == 1) continue;
        if (r == -1) {
            std::printf("The AMSCD file names no space group\n");
            return close_structure_file(f, -1);
        }
        break;
    }

    int16_t map[2][kFields] = {};
    if (!read_significant(f, line, kLineCap)) {
        std::printf("The AMSCD file ended before its column header\n");
        return close_structure_file(f, -1);
    }
    check_atom_format_for_AMC(line, map);
    // B(i,j) of these files are the dimensionless beta_ij, the model's own
    // kind; U(i,j) are U in Å^2.
    Btype = map[0][7] == 1 ? 1 : 0;

    nAtom = 0;
    while (!lines_ended(f)) {
        get_line(line, kLineCap, f);
        if (checkEmptyLine(line) == 1) continue;
        if (nAtom >= MAX_ATOMS_IN_ASYMM) {
            report_atoms_out_of_range(nAtom + 1);
            return close_structure_file(f, -1);
        }
        reset_atom_record(nAtom);
        get_struc_param_for_AMC(line, map, nAtom);
        ++nAtom;
    }
    close_structure_file(f, 0);

    use_aniso = 0;
    for (int i = 0; i < nAtom; ++i) {
        const float *u = lAtom[i].aniso;
        if (std::fabs(u[0]) >= FLT_EPSILON && std::fabs(u[1]) >= FLT_EPSILON && std::fabs(u[2]) >= FLT_EPSILON)
            use_aniso = 1;
    }

    const int flag = lookup_symbol_with_short_form();
    XYZ_to_Matrix(flag);
    Check_Lattice_Type();
    return 0;
}

// ICSD text exports: the newer layout (first line "*data for ...", tables
// headed "Atom" and "Lbl") and the older keyword layout (FORM, CELL, SGR,
// PARM, ITF, TF). Both fill title, cell, space-group words and atoms; the
// space group is then resolved by symbol, by orthorhombic axis setting, and
// last by the group number in its standard setting (result -2).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format_table.h"
#include "int_words.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "space_groups.h"
#include "symmetry_ops.h"

namespace {

constexpr int kNewLineCap = 256;   // rows of today's exports run past 100 characters
constexpr int kOldLineCap = 80;
constexpr float kEightPi2 = 78.95684f;  // 8 pi^2: B = 8 pi^2 U

bool contains(const char *line, const char *what) { return std::strstr(line, what) != nullptr; }

// The first 14 characters of a line hold `what`.
bool head_holds(const char *line, const char *what)
{
    char head[15];
    copy_field(head, sizeof head, line);
    return contains(head, what);
}

void print_rule() { std::printf("======================================================\n"); }

void report_aniso_out_of_range()
{
    print_rule();
    std::printf("Number of Thermal Parameters out of range\n mAtom=%i\n MAX_ATOMS_IN_ASYMM=%i\n",
                MAX_ATOMS_IN_ASYMM, MAX_ATOMS_IN_ASYMM);
    print_rule();
}

// A number with its standard uncertainty in parentheses: 5.43(2) is 5.43
// with s.u. 0.02. A text without "(" has s.u. 0.
void value_su(const char *text, float *value, float *su)
{
    float v;
    if (std::sscanf(text, "%f", &v) != 1) return;
    *value = v;
    *su = 0.0f;
    const char *open = std::strchr(text, '(');
    if (open == nullptr) return;
    float u = 0.0f;
    std::sscanf(open + 1, "%f", &u);
    const char *dot = std::strchr(text, '.');
    if (dot != nullptr && dot < open)
        for (const char *p = dot + 1; p < open; ++p) u *= 0.1f;
    *su = u;
}

// A coordinate or occupancy: a fraction i/j (s.u. 0) or a number with s.u.
void coordinate(const char *text, float *value, float *su)
{
    if (std::strchr(text, '/') != nullptr) {
        int i = 0, j = 0;
        if (std::sscanf(text, "%d/%d", &i, &j) == 2 && j != 0) {
            *value = static_cast<float>(i) * (1.0f / static_cast<float>(j));
            if (su) *su = 0.0f;
        }
        return;
    }
    float dummy = 0.0f;
    value_su(text, value, su ? su : &dummy);
}

// The next atom record from an atom row: element, label (element and
// number) and the coordinates with their s.u.
atomtypetag &next_atom_row(const char *el, int num, const char *xs, const char *ys, const char *zs)
{
    const int i = nAtom++;
    reset_atom_record(i);
    atomtypetag &a = lAtom[i];
    element_of_text(el, a.element);
    // The label as the anisotropic rows name it: the element column as
    // written, without a charge (FE 2 is FE2, Fe3+ 4 is Fe4).
    char label[32];
    std::snprintf(label, sizeof label, "%.*s%d", static_cast<int>(std::strcspn(el, "0123456789+-")), el, num);
    copy_field(a.label, sizeof a.label, label);
    coordinate(xs, &a.x, &a.sx);
    coordinate(ys, &a.y, &a.sy);
    coordinate(zs, &a.z, &a.sz);
    return a;
}

// The space-group words (at most four, each cut to 7 characters) into the
// lattice letter and symbol of cCellX.
void take_space_group_words(const char *text)
{
    char w[5][16] = {"", "", "", "", ""};
    std::sscanf(text, "%15s %15s %15s %15s %15s", w[0], w[1], w[2], w[3], w[4]);
    for (auto &word : w) word[7] = '\0';
    if (w[0][0] == '\0') return;
    cCellX.lattice = w[0][0];
    if (std::strchr(w[2], '(') != nullptr) w[2][0] = w[3][0] = '\0';
    if (std::strcmp(w[3], "1") == 0) w[3][0] = '\0';
    // A symbol of four words keeps its setting or origin suffix (P n n n Z)
    // as a fifth word.
    char suffix[3] = "";
    if (w[3][0] && w[4][0] && w[4][1] == '\0' && std::strchr("HRZS", w[4][0])) {
        suffix[0] = ' ';
        suffix[1] = w[4][0];
    }
    // Room for four whole words and the suffix; the symbol field cuts it.
    char s[4 * sizeof w[0] + sizeof suffix];
    std::snprintf(s, sizeof s, "%s %s %s %s%s", w[0], w[1], w[2], w[3], suffix);
    copy_field(cCellX.SGname, sizeof cCellX.SGname, s);
}

bool blank_from(const char *s)
{
    for (; *s; ++s)
        if (*s != ' ') return false;
    return true;
}

// Setting and origin suffixes of the database's symbols (R -3 H, P n n n Z)
// and the 1s of full monoclinic symbols.
void check_extra_symbols()
{
    char S[20];
    copy_field(S, sizeof S, cCellX.SGname);
    const std::size_t len = std::strlen(S);
    if (len == 0) return;
    const char L = S[0];
    const char *T = S + 1;
    int which = 0;
    if (std::strchr(T, 'H')) which = 1;
    if (std::strchr(T, 'R')) which = 2;
    if (len > 4 && S[2] == '1' && S[4] == '1') which = 3;
    // "P 1" itself is no full monoclinic symbol: nothing but blanks follows its 1.
    if (len > 4 && S[2] == '1' && S[4] != '1' && !blank_from(S + 3)) which = 4;
    if (std::strchr(T, 'Z')) which = 5;

    char out[20];
    auto cut_before = [&](char mark) {
        const char *at = std::strchr(T, mark);
        std::size_t n = static_cast<std::size_t>(at - T);
        if (n > 0) --n;  // the blank in front of the suffix
        out[0] = L;
        std::size_t k = 0;
        for (; k < n && k + 2 < sizeof out; ++k) out[1 + k] = T[k];
        out[1 + k] = '\0';
    };
    switch (which) {
    case 1:
        cCellX.SGset = 1;
        cut_before('H');
        break;
    case 2:
        cCellX.SGset = 2;
        cut_before('R');
        break;
    case 3:
        std::snprintf(out, sizeof out, "%c%s", L, S + 5);
        break;
    case 4:
        std::snprintf(out, sizeof out, "%c%s", L, S + 3);
        break;
    case 5: {
        cut_before('Z');
        const int g = cCellX.SGnum;
        if (g >= 16 && g <= 74) origID = 1;
        if ((g >= 75 && g <= 142) || (g >= 195 && g <= 230)) cCellX.SGset = 2;
        break;
    }
    default:
        return;
    }
    copy_field(cCellX.SGname, sizeof cCellX.SGname, out);
}

// Splits a line into at most `max` words of at most 15 characters.
int words_of(const char *line, char (*w)[16], int max)
{
    int n = 0;
    const char *p = line;
    while (n < max) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        if (!*p) break;
        int k = 0;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
            if (k < 15) w[n][k++] = *p;
            ++p;
        }
        w[n][k] = '\0';
        ++n;
    }
    return n;
}

void take_title(const char *from)
{
    while (*from == ' ' || *from == '\t') ++from;
    copy_field(Title, sizeof Title, from);
    strip_line_end(Title);
}

// The six cell words a, b, c, alpha, beta, gamma.
void take_cell(char (*w)[16])
{
    float *v[6] = {&cCellX.a, &cCellX.b, &cCellX.c, &cCellX.alpha, &cCellX.beta, &cCellX.gamma};
    float *s[6] = {&cCellX.sa, &cCellX.sb, &cCellX.sc, &cCellX.salpha, &cCellX.sbeta, &cCellX.sgamma};
    for (int k = 0; k < 6; ++k) value_su(w[k], v[k], s[k]);
}

// The rest of a line after a keyword and `skip` more characters.
const char *after(const char *line, const char *key, std::size_t skip)
{
    const char *p = std::strstr(line, key) + std::strlen(key);
    for (std::size_t k = 0; k < skip && *p; ++k) ++p;
    return p;
}

// The anisotropic values as the model keeps them: U (Å^2) with Btype 0. A
// table of B values (Å^2) is turned into U.
void store_aniso(atomtypetag &a, const float v[6], bool b_values)
{
    for (int k = 0; k < 6; ++k) a.aniso[k] = b_values ? v[k] / kEightPi2 : v[k];
    a.Biso = 0.0f;
}

int read_new(FILE *f)
{
    nAtom = 0;
    controlID = 0;
    copy_field(Title, sizeof Title, "ICSD file");
    std::rewind(f);
    char line[kNewLineCap];
    bool iso_column = false;
    bool b_table = false;
    int aniso_rows = 0;
    bool have_cell = false, have_atoms_header = false;
    bool stop = false;
    while (!stop && !lines_ended(f)) {
        get_line(line, sizeof line, f);
        if (contains(line, "*end")) break;
        bool read_now = true;
        // Classification of the line, then its keywords.
        for (;;) {
            const bool skip_only = checkEmptyLine(line) == 1;
            if (line[0] == ' ' && line[1] != ' ' && line[1] != '\0') {
                if (controlID != 2) controlID = 1;
            } else if (controlID != 2) {
                controlID = 0;
            }
            bool header_read = false;
            if (head_holds(line, "Structured")) {
                take_title(after(line, "Structured", 2));
                controlID = 0;
            } else if (head_holds(line, "Unit Cell")) {
                char w[6][16] = {};
                if (words_of(after(line, "Unit Cell", 1), w, 6) == 6) {
                    take_cell(w);
                    have_cell = true;
                }
                controlID = 0;
            } else if (head_holds(line, "SG Number")) {
                // The number is the last resort after the symbol; one beyond
                // the range of int is not taken, as a line without one.
                int g = 0;
                const char *v = after(line, "SG Number", 1);
                const fortran_io::IntScan got = fortran_io::scan_int(v, g);
                if (got == fortran_io::IntScan::out_of_range)
                    std::printf("%s: it is not taken\n", fortran_io::int_range_message("space-group number", v).c_str());
                if (got == fortran_io::IntScan::ok) cCellX.SGnum = g;
                controlID = 0;
            } else if (head_holds(line, "Space Group")) {
                take_space_group_words(after(line, "Space Group", 1));
                check_extra_symbols();
                controlID = 0;
            } else if (head_holds(line, "Atom")) {
                Btype = -1;
                iso_column = false;
                if (contains(line, "ITF(U)")) {
                    Btype = 0;
                    use_iso = 1;
                    iso_column = true;
                } else if (contains(line, "ITF(B)")) {
                    Btype = 1;
                    use_iso = 0;
                    iso_column = true;
                }
                controlID = 1;
                header_read = true;
                have_atoms_header = true;
            }
            if (head_holds(line, "Lbl")) {
                b_table = !contains(line, "U11");
                Btype = 0;
                controlID = 2;
                header_read = true;
            }
            if (header_read) {
                if (lines_ended(f)) {
                    read_now = false;
                    break;
                }
                get_line(line, sizeof line, f);
                if (contains(line, "*end")) {
                    read_now = false;
                    stop = true;
                    break;
                }
                // The row after a header belongs to its table whatever its first columns.
                if (checkEmptyLine(line) == 1) {
                    read_now = false;
                    break;
                }
                break;
            }
            if (skip_only) read_now = false;
            break;
        }
        if (!read_now) continue;
        if (controlID == 1) {
            if (nAtom >= MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(MAX_ATOMS_IN_ASYMM);
                return -1;
            }
            char el[16] = "", ox[16] = "", wy = 0, xs[16] = "", ys[16] = "", zs[16] = "", occ[16] = "",
                 iso[16] = "";
            int num = 0, mult = 0, hyd = 0;
            // "%s %d %15s %d %c ...": the atom number and the multiplicity
            // through the range-checked reader.
            int got = 0, used = 0;
            const char *p = line;
            if (std::sscanf(p, "%15s%n", el, &used) == 1) {
                got = 1;
                p += used;
                int r = read_int_word(p, num, "atom number", 10, &p);
                if (r < 0) return -1;
                used = 0;
                if (r == 1 && std::sscanf(p, "%15s%n", ox, &used) == 1) {
                    got = 3;
                    r = read_int_word(p + used, mult, "multiplicity", 10, &p);
                    if (r < 0) return -1;
                    if (r == 1)
                        got = 4 + std::max(0, std::sscanf(p, " %c %15s %15s %15s %15s %d %15s", &wy, xs, ys, zs, occ,
                                                          &hyd, iso));
                } else if (r == 1) {
                    got = 2;
                }
            }
            if (got < 8) continue;  // no atom row: a note or a wrapped line
            atomtypetag &a = next_atom_row(el, num, xs, ys, zs);
            if (got >= 9) coordinate(occ, &a.occ, nullptr);
            if (iso_column && got >= 11) {
                float s = 0.0f;
                value_su(iso, &a.Biso, &s);
            }
        } else if (controlID == 2) {
            use_aniso = 1;
            if (aniso_rows >= MAX_ATOMS_IN_ASYMM) {
                report_aniso_out_of_range();
                return -1;
            }
            char w[8][16] = {};
            const int n = words_of(line, w, 8);
            ++aniso_rows;
            int match = -1;
            for (int i = 0; i < nAtom && n == 8; ++i)
                if (std::strcmp(w[0], lAtom[i].label) == 0) {
                    match = i;
                    break;
                }
            if (match < 0) {
                controlID = 0;
                continue;
            }
            float v[6] = {};
            for (int k = 0; k < 6; ++k) std::sscanf(w[2 + k], "%f", &v[k]);
            store_aniso(lAtom[match], v, b_table);
        }
    }
    if (aniso_rows == 0) use_aniso = 0;
    Btype = 0;  // anisotropic values are kept as U
    if (!have_cell) {
        std::printf("The ICSD file holds no unit cell\n");
        return -1;
    }
    if (!have_atoms_header || nAtom == 0) {
        std::printf("The ICSD file holds no atoms\n");
        return -1;
    }
    return 0;
}

int read_old(FILE *f)
{
    nAtom = 0;
    controlID = 0;
    std::rewind(f);
    char line[kOldLineCap];
    int iso_next = 0;
    int aniso_rows = 0;
    bool b_table = false;
    bool have_cell = false;
    while (!lines_ended(f)) {
        get_line(line, sizeof line, f);
        bool skip_only = checkEmptyLine(line) == 1;
        if (line[1] != ' ') controlID = 0;
        bool header = false;
        if (contains(line, "FORM")) {
            take_title(after(line, "FORM", 1));
            controlID = 0;
        }
        if (contains(line, "CELL")) {
            char w[7][16] = {};
            int n = words_of(line, w, 7);
            int got = 0;
            float *v[6] = {&cCellX.a, &cCellX.b, &cCellX.c, &cCellX.alpha, &cCellX.beta, &cCellX.gamma};
            float *s[6] = {&cCellX.sa, &cCellX.sb, &cCellX.sc, &cCellX.salpha, &cCellX.sbeta, &cCellX.sgamma};
            for (int k = 1; k < n; ++k) {
                const char *eq = std::strchr(w[k], '=');
                if (eq == nullptr) continue;
                value_su(eq + 1, v[k - 1], s[k - 1]);
                ++got;
            }
            if (got == 6) have_cell = true;
            controlID = 0;
        }
        if (contains(line, "PARM")) {
            controlID = 1;
            header = true;
        }
        if (contains(line, "ITF")) {
            if (iso_next < nAtom) {
                atomtypetag &a = lAtom[iso_next];
                float s = 0.0f;
                if (const char *b = std::strstr(line, "B=")) {
                    value_su(b + 2, &a.Biso, &s);
                    use_iso = 0;
                } else if (const char *u = std::strstr(line, "U=")) {
                    value_su(u + 2, &a.Biso, &s);
                    use_iso = 1;
                } else {
                    a.Biso = 0.0f;
                    use_iso = 0;
                }
            }
            ++iso_next;
        } else if (contains(line, "TF")) {
            b_table = !contains(line, "U(");
            Btype = 0;
            controlID = 2;
            header = true;
        }
        if (contains(line, "SGR")) {
            const char *p = line;
            while (*p == ' ') ++p;
            while (*p && *p != ' ') ++p;
            take_space_group_words(p);
            check_extra_symbols();
            controlID = 0;
        }
        if (header) {
            if (lines_ended(f)) break;
            get_line(line, sizeof line, f);
            skip_only = checkEmptyLine(line) == 1;
        }
        if (skip_only) continue;
        if (controlID == 1) {
            if (nAtom >= MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(MAX_ATOMS_IN_ASYMM);
                return -1;
            }
            char el[16] = "", wy[5] = "", xs[16] = "", ys[16] = "", zs[16] = "", occ[16] = "";
            int num = 0;
            float ox = 0.0f;
            // "%s %d %f ...": the atom number through the range-checked reader.
            int got = 0, used = 0;
            const char *p = line;
            if (std::sscanf(p, "%15s%n", el, &used) == 1) {
                got = 1;
                const int r = read_int_word(p + used, num, "atom number", 10, &p);
                if (r < 0) return -1;
                if (r == 1) got = 2 + std::max(0, std::sscanf(p, "%f %4s %15s %15s %15s %15s", &ox, wy, xs, ys, zs, occ));
            }
            if (got < 7) continue;
            atomtypetag &a = next_atom_row(el, num, xs, ys, zs);
            if (got >= 8) coordinate(occ, &a.occ, nullptr);
        } else if (controlID == 2) {
            use_aniso = 1;
            if (aniso_rows >= MAX_ATOMS_IN_ASYMM) {
                report_aniso_out_of_range();
                return -1;
            }
            char el[3] = "";
            int num = 0;
            float v[6] = {};
            std::sscanf(line, "%2s %d %f %f %f %f %f %f", el, &num, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            // Rows belong to the atoms by their order; rows past the atoms read are dropped.
            if (aniso_rows < nAtom) store_aniso(lAtom[aniso_rows], v, b_table);
            ++aniso_rows;
            // The s.u. line of the row.
            while (!lines_ended(f)) {
                get_line(line, sizeof line, f);
                if (checkEmptyLine(line) == 0) break;
            }
        }
    }
    if (aniso_rows == 0) use_aniso = 0;
    Btype = 0;
    if (!have_cell) {
        std::printf("The ICSD file holds no unit cell\n");
        return -1;
    }
    if (nAtom == 0) {
        std::printf("The ICSD file holds no atoms\n");
        return -1;
    }
    return 0;
}

bool has_letter(const char *s)
{
    for (; *s; ++s)
        if (std::isalpha(static_cast<unsigned char>(*s))) return true;
    return false;
}

void set_up_by_number()
{
    nPos = 0;
    const int flag = get_group_name_and_XYZ();
    XYZ_to_Matrix(flag);
    Check_Lattice_Type();
}

}  // namespace

int readICSDfile(char *path)
{
    FILE *f = open_structure_file(path);
    if (f == nullptr) return -1;
    char first[80];
    get_line(first, sizeof first, f);
    const bool new_layout = contains(first, "*data for");
    std::rewind(f);
    cCellX.SGnum = 0;
    cCellX.SGset = 1;
    cCellX.SGname[0] = '\0';
    origID = 0;
    use_aniso = 0;
    std::printf("file type = %i\n", new_layout ? 1 : 0);
    const int r = new_layout ? read_new(f) : read_old(f);
    close_structure_file(f, 0);
    if (r != 0) return -1;

    std::printf("read icsd file 1, spgrn=%i\n", cCellX.SGnum);
    nPos = 0;
    const int number = cCellX.SGnum;
    if (has_letter(cCellX.SGname)) {
        const int flag = lookup_symbol_with_short_form();
        XYZ_to_Matrix(flag);
        Check_Lattice_Type();
    }
    std::printf("read icsd file 2\n");
    const int g = cCellX.SGnum;
    if (nPos > 0 && g >= 16 && g <= 74 && origID == 1) {
        // Origin choice 2 counts as settings 7 to 12; its operators are the
        // table's second origin, not the ones the symbol found.
        cCellX.SGset += 6;
        set_up_by_number();
    }
    if (nPos == 0 && has_letter(cCellX.SGname) && get_non_standart_ortho() == 0) set_up_by_number();
    if (nPos > 0) return 0;
    if (number <= 0) {
        std::printf("The space group (%s) of the ICSD file is not known\n", cCellX.SGname);
        return -1;
    }
    cCellX.SGnum = number;
    cCellX.SGset = 1;
    origID = 0;
    set_up_by_number();
    return nPos > 0 ? -2 : -1;
}

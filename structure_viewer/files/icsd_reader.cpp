// ICSD text exports: the newer layout (first line "*data for ...", tables
// headed "Atom" and "Lbl") and the older keyword layout (FORM, CELL, SGR,
// PARM, ITF, TF). Both fill title, cell, space-group words and atoms; the
// space group is then resolved by symbol, by orthorhombic axis setting, and
// last by the group number in its standard setting (result -2).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bond_search.h"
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

void report_aniso_out_of_range()
{
    report_named_limit("Number of Thermal Parameters out of range", "mAtom", MAX_ATOMS_IN_ASYMM, "MAX_ATOMS_IN_ASYMM",
                       MAX_ATOMS_IN_ASYMM);
}

// A number with its standard uncertainty in parentheses: 5.43(2) is 5.43
// with s.u. 0.02. A text without "(" has s.u. 0. False, the values left as
// they were, when the text begins with no number.
bool value_su(const char *text, float *value, float *su)
{
    float v;
    if (std::sscanf(text, "%f", &v) != 1) return false;
    *value = v;
    *su = 0.0f;
    const char *open = std::strchr(text, '(');
    if (open == nullptr) return true;
    float u = 0.0f;
    std::sscanf(open + 1, "%f", &u);
    const char *dot = std::strchr(text, '.');
    if (dot != nullptr && dot < open)
        for (const char *p = dot + 1; p < open; ++p) u *= 0.1f;
    *su = u;
    return true;
}

// A coordinate or occupancy: a fraction i/j (s.u. 0) or a number with s.u.
// False, the values left as they were, when the text is neither.
bool coordinate(const char *text, float *value, float *su)
{
    if (std::strchr(text, '/') != nullptr) {
        int i = 0, j = 0;
        if (std::sscanf(text, "%d/%d", &i, &j) != 2 || j == 0) return false;
        *value = static_cast<float>(i) * (1.0f / static_cast<float>(j));
        if (su) *su = 0.0f;
        return true;
    }
    float dummy = 0.0f;
    return value_su(text, value, su ? su : &dummy);
}

// The words of a coordinate, occupancy or displacement column read as
// numbers: the row's columns stand where the layout puts them. A lone "."
// (the database's way of writing 0) counts as one and leaves the value as
// the record starts it.
bool numbers_read(char (*w)[16], int first, int last)
{
    for (int k = first; k <= last; ++k) {
        if (std::strcmp(w[k], ".") == 0) continue;
        float v = 0.0f, s = 0.0f;
        if (!coordinate(w[k], &v, &s)) return false;
    }
    return true;
}

// A line of a table as the messages that name it show it: without its line end.
struct RowText {
    char text[256];
    explicit RowText(const char *line)
    {
        copy_field(text, sizeof text, line);
        strip_line_end(text);
    }
};

// Whether a line of a table is one of its rows: at least `words` words
// (the columns the layout cannot do without) and a whole number, the atom
// number, for its second. 1 a row; 0 none (a note, a wrapped line, a charge
// written apart from its element); -1 an atom number outside the range of
// int (reported, the file refused).
int table_row(const char (*w)[16], int n, int words, int &num)
{
    if (n < words) return 0;
    return whole_int_word(w[1], num, "atom number");
}

// A line of a table that is no row of it is left out, and said so.
void leave_out_line(const char *table, int line_number, const char *line)
{
    std::printf("Line %i of the ICSD file is no %s row and is left out: %s\n", line_number, table,
                RowText(line).text);
}

// A row of a table whose later columns cannot be read as the layout says (a
// coordinate that is no number, a multiplicity that is no whole number)
// refuses the file: read on, every value after it would come from another
// column.
int refuse_row(const char *table, int line_number, const char *line)
{
    std::printf("The %s row at line %i of the ICSD file cannot be read: %s\n", table, line_number,
                RowText(line).text);
    return -1;
}

// The next atom record from an atom row: the element from the element
// column's whole text, the label from its letters (a charge written there,
// Fe3+, is no part of it) and the atom number, and the coordinates with
// their s.u.
atomtypetag &next_atom_row(const char *el, int num, const char *xs, const char *ys, const char *zs)
{
    const int i = nAtom++;
    reset_atom_record(i);
    atomtypetag &a = lAtom[i];
    element_of_text(el, a.element);
    char letters[16];
    std::size_t n = 0;
    for (; el[n] != '\0' && std::isalpha(static_cast<unsigned char>(el[n])) && n + 1 < sizeof letters; ++n)
        letters[n] = el[n];
    letters[n] = '\0';
    char label[32];
    std::snprintf(label, sizeof label, "%s%d", letters, num);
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

// The next line of the file, counted (from 1) for the messages that name it.
void next_line(char *line, int cap, FILE *f, int &line_number)
{
    get_line(line, cap, f);
    ++line_number;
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
    int line_number = 0;
    bool iso_column = false;
    bool b_table = false;
    int aniso_rows = 0;
    bool have_cell = false, have_atoms_header = false;
    bool stop = false;
    while (!stop && !lines_ended(f)) {
        next_line(line, sizeof line, f, line_number);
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
                next_line(line, sizeof line, f, line_number);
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
            // Element, atom number, oxidation state, multiplicity, Wyckoff
            // letter, x, y, z, occupancy, hydrogen count, isotropic value:
            // one word each, the element's whole word (Fe3+) among them.
            char w[11][16] = {};
            const int n = words_of(line, w, 11);
            int num = 0, mult = 0, hyd = 0;
            int r = table_row(w, n, 8, num);
            if (r < 0) return -1;
            if (r == 0) {
                leave_out_line("atom", line_number, line);
                continue;
            }
            r = whole_int_word(w[3], mult, "multiplicity");
            if (r == 1 && n >= 10) r = whole_int_word(w[9], hyd, "hydrogen count");
            if (r < 0) return -1;
            const bool iso_given = iso_column && n >= 11;
            if (r == 0 || !numbers_read(w, 5, n >= 9 ? 8 : 7) || (iso_given && !numbers_read(w, 10, 10)))
                return refuse_row("atom", line_number, line);
            atomtypetag &a = next_atom_row(w[0], num, w[5], w[6], w[7]);
            if (n >= 9) coordinate(w[8], &a.occ, nullptr);
            if (iso_given) {
                float s = 0.0f;
                value_su(w[10], &a.Biso, &s);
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
    int line_number = 0;
    int iso_next = 0;
    int aniso_rows = 0;
    bool b_table = false;
    bool have_cell = false;
    while (!lines_ended(f)) {
        next_line(line, sizeof line, f, line_number);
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
            next_line(line, sizeof line, f, line_number);
            skip_only = checkEmptyLine(line) == 1;
        }
        if (skip_only) continue;
        if (controlID == 1) {
            if (nAtom >= MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(MAX_ATOMS_IN_ASYMM);
                return -1;
            }
            // Element, atom number, oxidation state, Wyckoff symbol, x, y, z,
            // occupancy: one word each, the element's whole word among them.
            char w[8][16] = {};
            const int n = words_of(line, w, 8);
            int num = 0;
            const int r = table_row(w, n, 7, num);
            if (r < 0) return -1;
            if (r == 0) {
                leave_out_line("atom", line_number, line);
                continue;
            }
            if (!numbers_read(w, 2, 2) || !numbers_read(w, 4, n >= 8 ? 7 : 6))
                return refuse_row("atom", line_number, line);
            atomtypetag &a = next_atom_row(w[0], num, w[4], w[5], w[6]);
            if (n >= 8) coordinate(w[7], &a.occ, nullptr);
        } else if (controlID == 2) {
            use_aniso = 1;
            if (aniso_rows >= MAX_ATOMS_IN_ASYMM) {
                report_aniso_out_of_range();
                return -1;
            }
            // Element, atom number and the six values, one word each.
            char w[8][16] = {};
            const int n = words_of(line, w, 8);
            int num = 0;
            const int r = table_row(w, n, 8, num);
            if (r < 0) return -1;
            // A line that is no row has no s.u. line after it and takes no
            // atom's place in the order.
            if (r == 0) {
                leave_out_line("displacement", line_number, line);
                continue;
            }
            if (!numbers_read(w, 2, 7)) return refuse_row("displacement", line_number, line);
            float v[6] = {};
            for (int k = 0; k < 6; ++k) std::sscanf(w[2 + k], "%f", &v[k]);
            // Rows belong to the atoms by their order; rows past the atoms read are dropped.
            if (aniso_rows < nAtom) store_aniso(lAtom[aniso_rows], v, b_table);
            ++aniso_rows;
            // The s.u. line of the row.
            while (!lines_ended(f)) {
                next_line(line, sizeof line, f, line_number);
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

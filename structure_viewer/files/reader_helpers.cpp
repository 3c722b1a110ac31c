// Line and field helpers shared by the structure-file readers, and the common
// reader steps.
#include "reader_helpers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bond_search.h"
#include "cell_frame.h"
#include "cell_shape.h"
#include "model_globals.h"
#include "shell_services.h"
#include "space_groups.h"

FILE *WinStream = nullptr;
int controlID = 0;
bool structure_read_error = false;

namespace {
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || is_lower(c) || (c >= 'A' && c <= 'Z'); }

// Reads a float from column `col` (counted from 1) when the line reaches it.
void read_column(const char *line, int col, float *value)
{
    std::size_t len = std::strlen(line);
    if (static_cast<std::size_t>(col - 1) >= len) return;
    float v;
    if (std::sscanf(line + col - 1, "%f", &v) == 1) *value = v;
}
}  // namespace

void skipLines(FILE *f, int count)
{
    char buf[256];
    for (int i = 0; i < count; ++i) {
        if (lines_ended(f)) return;
        get_line(buf, sizeof buf, f);
    }
}

void skipLinesB(FILE *f, int count) { skipLines(f, count); }

char *checkLine(FILE *f)
{
    static char mark[2] = "\n";
    int c = std::fgetc(f);
    return (c == '\n' || c == '\r') ? mark : nullptr;
}

FILE *checkFileFormat(const char *path)
{
    WinStream = std::fopen(path, "r");
    return WinStream;
}

int strlens(const char *s) { return static_cast<int>(std::strlen(s)); }

int strcspns(const char *s, const char *set) { return static_cast<int>(std::strcspn(s, set)); }

int checkEmptyLine(const char *line)
{
    if (line[0] == '#') return 1;
    for (const char *p = line; *p; ++p)
        if (is_alnum(*p)) return 0;
    return 1;
}

namespace {
// The element symbols, D for deuterium among them.
const char *const kElements[] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar",
    "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr",
    "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe",
    "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf",
    "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs",
    "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og", "D"};

bool is_letter(char c) { return is_lower(c) || (c >= 'A' && c <= 'Z'); }
char upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return is_letter(c) && !is_lower(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The element symbol of letters a, b (b '\0' for one letter) in any case,
// spelled as the table spells it; nullptr when they name none.
const char *element_of_letters(char a, char b)
{
    const char first = upper(a);
    const char second = b != '\0' ? lower(b) : '\0';
    for (const char *e : kElements)
        if (e[0] == first && e[1] == second) return e;
    return nullptr;
}
}  // namespace

bool names_element(const char *symbol)
{
    if (symbol == nullptr || !is_letter(symbol[0])) return false;
    const char second = is_letter(symbol[1]) ? symbol[1] : '\0';
    if (second != '\0' && is_letter(symbol[2])) return false;
    return element_of_letters(symbol[0], second) != nullptr;
}

namespace {
bool starts_with_letters(const char *p, const char *lower_word)
{
    for (; *lower_word; ++p, ++lower_word)
        if (lower(*p) != *lower_word) return false;
    return true;
}

// The symbol of a text that names no element, as the file writes it: what
// stands before a digit, sign, parenthesis, prime, dot, underscore or blank
// (Du of Du1 and Du+, Q of Q1, R# of R#), at most 3 characters.
void symbol_as_written(const char *p, char element[4])
{
    std::size_t n = 0;
    while (n < 3 && p[n] != '\0' && std::strchr("0123456789+-()'._ \t\r\n", p[n]) == nullptr) ++n;
    std::memcpy(element, p, n);
}

// Two letters of an element and a small letter after them are a word (Hoh,
// Carbon), not the element with a site letter (FeM1) nor an element letter
// with site letters (Oll, Ow1).
bool is_word(const char *p)
{
    return is_letter(p[0]) && is_lower(p[1]) && is_lower(p[2]) && element_of_letters(p[0], p[1]) != nullptr;
}

// The general rule for a type symbol, a label or a POTCAR name from p on
// (leading blanks and digits passed).
bool element_of_symbol(const char *p, char element[4])
{
    // Water's oxygen, as hydrates write it (Wat, WAT, Wat1); read by its
    // letters it would be tungsten.
    if (starts_with_letters(p, "wat")) {
        element[0] = 'O';
        return true;
    }
    std::size_t n = 0;
    while (is_letter(p[n])) ++n;
    // A dummy atom (Du, DU, Du1, DUM) is no deuterium.
    if (n == 0 || starts_with_letters(p, "du")) {
        symbol_as_written(p, element);
        return false;
    }
    if (is_word(p)) {
        symbol_as_written(p, element);
        return false;
    }
    // The two-letter test comes first (CA is calcium, FeM1 iron); else the
    // first letter with a site letter after it (OW1, Ob1, HN1, DW1).
    const char *e = n >= 2 ? element_of_letters(p[0], p[1]) : nullptr;
    if (e == nullptr) e = element_of_letters(p[0], '\0');
    if (e == nullptr) {
        symbol_as_written(p, element);
        return false;
    }
    copy_field(element, 4, e);
    return true;
}

bool pdb_blank_or_digit(char c) { return c == ' ' || c == '\0' || is_digit(c); }

// PDB's column rule for an atom name of four columns: an element of one
// letter stands in column 14 (" CA " the alpha carbon), one of two letters
// in 13-14 ("CA  " calcium); a name of four characters that begins with H
// is a hydrogen (HG11). A name that gives no element so is read by the
// general rule (HB2, OW1).
bool element_of_pdb_name(const char *name, char element[4])
{
    char col[5] = {' ', ' ', ' ', ' ', '\0'};
    for (int k = 0; k < 4 && name[k] != '\0'; ++k) col[k] = name[k];
    const char *p = col;
    while (*p == ' ' || is_digit(*p)) ++p;
    if (*p == '\0') {
        symbol_as_written(p, element);
        return false;
    }
    // Water, a dummy and a word of small letters (Hoh) as in any text.
    if (starts_with_letters(p, "wat") || starts_with_letters(p, "du") || is_word(p))
        return element_of_symbol(p, element);
    const char *e = nullptr;
    if (upper(col[0]) == 'H' && col[3] != ' ')
        e = element_of_letters('H', '\0');
    else if (pdb_blank_or_digit(col[0]) || pdb_blank_or_digit(col[1]))
        e = element_of_letters(pdb_blank_or_digit(col[0]) ? col[1] : col[0], '\0');
    else if (is_letter(col[0]) && is_letter(col[1]))
        e = element_of_letters(col[0], col[1]);
    if (e == nullptr) return element_of_symbol(p, element);
    copy_field(element, 4, e);
    return true;
}
}  // namespace

bool element_of_text(const char *text, char element[4], ElementText kind)
{
    std::memset(element, 0, 4);
    if (text == nullptr) return false;
    if (kind == ElementText::pdb_name) return element_of_pdb_name(text, element);
    const char *p = text;
    while (*p == ' ' || *p == '\t' || is_digit(*p)) ++p;
    return element_of_symbol(p, element);
}

bool element_of_atomic_number(int z, char element[4])
{
    std::memset(element, 0, 4);
    // XSF's dummy atom, a point of a vector field.
    if (z == 0) {
        element[0] = 'X';
        return false;
    }
    if (z < 1 || z > NUM_ELEMENTS) return false;
    copy_field(element, 4, dPar[z - 1].symbol);
    return true;
}

void get_atom_symbol(int i, const char *label)
{
    if (i < 0 || i >= MAX_ATOMS_IN_ASYMM) return;
    element_of_text(label, lAtom[i].element);
}

int Up2Lo(char *s)
{
    int n = 0;
    for (; s[n]; ++n) {
        switch (s[n]) {
        case 'A': case 'B': case 'C': case 'D': case 'N': case 'M':
            s[n] = static_cast<char>(s[n] - 'A' + 'a');
            break;
        default:
            break;
        }
    }
    return n;
}

void get_spgr_name(const char *symbol)
{
    char s[64];
    copy_field(s, sizeof s, symbol);
    std::size_t len = std::strlen(s);
    // A full monoclinic symbol names its unique axis with 1s: P 1 1 2/m (c)
    // and P 1 2/m 1 (b). Shorter texts ("P 1", "P -1") are already short.
    // The closing " 1" of the b-axis form stays (P 1 21/c 1 gives
    // P 21/c 1); the lookup takes the short form where the table has it.
    if (len >= 5 && s[2] == '1') {
        std::size_t drop = s[4] == '1' ? 4 : 2;
        std::memmove(s + 1, s + 1 + drop, len - drop);
        len -= drop;
    }
    std::size_t e = len;
    while (e > 0 && s[e - 1] == ' ') --e;
    if (e >= 2 && s[e - 1] == '1' && std::strchr("macnd1", s[e - 2]) != nullptr) s[e - 1] = '\0';
    const char *rest = s[0] ? s + 1 : s;
    while (*rest == ' ') ++rest;
    cCellX.SGname[0] = s[0];
    cCellX.SGname[1] = ' ';
    copy_field(cCellX.SGname + 2, sizeof cCellX.SGname - 2, rest);
    cCellX.SGset = 1;
}

void get_a_b_c_alpha(const char *line)
{
    read_column(line, 10, &cCellX.a);
    read_column(line, 18, &cCellX.sa);
    read_column(line, 27, &cCellX.b);
    read_column(line, 35, &cCellX.sb);
    read_column(line, 44, &cCellX.c);
    read_column(line, 52, &cCellX.sc);
    read_column(line, 60, &cCellX.alpha);
    read_column(line, 68, &cCellX.salpha);
}

void get_Beta_Gamma(const char *line)
{
    read_column(line, 10, &cCellX.beta);
    read_column(line, 18, &cCellX.sbeta);
    read_column(line, 24, &cCellX.gamma);
    read_column(line, 33, &cCellX.sgamma);
}

void column_text(const char *line, int first, int last, char *out, std::size_t cap)
{
    out[0] = '\0';
    const std::size_t len = std::strlen(line);
    if (static_cast<std::size_t>(first - 1) >= len) return;
    std::size_t n = static_cast<std::size_t>(last - first + 1);
    if (n + 1 > cap) n = cap - 1;
    const std::size_t avail = len - static_cast<std::size_t>(first - 1);
    if (n > avail) n = avail;
    std::memcpy(out, line + first - 1, n);
    out[n] = '\0';
}

void read_float_columns(const char *line, int first, int last, float *value)
{
    char field[32];
    column_text(line, first, last, field, sizeof field);
    float v;
    if (std::sscanf(field, "%f", &v) == 1 && std::isfinite(v)) *value = v;
}

bool one_number(const char *text, float &value)
{
    char *end = nullptr;
    const float v = std::strtof(text, &end);
    if (end == text) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') return false;
    value = v;
    return true;
}

int check_is_cell_for_AMC(const char *line)
{
    char copy[512];
    copy_field(copy, sizeof copy, line);
    char *fields[8];
    int n = 0;
    for (char *tok = std::strtok(copy, " ,\t\n"); tok; tok = std::strtok(nullptr, " ,\t\n")) {
        if (n == 8) return 1;
        fields[n++] = tok;
    }
    if (n != 7) return 1;
    float *cell[6] = {&cCellX.a, &cCellX.b, &cCellX.c, &cCellX.alpha, &cCellX.beta, &cCellX.gamma};
    for (int k = 0; k < 6; ++k) {
        if (!is_alnum(fields[k][0])) return 1;
        float v;
        if (std::sscanf(fields[k], "%f", &v) == 1) *cell[k] = v;
    }
    char symbol[32];
    copy_field(symbol, sizeof symbol, fields[6]);
    return get_space_group_for_AMC(symbol);
}

void copy_field(char *dst, std::size_t cap, const char *src)
{
    if (cap == 0) return;
    std::size_t n = 0;
    if (src)
        while (n + 1 < cap && src[n]) {
            dst[n] = src[n];
            ++n;
        }
    dst[n] = '\0';
}

void strip_line_end(char *s)
{
    std::size_t n = std::strlen(s);
    while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r')) s[--n] = '\0';
}

void report_atoms_out_of_range(int count)
{
    report_named_limit("Number of Atoms out of range", "nAtom", count, "MAX_ATOMS_IN_ASYMM", MAX_ATOMS_IN_ASYMM);
}

void report_symmetry_out_of_range(int count)
{
    report_named_limit("Number of Symmetry Operations out of range", "nPos", count, "MAX_SYMM_POS", MAX_SYMM_POS);
}

void report_types_out_of_range(int count)
{
    report_named_limit("Number of Atom Types out of range", "tAtom", count, "MAX_ATOM_TYPES", MAX_ATOM_TYPES);
}

namespace {
long g_atom_line_end[MAX_ATOMS_IN_ASYMM];
}

long atom_line_end(int i) { return i >= 0 && i < MAX_ATOMS_IN_ASYMM ? g_atom_line_end[i] : -1; }

void set_atom_line_end(int i, long end)
{
    if (i >= 0 && i < MAX_ATOMS_IN_ASYMM) g_atom_line_end[i] = end;
}

void reset_atom_record(int i)
{
    if (i < 0 || i >= MAX_ATOMS_IN_ASYMM) return;
    g_atom_line_end[i] = WinStream != nullptr ? std::ftell(WinStream) : -1;
    atomtypetag &a = lAtom[i];
    std::memset(&a, 0, sizeof a);
    a.occ = 1.0f;
    for (int k = 0; k < 3; ++k) {
        a.color[k] = -1.0f;
        a.pcolor[k] = -1.0f;
    }
}

void set_P1_identity(const char *symbol)
{
    copy_field(cCellX.SGname, sizeof cCellX.SGname, symbol ? symbol : "P 1");
    cCellX.SGnum = 1;
    cCellX.SGset = 1;
    cCellX.lattice = 'P';
    std::memset(&sPos[0], 0, sizeof sPos[0]);
    sPos[0].r[0] = sPos[0].r[4] = sPos[0].r[8] = 1;
    copy_field(sOperation[0][0], sizeof sOperation[0][0], "x");
    copy_field(sOperation[0][1], sizeof sOperation[0][1], "y");
    copy_field(sOperation[0][2], sizeof sOperation[0][2], "z");
    nPos = 1;
}

void add_default_bond_spec()
{
    if (def_search_bond != 1) return;
    bond_sNum = 1;
    bondsinitag &b = bini[0];
    copy_field(b.A1, sizeof b.A1, "XX");
    copy_field(b.A2, sizeof b.A2, "XX");
    b.mode = 2;
    b.min = 0.0f;
    b.max = def_mol_bond;
}

void set_model_style(int style)
{
    if (style >= 1 && style <= 5) {
        MODL = style;
        return;
    }
    std::printf("The model style %i is none of 1..5; model style %i is kept\n", style, MODL);
}

bool check_cell_or_report()
{
    const std::string fault =
        cell_shape_fault(cCellX.a, cCellX.b, cCellX.c, cCellX.alpha, cCellX.beta, cCellX.gamma);
    if (fault.empty()) return true;
    std::printf("The cell parameters give no cell volume: %s\n", fault.c_str());
    std::printf(" a=%g b=%g c=%g alpha=%g beta=%g gamma=%g\n", cCellX.a, cCellX.b, cCellX.c,
                cCellX.alpha, cCellX.beta, cCellX.gamma);
    return false;
}

FILE *open_structure_file(const char *path)
{
    FILE *f = checkFileFormat(path);
    if (f == nullptr) std::printf("The file (%s) was not opened\n", path);
    return f;
}

int close_read_file(FILE *f, int result)
{
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (!failed) return result;
    structure_read_error = true;
    return -1;
}

int close_structure_file(FILE *f, int result)
{
    WinStream = nullptr;
    return close_read_file(f, result);
}

int close_structure_file(int result)
{
    if (WinStream) return close_structure_file(WinStream, result);
    return result;
}

void compact_symbol_part(const char *&p, char *out, std::size_t cap, char screw_mark, int screw_width)
{
    out[0] = '\0';
    if (*p == '\0') return;
    if (std::strchr("abcdmn", *p)) {
        out[0] = *p++;
        out[1] = '\0';
        return;
    }
    const char *q = p;
    char sign[2] = "";
    if (*q == '-') {
        sign[0] = '-';
        ++q;
    }
    if (*q == '\0' || !std::strchr("12346", *q)) {
        p = q;
        return;
    }
    const char d = *q;
    // The screw suffix: its mark and screw_width - 1 more characters.
    bool screw = q[1] == screw_mark;
    for (int k = 2; screw && k <= screw_width; ++k) screw = q[k] != '\0';
    const int after = screw ? 1 + screw_width : 1;
    char buf[16];
    if (screw && q[after] == '/' && q[after + 1]) {
        std::snprintf(buf, sizeof buf, "%s%c%c/%c", sign, d, q[2], q[after + 1]);
        q += after + 2;
    } else if (screw) {
        std::snprintf(buf, sizeof buf, "%s%c%c", sign, d, q[2]);
        q += after;
    } else if (q[1] == '/' && q[2]) {
        std::snprintf(buf, sizeof buf, "%s%c/%c", sign, d, q[2]);
        q += 3;
    } else {
        std::snprintf(buf, sizeof buf, "%s%c", sign, d);
        q += 1;
    }
    copy_field(out, cap, buf);
    p = q;
}

int lookup_symbol_with_short_form()
{
    nPos = 0;
    bool letter = false;
    for (const char *p = cCellX.SGname; *p; ++p)
        if (std::isalpha(static_cast<unsigned char>(*p))) letter = true;
    if (!letter) return 0;
    int flag = get_group_number_and_XYZ();
    if (nPos > 0) return flag;
    char written[sizeof cCellX.SGname];
    copy_field(written, sizeof written, cCellX.SGname);
    char w[4][16] = {"", "", "", ""};
    std::sscanf(written, "%15s %15s %15s %15s", w[0], w[1], w[2], w[3]);
    if (std::strcmp(w[1], "1") == 0 && w[2][0]) w[1][0] = '\0';
    if (std::strcmp(w[2], "1") == 0 && !std::strchr(w[1], '3')) w[2][0] = '\0';
    if (std::strcmp(w[3], "1") == 0) w[3][0] = '\0';
    // The table's blank-joined form: the words and three separators.
    char kept[4][16] = {"", "", "", ""};
    int n = 0;
    for (auto &word : w)
        if (word[0]) copy_field(kept[n++], sizeof kept[0], word);
    char s[80];
    std::snprintf(s, sizeof s, "%s %s %s %s", kept[0], kept[1], kept[2], kept[3]);
    if (std::strcmp(s, written) != 0) {
        copy_field(cCellX.SGname, sizeof cCellX.SGname, s);
        flag = get_group_number_and_XYZ();
        if (nPos > 0) return flag;
    }
    copy_field(cCellX.SGname, sizeof cCellX.SGname, written);
    return 0;
}

void set_cell_without_su(float a, float b, float c, float alpha, float beta, float gamma)
{
    cCellX.a = a;
    cCellX.b = b;
    cCellX.c = c;
    cCellX.alpha = alpha;
    cCellX.beta = beta;
    cCellX.gamma = gamma;
    cCellX.sa = cCellX.sb = cCellX.sc = 0.0f;
    cCellX.salpha = cCellX.sbeta = cCellX.sgamma = 0.0f;
}

void inverse_by_adjugate(const double M[3][3], double det, double inv[3][3])
{
    inv[0][0] = (M[1][1] * M[2][2] - M[1][2] * M[2][1]) / det;
    inv[0][1] = (M[0][2] * M[2][1] - M[0][1] * M[2][2]) / det;
    inv[0][2] = (M[0][1] * M[1][2] - M[0][2] * M[1][1]) / det;
    inv[1][0] = (M[1][2] * M[2][0] - M[1][0] * M[2][2]) / det;
    inv[1][1] = (M[0][0] * M[2][2] - M[0][2] * M[2][0]) / det;
    inv[1][2] = (M[0][2] * M[1][0] - M[0][0] * M[1][2]) / det;
    inv[2][0] = (M[1][0] * M[2][1] - M[1][1] * M[2][0]) / det;
    inv[2][1] = (M[0][1] * M[2][0] - M[0][0] * M[2][1]) / det;
    inv[2][2] = (M[0][0] * M[1][1] - M[0][1] * M[1][0]) / det;
}

void show_record_as_displayed_atom(int i)
{
    atomtag &d = m[i];
    d.site = i;
    d.site2 = i;
    d.x = lAtom[i].x;
    d.y = lAtom[i].y;
    d.z = lAtom[i].z;
    d.state = 'y';
    d.sym = 0;
    d.trans[0] = d.trans[1] = d.trans[2] = 0;
    d.has_spin = 0;
    d.spin[0] = d.spin[1] = 0.0f;
    d.spin[2] = 1.0f;
}

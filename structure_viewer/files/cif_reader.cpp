// CIF reader. The cell, the space group and the title are found by their
// data names in the lines of the block, each with its value on its line; the
// loops, and the atom sites given as items, are read from the tokens of the
// CIF grammar (values split at blanks and line ends at any line length,
// quotes, text fields, comments), in any order. Only the first data block is
// read.
#include "cif_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "block_line_reader.h"
#include "data_files.h"
#include "int_words.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "space_groups.h"
#include "symmetry_ops.h"

namespace {

constexpr int kSymbolCap = 512;        // the symbol value as the file writes it
constexpr int kWordCap = 20;           // a value word keeps 19 characters
constexpr float kEightPi2 = 78.95684f;  // 8 pi^2 as a 32-bit float

bool contains(const char *line, const char *what) { return std::strstr(line, what) != nullptr; }

bool has_alnum(const char *s)
{
    for (; *s; ++s)
        if (std::isalnum(static_cast<unsigned char>(*s))) return true;
    return false;
}

// A CIF "unknown" or "not applicable" value.
bool is_placeholder(const char *w) { return (w[0] == '?' || w[0] == '.') && w[1] == '\0'; }

// Texts kept NUL-terminated one after another in one buffer that the next
// loop reuses (no heap text per value).
class Words {
public:
    void clear()
    {
        used_ = 0;
        start_.clear();
    }
    // Appends the text [from, from + n).
    void add(const char *from, std::size_t n)
    {
        start_.push_back(used_);
        if (used_ + n + 1 > text_.size()) text_.resize(std::max(2 * text_.size(), used_ + n + 1));
        std::memcpy(text_.data() + used_, from, n);
        used_ += n;
        text_[used_++] = '\0';
    }
    std::size_t size() const { return start_.size(); }
    const char *operator[](std::size_t i) const { return text_.data() + start_[i]; }

private:
    std::vector<char> text_;  // used_ characters of it hold the texts
    std::size_t used_ = 0;
    std::vector<std::size_t> start_;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The blank-separated words of a line.
void split_words(const char *line, std::vector<std::string> &out)
{
    out.clear();
    for (const char *p = line; *p;) {
        while (is_blank(*p)) ++p;
        const char *from = p;
        while (*p && !is_blank(*p)) ++p;
        if (p > from) out.emplace_back(from, p);
    }
}

// sscanf's "%f" on `text` (true when it reads a number into *out), without
// its cost for the plain decimals that nearly every value of a CIF is (see
// read_plain_float) when they end the text or stand before '(' or ')'.
// Anything else is left to sscanf.
bool scan_float(const char *text, float *out)
{
    const char *p = text;
    float v;
    if (read_plain_float(p, v) && (*p == '\0' || *p == '(' || *p == ')')) {
        *out = v;
        return true;
    }
    return std::sscanf(text, "%f", out) == 1;
}

// Element symbols, for telling a two-letter element from an element letter
// followed by a site letter in a label (FeM, OW, HN). D stands for deuterium.
const char *const kElements[] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar",
    "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr",
    "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe",
    "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf",
    "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs",
    "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og", "D"};

bool is_element(const char *sym)
{
    // sym holds one or two letters: its first two characters decide.
    for (const char *e : kElements)
        if (e[0] == sym[0] && e[1] == sym[1]) return true;
    return false;
}

}  // namespace

void cif_element_from(const char *word, char *element)
{
    std::memset(element, 0, 4);
    const unsigned char c0 = static_cast<unsigned char>(word[0]);
    if (!std::isalpha(c0)) {
        // No leading letter: the part before a digit or sign, as written.
        std::size_t n = std::strcspn(word, "0123456789+-()");
        std::memcpy(element, word, n > 3 ? 3 : n);
        return;
    }
    char two[3] = {static_cast<char>(std::toupper(c0)), 0, 0};
    if (std::isalpha(static_cast<unsigned char>(word[1]))) {
        two[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
        if (is_element(two)) {
            std::memcpy(element, two, 2);
            return;
        }
    }
    two[1] = 0;
    if (is_element(two) || !std::isalpha(static_cast<unsigned char>(word[1]))) {
        element[0] = two[0];
        return;
    }
    // Letters that name no element (a dummy atom, say): kept as written.
    std::size_t n = std::strcspn(word, "0123456789+-()");
    std::memcpy(element, word, n > 3 ? 3 : n);
}

namespace {

// A fractional coordinate: i/j, or a number with its s.u. False when the
// word gives none: "?" (unknown), a word that is no number, a number beyond
// the float range. "." keeps the value as it is (0 in a new atom record), as
// ICSD's files write the coordinate 0.
bool read_coordinate(const char *w, float *value, float *su)
{
    if (is_placeholder(w)) return w[0] == '.';
    if (std::strchr(w, '/') != nullptr) {
        int i = 0, j = 0;
        if (std::sscanf(w, "%d/%d", &i, &j) != 2 || j == 0) return false;
        *value = static_cast<float>(i) * (1.0f / static_cast<float>(j));
        *su = 0.0f;
        return true;
    }
    return cif_value_su(w, value, su);
}

// An occupancy or displacement value. One that is not finite (beyond the
// float range) is stored as read, for readdata to refuse with its atom and
// field rather than put a default in its place.
void read_float(const char *w, float *value)
{
    if (is_placeholder(w)) return;
    float v;
    if (scan_float(w, &v)) *value = v;
}

// ---- the space-group table, scanned for settings the name lookups skip ----

struct TableEntry {
    int number = 0, setting = 0;
    char compact[32] = "";
};

// Calls fn for every entry of spgra.dat until it returns true.
template <class Fn>
void scan_table(Fn fn)
{
    FILE *f = open_data_file("spgra.dat");
    char line[300];
    while (!lines_ended(f)) {
        get_line(line, sizeof line, f);
        int v[5];
        char tok[4][32] = {"", "", "", ""};
        if (std::sscanf(line, "%3i%3i%3i%3i%3i%31s %31s %31s %31s", &v[0], &v[1], &v[2], &v[3], &v[4],
                        tok[0], tok[1], tok[2], tok[3]) < 6)
            continue;
        TableEntry e;
        e.number = v[0];
        e.setting = v[1];
        std::snprintf(e.compact, sizeof e.compact, "%.7s%.7s%.7s%.7s", tok[0], tok[1], tok[2], tok[3]);
        if (fn(e)) break;
        if (v[4] < 0) break;
        skipLines(f, v[4] + 1);
    }
    std::fclose(f);
}

// The setting of `number` whose compact symbol equals `compact` and that
// `accept` allows; 0 when there is none.
template <class Accept>
int find_setting(int number, const char *compact, Accept accept)
{
    int found = 0;
    scan_table([&](const TableEntry &e) {
        if (e.number == number && accept(e.setting) && strcasecmp(e.compact, compact) == 0) {
            found = e.setting;
            return true;
        }
        return false;
    });
    return found;
}

bool has_setting(int number, int setting)
{
    bool found = false;
    scan_table([&](const TableEntry &e) {
        found = e.number == number && e.setting == setting;
        return found;
    });
    return found;
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-3; }

bool is_rhombohedral_group(int g)
{
    return g == 146 || g == 148 || g == 155 || g == 160 || g == 161 || g == 166 || g == 167;
}

bool is_monoclinic(int g)
{
    return g >= 3 && g <= 15;
}

bool unique_c_setting(int g, int s)
{
    return monoclinic_unique_axis(g, s) == 2;
}

// ---- reading state of one call ----

// A line that begins a data block other than the global, publication and
// default blocks.
bool is_block_header(const char *line)
{
    return line[0] == 'd' && contains(line, "data_") && !contains(line, "_global") && !contains(line, "_publ") &&
           !contains(line, "_default");
}

struct CifState {
    explicit CifState(FILE *file) : f(file), in(file, block, sizeof block) {}
    FILE *f;
    char block[16384];
    BlockLineReader in;  // the file's lines, read in blocks
    long line_no = 0;
    long end_line = 0;         // last line of the block (the next block's header); 0: not met
    bool cell_seen = false;    // the block's cell has been met
    bool after_loop = false;   // the last line was "loop_"
    bool stop = false;
    // The line holds a '_' (every data name, "loop_" and "data_" do): a line
    // without one, as nearly every loop row, needs no search for them.
    bool underscore = false;
    std::string line;  // the line without its end, whatever its length

    // The next line of the file, whether in the block or not.
    void read_line()
    {
        in.next(line);
        underscore = line.find('_') != std::string::npos;
    }
    // Next line of the block; false at its end. A block ends at the next
    // data block, or at a loop of phases after the cell (the next phase of
    // a powder file).
    bool next()
    {
        if (stop || in.at_end()) return false;
        if (end_line != 0 && line_no >= end_line) return false;
        read_line();
        ++line_no;
        const char *l = line.c_str();
        if (end_line == 0 && is_block_header(l)) end_line = line_no;
        if (line.empty() && in.at_end()) return false;
        const char *t = l;
        while (is_blank(*t)) ++t;
        if (after_loop && cell_seen && std::strncmp(t, "_pd_phase_", 10) == 0) {
            stop = true;
            return false;
        }
        if (has_alnum(t)) after_loop = std::strncmp(t, "loop_", 5) == 0;
        if (underscore && contains(l, "_cell_length_a")) cell_seen = true;
        return true;
    }
};

bool same_text(const char *a, const char *b) { return strcasecmp(a, b) == 0; }

// The tokens of the block as CIF has them: values are separated by blanks,
// tabs and line ends, whatever the length of a line; a value in quotes runs
// to its closing quote followed by a blank or the line's end, and one between
// two lines that begin with ';' is a text field; '#' where a token would
// begin starts a comment that runs to the line's end.
class CifTokens {
public:
    enum Kind { end, value, tag, loop, other };  // other: data_, save_, global_, stop_

    explicit CifTokens(CifState &st) : st_(st) {}
    // The next token: its text (a value without its quotes or semicolons)
    // and the line it begins on.
    Kind next(std::string &text, long &line)
    {
        for (;;) {
            if (!have_) {
                if (!st_.next()) return end;
                have_ = true;
                at_ = 0;
                if (!st_.line.empty() && st_.line[0] == ';') {
                    line = st_.line_no;
                    text_field(text);
                    return value;
                }
            }
            const std::string &l = st_.line;
            while (at_ < l.size() && is_blank(l[at_])) ++at_;
            if (at_ >= l.size() || l[at_] == '#') {
                have_ = false;
                continue;
            }
            line = st_.line_no;
            const char q = l[at_];
            if (q == '\'' || q == '"') {
                // The closing quote is one followed by a blank or the line's
                // end; without one the value runs to the line's end.
                const std::size_t from = at_ + 1;
                std::size_t k = from;
                while (k < l.size() && !(l[k] == q && (k + 1 == l.size() || is_blank(l[k + 1])))) ++k;
                text.assign(l, from, k - from);
                at_ = k < l.size() ? k + 1 : k;
                return value;
            }
            const std::size_t from = at_;
            while (at_ < l.size() && !is_blank(l[at_])) ++at_;
            text.assign(l, from, at_ - from);
            const char *t = text.c_str();
            if (t[0] == '_') return tag;
            if (same_text(t, "loop_")) return loop;
            if (strncasecmp(t, "data_", 5) == 0 || strncasecmp(t, "save_", 5) == 0 || same_text(t, "global_") ||
                same_text(t, "stop_"))
                return other;
            return value;
        }
    }

private:
    // The text field that the line of st_ opens: its lines up to the next
    // line that begins with ';', whose rest is read on as tokens. A field
    // that no such line closes runs to the block's end.
    void text_field(std::string &text)
    {
        text.assign(st_.line, 1, std::string::npos);
        while (st_.next()) {
            if (!st_.line.empty() && st_.line[0] == ';') {
                at_ = 1;
                return;
            }
            text += '\n';
            text += st_.line;
        }
        have_ = false;
    }

    CifState &st_;
    bool have_ = false;  // st_.line holds the rest of a line from at_ on
    std::size_t at_ = 0;
};

int column_of(const std::vector<std::string> &h, const char *name)
{
    for (std::size_t i = 0; i < h.size(); ++i)
        if (same_text(h[i].c_str(), name)) return static_cast<int>(i);
    return -1;
}

// The values of a loop and the lines they begin on.
struct LoopValues {
    struct Line {
        long number;
        std::size_t begin, end;  // its values: [begin, end) of `words`
    };
    Words words;
    std::vector<Line> lines;  // the lines that hold values

    void add(const std::string &v, long line)
    {
        if (lines.empty() || lines.back().number != line) lines.push_back({line, words.size(), words.size()});
        words.add(v.data(), v.size());
        lines.back().end = words.size();
    }
    void clear()
    {
        words.clear();
        lines.clear();
    }
};

// "line 7" or "lines 7 to 9".
std::string lines_text(long first, long last)
{
    return first == last ? "line " + std::to_string(first)
                         : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// What a row of a loop holds: a record (an atom, a tensor), nothing to
// read (an atom of unknown place), or values that cannot stand in its
// columns (a broken row).
enum class Row { record, none, broken };

// Cuts the values of a loop into its rows. As CIF has it, the values are one
// stream cut into rows of as many values as the loop has columns, however
// the rows are laid over lines; `judge(base)` tells what the row of values
// [base, base + columns) holds, and the stream is taken so when its values
// make whole rows of which none is broken. Otherwise the loop is broken (a
// value too many or too few, a stray line, rows of another table whose
// header is lost), and its rows are taken line by line, one or more whole
// rows to a line or one row continued over lines, up to the first row that
// its lines do not fill so. The loop ends there, with a line on the console,
// and the rows before it are read; when a row that holds a record follows
// it, which row a value belongs to cannot be told, and the read fails.
// `take(base, first, last)` reads a row on lines first..last: false fails
// the read. `what` names the loop ("atom"), `record` its records ("atom"),
// `label` the column of their labels.
template <class Judge, class Take>
bool cut_rows(const LoopValues &loop, std::size_t columns, const char *what, const char *record, int label,
              Judge judge, Take take)
{
    const std::size_t count = loop.words.size();
    const std::vector<LoopValues::Line> &lines = loop.lines;
    if (count == 0 || columns == 0) return true;
    bool whole = count % columns == 0;
    for (std::size_t base = 0; whole && base < count; base += columns) whole = judge(base) != Row::broken;
    if (whole) {
        std::size_t k = 0;  // the line of the row's first value
        for (std::size_t base = 0; base < count; base += columns) {
            while (lines[k].end <= base) ++k;
            std::size_t m = k;
            while (lines[m].end < base + columns) ++m;
            if (!take(base, lines[k].number, lines[m].number)) return false;
        }
        return true;
    }
    // The broken row: its lines and the values they hold.
    long broken_first = 0, broken_last = 0;
    std::size_t broken_values = 0;
    int taken = 0;  // records read before it
    auto broken_text = [&]() {
        return "The row of the " + std::string(what) + " loop at " + lines_text(broken_first, broken_last) +
               " holds " + std::to_string(broken_values) + (broken_values == 1 ? " value" : " values") +
               " where the loop has " + std::to_string(columns) + " columns";
    };
    std::size_t k = 0;
    while (k < lines.size()) {
        const std::size_t begin = lines[k].begin;
        std::size_t m = k;  // the row's last line
        while (m + 1 < lines.size() && lines[m].end - begin < columns) ++m;
        const std::size_t n = lines[m].end - begin;
        const bool rows = m == k ? n % columns == 0 : n == columns;
        if (!rows) {
            if (broken_first == 0) {
                broken_first = lines[k].number;
                broken_last = lines[m].number;
                broken_values = n;
            }
            // The line that ran past a continued row may begin rows of its own.
            k = m > k && n > columns ? m : m + 1;
            continue;
        }
        for (std::size_t base = begin; base < lines[m].end; base += columns) {
            if (broken_first == 0) {
                if (!take(base, lines[k].number, lines[m].number)) return false;
                if (judge(base) == Row::record) ++taken;
            } else if (judge(base) == Row::record) {
                const char *name = label >= 0 ? loop.words[base + static_cast<std::size_t>(label)] : "";
                std::printf("%s, and the %s row %s at %s follows it: the %ss of the loop cannot be told apart\n",
                            broken_text().c_str(), record, name, lines_text(lines[k].number, lines[m].number).c_str(),
                            record);
                return false;
            }
        }
        k = m + 1;
    }
    if (broken_first == 0) return true;  // every line made whole rows
    const std::string kept = taken == 0 ? std::string("no ") + record + " stands before it"
                             : taken == 1
                                 ? std::string("the ") + record + " before it is read"
                                 : "the " + std::to_string(taken) + " " + record + "s before it are read";
    std::printf("%s: the loop ends there, and %s\n", broken_text().c_str(), kept.c_str());
    return true;
}

// The columns of an atom-site loop.
struct AtomColumns {
    explicit AtomColumns(const std::vector<std::string> &h)
        : label(column_of(h, "_atom_site_label")),
          type(column_of(h, "_atom_site_type_symbol")),
          occ(column_of(h, "_atom_site_occupancy")),
          x(column_of(h, "_atom_site_fract_x")),
          y(column_of(h, "_atom_site_fract_y")),
          z(column_of(h, "_atom_site_fract_z"))
    {
        for (std::size_t i = 0; i < h.size(); ++i) {
            // The later of the two isotropic columns decides, as it sets use_iso.
            if (same_text(h[i].c_str(), "_atom_site_U_iso_or_equiv")) {
                iso = static_cast<int>(i);
                u_iso = true;
            } else if (same_text(h[i].c_str(), "_atom_site_B_iso_or_equiv")) {
                iso = static_cast<int>(i);
                u_iso = false;
            }
        }
    }
    int label, type, occ, x, y, z;
    int iso = -1;
    bool u_iso = false;
};

// The element of an atom row: from its type symbol, else from its label.
void row_element(const char *label, const char *type, char element[4])
{
    std::memset(element, 0, 4);
    if (type != nullptr && !is_placeholder(type)) cif_element_from(type, element);
    else if (label != nullptr) cif_element_from(label, element);
}

// The atom-site loop: a row is an atom when its element and its coordinates
// can be read; one whose coordinates are unknown ("?") is no atom, and one
// that names no element or whose coordinates are no numbers cannot be an atom
// row at all (cut_rows).
bool read_atom_rows(const std::vector<std::string> &h, const LoopValues &loop)
{
    const AtomColumns c(h);
    if (c.iso >= 0) use_iso = c.u_iso ? 1 : 0;
    const Words &v = loop.words;
    // The coordinates of the row at `base` into xyz and s.u.: Row::none when
    // one is unknown, Row::broken when one is no number.
    auto place = [&](std::size_t base, float xyz[3], float su[3]) {
        const int col[3] = {c.x, c.y, c.z};
        Row r = Row::record;
        for (int k = 0; k < 3; ++k) {
            if (col[k] < 0) return Row::none;
            const char *w = v[base + static_cast<std::size_t>(col[k])];
            if (w[0] == '?' && w[1] == '\0') r = Row::none;
            else if (!read_coordinate(w, &xyz[k], &su[k])) return Row::broken;
        }
        return r;
    };
    auto word = [&](std::size_t base, int col) -> const char * {
        return col >= 0 ? v[base + static_cast<std::size_t>(col)] : nullptr;
    };
    auto judge = [&](std::size_t base) {
        float xyz[3], su[3];
        char element[4];
        row_element(word(base, c.label), word(base, c.type), element);
        if (!std::isalpha(static_cast<unsigned char>(element[0]))) return Row::broken;
        return place(base, xyz, su);
    };
    auto take = [&](std::size_t base, long first, long last) {
        float xyz[3] = {0, 0, 0}, su[3] = {0, 0, 0};
        const char *label = c.label >= 0 ? word(base, c.label) : "";
        char element[4];
        row_element(word(base, c.label), word(base, c.type), element);
        if (!std::isalpha(static_cast<unsigned char>(element[0]))) {
            std::printf("The atom row %s at %s names no element: it is not read as an atom\n", label,
                        lines_text(first, last).c_str());
            return true;
        }
        if (place(base, xyz, su) != Row::record) {
            std::printf("The atom row %s at %s gives no readable coordinates: it is not read as an atom\n", label,
                        lines_text(first, last).c_str());
            return true;
        }
        if (nAtom >= MAX_ATOMS_IN_ASYMM) {
            report_atoms_out_of_range(nAtom + 1);
            return false;
        }
        const int i = nAtom++;
        reset_atom_record(i);
        atomtypetag &a = lAtom[i];
        copy_field(a.label, sizeof a.label, label);
        std::memcpy(a.element, element, sizeof element);
        if (const char *w = word(base, c.occ)) read_float(w, &a.occ);
        a.x = xyz[0], a.y = xyz[1], a.z = xyz[2];
        a.sx = su[0], a.sy = su[1], a.sz = su[2];
        if (const char *w = word(base, c.iso)) read_float(w, &a.Biso);
        return true;
    };
    return cut_rows(loop, h.size(), "atom", "atom", c.label, judge, take);
}

// The atoms read so far, found by label: the first atom that holds the
// label, as a scan from the first atom finds it. Beyond a few atoms they are
// looked up in label order, so that a loop over thousands of atoms does not
// compare each row with every atom.
class AtomsByLabel {
public:
    AtomsByLabel() : n_(std::min(nAtom, MAX_ATOMS_IN_ASYMM))
    {
        if (n_ <= kScan) return;
        order_.resize(static_cast<std::size_t>(n_));
        for (int i = 0; i < n_; ++i) order_[static_cast<std::size_t>(i)] = i;
        std::sort(order_.begin(), order_.end(), [](int a, int b) {
            const int c = std::strcmp(lAtom[a].label, lAtom[b].label);
            return c < 0 || (c == 0 && a < b);
        });
    }
    // The atom of `label`, or -1.
    int find(const char *label) const
    {
        if (order_.empty()) {
            for (int i = 0; i < n_; ++i)
                if (std::strcmp(label, lAtom[i].label) == 0) return i;
            return -1;
        }
        auto at = std::lower_bound(order_.begin(), order_.end(), label,
                                   [](int i, const char *l) { return std::strcmp(lAtom[i].label, l) < 0; });
        return at != order_.end() && std::strcmp(lAtom[*at].label, label) == 0 ? *at : -1;
    }

private:
    static constexpr int kScan = 32;
    int n_;
    std::vector<int> order_;
};

// The rows of an anisotropic loop, kept until every atom has been read (the
// loop may come before the atom loop, or be one with it). U_ij (Å^2) are
// kept as they are, B_ij (Å^2, 8 pi^2 times U) are turned into U, both with
// Btype 0; beta_ij, dimensionless as the model's own kind, are kept with
// Btype 1.
struct AnisoLoop {
    struct Tensor {
        std::string label;
        float v[6];
        bool given[6];
    };
    int kind = 0;
    std::vector<Tensor> rows;
};

bool read_aniso_rows(const std::vector<std::string> &h, const LoopValues &loop, std::vector<AnisoLoop> &out)
{
    static const char *comp[6] = {"11", "22", "33", "12", "13", "23"};
    int col[6] = {-1, -1, -1, -1, -1, -1};
    float factor = 1.0f;
    AnisoLoop a;
    const int c_label = column_of(h, "_atom_site_aniso_label");
    for (int k = 0; k < 6; ++k) {
        std::string u = std::string("_atom_site_aniso_U_") + comp[k];
        std::string b = std::string("_atom_site_aniso_B_") + comp[k];
        std::string be = std::string("_atom_site_aniso_beta_") + comp[k];
        if ((col[k] = column_of(h, u.c_str())) >= 0) continue;
        if ((col[k] = column_of(h, b.c_str())) >= 0) {
            factor = 1.0f / kEightPi2;
            continue;
        }
        if ((col[k] = column_of(h, be.c_str())) >= 0) a.kind = 1;
    }
    const Words &v = loop.words;
    auto judge = [&](std::size_t base) {
        for (int k = 0; k < 6; ++k) {
            if (col[k] < 0) continue;
            const char *w = v[base + static_cast<std::size_t>(col[k])];
            float f;
            if (!is_placeholder(w) && !scan_float(w, &f)) return Row::broken;
        }
        return Row::record;
    };
    auto take = [&](std::size_t base, long, long) {
        AnisoLoop::Tensor t;
        t.label = v[base + static_cast<std::size_t>(c_label)];
        for (int k = 0; k < 6; ++k) {
            t.given[k] = col[k] >= 0;
            t.v[k] = 0.0f;
            if (t.given[k]) read_float(v[base + static_cast<std::size_t>(col[k])], &t.v[k]);
            t.v[k] *= factor;
        }
        a.rows.push_back(t);
        return true;
    };
    if (c_label < 0) return true;
    if (!cut_rows(loop, h.size(), "anisotropic", "tensor", c_label, judge, take)) return false;
    out.push_back(std::move(a));
    return true;
}

// The tensors of the anisotropic loops to the atoms of their labels.
void apply_aniso(const std::vector<AnisoLoop> &loops)
{
    for (const AnisoLoop &a : loops) {
        use_aniso = 1;
        Btype = a.kind;
        for (int i = 0; i < nAtom && i < MAX_ATOMS_IN_ASYMM; ++i)
            for (float &v : lAtom[i].aniso) v = 0.0f;
        const AtomsByLabel atoms;
        for (const AnisoLoop::Tensor &t : a.rows) {
            const int i = atoms.find(t.label.c_str());
            if (i < 0) continue;
            for (int k = 0; k < 6; ++k)
                if (t.given[k]) lAtom[i].aniso[k] = t.v[k];
        }
    }
}

struct Operations {
    std::vector<symmpostag> ops;
    std::vector<std::string> texts;
    bool bad = false;
};

// One operation text of the file (a loop row or an item); one that cannot be
// read makes the listed operations unusable.
void add_operation(const char *text, Operations &out)
{
    symmpostag s;
    if (!cif_parse_operation(text, s.r, s.t)) {
        out.bad = true;
        return;
    }
    out.ops.push_back(s);
    out.texts.emplace_back(text);
}

void read_symop_rows(const std::vector<std::string> &h, const LoopValues &loop, Operations &out)
{
    int c = column_of(h, "_space_group_symop_operation_xyz");
    if (c < 0) c = column_of(h, "_symmetry_equiv_pos_as_xyz");
    const std::size_t n = loop.words.size();
    if (n % h.size() != 0) {
        out.bad = true;
        return;
    }
    for (std::size_t base = 0; base < n; base += h.size())
        add_operation(loop.words[base + static_cast<std::size_t>(c)], out);
}

// Step 5 of the header pass: a title from the line of data name `name`.
void take_title(const char *line, const char *name, bool always, bool &title_set)
{
    if (contains(line, "?")) {
        if (always) title_set = false;
        return;
    }
    if (!always && title_set) return;
    const char *start = std::strchr(line, '\'');
    const char *p;
    if (start) {
        p = start + 1;
    } else {
        const char *at = std::strstr(line, name);
        p = at + std::strlen(name);
    }
    while (*p == ' ' || *p == '\t') ++p;
    std::size_t n = std::strcspn(p, "'\r\n");
    if (n > sizeof Title - 1) n = sizeof Title - 1;
    std::memcpy(Title, p, n);
    Title[n] = '\0';
    title_set = true;
}

// The value text after a data name on its line.
const char *value_after(const char *line, const char *name)
{
    const char *p = std::strstr(line, name) + std::strlen(name);
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

void cell_value(const char *line, float *value, float *su)
{
    char w1[kWordCap] = "", w2[kWordCap] = "";
    if (std::sscanf(line, "%19s %19s", w1, w2) == 2) cif_value_su(w2, value, su);
}

// One component of an operation as text ("-x+y", "z+1/2") for sOperation.
void component_text(const symmpostag &op, int k, char *out, std::size_t cap)
{
    std::string e;
    for (int j = 0; j < 3; ++j) {
        const int c = op.r[3 * j + k];
        if (c == 0) continue;
        if (c > 0 && !e.empty()) e += '+';
        if (c == -1) e += '-';
        else if (c != 1) e += std::to_string(c);
        e += static_cast<char>('x' + j);
    }
    const double t = op.t[k];
    if (t > 1e-6) {
        static const int dens[] = {2, 3, 4, 6, 8, 12};
        std::string tt;
        for (int d : dens) {
            const double n = std::floor(t * d + 0.5);
            if (std::fabs(n / d - t) < 1e-5) {
                tt = std::to_string(static_cast<int>(n)) + "/" + std::to_string(d);
                break;
            }
        }
        if (tt.empty()) {
            char b[24];
            std::snprintf(b, sizeof b, "%.5g", t);
            tt = b;
        }
        e += (e.empty() ? "" : "+") + tt;
    }
    if (e.empty()) e = "0";
    copy_field(out, cap, e.c_str());
}

bool same_operation_sets(const symmpostag *a, int na, const std::vector<symmpostag> &b)
{
    if (na != static_cast<int>(b.size())) return false;
    for (const symmpostag &op : b) {
        bool found = false;
        for (int i = 0; i < na && !found; ++i) found = same_operation(a[i], op);
        if (!found) return false;
    }
    return true;
}

// The symbol as the file writes it, without quotes and line end, for the
// summary of a structure whose operations name no table entry.
void keep_file_symbol(const char *value)
{
    std::string v;
    for (const char *p = value; *p && *p != '\n' && *p != '\r' && *p != '#' && *p != '{'; ++p)
        if (*p != '\'' && *p != '"') v += *p;
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
    std::size_t b = v.find_first_not_of(" \t");
    copy_field(cCellX.SGname, sizeof cCellX.SGname, b == std::string::npos ? "" : v.c_str() + b);
}

// Builds with the operations the file lists (they include the centring).
// `found`: the symbol's table entry has been set up, its operations in sPos
// (a difference is reported). The group and setting become those of the
// table entry whose operations the list equals; orthorhombic axis settings
// keep their operations in sPos for the standard axes, as the table
// lookups do. False when the list is too long to hold.
bool use_listed_operations(const Operations &ops, bool found, const char *symbol_value, int number)
{
    const int n = static_cast<int>(ops.ops.size());
    if (n > MAX_SYMM_POS) {
        report_symmetry_out_of_range(n);
        return nPos > 0;  // the symbol's operations, when there are any
    }
    if (found && !same_operation_sets(sPos, nPos, ops.ops))
        std::printf("The symmetry operations listed in the file are not those of the space group %s "
                    "(number %d, setting %d); the listed operations are used\n",
                    cCellX.SGname, cCellX.SGnum, cCellX.SGset);
    int g = 0, set = 0;
    const bool matched = find_group_of_operations(ops.ops.data(), n, &g, &set);
    nPos = n;
    for (int i = 0; i < n; ++i) sPos[i] = ops.ops[i];
    if (matched) {
        const bool ortho = g >= 16 && g <= 74;
        const int axis = ortho ? (set > 6 ? set - 6 : set) : 1;
        if (axis > 1) {
            int P[3][3];
            axis_setting_matrix(axis, P);
            for (int i = 0; i < n; ++i) {
                // Into the standard axes: R_std = P R P^-1, t_std = P t.
                const symmpostag &o = ops.ops[i];
                symmpostag &s = sPos[i];
                for (int r = 0; r < 3; ++r) {
                    for (int c = 0; c < 3; ++c) {
                        int v = 0;
                        for (int a = 0; a < 3; ++a)
                            for (int b = 0; b < 3; ++b) v += P[r][a] * o.r[3 * b + a] * P[c][b];
                        s.r[3 * c + r] = v;
                    }
                    double t = 0.0;
                    for (int a = 0; a < 3; ++a) t += P[r][a] * static_cast<double>(o.t[a]);
                    t -= std::floor(t);
                    s.t[r] = static_cast<float>(t >= 1.0 - 1e-6 ? 0.0 : t);
                }
            }
        }
        const bool symbol_agrees = found && cCellX.SGnum == g;
        cCellX.SGnum = g;
        cCellX.SGset = set;
        if (!symbol_agrees) {
            if (symbol_value[0] != '\0') {
                keep_file_symbol(symbol_value);
            } else {
                get_group_name_and_XYZ();  // the entry's symbol and lattice; nPos > 0 keeps sPos
            }
        }
        const bool two_origins = ortho ? set > 6 : (set == 2 && !is_rhombohedral_group(g) && !is_monoclinic(g));
        origID = two_origins ? 1 : 0;
    } else {
        if (!found) {
            cCellX.SGnum = number;
            if (symbol_value[0] != '\0') keep_file_symbol(symbol_value);
        }
        // No table entry holds these operations: no axis setting applies.
        cCellX.SGset = 1;
        origID = 0;
    }
    if (cCellX.SGname[0] == '\0') copy_field(cCellX.SGname, sizeof cCellX.SGname, "P 1");
    if (cCellX.lattice == 0 || !std::isalpha(static_cast<unsigned char>(cCellX.lattice))) cCellX.lattice = 'P';
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) component_text(sPos[i], k, sOperation[i][k], sizeof sOperation[i][k]);
    return true;
}

}  // namespace

bool cif_value_su(const char *text, float *value, float *su)
{
    const char *open = std::strchr(text, '(');
    float v;
    if (open == nullptr || open == text) {
        if (!scan_float(text, &v) || !std::isfinite(v)) return false;
        *value = v;
        *su = 0.0f;
        return true;
    }
    if (!scan_float(text, &v) || !std::isfinite(v)) return false;
    *value = v;
    float u = 0.0f;
    scan_float(open + 1, &u);
    const char *dot = std::strchr(text, '.');
    long n = (dot != nullptr && dot < open) ? static_cast<long>(open - (dot + 1)) : 0;
    for (long k = 0; k < n; ++k) u *= 0.1f;
    *su = u;
    return true;
}

char cif_symbol_forms(const char *value, char *full, char *reduced, int cap, char *suffix,
                      bool *unique_c)
{
    std::string text, remark;
    int depth = 0;
    for (const char *p = value; *p && *p != '\n' && *p != '\r' && *p != '#'; ++p) {
        // Remarks in braces or parentheses ({P 1 21/c 1}, (origin choice 2))
        // are not part of the symbol; an origin choice named in one is kept.
        if (*p == '{' || *p == '(') {
            ++depth;
        } else if ((*p == '}' || *p == ')') && depth > 0) {
            --depth;
            text += ' ';
        } else if (depth > 0) {
            remark += *p;
        } else if (*p != '\'' && *p != '"' && *p != '_') {
            text += *p;
        }
    }
    *suffix = 0;
    for (const char *choice : {"choice 1", "choice 2"})
        if (remark.find(choice) != std::string::npos) *suffix = choice[7];
    std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
        for (std::size_t k = colon + 1; k < text.size(); ++k)
            if (text[k] != ' ' && text[k] != '\t') {
                *suffix = text[k];
                break;
            }
        text.erase(colon);
    }
    std::vector<std::string> w;
    split_words(text.c_str(), w);
    // A last word S, Z, H or R after the symbol names the origin or the
    // axes (P 42/m m c S, F d -3 m Z, R -3 m H); Z is origin choice 2.
    if (w.size() >= 2 && w.back().size() == 1 && std::strchr("SZHR", w.back()[0])) {
        if (*suffix == 0) *suffix = w.back()[0] == 'Z' ? '2' : (w.back()[0] == 'S' ? '1' : w.back()[0]);
        w.pop_back();
    }
    if (w.size() > 4) w.resize(4);
    *unique_c = false;
    full[0] = reduced[0] = '\0';
    if (w.empty()) return 0;
    std::string j;
    for (auto &s : w) j += s;
    copy_field(full, cap, j.c_str());
    if (w.size() == 4) {
        *unique_c = w[1] == "1" && w[2] == "1";
        if (w[1] == "1") w[1].clear();
        if (w[2] == "1" && w[1].find('3') == std::string::npos) w[2].clear();
        if (w[3].find('1') != std::string::npos && w[3].size() == 1) w[3].clear();
    }
    j.clear();
    for (auto &s : w) j += s;
    copy_field(reduced, cap, j.c_str());
    return static_cast<char>(std::toupper(static_cast<unsigned char>(w[0][0])));
}

bool cif_parse_operation(const char *text, int r[9], float t[3])
{
    for (int k = 0; k < 9; ++k) r[k] = 0;
    t[0] = t[1] = t[2] = 0.0f;
    std::string s;
    for (const char *p = text; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\'' && *p != '"') s += static_cast<char>(std::tolower(*p));
    std::vector<std::string> comp;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == ',') {
            comp.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    if (comp.size() != 3) return false;
    for (int k = 0; k < 3; ++k) {
        const std::string &c = comp[k];
        if (c.empty()) return false;
        double shift = 0.0;
        std::size_t i = 0;
        bool any = false;
        while (i < c.size()) {
            int sign = 1;
            if (c[i] == '+' || c[i] == '-') {
                sign = c[i] == '-' ? -1 : 1;
                ++i;
            }
            if (i >= c.size()) return false;
            if (c[i] == 'x' || c[i] == 'y' || c[i] == 'z') {
                r[3 * (c[i] - 'x') + k] = sign;
                ++i;
            } else if (std::isdigit(static_cast<unsigned char>(c[i])) || c[i] == '.') {
                char *end = nullptr;
                double num = std::strtod(c.c_str() + i, &end);
                // A '.' without a digit is no number (and would not move i on).
                if (end == c.c_str() + i || !std::isfinite(num)) return false;
                i = static_cast<std::size_t>(end - c.c_str());
                if (i < c.size() && c[i] == '/') {
                    double den = std::strtod(c.c_str() + i + 1, &end);
                    if (end == c.c_str() + i + 1 || den == 0.0 || !std::isfinite(den)) return false;
                    i = static_cast<std::size_t>(end - c.c_str());
                    num /= den;
                }
                if (i < c.size() && (c[i] == 'x' || c[i] == 'y' || c[i] == 'z')) {
                    // A coefficient before a variable (2x) is not a symmetry operation.
                    return false;
                }
                shift += sign * num;
            } else {
                return false;
            }
            any = true;
        }
        if (!any) return false;
        shift -= std::floor(shift);
        if (shift > 0.999999) shift = 0.0;
        t[k] = static_cast<float>(shift);
    }
    return true;
}

namespace {
// The parts of a structure that the file lacks, named on the console.
void report_no_structure(const char *path, bool block, bool cell, bool atoms)
{
    const char *missing[3];
    int n = 0;
    if (!block) missing[n++] = "no data block";
    if (!cell) missing[n++] = "no cell";
    if (!atoms) missing[n++] = "no atom sites";
    std::printf("The CIF file (%s) holds ", path);
    for (int k = 0; k < n; ++k) std::printf("%s%s", k == 0 ? "" : (k == n - 1 ? " and " : ", "), missing[k]);
    std::printf(": there is no structure to show\n");
}
}  // namespace

int readCIFfile(char *path, int /*phase*/)
{
    FILE *file = checkFileFormat(path);
    if (file == nullptr) {
        std::printf("The file (%s) was not opened\n", path);
        return -1;
    }
    CifState st(file);
    auto finish = [&](int result) { return close_structure_file(st.f, result); };

    // Step 1: the first data block; each pass finds its end on the way.
    long start = 0, n = 0;
    while (!st.in.at_end()) {
        st.read_line();
        ++n;
        if (is_block_header(st.line.c_str())) {
            start = n;
            break;
        }
    }
    const bool has_block = start != 0;
    if (start == 0) start = 1;
    cCellX.SGnum = 0;
    cCellX.SGset = 0;
    cCellX.SGname[0] = '\0';
    copy_field(Title, sizeof Title, "CIF file");

    auto rewind_to_block = [&]() {
        st.in.rewind();
        st.line_no = 0;
        st.cell_seen = false;
        st.after_loop = false;
        st.stop = false;
        st.end_line = 0;
        for (long k = 0; k < start && !st.in.at_end(); ++k) {
            st.read_line();
            ++st.line_no;
        }
    };

    // Step 2: cell, space group and title.
    rewind_to_block();
    bool title_set = false;
    bool have_symbol = false;
    char symbol_value[kSymbolCap] = "";
    char crystal_system[kWordCap] = "";
    char coordinate_code = 0;  // origin choice or axes of the symbol: 1, 2, H, R
    int number = 0;
    bool cell_named = false;  // the block names a cell parameter
    while (st.next()) {
        // Every data name below holds a '_'.
        if (!st.underscore) continue;
        const char *line = st.line.c_str();
        if (contains(line, "_pd_phase_name")) take_title(line, "_pd_phase_name", true, title_set);
        else if (contains(line, "_chemical_formula_sum")) take_title(line, "_chemical_formula_sum", false, title_set);
        else if (contains(line, "_chemical_formula_moiety")) take_title(line, "_chemical_formula_moiety", false, title_set);
        else if (contains(line, "_chemical_name_common")) take_title(line, "_chemical_name_common", true, title_set);
        else if (contains(line, "_symmetry_space_group_name_H-M") || contains(line, "_space_group_name_H-M_alt")) {
            const char *name = contains(line, "_symmetry_space_group_name_H-M") ? "_symmetry_space_group_name_H-M"
                                                                              : "_space_group_name_H-M_alt";
            const char *v = value_after(line, name);
            if (has_alnum(v) && !contains(v, "?")) {
                copy_field(symbol_value, sizeof symbol_value, v);
                have_symbol = true;
            }
        } else if (contains(line, "_symmetry_Int_Tables_number") || contains(line, "_space_group_IT_number")) {
            const char *name = contains(line, "_symmetry_Int_Tables_number") ? "_symmetry_Int_Tables_number"
                                                                            : "_space_group_IT_number";
            // A number outside 1..230 is not taken (the symbol decides), one
            // beyond the range of int among them: read modulo 2^32 it could
            // pass for a group.
            int g = 0;
            const char *v = value_after(line, name);
            const fortran_io::IntScan got = fortran_io::scan_int(v, g, nullptr, 0);
            if (got == fortran_io::IntScan::out_of_range)
                std::printf("%s: it is not taken\n", fortran_io::int_range_message("space-group number", v).c_str());
            if (got == fortran_io::IntScan::ok && g >= 1 && g <= 230) number = g;
        } else if (contains(line, "IT_coordinate_system_code")) {
            char code[kWordCap] = "";
            if (std::sscanf(value_after(line, "IT_coordinate_system_code"), "%19s", code) == 1) {
                const char *c = code[0] == '\'' || code[0] == '"' ? code + 1 : code;
                if (c[0] != '\0' && c[1] != '?' && std::strchr("12HR", c[0]) && (c[1] == '\0' || !std::isalnum(c[1])))
                    coordinate_code = c[0];
            }
        } else if (contains(line, "_space_group_crystal_system") || contains(line, "_symmetry_cell_setting")) {
            const char *name = contains(line, "_space_group_crystal_system") ? "_space_group_crystal_system"
                                                                            : "_symmetry_cell_setting";
            std::sscanf(value_after(line, name), "%19s", crystal_system);
        } else if (contains(line, "_cell_")) {
            cell_named = cell_named || contains(line, "_cell_length_") || contains(line, "_cell_angle_");
            if (contains(line, "_cell_angle_gamma")) cell_value(line, &cCellX.gamma, &cCellX.sgamma);
            else if (contains(line, "_cell_angle_beta")) cell_value(line, &cCellX.beta, &cCellX.sbeta);
            else if (contains(line, "_cell_angle_alpha")) cell_value(line, &cCellX.alpha, &cCellX.salpha);
            else if (contains(line, "_cell_length_c")) cell_value(line, &cCellX.c, &cCellX.sc);
            else if (contains(line, "_cell_length_b")) cell_value(line, &cCellX.b, &cCellX.sb);
            else if (contains(line, "_cell_length_a")) cell_value(line, &cCellX.a, &cCellX.sa);
        }
    }

    // Steps 6 to 8: the loops, and the atom sites and operations given as
    // items without loop_.
    rewind_to_block();
    Operations listed;
    std::vector<AnisoLoop> aniso;
    std::vector<std::string> headers, atom_items, aniso_items;
    LoopValues values, atom_item_values, aniso_item_values;
    int atom_loops = 0;
    // A loop by its columns; false fails the read.
    auto read_loop = [&](long line) {
        if (headers.empty()) return true;
        const bool aniso_loop = column_of(headers, "_atom_site_aniso_label") >= 0;
        // An atom loop; one that carries the tensors too (their own label
        // column beside the atoms') gives both.
        if (column_of(headers, "_atom_site_label") >= 0 &&
            (!aniso_loop || column_of(headers, "_atom_site_fract_x") >= 0)) {
            bool geom = false;
            for (auto &h : headers)
                if (contains(h.c_str(), "_geom") || contains(h.c_str(), "_component") || contains(h.c_str(), "_cgraph"))
                    geom = true;
            if (geom) return true;
            if (column_of(headers, "_atom_site_fract_x") >= 0 && atom_loops++ > 0) {
                std::printf("The file holds a second atom loop (line %ld); only the atoms of the first are read\n",
                            line);
                return true;
            }
            if (!read_atom_rows(headers, values)) return false;
        }
        if (aniso_loop) return read_aniso_rows(headers, values, aniso);
        if (column_of(headers, "_space_group_symop_operation_xyz") >= 0 ||
            column_of(headers, "_symmetry_equiv_pos_as_xyz") >= 0)
            read_symop_rows(headers, values, listed);
        return true;
    };
    CifTokens tokens(st);
    std::string text;
    long at = 0;
    CifTokens::Kind k = tokens.next(text, at);
    while (k != CifTokens::end) {
        const bool loop = k == CifTokens::loop;
        if (!loop && k != CifTokens::tag) {
            k = tokens.next(text, at);  // a value outside a loop or item, a block or save frame name
            continue;
        }
        headers.clear();
        values.clear();
        long first = at;
        if (!loop) {
            std::string tag = text;
            k = tokens.next(text, at);
            if (k == CifTokens::value) {
                // An item.
                const char *t = tag.c_str();
                if (same_text(t, "_symmetry_equiv_pos_as_xyz") || same_text(t, "_space_group_symop_operation_xyz")) {
                    add_operation(text.c_str(), listed);
                } else if (strncasecmp(t, "_atom_site_aniso_", 17) == 0) {
                    aniso_items.push_back(tag);
                    aniso_item_values.add(text, at);
                } else if (strncasecmp(t, "_atom_site_", 11) == 0) {
                    atom_items.push_back(tag);
                    atom_item_values.add(text, at);
                }
                k = tokens.next(text, at);
                continue;
            }
            // A list of atom-site data names without loop_ before its rows
            // is read as the loop it stands for.
            if (k != CifTokens::tag || !same_text(tag.c_str(), "_atom_site_label")) continue;
            headers.push_back(tag);
        } else {
            k = tokens.next(text, at);
        }
        for (; k == CifTokens::tag; k = tokens.next(text, at)) headers.push_back(text);
        for (first = at; k == CifTokens::value; k = tokens.next(text, at)) values.add(text, at);
        if (!read_loop(first)) return finish(-1);
    }
    // Atom sites given as items: the one atom they describe, when no loop
    // gave atoms.
    if (atom_loops == 0 && column_of(atom_items, "_atom_site_label") >= 0) {
        headers = atom_items;
        if (!read_atom_rows(headers, atom_item_values)) return finish(-1);
    }
    if (column_of(aniso_items, "_atom_site_aniso_label") >= 0 &&
        !read_aniso_rows(aniso_items, aniso_item_values, aniso))
        return finish(-1);
    apply_aniso(aniso);
    if (finish(0) != 0) return -1;
    // A file without a cell or without atoms is no structure, whatever else
    // it lacks: say what is missing rather than let the missing space group
    // of such a file be reported as a wrong one.
    if (!cell_named || nAtom == 0) {
        report_no_structure(path, has_block, cell_named, nAtom > 0);
        return -1;
    }

    // Step 4 and 9: the space group and its operations. The operations the
    // file lists are those of its crystal, whatever its symbol says; the
    // symbol names the group when they are absent.
    nPos = 0;
    origID = 0;
    const bool own = !listed.ops.empty() && !listed.bad;
    char full[32] = "", reduced[32] = "", suffix = 0;
    bool found = false;
    if (have_symbol) {
        bool unique_c = false;
        char lattice = cif_symbol_forms(symbol_value, full, reduced, sizeof full, &suffix, &unique_c);
        if (suffix == 0) suffix = coordinate_code;
        if (lattice != 0) {
            cCellX.lattice = lattice;
            // The symbol as written first (P 3 2 1 is not P 32), then without
            // its explicit 1s.
            if (std::strcmp(full, reduced) != 0) {
                copy_field(cCellX.SGname, sizeof cCellX.SGname, full);
                found = check_standart_group_name() == 1;
            }
            if (!found) {
                copy_field(cCellX.SGname, sizeof cCellX.SGname, reduced);
                found = check_standart_group_name() == 1;
            }
            if (!found) {
                copy_field(cCellX.SGname, sizeof cCellX.SGname, reduced);
                if (check_non_standart_group_name() == 1) {
                    check_standart_group_name_number();
                    found = true;
                }
            }
        }
        if (found) {
            const int g = cCellX.SGnum;
            const bool cell_unique_c = near(cCellX.alpha, 90) && near(cCellX.beta, 90) && !near(cCellX.gamma, 90);
            if (is_monoclinic(g) && !unique_c_setting(g, cCellX.SGset) && (unique_c || cell_unique_c)) {
                int s = find_setting(g, reduced, [g](int k) { return unique_c_setting(g, k); });
                if (s != 0) cCellX.SGset = s;
            }
            if (is_rhombohedral_group(g)) {
                // The cell tells the axes; the suffix or the crystal system
                // only where the cell leaves it open.
                const bool hex_cell = near(cCellX.alpha, 90) && near(cCellX.beta, 90) && near(cCellX.gamma, 120);
                const bool rhomb_cell = !near(cCellX.alpha, 90) && near(cCellX.alpha, cCellX.beta) &&
                                        near(cCellX.beta, cCellX.gamma) && near(cCellX.a, cCellX.b) &&
                                        near(cCellX.b, cCellX.c);
                bool want_r;
                if (hex_cell) want_r = false;
                else if (rhomb_cell) want_r = true;
                else want_r = suffix == 'R' || suffix == 'r' ||
                              (suffix != 'H' && suffix != 'h' && std::strcmp(crystal_system, "rhombohedral") == 0);
                cCellX.SGset = want_r ? 2 : 1;
            }
            if (suffix == '2' && !is_monoclinic(g) && !is_rhombohedral_group(g) && has_setting(g, 2)) {
                // Origin choice 2: the file's setting 2; orthorhombic groups
                // count their axis settings 7 to 12 for it.
                if (g >= 16 && g <= 74) {
                    if (cCellX.SGset <= 6) cCellX.SGset += 6;
                } else {
                    cCellX.SGset = 2;
                }
                origID = 1;
            }
            const int flag = get_group_name_and_XYZ();
            XYZ_to_Matrix(flag);
            Check_Lattice_Type();
        } else if (!own) {
            std::printf("The space group %s is not known\n", full);
            return -1;
        }
    } else if (number != 0 && !own) {
        // A block that names only its group number takes the group's
        // standard setting.
        cCellX.SGnum = number;
        cCellX.SGset = 1;
        const int flag = get_group_name_and_XYZ();
        XYZ_to_Matrix(flag);
        Check_Lattice_Type();
    }
    if (own && !use_listed_operations(listed, found, symbol_value, number)) return -1;
    if (cCellX.SGset == 0) cCellX.SGset = 1;
    return 0;
}

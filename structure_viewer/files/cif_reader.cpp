// CIF reader. Line-oriented: a data name is found anywhere in its line with
// its value on the same line; loops are read from their header lists, one
// row per line or continued over lines until every column has a value; the
// atom-site loop, as CIF has it, as one stream of values cut into rows. Only
// the first data block is read.
#include "cif_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Lines of today's CIF writers run past 80 characters; a cut row would lose
// its last columns, so lines are read whole up to this capacity.
constexpr int kLineCap = 512;
constexpr int kWordCap = 20;          // a value word keeps 19 characters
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

// The words of a line or of a loop row continued over lines, each kept
// NUL-terminated in one buffer that the next row reuses (no heap text per
// word).
class Words {
public:
    void clear()
    {
        used_ = 0;
        start_.clear();
    }
    // Appends the words of `line`, split at blanks, tabs and line ends (and
    // commas when asked); a word that starts with a quote runs to the
    // matching quote that is followed by a blank, a comma or the end, and is
    // kept without the quotes. A word that starts with '#' begins a comment,
    // which runs to the end of the line.
    void add_line(const char *line, bool commas)
    {
        auto sep = [commas](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || (commas && c == ',');
        };
        const char *p = line;
        while (*p) {
            while (*p && sep(*p)) ++p;
            if (!*p || *p == '#') break;
            start_.push_back(used_);
            const char *from = p;
            if (*p == '\'' || *p == '"') {
                const char q = *p++;
                from = p;
                while (*p && !(*p == q && (p[1] == '\0' || sep(p[1]) || p[1] == ','))) ++p;
                append(from, p);
                if (*p == q) ++p;
            } else {
                while (*p && !sep(*p)) ++p;
                append(from, p);
            }
        }
    }
    std::size_t size() const { return start_.size(); }
    const char *operator[](std::size_t i) const { return text_.data() + start_[i]; }

private:
    // The word [from, to) and its terminating NUL.
    void append(const char *from, const char *to)
    {
        const std::size_t n = static_cast<std::size_t>(to - from);
        if (used_ + n + 1 > text_.size()) text_.resize(std::max(2 * text_.size(), used_ + n + 1));
        std::memcpy(text_.data() + used_, from, n);
        used_ += n;
        text_[used_++] = '\0';
    }

    std::vector<char> text_;  // used_ characters of it hold the words
    std::size_t used_ = 0;
    std::vector<std::size_t> start_;
};

// The words of a line as separate texts.
void split_words(const char *line, std::vector<std::string> &out, bool commas)
{
    Words w;
    w.add_line(line, commas);
    out.assign(w.size(), std::string());
    for (std::size_t i = 0; i < w.size(); ++i) out[i] = w[i];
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
        if (e.number == number && accept(e.setting) && std::strcmp(e.compact, compact) == 0) {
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
    BlockLineReader in;  // lines as get_line gives them, read in blocks
    long line_no = 0;
    long end_line = 0;         // last line of the block (the next block's header); 0: not met
    bool cell_seen = false;    // the block's cell has been met
    bool after_loop = false;   // the last line was "loop_"
    bool stop = false;
    bool pushed = false;
    // The line holds a '_' (every data name, "loop_" and "data_" do): a line
    // without one, as nearly every loop row, needs no search for them.
    bool underscore = false;
    char line[kLineCap];

    // The next line of the file, whether in the block or not.
    void read_line()
    {
        in.get(line, sizeof line);
        underscore = std::strchr(line, '_') != nullptr;
    }
    // Next line of the block; false at its end. A block ends at the next
    // data block, or at a loop of phases after the cell (the next phase of
    // a powder file).
    bool next()
    {
        if (pushed) {
            pushed = false;
            return true;
        }
        if (stop || in.at_end()) return false;
        if (end_line != 0 && line_no >= end_line) return false;
        read_line();
        ++line_no;
        if (end_line == 0 && is_block_header(line)) end_line = line_no;
        if (line[0] == '\0' && in.at_end()) return false;
        const char *t = line;
        while (*t == ' ' || *t == '\t') ++t;
        if (after_loop && cell_seen && std::strncmp(t, "_pd_phase_", 10) == 0) {
            stop = true;
            return false;
        }
        if (has_alnum(t)) after_loop = std::strncmp(t, "loop_", 5) == 0;
        if (underscore && contains(line, "_cell_length_a")) cell_seen = true;
        return true;
    }
    void push_back() { pushed = true; }
};

// The line of `st` ends a loop's rows.
bool ends_loop(const CifState &st)
{
    const char *line = st.line;
    if (!has_alnum(line) || line[0] == '#') return true;
    const char *t = line;
    while (*t == ' ' || *t == '\t') ++t;
    return *t == '_' || *t == ';' || line[0] == '_' || line[0] == ';' ||
           (st.underscore && (contains(line, "loop_") || contains(line, "data_")));
}

int column_of(const std::vector<std::string> &h, const char *name)
{
    for (std::size_t i = 0; i < h.size(); ++i)
        if (h[i] == name) return static_cast<int>(i);
    return -1;
}

// The rows of a loop: words are gathered over lines until every column has
// one. Calls fn with the words of each row; fn returns false to fail the read.
template <class Fn>
bool read_rows(CifState &st, std::size_t columns, bool commas, Fn fn)
{
    Words row;
    while (st.next()) {
        if (ends_loop(st)) {
            st.push_back();
            return true;
        }
        row.clear();
        row.add_line(st.line, commas);
        while (row.size() < columns) {
            if (!st.next()) break;
            if (ends_loop(st)) {
                st.push_back();
                break;
            }
            row.add_line(st.line, commas);
        }
        if (!fn(row)) return false;
    }
    return true;
}

// The values of a loop, read to its end, and the lines they stand on.
struct LoopValues {
    struct Line {
        long number;
        std::size_t begin, end;  // its values: [begin, end) of `words`
    };
    Words words;
    std::vector<Line> lines;  // the lines that hold values

    void read(CifState &st, bool commas)
    {
        while (st.next()) {
            if (ends_loop(st)) {
                st.push_back();
                return;
            }
            const std::size_t begin = words.size();
            words.add_line(st.line, commas);
            if (words.size() > begin) lines.push_back({st.line_no, begin, words.size()});
        }
    }
};

// "line 7" or "lines 7 to 9".
std::string lines_text(long first, long last)
{
    return first == last ? "line " + std::to_string(first)
                         : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// The atom-site loop. As CIF has it, its values are read as one stream, cut
// into rows of as many values as the loop has columns, however the rows are
// laid over lines. A loop whose values do not make whole rows is broken (a
// stray line, a value lost, lines of another table whose header is lost):
// its rows are then taken line by line, one or more whole rows to a line or
// one row continued over lines, up to the first row that its lines do not
// fill so. The loop ends there, with a line on the console, and the atoms
// before it are read; when an atom row follows it, which row a value belongs
// to cannot be told, and the read fails. A row without readable coordinates
// is no atom.
bool read_atom_rows(CifState &st, const std::vector<std::string> &h)
{
    const std::size_t columns = h.size();
    const int c_label = column_of(h, "_atom_site_label");
    const int c_type = column_of(h, "_atom_site_type_symbol");
    const int c_occ = column_of(h, "_atom_site_occupancy");
    const int c_x = column_of(h, "_atom_site_fract_x");
    const int c_y = column_of(h, "_atom_site_fract_y");
    const int c_z = column_of(h, "_atom_site_fract_z");
    int c_iso = -1;
    for (std::size_t i = 0; i < columns; ++i) {
        // The later of the two isotropic columns decides, as it sets use_iso.
        if (h[i] == "_atom_site_U_iso_or_equiv") {
            c_iso = static_cast<int>(i);
            use_iso = 1;
        } else if (h[i] == "_atom_site_B_iso_or_equiv") {
            c_iso = static_cast<int>(i);
            use_iso = 0;
        }
    }
    LoopValues loop;
    loop.read(st, true);
    const Words &v = loop.words;
    const std::vector<LoopValues::Line> &lines = loop.lines;

    int taken = 0;  // atoms of this loop
    // The broken row: its lines (first 0: none) and the values they hold.
    long broken_first = 0, broken_last = 0;
    std::size_t broken_values = 0;
    auto broken_text = [&]() {
        return "The row of the atom loop at " + lines_text(broken_first, broken_last) + " holds " +
               std::to_string(broken_values) + (broken_values == 1 ? " value" : " values") +
               " where the loop has " + std::to_string(columns) + " columns";
    };
    // The row of values [base, base + columns) on lines first..last: an atom
    // when its coordinates can be read. False fails the read.
    auto take = [&](std::size_t base, long first, long last) {
        auto word = [&](int c) -> const char * { return c >= 0 ? v[base + static_cast<std::size_t>(c)] : nullptr; };
        float x = 0.0f, y = 0.0f, z = 0.0f, sx = 0.0f, sy = 0.0f, sz = 0.0f;
        const bool placed = c_x >= 0 && c_y >= 0 && c_z >= 0 && read_coordinate(word(c_x), &x, &sx) &&
                            read_coordinate(word(c_y), &y, &sy) && read_coordinate(word(c_z), &z, &sz);
        const char *label = c_label >= 0 ? word(c_label) : "";
        if (!placed) {
            if (broken_first == 0)
                std::printf("The atom row %s at %s gives no readable coordinates: it is not read as an atom\n", label,
                            lines_text(first, last).c_str());
            return true;
        }
        if (broken_first != 0) {
            std::printf("%s, and the atom row %s at %s follows it: the atoms of the loop cannot be told apart\n",
                        broken_text().c_str(), label, lines_text(first, last).c_str());
            return false;
        }
        if (nAtom >= MAX_ATOMS_IN_ASYMM) {
            report_atoms_out_of_range(nAtom + 1);
            return false;
        }
        const int i = nAtom++;
        ++taken;
        reset_atom_record(i);
        atomtypetag &a = lAtom[i];
        copy_field(a.label, sizeof a.label, label);
        cif_element_from(label, a.element);
        if (const char *w = word(c_type))
            if (!is_placeholder(w)) cif_element_from(w, a.element);
        if (const char *w = word(c_occ)) read_float(w, &a.occ);
        a.x = x, a.y = y, a.z = z;
        a.sx = sx, a.sy = sy, a.sz = sz;
        if (const char *w = word(c_iso)) read_float(w, &a.Biso);
        return true;
    };

    if (v.size() % columns == 0) {
        std::size_t k = 0;  // the line of the row's first value
        for (std::size_t base = 0; base < v.size(); base += columns) {
            while (lines[k].end <= base) ++k;
            std::size_t m = k;
            while (lines[m].end < base + columns) ++m;
            if (!take(base, lines[k].number, lines[m].number)) return false;
        }
        return true;
    }
    std::size_t k = 0;
    while (k < lines.size()) {
        const std::size_t begin = lines[k].begin;
        std::size_t m = k;  // the row's last line
        while (m + 1 < lines.size() && lines[m].end - begin < columns) ++m;
        const std::size_t n = lines[m].end - begin;
        const bool whole = m == k ? n % columns == 0 : n == columns;
        if (!whole) {
            if (broken_first == 0) {
                broken_first = lines[k].number;
                broken_last = lines[m].number;
                broken_values = n;
            }
            // The line that ran past a continued row may begin rows of its own.
            k = m > k && n > columns ? m : m + 1;
            continue;
        }
        for (std::size_t base = begin; base < lines[m].end; base += columns)
            if (!take(base, lines[k].number, lines[m].number)) return false;
        k = m + 1;
    }
    const std::string kept = taken == 0   ? "no atom stands before it"
                             : taken == 1 ? "the atom before it is read"
                                          : "the " + std::to_string(taken) + " atoms before it are read";
    std::printf("%s: the loop ends there, and %s\n", broken_text().c_str(), kept.c_str());
    return true;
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

// The anisotropic loop: U_ij (Å^2) are kept as they are, B_ij (Å^2, 8 pi^2
// times U) are turned into U, both with Btype 0; beta_ij, dimensionless as
// the model's own kind, are kept with Btype 1.
bool read_aniso_rows(CifState &st, const std::vector<std::string> &h)
{
    static const char *comp[6] = {"11", "22", "33", "12", "13", "23"};
    int col[6] = {-1, -1, -1, -1, -1, -1};
    float factor = 1.0f;
    int kind = 0;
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
        if ((col[k] = column_of(h, be.c_str())) >= 0) kind = 1;
    }
    use_aniso = 1;
    Btype = kind;
    for (int i = 0; i < nAtom && i < MAX_ATOMS_IN_ASYMM; ++i)
        for (float &v : lAtom[i].aniso) v = 0.0f;
    const AtomsByLabel atoms;
    return read_rows(st, h.size(), true, [&](const Words &row) {
        if (c_label < 0 || static_cast<std::size_t>(c_label) >= row.size()) return true;
        const int i = atoms.find(row[c_label]);
        if (i < 0) return true;
        for (int k = 0; k < 6; ++k) {
            if (col[k] < 0 || static_cast<std::size_t>(col[k]) >= row.size()) continue;
            float v = 0.0f;
            read_float(row[col[k]], &v);
            lAtom[i].aniso[k] = v * factor;
        }
        return true;
    });
}

struct Operations {
    std::vector<symmpostag> ops;
    std::vector<std::string> texts;
    bool bad = false;
};

bool read_symop_rows(CifState &st, const std::vector<std::string> &h, Operations &out)
{
    int c = column_of(h, "_space_group_symop_operation_xyz");
    if (c < 0) c = column_of(h, "_symmetry_equiv_pos_as_xyz");
    return read_rows(st, h.size(), false, [&](const Words &row) {
        if (c < 0 || static_cast<std::size_t>(c) >= row.size()) return true;
        symmpostag s;
        if (!cif_parse_operation(row[c], s.r, s.t)) {
            out.bad = true;
            return true;
        }
        out.ops.push_back(s);
        out.texts.emplace_back(row[c]);
        return true;
    });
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
    split_words(text.c_str(), w, false);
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
    return w[0][0];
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
    char *line = st.line;
    while (!st.in.at_end()) {
        st.read_line();
        ++n;
        if (is_block_header(line)) {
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
        st.pushed = false;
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
    char symbol_value[kLineCap] = "";
    char crystal_system[kWordCap] = "";
    char coordinate_code = 0;  // origin choice or axes of the symbol: 1, 2, H, R
    int number = 0;
    bool cell_named = false;  // the block names a cell parameter
    while (st.next()) {
        // Every data name below holds a '_'.
        if (!st.underscore) continue;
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

    // Steps 6 to 8: the loops.
    rewind_to_block();
    Operations listed;
    std::vector<std::string> headers;
    bool in_headers = false;
    int atom_loops = 0;
    while (st.next()) {
        const char *t = line;
        while (*t == ' ' || *t == '\t') ++t;
        if (std::strncmp(t, "loop_", 5) == 0) {
            headers.clear();
            in_headers = true;
            continue;
        }
        const bool header = t[0] == '_';
        if (header && !in_headers && contains(line, "_atom_site_label") && !contains(line, "_geom") &&
            !contains(line, "_component") && !contains(line, "_cgraph")) {
            // An atom-site list without loop_: its label line is the first column.
            headers.clear();
            in_headers = true;
        }
        if (header && !in_headers &&
            (contains(line, "_symmetry_equiv_pos_as_xyz") || contains(line, "_space_group_symop_operation_xyz"))) {
            // A single operation given as a plain item rather than a loop.
            const char *name = contains(line, "_symmetry_equiv_pos_as_xyz") ? "_symmetry_equiv_pos_as_xyz"
                                                                          : "_space_group_symop_operation_xyz";
            std::string v = value_after(line, name);
            while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ')) v.pop_back();
            if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            symmpostag s;
            if (!v.empty() && cif_parse_operation(v.c_str(), s.r, s.t)) {
                listed.ops.push_back(s);
                listed.texts.push_back(v);
            } else if (!v.empty()) {
                listed.bad = true;
            }
            continue;
        }
        if (header && in_headers) {
            char name[128] = "";
            std::sscanf(t, "%127s", name);
            headers.push_back(name);
            continue;
        }
        if (!in_headers) continue;
        in_headers = false;
        st.push_back();
        bool ok = true;
        if (column_of(headers, "_atom_site_label") >= 0 && column_of(headers, "_atom_site_aniso_label") < 0) {
            bool geom = false;
            for (auto &h : headers)
                if (contains(h.c_str(), "_geom") || contains(h.c_str(), "_component") || contains(h.c_str(), "_cgraph"))
                    geom = true;
            const bool second = !geom && column_of(headers, "_atom_site_fract_x") >= 0 && atom_loops++ > 0;
            if (second)
                std::printf("The file holds a second atom loop (line %ld); only the atoms of the first are read\n",
                            st.line_no);
            ok = (geom || second)
                     ? read_rows(st, headers.size(), true, [](const Words &) { return true; })
                     : read_atom_rows(st, headers);
        } else if (column_of(headers, "_atom_site_aniso_label") >= 0) {
            ok = read_aniso_rows(st, headers);
        } else if (column_of(headers, "_space_group_symop_operation_xyz") >= 0 ||
                   column_of(headers, "_symmetry_equiv_pos_as_xyz") >= 0) {
            ok = read_symop_rows(st, headers, listed);
        } else {
            ok = read_rows(st, headers.size(), false, [](const Words &) { return true; });
        }
        if (!ok) return finish(-1);
    }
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

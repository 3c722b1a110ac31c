// CIF reader. One grammar reads the whole file into a document of blocks
// (parse_document): each block holds its items, its loops and its save
// frames. The structure is then taken from the first data block: its cell,
// space group and title from its items, each data name by its whole name in
// any case, and its atoms, tensors and operations from its loops (or from
// atom-site items without loop_), in any order.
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

#include "data_files.h"
#include "int_words.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "space_groups.h"
#include "symmetry_ops.h"
#include "thermal_params.h"

namespace {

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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the number that CIF's numeric grammar reads at the start of
// `s`: a sign, digits with at most one point (one digit at least), an
// exponent with its digits. 0 when there is none.
std::size_t number_length(const char *s)
{
    const char *p = s;
    if (*p == '+' || *p == '-') ++p;
    const char *d = p;
    while (is_digit(*p)) ++p;
    bool digits = p > d;
    if (*p == '.') {
        const char *f = ++p;
        while (is_digit(*p)) ++p;
        digits = digits || p > f;
    }
    if (!digits) return 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        const char *e = p;
        while (is_digit(*p)) ++p;
        if (p == e) return 0;
    }
    return static_cast<std::size_t>(p - s);
}

// The text is a number of CIF's grammar: the number, then at most its s.u.,
// digits in parentheses. `open` (when given) gets the '(' of the s.u., or
// nullptr.
bool is_cif_number(const char *s, const char **open = nullptr)
{
    const std::size_t n = number_length(s);
    if (n == 0) return false;
    const char *p = s + n;
    if (open != nullptr) *open = nullptr;
    if (*p == '\0') return true;
    if (*p != '(' || !is_digit(p[1])) return false;
    if (open != nullptr) *open = p;
    ++p;
    while (is_digit(*p)) ++p;
    return p[0] == ')' && p[1] == '\0';
}

// A fractional coordinate: i/j, or a number with its s.u.; "." is 0, as
// ICSD's files write the number 0 (and 0.5 as .5). False when the word gives
// none: "?" (unknown), a word that is no number, a number beyond the float
// range.
bool read_coordinate(const char *w, float *value, float *su)
{
    if (w[0] == '.' && w[1] == '\0') {
        *value = *su = 0.0f;
        return true;
    }
    if (w[0] == '?' && w[1] == '\0') return false;
    if (const char *slash = std::strchr(w, '/')) {
        // i/j: a signed integer over digits, nothing more.
        const char *p = w + (w[0] == '+' || w[0] == '-');
        if (!is_digit(*p) || !is_digit(slash[1])) return false;
        for (const char *q = p; q < slash; ++q)
            if (!is_digit(*q)) return false;
        for (const char *q = slash + 1; *q; ++q)
            if (!is_digit(*q)) return false;
        int i = 0, j = 0;
        if (std::sscanf(w, "%d/%d", &i, &j) != 2 || j == 0) return false;
        *value = static_cast<float>(i) * (1.0f / static_cast<float>(j));
        *su = 0.0f;
        return true;
    }
    return cif_value_su(w, value, su);
}

// An occupancy or displacement value ("?" and "." leave it as it is). One
// that is not finite (beyond the float range) is stored as read, for
// readdata to refuse with its atom and field rather than put a default in
// its place. False when the text is no number.
bool read_float(const char *w, float *value)
{
    if (is_placeholder(w)) return true;
    if (!is_cif_number(w)) return false;
    float v;
    if (scan_float(w, &v)) *value = v;
    return true;
}

// ---- the space-group table, scanned for settings the name lookups skip ----

struct TableEntry {
    int number = 0, setting = 0;
    char compact[32] = "";
    char joined[32] = "";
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
        std::snprintf(e.joined, sizeof e.joined, "%.7s %.7s %.7s %.7s", tok[0], tok[1], tok[2], tok[3]);
        if (fn(e)) break;
        if (v[4] < 0) break;
        skipLines(f, v[4] + 1);
    }
    std::fclose(f);
}

// The setting of `number` whose compact symbol, or its compact short form
// (P21/b of P 1 1 21/b), equals `compact` and that `accept` allows; 0 when
// there is none.
template <class Accept>
int find_setting(int number, const char *compact, Accept accept)
{
    int found = 0;
    scan_table([&](const TableEntry &e) {
        if (e.number == number && accept(e.setting) &&
            (strcasecmp(e.compact, compact) == 0 || short_symbol_is(e.joined, compact))) {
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

// A data name of a magnetic space group's operations (with their time
// reversal), which the reader does not read.
bool is_magnetic_operation(const char *name)
{
    return strcasecmp(name, "_space_group_symop_magn_operation.xyz") == 0 ||
           strcasecmp(name, "_space_group_symop.magn_operation_xyz") == 0;
}

// ---- the document: the blocks of the file as the CIF grammar has them ----

bool same_text(const char *a, const char *b) { return strcasecmp(a, b) == 0; }

// The values of a loop and the lines they begin on.
struct LoopValues {
    struct Line {
        long number;
        std::size_t begin, end;  // its values: [begin, end) of `words`
    };
    Words words;
    std::vector<Line> lines;  // the lines that hold values

    void add(const char *v, std::size_t n, long line)
    {
        if (lines.empty() || lines.back().number != line) lines.push_back({line, words.size(), words.size()});
        words.add(v, n);
        lines.back().end = words.size();
    }
    void add(const std::string &v, long line) { add(v.data(), v.size(), line); }
    // The line of value i.
    long line_of(std::size_t i) const
    {
        auto at = std::upper_bound(lines.begin(), lines.end(), i,
                                   [](std::size_t v, const Line &l) { return v < l.end; });
        return at != lines.end() ? at->number : 0;
    }
};

struct CifItem {
    std::string name, value;
    long line;       // of its value
    long name_line;  // of its data name
};

struct CifLoop {
    std::vector<std::string> tags;
    std::vector<long> tag_lines;
    LoopValues values;
    long line;  // the line of its first value
};

// A data block or a save frame: its items and loops, and the order in which
// the file gives them.
struct CifBlock {
    std::string name;
    std::vector<CifItem> items;
    std::vector<CifLoop> loops;
    struct Entry {
        bool loop;
        std::size_t index;  // into loops or items
    };
    std::vector<Entry> order;
    std::vector<CifBlock> frames;  // a block's save frames (a frame has none)
};

struct CifDocument {
    CifBlock before;  // what stands before the first block header
    std::vector<CifBlock> blocks;
    std::string fault;  // why the text cannot be read as CIF, or empty
};

// The tokens of CIF's grammar over the whole text (line ends made LF):
// values are separated by blanks, tabs and line ends, whatever the length of
// a line; a value in quotes runs to its closing quote followed by a blank or
// the line's end (without one, to the line's end); a value between a line
// that begins with ';' and the next such line is a text field; '#' where a
// token would begin starts a comment that runs to the line's end. A word
// that begins with '_' is a data name; loop_, data_NAME, save_NAME, save_,
// global_ and stop_ are the grammar's keywords, in any case, wherever they
// stand on their line. In a CIF 2.0 file a value between triple quotes
// (''' or """) runs to the same three quotes, over lines, and a list [...]
// or a table {...} is one value to its matching bracket, over lines, with
// blanks, quoted values and lists or tables inside. A text field, a
// triple-quoted value, a list or a table that never closes, or a list or
// table closed by the other kind's bracket, ends the text: fault() then
// says so, with the lines of the opening and the wrong closing bracket.
class CifLexer {
public:
    enum Kind { end, value, tag, loop, data, save, other };  // other: global_, stop_

    CifLexer(const std::string &text, bool cif2) : s_(text.data()), n_(text.size()), cif2_(cif2) {}

    // The next token: [from, from + len) of the text (a value without its
    // quotes or semicolons, a block or frame header without its keyword)
    // and the line it begins on.
    Kind next(const char *&from, std::size_t &len, long &line)
    {
        for (;;) {
            while (p_ < n_ && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n')) {
                if (s_[p_] == '\n') ++line_;
                ++p_;
            }
            if (p_ >= n_) return end;
            const char c = s_[p_];
            line = line_;
            if (c == '#') {
                while (p_ < n_ && s_[p_] != '\n') ++p_;
                continue;
            }
            if (c == ';' && (p_ == 0 || s_[p_ - 1] == '\n')) {
                // The field runs to the next line that begins with ';', whose
                // rest is read on as tokens.
                const std::size_t open = p_ + 1;
                std::size_t k = open;
                while (k < n_ && !(s_[k] == '\n' && k + 1 < n_ && s_[k + 1] == ';')) ++k;
                if (k >= n_) return fail("text field");
                count_lines(open, k + 1);  // the line end before the closing ';' too
                from = s_ + open;
                len = k - open;
                p_ = k + 2;
                return value;
            }
            if ((c == '\'' || c == '"') && cif2_ && p_ + 2 < n_ && s_[p_ + 1] == c && s_[p_ + 2] == c) {
                const std::size_t open = p_ + 3;
                const std::size_t k = triple_end(open, c);
                if (k >= n_) return fail("triple-quoted value");
                count_lines(open, k);
                from = s_ + open;
                len = k - open;
                p_ = k + 3;
                return value;
            }
            if ((c == '[' || c == '{') && cif2_) {
                std::size_t open = p_;
                const std::size_t k = bracket_end(open);
                if (k >= n_) return fail(c == '[' ? "list" : "table");
                if (s_[k] != (s_[open] == '[' ? ']' : '}')) return crossed(open, k);
                count_lines(p_, k);
                from = s_ + p_;
                len = k + 1 - p_;
                p_ = k + 1;
                return value;
            }
            if (c == '\'' || c == '"') {
                const std::size_t open = p_ + 1;
                std::size_t k = open;
                while (k < n_ && s_[k] != '\n' &&
                       !(s_[k] == c && (k + 1 == n_ || s_[k + 1] == ' ' || s_[k + 1] == '\t' || s_[k + 1] == '\n')))
                    ++k;
                from = s_ + open;
                len = k - open;
                p_ = k < n_ && s_[k] == c ? k + 1 : k;
                return value;
            }
            const std::size_t open = p_;
            while (p_ < n_ && s_[p_] != ' ' && s_[p_] != '\t' && s_[p_] != '\n') ++p_;
            from = s_ + open;
            len = p_ - open;
            if (c == '_') return tag;
            // Every keyword begins with one of these letters (nearly no value
            // does).
            if (std::strchr("lLdDsSgG", c) == nullptr) return value;
            if (keyword(from, len, "loop_")) return loop;
            if (len >= 5 && strncasecmp(from, "data_", 5) == 0) {
                from += 5;
                len -= 5;
                return data;
            }
            if (len >= 5 && strncasecmp(from, "save_", 5) == 0) {
                from += 5;
                len -= 5;
                return save;
            }
            if (keyword(from, len, "global_") || keyword(from, len, "stop_")) return other;
            return value;
        }
    }

    // Why the text is no CIF, or empty.
    const std::string &fault() const { return fault_; }

private:
    static bool keyword(const char *from, std::size_t len, const char *word)
    {
        return len == std::strlen(word) && strncasecmp(from, word, len) == 0;
    }
    // Ends the text at what opens on the current line and never closes.
    Kind fail(const char *what)
    {
        fault_ = "the " + std::string(what) + " that opens at line " + std::to_string(line_) + " is never closed";
        p_ = n_;
        return end;
    }
    // Ends the text at the list or table whose bracket stands at `open` and
    // that the other kind's bracket at `wrong` closes.
    Kind crossed(std::size_t open, std::size_t wrong)
    {
        count_lines(p_, open);
        const long opens = line_;
        count_lines(open, wrong);
        const bool list = s_[open] == '[';
        fault_ = std::string("the ") + (list ? "list" : "table") + " that opens at line " + std::to_string(opens) +
                 " is closed by '" + s_[wrong] + "' at line " + std::to_string(line_) + ", which closes a " +
                 (list ? "table" : "list");
        p_ = n_;
        return end;
    }
    // The first of the three quotes c that close a triple-quoted value whose
    // text begins at `k`, or n_.
    std::size_t triple_end(std::size_t k, char c) const
    {
        for (; k + 2 < n_; ++k)
            if (s_[k] == c && s_[k + 1] == c && s_[k + 2] == c) return k;
        return n_;
    }
    // The bracket that closes the list or table whose bracket stands at
    // `open`, or n_ when none does: brackets inside quoted values
    // (triple-quoted ones over lines) count for nothing. A bracket of the
    // other kind that closes a list or table inside is returned as it is,
    // with `open` set to the bracket it closes.
    std::size_t bracket_end(std::size_t &open) const
    {
        std::vector<std::size_t> opened;  // the brackets not yet closed
        for (std::size_t k = open; k < n_; ++k) {
            const char c = s_[k];
            if (c == '[' || c == '{') {
                opened.push_back(k);
            } else if (c == ']' || c == '}') {
                if (s_[opened.back()] != (c == ']' ? '[' : '{')) {
                    open = opened.back();
                    return k;
                }
                opened.pop_back();
                if (opened.empty()) return k;
            } else if (c == '\'' || c == '"') {
                if (k + 2 < n_ && s_[k + 1] == c && s_[k + 2] == c) {
                    k = triple_end(k + 3, c);
                    if (k >= n_) return n_;
                    k += 2;
                } else {
                    ++k;
                    while (k < n_ && s_[k] != c && s_[k] != '\n') ++k;
                    if (k >= n_ || s_[k] != c) return n_;
                }
            }
        }
        return n_;
    }
    void count_lines(std::size_t from, std::size_t to)
    {
        for (std::size_t k = from; k < to; ++k)
            if (s_[k] == '\n') ++line_;
    }

    const char *s_;
    std::size_t n_;
    bool cif2_;
    std::size_t p_ = 0;
    long line_ = 1;
    std::string fault_;
};

// A data name that the block or frame gives twice (as an item or a loop's
// column, in any case) among its first `entries` items and loops: the name
// and its two lines, or empty.
std::string name_given_twice(const CifBlock &b, const char *what, std::size_t entries)
{
    struct Name {
        std::string lower;
        const std::string *name;
        long line;
    };
    std::vector<Name> names;
    auto add = [&names](const std::string &n, long line) {
        std::string lower(n);
        for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back({std::move(lower), &n, line});
    };
    for (std::size_t e = 0; e < entries && e < b.order.size(); ++e) {
        const std::size_t k = b.order[e].index;
        if (!b.order[e].loop) {
            add(b.items[k].name, b.items[k].name_line);
            continue;
        }
        const CifLoop &l = b.loops[k];
        for (std::size_t i = 0; i < l.tags.size(); ++i) add(l.tags[i], l.tag_lines[i]);
    }
    std::stable_sort(names.begin(), names.end(), [](const Name &x, const Name &y) {
        return x.lower < y.lower || (x.lower == y.lower && x.line < y.line);
    });
    // The name given again first in the file.
    std::size_t again = 0;
    for (std::size_t i = 1; i < names.size(); ++i)
        if (names[i].lower == names[i - 1].lower && (again == 0 || names[i].line < names[again].line)) again = i;
    if (again == 0) return std::string();
    return "the data name " + *names[again].name + " is given twice in the " + what + b.name + ", at lines " +
           std::to_string(names[again - 1].line) + " and " + std::to_string(names[again].line);
}

// The document of a CIF text (line ends made LF). Each block holds its
// items (a data name and the value that follows it, on its line or a later
// one), its loops and its save frames; what stands in a frame is the
// frame's, not the block's. A list of atom-site data names without loop_
// before its values is taken as the loop it stands for; a data name without
// a value is dropped. A text that never closes a value it opens is no CIF:
// `fault` says why.
CifDocument parse_document(const std::string &text)
{
    const bool cif2 = text.compare(0, 10, "#\\#CIF_2.0") == 0;
    CifLexer lex(text, cif2);
    CifDocument doc;
    std::size_t frame = 0;  // 1 + the frame of the last block being filled, or 0
    auto target = [&]() -> CifBlock & {
        CifBlock &b = doc.blocks.empty() ? doc.before : doc.blocks.back();
        return frame != 0 ? b.frames[frame - 1] : b;
    };
    const char *from = nullptr;
    std::size_t len = 0;
    long line = 0;
    CifLexer::Kind k = lex.next(from, len, line);
    while (k != CifLexer::end) {
        switch (k) {
        case CifLexer::data:
            doc.blocks.emplace_back();
            doc.blocks.back().name.assign(from, len);
            frame = 0;
            k = lex.next(from, len, line);
            continue;
        case CifLexer::save: {
            CifBlock &b = doc.blocks.empty() ? doc.before : doc.blocks.back();
            if (len == 0) {
                frame = 0;  // save_ ends the frame
            } else {
                b.frames.emplace_back();
                b.frames.back().name.assign(from, len);
                frame = b.frames.size();
            }
            k = lex.next(from, len, line);
            continue;
        }
        case CifLexer::tag: {
            std::string name(from, len);
            const long name_line = line;
            k = lex.next(from, len, line);
            CifBlock &b = target();
            if (k == CifLexer::value) {
                b.order.push_back({false, b.items.size()});
                b.items.push_back({std::move(name), std::string(from, len), line, name_line});
                k = lex.next(from, len, line);
                continue;
            }
            if (k != CifLexer::tag || !same_text(name.c_str(), "_atom_site_label")) continue;
            b.order.push_back({true, b.loops.size()});
            b.loops.emplace_back();
            b.loops.back().tags.push_back(std::move(name));
            b.loops.back().tag_lines.push_back(name_line);
            break;
        }
        case CifLexer::loop: {
            CifBlock &b = target();
            b.order.push_back({true, b.loops.size()});
            b.loops.emplace_back();
            k = lex.next(from, len, line);
            break;
        }
        default:  // a value outside an item or loop, global_, stop_
            k = lex.next(from, len, line);
            continue;
        }
        // The loop just opened: its data names, then its values.
        CifLoop &l = target().loops.back();
        for (; k == CifLexer::tag; k = lex.next(from, len, line)) {
            l.tags.emplace_back(from, len);
            l.tag_lines.push_back(line);
        }
        l.line = line;
        for (; k == CifLexer::value; k = lex.next(from, len, line)) l.values.add(from, len, line);
    }
    doc.fault = lex.fault();
    return doc;
}

int column_of(const std::vector<std::string> &h, const char *name)
{
    for (std::size_t i = 0; i < h.size(); ++i)
        if (same_text(h[i].c_str(), name)) return static_cast<int>(i);
    return -1;
}

// "line 7" or "lines 7 to 9".
std::string lines_text(long first, long last)
{
    return first == last ? "line " + std::to_string(first)
                         : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// What a row of a loop holds: whether it makes a record (an atom, a
// tensor), and whether it holds a value that such a row does not hold where
// a value too many or too few shifts the columns (a label or type that
// names no element, a coordinate that is no number). An occupancy or a
// displacement that is no number shifts nothing and makes no row odd.
struct Row {
    bool record, odd;
};

// The loop's lines agree with its values cut into rows of `columns`: every
// row begins a line (rows continued over lines), or every line begins a
// row (one or more whole rows to a line).
bool lines_agree(const std::vector<LoopValues::Line> &lines, std::size_t columns)
{
    bool rows_begin_lines = true, lines_begin_rows = true;
    std::size_t base = 0;
    for (const LoopValues::Line &l : lines) {
        lines_begin_rows = lines_begin_rows && l.begin % columns == 0;
        for (; base < l.begin; base += columns) rows_begin_lines = false;
        if (base == l.begin) base += columns;
    }
    if (!lines.empty() && base < lines.back().end) rows_begin_lines = false;
    return rows_begin_lines || lines_begin_rows;
}

// Cuts the values of a loop into its rows. As CIF has it, the values are one
// stream cut into rows of as many values as the loop has columns, however
// the rows are laid over lines; `judge(base)` tells what the row of values
// [base, base + columns) holds. The stream is cut so when its values make
// whole rows, unless a row holds odd values and the lines disagree with the
// rows (a value too many in each row of a line each, which the count makes
// into rows of shifted columns). Otherwise the loop is broken (a value too
// many or too few, a stray line, rows of another table whose header is
// lost), and its rows are taken line by line, one or more whole rows to a
// line or one row continued over lines, up to the first row that its lines
// do not fill so. The loop ends there, with a line on the console, and the
// rows before it are read; when a row that holds a record follows it, which
// row a value belongs to cannot be told, and the read fails.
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
    bool odd = false;
    for (std::size_t base = 0; whole && !odd && base < count; base += columns) odd = judge(base).odd;
    if (whole && odd) whole = lines_agree(lines, columns);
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
                if (judge(base).record) ++taken;
            } else if (judge(base).record) {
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

// A value of a row that is no number, where the record stands with `instead`
// in its place: one console line names the value, its data name and line.
void report_no_number(const char *record, const char *label, const char *value, const std::string &name, long line,
                      const char *instead)
{
    std::printf("The %s row %s holds %s as its %s at line %ld, which is no number: %s is taken in its place\n", record,
                label, value, name.c_str(), line, instead);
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
    if (type != nullptr && !is_placeholder(type)) element_of_text(type, element);
    else if (label != nullptr) element_of_text(label, element);
}

// The row's type symbol, else its label, gives an element (or letters of
// none, kept as written): no number stands there.
bool row_named(const char *label, const char *type)
{
    char element[4];
    row_element(label, type, element);
    return std::isalpha(static_cast<unsigned char>(element[0])) != 0;
}

// An isotropic displacement that is no number, noted once the atom's
// tensor is known: the atom takes the value of one not given.
struct IsoNote {
    int atom;
    std::string label, value, name;
    long line;
};

// A CIF's "." for a coordinate, read as 0: how often a loop gives it, and
// where first.
struct DotCoordinates {
    int count = 0;
    std::string name;
    long line = 0;
};

// The atom-site loop: a row is an atom when its element and its coordinates
// can be read; one whose coordinate is unknown ("?") or no number is no
// atom, with a line on the console. A coordinate "." is 0, with one line
// for the loop. An occupancy that is no number is taken as the default 1,
// with a line that names it; an isotropic displacement that is no number
// is one not given, noted in `iso_notes`.
bool read_atom_rows(const std::vector<std::string> &h, const LoopValues &loop, std::vector<IsoNote> &iso_notes)
{
    const AtomColumns c(h);
    if (c.iso >= 0) use_iso = c.u_iso ? 1 : 0;
    const Words &v = loop.words;
    auto word = [&](std::size_t base, int col) -> const char * {
        return col >= 0 ? v[base + static_cast<std::size_t>(col)] : nullptr;
    };
    // A value that is given and is no number.
    auto no_number = [](const char *w) { return w != nullptr && !is_placeholder(w) && !is_cif_number(w); };
    const int coord[3] = {c.x, c.y, c.z};
    // The coordinates of the row at `base` into xyz and s.u.; false when one
    // cannot be read. `odd` notes one that is no number at all.
    auto place = [&](std::size_t base, float xyz[3], float su[3], bool &odd) {
        bool placed = true;
        odd = false;
        for (int k = 0; k < 3; ++k) {
            const char *w = word(base, coord[k]);
            if (w == nullptr) return false;
            if (!read_coordinate(w, &xyz[k], &su[k])) {
                placed = false;
                odd = odd || !is_placeholder(w);
            }
        }
        return placed;
    };
    auto judge = [&](std::size_t base) {
        float xyz[3], su[3];
        const bool named = row_named(word(base, c.label), word(base, c.type));
        bool odd = false;
        const bool placed = place(base, xyz, su, odd);
        return Row{named && placed, !named || odd};
    };
    DotCoordinates dots;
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
        bool odd = false;
        if (!place(base, xyz, su, odd)) {
            std::printf("The atom row %s at %s gives no readable coordinates: it is not read as an atom\n", label,
                        lines_text(first, last).c_str());
            return true;
        }
        if (nAtom >= MAX_ATOMS_IN_ASYMM) {
            report_atoms_out_of_range(nAtom + 1);
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            const std::size_t at = base + static_cast<std::size_t>(coord[k]);
            if (std::strcmp(v[at], ".") != 0) continue;
            if (dots.count++ == 0) {
                dots.name = h[static_cast<std::size_t>(coord[k])];
                dots.line = loop.line_of(at);
            }
        }
        const int i = nAtom++;
        reset_atom_record(i);
        atomtypetag &a = lAtom[i];
        copy_field(a.label, sizeof a.label, label);
        std::memcpy(a.element, element, sizeof element);
        a.x = xyz[0], a.y = xyz[1], a.z = xyz[2];
        a.sx = su[0], a.sy = su[1], a.sz = su[2];
        if (const char *w = word(base, c.occ)) {
            if (no_number(w))
                report_no_number("atom", label, w, h[static_cast<std::size_t>(c.occ)],
                                 loop.line_of(base + static_cast<std::size_t>(c.occ)), "the occupancy 1");
            else
                read_float(w, &a.occ);
        }
        if (const char *w = word(base, c.iso)) {
            if (no_number(w))
                iso_notes.push_back({i, label, w, h[static_cast<std::size_t>(c.iso)],
                                     loop.line_of(base + static_cast<std::size_t>(c.iso))});
            else
                read_float(w, &a.Biso);
        }
        return true;
    };
    if (!cut_rows(loop, h.size(), "atom", "atom", c.label, judge, take)) return false;
    if (dots.count > 0)
        std::printf("The atom loop gives %d coordinate%s as '.', %s %s at line %ld: %s read as 0\n", dots.count,
                    dots.count == 1 ? "" : "s", dots.count == 1 ? "its" : "the first its", dots.name.c_str(),
                    dots.line, dots.count == 1 ? "it is" : "they are");
    return true;
}

// The console lines of the isotropic displacements that are no number, each
// with the value its atom takes: its tensor's equivalent, or the default.
void report_iso_notes(const std::vector<IsoNote> &notes)
{
    for (const IsoNote &n : notes) {
        // The stored kind first, then the other.
        const bool u_kind = use_iso == 1;
        const double v = completed_iso(lAtom[n.atom]);
        const double other = u_kind ? v * kEightPi2 : v / kEightPi2;
        char taken[128];
        std::snprintf(taken, sizeof taken, "the isotropic displacement %c = %.4g Angstrom^2 (%c = %.4g Angstrom^2)",
                      u_kind ? 'U' : 'B', v, u_kind ? 'B' : 'U', other);
        report_no_number("atom", n.label.c_str(), n.value.c_str(), n.name, n.line, taken);
    }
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
    const int c_type = column_of(h, "_atom_site_aniso_type_symbol");
    // A row that names no element is odd; a component that is no number is
    // not (the tensor stands with 0 in its place).
    auto judge = [&](std::size_t base) {
        const char *type = c_type >= 0 ? v[base + static_cast<std::size_t>(c_type)] : nullptr;
        return Row{true, !row_named(v[base + static_cast<std::size_t>(c_label)], type)};
    };
    auto take = [&](std::size_t base, long, long) {
        AnisoLoop::Tensor t;
        t.label = v[base + static_cast<std::size_t>(c_label)];
        for (int k = 0; k < 6; ++k) {
            t.given[k] = col[k] >= 0;
            t.v[k] = 0.0f;
            if (!t.given[k]) continue;
            const std::size_t at = base + static_cast<std::size_t>(col[k]);
            if (!is_placeholder(v[at]) && !is_cif_number(v[at]))
                report_no_number("anisotropic", t.label.c_str(), v[at], h[static_cast<std::size_t>(col[k])],
                                 loop.line_of(at), "0");
            else
                read_float(v[at], &t.v[k]);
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

// A value from its first line that holds more than blanks on: a text
// field's value begins with the line end after its ';' when its first line
// is empty.
const char *first_line(const char *v)
{
    const char *p = v;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != '\n') return p;
        ++p;
    }
}

// A title from the value of its data name: its first line. A value that
// holds '?' is unknown: `always` (a name that decides whatever came before)
// drops the title taken, else the value is passed over.
void take_title(const char *value, bool always, bool &title_set)
{
    if (contains(value, "?")) {
        if (always) title_set = false;
        return;
    }
    if (!always && title_set) return;
    const char *p = first_line(value);
    std::size_t n = std::strcspn(p, "\n");
    if (n > sizeof Title - 1) n = sizeof Title - 1;
    std::memcpy(Title, p, n);
    Title[n] = '\0';
    title_set = true;
}

// The whole file into `text`, its line ends (LF, CR, CR LF) made LF.
void read_text(FILE *f, std::string &text)
{
    text.clear();
    char buf[1 << 16];
    bool cr = false;  // the last character read was a CR
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        const std::size_t at = text.size();
        text.resize(at + n);
        char *out = &text[at];
        for (std::size_t k = 0; k < n; ++k) {
            const char c = buf[k];
            if (c == '\n' && cr) {
                cr = false;
                continue;  // the LF of a CR LF
            }
            cr = c == '\r';
            *out++ = cr ? '\n' : c;
        }
        text.resize(static_cast<std::size_t>(out - text.data()));
    }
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

// An operation as a triplet of the file's kind ("x+1/2,y+1/2,z").
std::string operation_text(const symmpostag &op)
{
    std::string t;
    for (int k = 0; k < 3; ++k) {
        char c[16];
        component_text(op, k, c, sizeof c);
        t += (k == 0 ? "" : ",") + std::string(c);
    }
    return t;
}

bool holds_operation(const std::vector<symmpostag> &set, const symmpostag &op)
{
    for (const symmpostag &s : set)
        if (same_operation(s, op)) return true;
    return false;
}

// The lattice letter of a group's centring translations (the pure
// translations among its operations), or 0 when they make none of A, B, C,
// I, F or R.
char centring_letter(const std::vector<symmpostag> &group)
{
    std::vector<const symmpostag *> shifts;
    for (const symmpostag &op : group) {
        bool identity = true;
        for (int e = 0; e < 9; ++e) identity = identity && op.r[e] == (e % 4 == 0 ? 1 : 0);
        const bool moved = std::fabs(op.t[0]) + std::fabs(op.t[1]) + std::fabs(op.t[2]) > 1e-3f;
        if (identity && moved) shifts.push_back(&op);
    }
    auto is = [](const symmpostag *op, float x, float y, float z) {
        return std::fabs(op->t[0] - x) < 1e-3f && std::fabs(op->t[1] - y) < 1e-3f && std::fabs(op->t[2] - z) < 1e-3f;
    };
    if (shifts.size() == 3) return 'F';
    if (shifts.size() == 2) return 'R';
    if (shifts.size() != 1) return 0;
    if (is(shifts[0], 0.0f, 0.5f, 0.5f)) return 'A';
    if (is(shifts[0], 0.5f, 0.0f, 0.5f)) return 'B';
    if (is(shifts[0], 0.5f, 0.5f, 0.0f)) return 'C';
    if (is(shifts[0], 0.5f, 0.5f, 0.5f)) return 'I';
    return 0;
}

// The symbol of cCellX without the blanks a table entry may end with.
std::string group_name()
{
    std::string n(cCellX.SGname, strnlen(cCellX.SGname, sizeof cCellX.SGname));
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
}

// Builds with the operations the file lists (they include the centring).
// `found`: the symbol's table entry has been set up, its operations in sPos
// for the standard axes; the list is compared with them in the file's own
// axes (a difference is reported). An operation the list gives more than
// once is dropped with a console line; such a list whose distinct
// operations are fewer than the symbol's group and each in it has lost part
// of the group (its centring, as a list printed twice over may): the
// symbol's group is used, and the console says what the list lacked.
// Otherwise the group and setting become those of the table entry whose
// operations the list equals; orthorhombic axis settings keep their
// operations in sPos for the standard axes, as the table lookups do. False
// when the list is too long to hold.
bool use_listed_operations(const Operations &listed, bool found, const char *symbol_value, int number)
{
    Operations ops;
    for (const symmpostag &op : listed.ops)
        if (!holds_operation(ops.ops, op)) ops.ops.push_back(op);
    const bool repeated = ops.ops.size() < listed.ops.size();
    if (repeated)
        std::printf("The symmetry operations listed in the file repeat themselves: of its %zu operations %zu are "
                    "distinct; the repeats are dropped\n",
                    listed.ops.size(), ops.ops.size());
    const int n = static_cast<int>(ops.ops.size());
    if (n > MAX_SYMM_POS) {
        report_symmetry_out_of_range(n);
        return nPos > 0;  // the symbol's operations, when there are any
    }
    // The symbol's operations in the file's own axes.
    std::vector<symmpostag> entry;
    if (found) {
        const int axis = orthorhombic_axis_setting(cCellX.SGnum, cCellX.SGset);
        for (int i = 0; i < nPos && i < MAX_SYMM_POS; ++i)
            entry.push_back(axis != 0 ? operation_in_axis_setting(sPos[i], axis) : sPos[i]);
    }
    if (found && repeated && ops.ops.size() < entry.size()) {
        bool inside = true;
        for (const symmpostag &op : ops.ops) inside = inside && holds_operation(entry, op);
        if (inside) {
            std::vector<const symmpostag *> lacked;
            for (const symmpostag &op : entry)
                if (!holds_operation(ops.ops, op)) lacked.push_back(&op);
            // The lacked operations are the images of the listed ones under
            // the group's centring when the listed ones hold no centring.
            const char letter = centring_letter(entry);
            const bool centring = letter != 0 && centring_letter(ops.ops) == 0 &&
                                  ops.ops.size() * (letter == 'F' ? 4 : letter == 'R' ? 3 : 2) == entry.size();
            const std::string images = centring ? std::string(", the images of its ") + letter + " centring" : "";
            std::string what = operation_text(*lacked[0]);
            if (lacked.size() > 1) what += " and " + std::to_string(lacked.size() - 1) + " more";
            std::printf("The %zu distinct operations listed are part of the space group %s (number %d, setting %d), "
                        "which has %zu: the list lacks %zu of them%s (%s); the space group's operations are used\n",
                        ops.ops.size(), group_name().c_str(), cCellX.SGnum, cCellX.SGset, entry.size(), lacked.size(),
                        images.c_str(), what.c_str());
            return true;
        }
    }
    if (found && !same_operation_sets(entry.data(), static_cast<int>(entry.size()), ops.ops))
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
    const char *open = nullptr;
    if (!is_cif_number(text, &open)) return false;
    float v;
    if (!scan_float(text, &v) || !std::isfinite(v)) return false;
    *value = v;
    if (open == nullptr) {
        *su = 0.0f;
        return true;
    }
    // The s.u. in units of the last decimal of the value (its exponent
    // counted).
    float u = 0.0f;
    scan_float(open + 1, &u);
    const char *dot = std::strchr(text, '.');
    const char *mark = text + std::strcspn(text, "eE(");
    long n = (dot != nullptr && dot < mark) ? static_cast<long>(mark - (dot + 1)) : 0;
    if (*mark == 'e' || *mark == 'E') n -= std::strtol(mark + 1, nullptr, 10);
    for (long k = 0; k < n; ++k) u *= 0.1f;
    for (long k = n; k < 0; ++k) u *= 10.0f;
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
                *suffix = static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
                break;
            }
        text.erase(colon);
    }
    std::vector<std::string> w;
    split_words(text.c_str(), w);
    // A last word S, Z, H or R after the symbol, in either case, names the
    // origin or the axes (P 42/m m c S, F d -3 m Z, r -3 m h); Z is origin
    // choice 2.
    if (w.size() >= 2 && w.back().size() == 1 && std::strchr("SZHRszhr", w.back()[0])) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(w.back()[0])));
        if (*suffix == 0) *suffix = c == 'Z' ? '2' : (c == 'S' ? '1' : c);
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
// The data names by which a block shows itself a macromolecular CIF: its
// atoms' Cartesian places or its entry, with its cell when it gives one
// ("_cell.length_a and _atom_site.Cartn_x"), or empty.
std::string macromolecular_names(const CifBlock &b)
{
    std::vector<const std::string *> names;
    for (const CifItem &it : b.items) names.push_back(&it.name);
    for (const CifLoop &l : b.loops)
        for (const std::string &t : l.tags) names.push_back(&t);
    const char *marks[] = {"_atom_site.Cartn_x", "_entry.id"};
    const std::string *cell = nullptr, *mark = nullptr;
    for (const std::string *n : names)
        if (cell == nullptr && same_text(n->c_str(), "_cell.length_a")) cell = n;
    for (const char *m : marks)
        for (const std::string *n : names)
            if (mark == nullptr && same_text(n->c_str(), m)) mark = n;
    if (mark == nullptr) return std::string();
    return cell != nullptr ? *cell + " and " + *mark : *mark;
}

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
    // The whole text is read before anything of it is parsed: the file is
    // closed then, and an atom notes no place in it (reset_atom_record).
    std::string text;
    read_text(file, text);
    if (close_structure_file(file, 0) != 0) return -1;
    CifDocument doc = parse_document(text);
    text.clear();
    text.shrink_to_fit();

    // The structure's block: the first but for the global, publication and
    // default blocks; without a block header, what the file holds.
    const CifBlock *block = nullptr;
    for (const CifBlock &b : doc.blocks) {
        const std::string header = "data_" + b.name;
        if (!contains(header.c_str(), "_global") && !contains(header.c_str(), "_publ") &&
            !contains(header.c_str(), "_default")) {
            block = &b;
            break;
        }
    }
    const bool has_block = !doc.blocks.empty();
    if (block == nullptr) block = has_block ? &doc.blocks.front() : &doc.before;
    // A loop of phases after the cell begins the next phase of a powder
    // file: the structure is the first phase's, the items and loops before.
    std::size_t entries = block->order.size();
    bool length_a = false;
    for (std::size_t e = 0; e < block->order.size() && entries == block->order.size(); ++e) {
        const CifBlock::Entry &en = block->order[e];
        if (!en.loop) {
            length_a = length_a || same_text(block->items[en.index].name.c_str(), "_cell_length_a");
            continue;
        }
        const std::vector<std::string> &tags = block->loops[en.index].tags;
        if (length_a && !tags.empty() && strncasecmp(tags[0].c_str(), "_pd_phase_", 10) == 0) entries = e;
    }
    // A data name given twice in the structure's block (before the next
    // phase) leaves its value in doubt: the file is no CIF. In a block or
    // save frame whose values are not read it is a line on the console.
    auto twice = [&](const CifBlock &b, const char *what) {
        if (!doc.fault.empty()) return;
        if (&b == block) {
            doc.fault = name_given_twice(b, what, entries);
            return;
        }
        std::string note = name_given_twice(b, what, b.order.size());
        if (note.empty()) return;
        note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
        std::printf("%s; the structure is not read from it\n", note.c_str());
    };
    twice(doc.before, "text before the first block");
    for (const CifBlock &f : doc.before.frames) twice(f, "save frame ");
    for (const CifBlock &b : doc.blocks) {
        twice(b, "block ");
        for (const CifBlock &f : b.frames) twice(f, "save frame ");
    }
    if (!doc.fault.empty()) {
        std::printf("The CIF file (%s) is not read: %s\n", path, doc.fault.c_str());
        return -1;
    }

    cCellX.SGnum = 0;
    cCellX.SGset = 0;
    cCellX.SGname[0] = '\0';
    copy_field(Title, sizeof Title, "CIF file");

    bool title_set = false;
    bool have_symbol = false;
    std::string symbol_value;
    char crystal_system[kWordCap] = "";
    char coordinate_code = 0;  // origin choice or axes of the symbol: 1, 2, H, R
    int number = 0;
    bool cell_named = false;  // the block names a cell parameter
    bool bad_cell = false;    // a cell value is no number
    Operations listed;
    std::vector<AnisoLoop> aniso;
    std::vector<IsoNote> iso_notes;
    std::vector<std::string> atom_items, aniso_items;
    LoopValues atom_item_values, aniso_item_values;
    int atom_loops = 0;
    std::string magnetic;  // the data name of magnetic operations, when the file lists them

    // An item of the block, by its whole name in any case.
    auto item = [&](const CifItem &it) {
        const char *name = it.name.c_str();
        const char *v = it.value.c_str();
        struct CellName {
            const char *name;
            float *value, *su;
        };
        const CellName cell[6] = {{"_cell_length_a", &cCellX.a, &cCellX.sa},
                                  {"_cell_length_b", &cCellX.b, &cCellX.sb},
                                  {"_cell_length_c", &cCellX.c, &cCellX.sc},
                                  {"_cell_angle_alpha", &cCellX.alpha, &cCellX.salpha},
                                  {"_cell_angle_beta", &cCellX.beta, &cCellX.sbeta},
                                  {"_cell_angle_gamma", &cCellX.gamma, &cCellX.sgamma}};
        for (const CellName &c : cell) {
            if (!same_text(name, c.name)) continue;
            cell_named = true;
            if (is_placeholder(v)) {
                std::printf("The value %s of %s at line %ld says that it is not given: the file gives no cell\n", v,
                            it.name.c_str(), it.line);
                bad_cell = true;
                return;
            }
            // A number beyond the float range leaves the value as it is, for
            // the check of the cell's shape to refuse.
            if (!cif_value_su(v, c.value, c.su) && !is_cif_number(v)) {
                std::printf("The value %s of %s at line %ld is no number\n", v, it.name.c_str(), it.line);
                bad_cell = true;
            }
            return;
        }
        if (same_text(name, "_pd_phase_name") || same_text(name, "_chemical_name_common")) {
            take_title(v, true, title_set);
        } else if (same_text(name, "_chemical_formula_sum") || same_text(name, "_chemical_formula_moiety")) {
            take_title(v, false, title_set);
        } else if (same_text(name, "_symmetry_space_group_name_H-M") || same_text(name, "_space_group_name_H-M_alt")) {
            const char *s = first_line(v);
            if (has_alnum(s) && !contains(s, "?")) {
                symbol_value = s;
                have_symbol = true;
            }
        } else if (same_text(name, "_symmetry_Int_Tables_number") || same_text(name, "_space_group_IT_number")) {
            // A number outside 1..230 is not taken (the symbol decides), one
            // beyond the range of int among them: read modulo 2^32 it could
            // pass for a group.
            int g = 0;
            const fortran_io::IntScan got = fortran_io::scan_int(v, g, nullptr, 0);
            if (got == fortran_io::IntScan::out_of_range)
                std::printf("%s: it is not taken\n", fortran_io::int_range_message("space-group number", v).c_str());
            if (got == fortran_io::IntScan::ok && g >= 1 && g <= 230) number = g;
        } else if (same_text(name, "_space_group_IT_coordinate_system_code") ||
                   same_text(name, "_space_group.IT_coordinate_system_code")) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
            if (c != '\0' && std::strchr("12HR", c) && !std::isalnum(static_cast<unsigned char>(v[1])))
                coordinate_code = c;
        } else if (same_text(name, "_space_group_crystal_system") || same_text(name, "_symmetry_cell_setting")) {
            crystal_system[0] = '\0';
            std::sscanf(v, "%19s", crystal_system);
        } else if (same_text(name, "_symmetry_equiv_pos_as_xyz") ||
                   same_text(name, "_space_group_symop_operation_xyz")) {
            add_operation(v, listed);
        } else if (is_magnetic_operation(name)) {
            magnetic = it.name;
        } else if (strncasecmp(name, "_atom_site_aniso_", 17) == 0) {
            aniso_items.push_back(it.name);
            aniso_item_values.add(it.value, it.line);
        } else if (strncasecmp(name, "_atom_site_", 11) == 0) {
            atom_items.push_back(it.name);
            atom_item_values.add(it.value, it.line);
        }
    };
    // A loop by its columns; false fails the read.
    auto read_loop = [&](const CifLoop &l) {
        const std::vector<std::string> &headers = l.tags;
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
            // A second atom loop would give its data names twice: refused.
            if (column_of(headers, "_atom_site_fract_x") >= 0) ++atom_loops;
            if (!read_atom_rows(headers, l.values, iso_notes)) return false;
        }
        if (aniso_loop) return read_aniso_rows(headers, l.values, aniso);
        for (const std::string &h : headers)
            if (is_magnetic_operation(h.c_str())) magnetic = h;
        if (column_of(headers, "_space_group_symop_operation_xyz") >= 0 ||
            column_of(headers, "_symmetry_equiv_pos_as_xyz") >= 0)
            read_symop_rows(headers, l.values, listed);
        return true;
    };
    for (std::size_t k = 0; k < entries; ++k) {
        const CifBlock::Entry &e = block->order[k];
        if (!e.loop) {
            item(block->items[e.index]);
            continue;
        }
        const CifLoop &l = block->loops[e.index];
        if (!read_loop(l)) return -1;
    }
    // Atom sites given as items: the one atom they describe, when no loop
    // gave atoms.
    if (atom_loops == 0 && column_of(atom_items, "_atom_site_label") >= 0 &&
        !read_atom_rows(atom_items, atom_item_values, iso_notes))
        return -1;
    if (column_of(aniso_items, "_atom_site_aniso_label") >= 0 &&
        !read_aniso_rows(aniso_items, aniso_item_values, aniso))
        return -1;
    apply_aniso(aniso);
    if (bad_cell) return -1;
    // A file without a cell or without atoms is no structure, whatever else
    // it lacks: say what is missing rather than let the missing space group
    // of such a file be reported as a wrong one.
    if (!cell_named || nAtom == 0) {
        const std::string mm = macromolecular_names(*block);
        if (!mm.empty())
            std::printf("The CIF file (%s) is a macromolecular CIF (mmCIF), with %s: it is not read; PDB files are "
                        "read\n",
                        path, mm.c_str());
        else
            report_no_structure(path, has_block, cell_named, nAtom > 0);
        return -1;
    }
    report_iso_notes(iso_notes);

    // Step 4 and 9: the space group and its operations. The operations the
    // file lists are those of its crystal, whatever its symbol says; the
    // symbol names the group when they are absent.
    nPos = 0;
    origID = 0;
    const bool own = !listed.ops.empty() && !listed.bad;
    char full[32] = "", reduced[32] = "", suffix = 0;
    bool found = false;
    bool unique_c = false;
    if (have_symbol) {
        char lattice = cif_symbol_forms(symbol_value.c_str(), full, reduced, sizeof full, &suffix, &unique_c);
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
        if (!found && !own) {
            std::printf("The space group %s is not known\n", full);
            return -1;
        }
    }
    // A block that names only its group number: the group in the setting
    // that its cell and coordinate system code give, as for a symbol.
    const bool number_only = !have_symbol && number != 0 && !own;
    if (number_only) {
        cCellX.SGnum = number;
        cCellX.SGset = 1;
        suffix = coordinate_code;
    }
    if (found || number_only) {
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
    }
    if (own && !use_listed_operations(listed, found, symbol_value.c_str(), number)) return -1;
    if (nPos == 0 && !magnetic.empty()) {
        // No symbol or operation of the crystal's space group: what the file
        // gives of its symmetry is the magnetic operations alone.
        std::printf("The file gives its symmetry only as magnetic operations (%s), which are not read: no "
                    "space group is set up\n",
                    magnetic.c_str());
        return -1;
    }
    if (cCellX.SGset == 0) cCellX.SGset = 1;
    return 0;
}

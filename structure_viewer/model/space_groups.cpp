// Space-group lookups in "spgra.dat" and "spgro.dat", and the structure
// editor's table of all groups and settings.
#include "space_groups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "block_line_reader.h"
#include "data_files.h"
#include "model_globals.h"
#include "space_group_header.h"
#include "symmetry_ops.h"

namespace {

constexpr int ORTHO_LINES = 59;

// Reads one line of at most `limit` characters into buf (NUL-terminated,
// line end not stored); longer lines lose their tail. LF, CR and CR LF end a
// line. Returns false when end of file comes before any character.
bool read_line(FILE *f, char *buf, int limit)
{
    int len = 0;
    int c = std::fgetc(f);
    if (c == EOF) {
        buf[0] = '\0';
        return false;
    }
    while (c != EOF && c != '\n' && c != '\r') {
        if (len < limit) buf[len++] = static_cast<char>(c);
        c = std::fgetc(f);
    }
    if (c == '\r') {
        int next = std::fgetc(f);
        if (next != '\n' && next != EOF) std::ungetc(next, f);
    }
    buf[len] = '\0';
    return true;
}

// Bounded copy into a fixed text field of `size` bytes.
void copy_text(char *dst, size_t size, const char *src)
{
    size_t i = 0;
    for (; i + 1 < size && src[i]; ++i) dst[i] = src[i];
    dst[i] = '\0';
}

// Joins up to four tokens into dst (bounded), with `sep` after each of the
// first three when sep is not NUL.
void join_tokens(char *dst, size_t size, const char (*tok)[8], char sep)
{
    size_t len = 0;
    auto put = [&](char c) {
        if (len + 1 < size) dst[len++] = c;
    };
    for (int i = 0; i < 4; ++i) {
        for (const char *p = tok[i]; *p; ++p) put(*p);
        if (sep && i < 3) put(sep);
    }
    dst[len] = '\0';
}

// The words of a symbol without the 1s that only name the axes in a full
// symbol of four words: the second word when it is 1, the third when it is 1
// and the second holds no 3 (P 3 1 2 keeps it), the fourth when it is 1.
// P 1 1 21/b gives P 21/b, P 32 2 1 gives P 32 2: the short forms that the
// table held before it held the full symbols that name one group, and that
// files written with it hold.
void short_tokens(const char (*tok)[8], char (*out)[8])
{
    bool drop[4] = {false, false, false, false};
    if (tok[3][0]) {
        drop[1] = std::strcmp(tok[1], "1") == 0;
        drop[2] = std::strcmp(tok[2], "1") == 0 && !std::strchr(tok[1], '3');
        drop[3] = std::strcmp(tok[3], "1") == 0;
    }
    int n = 0;
    for (int k = 0; k < 4; ++k)
        if (!drop[k]) copy_text(out[n++], sizeof out[0], tok[k]);
    for (; n < 4; ++n) out[n][0] = '\0';
}

// Whether `text` holds, between blanks, the words of tok and nothing else.
bool same_words(const char *text, const char (*tok)[8])
{
    const char *p = text;
    for (int k = 0; k < 4 && tok[k][0]; ++k) {
        while (*p == ' ') ++p;
        const size_t n = std::strlen(tok[k]);
        if (std::strncmp(p, tok[k], n) != 0 || (p[n] != ' ' && p[n] != '\0')) return false;
        p += n;
    }
    while (*p == ' ') ++p;
    return *p == '\0';
}

// One header of "spgra.dat".
struct Header : SpaceGroupHeader {
    Header() = default;
    Header(const SpaceGroupHeader &h) : SpaceGroupHeader(h) {}
    void joined(char *dst, size_t size) const { join_tokens(dst, size, tok, ' '); }
    void compact(char *dst, size_t size) const { join_tokens(dst, size, tok, '\0'); }
    void short_joined(char *dst, size_t size) const { join_short(dst, size, ' '); }
    void short_compact(char *dst, size_t size) const { join_short(dst, size, '\0'); }
    // cCellX.SGname, when it is the short form of this entry's full symbol,
    // is given the full symbol: a symbol written names one group.
    void complete_symbol() const
    {
        char s[4][8];
        short_tokens(tok, s);
        if (same_words(cCellX.SGname, s) && !same_words(cCellX.SGname, tok))
            joined(cCellX.SGname, sizeof cCellX.SGname);
    }

private:
    void join_short(char *dst, size_t size, char sep) const
    {
        char s[4][8];
        short_tokens(tok, s);
        join_tokens(dst, size, s, sep);
    }
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_decimal(char c) { return c >= '0' && c <= '9'; }

// One "%3i" column of plain decimal form: blanks, an optional sign and at
// most three characters in all. False for what only sscanf reads the same
// (no digit, or a leading 0 that would start an octal or hex number).
bool scan_column(const char *&p, int &value)
{
    while (is_blank(*p)) ++p;
    const char *q = p;
    int width = 0;
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-') {
        ++q;
        ++width;
    }
    if (!is_decimal(*q)) return false;
    if (*q == '0' && width + 1 < 3 && (is_decimal(q[1]) || q[1] == 'x' || q[1] == 'X')) return false;
    int n = 0;
    for (; width < 3 && is_decimal(*q); ++q, ++width) n = 10 * n + (*q - '0');
    value = negative ? -n : n;
    p = q;
    return true;
}

// Characters of a word that read alike in every locale.
bool is_word_char(char c) { return c > ' ' && c <= '~'; }

bool parse_plain_header(const char *line, SpaceGroupHeader &h)
{
    const char *p = line;
    for (int *v : {&h.number, &h.setting, &h.laue, &h.flag, &h.count})
        if (!scan_column(p, *v)) return false;
    // "%79s" words: a longer word goes on as the next one. What follows the
    // fourth word is not read.
    for (int k = 0; k < 4; ++k) {
        while (is_blank(*p)) ++p;
        if (!*p) break;
        const size_t keep = k == 0 ? 3 : 7;
        size_t n = 0;
        for (; n < 79 && *p && !is_blank(*p); ++n, ++p) {
            if (!is_word_char(*p)) return false;  // other white space, or not ASCII
            if (n < keep) h.tok[k][n] = *p;
        }
        h.tok[k][n < keep ? n : keep] = '\0';
    }
    h.ok = true;
    return true;
}

}  // namespace

SpaceGroupHeader parse_space_group_header(const char *line)
{
    SpaceGroupHeader h;
    if (!parse_plain_header(line, h)) {
        h = SpaceGroupHeader();
        char t[4][80] = {};
        int got = std::sscanf(line, "%3i%3i%3i%3i%3i%79s %79s %79s %79s", &h.number, &h.setting, &h.laue,
                              &h.flag, &h.count, t[0], t[1], t[2], t[3]);
        h.ok = got >= 5;
        copy_text(h.tok[0], 4, t[0]);
        for (int i = 1; i < 4; ++i) copy_text(h.tok[i], 8, t[i]);
    }
    if (h.count < 0) h.count = 0;
    return h;
}

namespace {

// A header of the table and where its operator lines begin (after the line
// that follows the header).
struct IndexedHeader {
    Header h;
    off_t ops = 0;
};

// The headers of the table as the lookups that read header lines of at most
// `limit` characters walk it: header, one line, `count` operator lines.
// When every header line is complete within the shortest limit the lookups
// use (39), the walk is the same for every limit.
//
// The entries lie one after another in one block of bytes (the numbers, the
// operator offset, then the words): a few pages for the
// whole table, each entry unpacked as the lookups walk past it. Numbers of
// three columns fit 16 bits.
class HeaderIndex {
public:
    int limit = 0;
    bool every_limit = false;

    void reserve(size_t bytes) { bytes_.reserve(bytes); }
    void add(const IndexedHeader &e)
    {
        size_t at = bytes_.size();
        unsigned char len[4];
        size_t words = 0;
        for (int k = 0; k < 4; ++k) words += len[k] = static_cast<unsigned char>(std::strlen(e.h.tok[k]));
        bytes_.resize(at + FIXED + words);
        char *out = bytes_.data() + at;
        const int16_t numbers[5] = {static_cast<int16_t>(e.h.number), static_cast<int16_t>(e.h.setting),
                                    static_cast<int16_t>(e.h.laue), static_cast<int16_t>(e.h.flag),
                                    static_cast<int16_t>(e.h.count)};
        std::memcpy(out, numbers, sizeof numbers);
        std::memcpy(out + sizeof numbers, &e.ops, sizeof e.ops);
        out[OK_AT] = e.h.ok ? 1 : 0;
        std::memcpy(out + LEN_AT, len, sizeof len);
        out += FIXED;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < len[k]; ++i) *out++ = e.h.tok[k][i];
    }

    class iterator {
    public:
        iterator(const char *p, const char *end) : p_(p), end_(end) { unpack(); }
        const IndexedHeader &operator*() const { return e_; }
        iterator &operator++()
        {
            p_ = next_;
            unpack();
            return *this;
        }
        bool operator!=(const iterator &o) const { return p_ != o.p_; }

    private:
        void unpack()
        {
            if (p_ == end_) return;
            int16_t numbers[5];
            std::memcpy(numbers, p_, sizeof numbers);
            e_.h.number = numbers[0];
            e_.h.setting = numbers[1];
            e_.h.laue = numbers[2];
            e_.h.flag = numbers[3];
            e_.h.count = numbers[4];
            std::memcpy(&e_.ops, p_ + sizeof numbers, sizeof e_.ops);
            e_.h.ok = p_[OK_AT] != 0;
            const char *q = p_ + FIXED;
            for (int k = 0; k < 4; ++k) {
                const int n = static_cast<unsigned char>(p_[LEN_AT + k]);
                char *t = e_.h.tok[k];
                for (int i = 0; i < n; ++i) t[i] = q[i];
                t[n] = '\0';
                q += n;
            }
            next_ = q;
        }
        const char *p_, *end_, *next_ = nullptr;
        IndexedHeader e_;
    };
    iterator begin() const { return iterator(bytes_.data(), bytes_.data() + bytes_.size()); }
    iterator end() const { return iterator(bytes_.data() + bytes_.size(), bytes_.data() + bytes_.size()); }

private:
    // Five 16-bit numbers, the offset, the ok flag, the lengths of the four
    // words; the words' characters follow.
    static constexpr size_t OK_AT = 5 * sizeof(int16_t) + sizeof(off_t);
    static constexpr size_t LEN_AT = OK_AT + 1;
    static constexpr size_t FIXED = LEN_AT + 4;
    std::vector<char> bytes_;
};

constexpr int SHORTEST_HEADER_LIMIT = 39;

// The table's lines are read in blocks of this size.
constexpr int TABLE_BLOCK = 4096;

void build_index(int fd, off_t size, int limit, char *block, HeaderIndex &ix)
{
    ix = HeaderIndex();
    ix.limit = limit;
    ix.every_limit = limit >= SHORTEST_HEADER_LIMIT;
    // About a sixth of the file for tables laid out as the bundled one; the
    // block grows for others.
    ix.reserve(static_cast<size_t>(size > 0 ? size / 4 : 0) + 64);
    BlockLineReader lines(fd, 0, block, TABLE_BLOCK);
    char line[300];
    bool cut = false;
    int kept;
    while ((kept = lines.next(line, limit, &cut)) >= 0) {
        const int text = static_cast<int>(std::strlen(line));
        // A NUL ends the text where read_line would end it; otherwise the
        // text must have ended on its own, and within the shortest limit.
        const bool complete = text < kept || !cut;
        if (!complete || text > SHORTEST_HEADER_LIMIT) ix.every_limit = false;
        IndexedHeader e;
        e.h = parse_space_group_header(line);
        lines.skip();
        e.ops = lines.offset();
        for (int i = 0; i < e.h.count && lines.skip(); ++i) {
        }
        ix.add(e);
    }
}

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether the file changed so recently that a later change could keep its
// size and time stamps (the file system's clock moves in ticks): such a file
// is read again at every lookup until it is older.
bool changed_recently(const struct stat &st)
{
    // The system call itself: the library's call reads the clock from a
    // page of its own, one more page for a short run to map.
    timespec now{};
    syscall(SYS_clock_gettime, CLOCK_REALTIME, &now);
    const time_t changed = st.st_mtim.tv_sec > st.st_ctim.tv_sec ? st.st_mtim.tv_sec : st.st_ctim.tv_sec;
    return now.tv_sec - changed < 3;
}

// The header indexes of the table last read, kept for the path and the
// identity of the file they came from.
struct TableCache {
    std::string path;
    struct stat id {};
    bool trusted = false;
    HeaderIndex slots[3];
    int used = 0;
};

// "spgra.dat" opened for one lookup (a missing file ends the program as
// open_data_file does), with its headers walked at the lookup's limit. The
// headers are read once per file: the index is kept while the path, device,
// inode, size and time stamps stay the same.
class Table {
public:
    explicit Table(int limit) : f_(open_data_file("spgra.dat")) { index_ = &index_for(limit); }
    ~Table() { std::fclose(f_); }
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    const HeaderIndex &entries() const { return *index_; }
    // The table's lines from a byte offset on; one reader at a time, as they
    // share the table's block.
    BlockLineReader lines_at(off_t offset) const { return BlockLineReader(fileno(f_), offset, block_.get(), TABLE_BLOCK); }

private:
    const HeaderIndex &index_for(int limit)
    {
        // On the heap, beside the program's other small blocks, rather than
        // on a page of its own.
        static TableCache &cache = *new TableCache;
        const int fd = fileno(f_);
        struct stat st {};
        const bool known = fstat(fd, &st) == 0;
        std::string path = data_file_path("spgra.dat");
        if (!known || !cache.trusted || cache.path != path || !same_file(cache.id, st)) {
            cache.path = std::move(path);
            cache.id = st;
            cache.trusted = known && !changed_recently(st);
            cache.used = 0;
        }
        for (int i = 0; i < cache.used; ++i)
            if (cache.slots[i].every_limit || cache.slots[i].limit == limit) return cache.slots[i];
        // Three limits are in use; a fourth replaces the last slot.
        const int slot = cache.used < 3 ? cache.used++ : 2;
        build_index(fd, st.st_size, limit, block_.get(), cache.slots[slot]);
        return cache.slots[slot];
    }

    FILE *f_;
    const HeaderIndex *index_ = nullptr;
    // The block lives on the heap, where it takes the place the library's
    // file buffers left, rather than deepening the stack by a page.
    std::unique_ptr<char[]> block_{new char[TABLE_BLOCK]};
};

void report_operation_limit(int wanted)
{
    std::printf("======================================================\n");
    std::printf("Number of Symmetry Operations out of range\n nPos=%i\n MAX_SYMM_POS=%i\n", wanted,
                MAX_SYMM_POS);
    std::printf("======================================================\n");
    std::fflush(stdout);
}

// Loads the entry's n operator lines into sOperation and sets nPos; lines
// missing at the end of the file leave their operations empty. An entry with
// more operators than the table holds is refused: false is returned with
// sOperation and nPos untouched.
bool load_operators(const Table &t, const IndexedHeader &e)
{
    const int n = e.h.count;
    if (n > MAX_SYMM_POS) {
        report_operation_limit(n);
        return false;
    }
    BlockLineReader lines = t.lines_at(e.ops);
    char line[80];
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) sOperation[i][k][0] = '\0';
        if (lines.next(line, 79) < 0) continue;
        int piece = 0;
        for (char *p = std::strtok(line, " ,\t\n\r"); p && piece < 3; p = std::strtok(nullptr, " ,\t\n\r"))
            copy_text(sOperation[i][piece++], sizeof sOperation[i][0], p);
    }
    nPos = n;
    return true;
}

bool near90(float v) { return std::fabs(v - 90.0f) < FLT_EPSILON; }

bool unique_axis_c_cell()
{
    return near90(cCellX.alpha) && near90(cCellX.beta) && !near90(cCellX.gamma);
}

// The lowest file setting with the unique axis c of a monoclinic group, or 0
// for groups without such settings.
int first_unique_c_setting(int group)
{
    switch (group) {
    case 3: case 4: case 6: case 10: case 11: return 2;
    case 5: case 7: case 8: case 9: case 12: case 13: case 14: case 15: return 4;
    default: return 0;
    }
}

// Whether an entry's setting is acceptable for the cell. For a cell with the
// unique axis c, a monoclinic entry must be one of the unique-c settings: the
// cell's own setting when it names one, else any of them (the first symbol
// match wins). Every other case needs the cell's setting.
bool setting_accepted(const Header &h)
{
    int low = first_unique_c_setting(h.number);
    if (low == 0 || !unique_axis_c_cell()) return h.setting == cCellX.SGset;
    if (h.setting < low) return false;
    if (cCellX.SGset >= low) return h.setting == cCellX.SGset;
    return true;
}

// Copies a compact symbol's split "%c %s %s %s" form into dst.
void split_compact(const char *sym, char *dst, size_t size)
{
    char part[3][3] = {};
    const char *p = sym[0] ? sym + 1 : sym;
    for (int k = 0; k < 3 && *p; ++k) {
        int len = (p[1] == '1') ? 2 : 1;
        std::memcpy(part[k], p, len);
        p += len;
    }
    char tok[4][8] = {};
    tok[0][0] = sym[0];
    for (int k = 0; k < 3; ++k) copy_text(tok[k + 1], sizeof part[k], part[k]);
    join_tokens(dst, size, tok, ' ');
}

// Reads one line of "spgro.dat": the group number and six compact symbols.
bool read_ortho_line(FILE *f, int &group, char sym[6][12])
{
    char line[300];
    for (;;) {
        if (!read_line(f, line, 299)) return false;
        char t[6][80] = {};
        group = 0;
        int got = std::sscanf(line, "%i %79s %79s %79s %79s %79s %79s", &group, t[0], t[1], t[2], t[3],
                              t[4], t[5]);
        if (got < 1) continue;
        for (int k = 0; k < 6; ++k) copy_text(sym[k], 12, t[k]);
        return true;
    }
}

// Column 1..6 of the first "spgro.dat" line holding `wanted` (in any case
// of its letters when `any_case`); 0 when none.
int find_ortho_column(const char *wanted, int &group, char &lattice, bool any_case = false)
{
    FILE *f = open_data_file("spgro.dat");
    int column = 0;
    int g = 0;
    char sym[6][12];
    for (int line = 0; line < ORTHO_LINES && column == 0 && read_ortho_line(f, g, sym); ++line) {
        for (int k = 0; k < 6; ++k) {
            if (sym[k][0] && (any_case ? strcasecmp(sym[k], wanted) : std::strcmp(sym[k], wanted)) == 0) {
                column = k + 1;
                group = g;
                lattice = sym[0][0];
                break;
            }
        }
    }
    std::fclose(f);
    return column;
}

}  // namespace

int monoclinic_unique_axis(int group, int setting)
{
    const int low = first_unique_c_setting(group);
    if (low == 0) return 0;
    const int count = low == 2 ? 2 : 6;  // unique b and c; with three cell choices each
    if (setting < 1 || setting > count) return 0;
    return setting >= low ? 2 : 1;
}

int get_group_number_and_XYZ()
{
    const Table t(39);
    char joined[20], short_joined[20];
    for (const IndexedHeader &e : t.entries()) {
        const Header &h = e.h;
        if (!h.ok || !setting_accepted(h)) continue;
        h.joined(joined, sizeof joined);
        h.short_joined(short_joined, sizeof short_joined);
        if (!std::strstr(joined, cCellX.SGname) && !std::strstr(short_joined, cCellX.SGname)) continue;
        if (nPos == 0 && !load_operators(t, e)) break;
        cCellX.SGnum = h.number;
        cCellX.SGset = h.setting;
        h.complete_symbol();
        return h.flag;
    }
    return 0;
}

namespace {

// The table's entry for a group's setting: an orthorhombic group's six axis
// settings of an origin (1 to 6, then 7 to 12 for the second) share one.
int table_setting(int group, int setting)
{
    if (group >= 16 && group <= 74) return setting <= 6 ? 1 : 2;
    return setting;
}

}  // namespace

bool group_has_setting(int group, int setting)
{
    if (group >= 16 && group <= 74 && (setting < 1 || setting > 12)) return false;
    const int wanted = table_setting(group, setting);
    const Table t(39);
    for (const IndexedHeader &e : t.entries())
        if (e.h.ok && e.h.number == group && e.h.setting == wanted) return true;
    return false;
}

int get_group_name_and_XYZ()
{
    const int wanted = table_setting(cCellX.SGnum, cCellX.SGset);
    const Table t(39);
    for (const IndexedHeader &e : t.entries()) {
        const Header &h = e.h;
        if (!h.ok || h.number != cCellX.SGnum || h.setting != wanted) continue;
        if (nPos == 0 && !load_operators(t, e)) break;
        h.joined(cCellX.SGname, sizeof cCellX.SGname);
        cCellX.lattice = h.tok[0][0];
        return h.flag;
    }
    return 0;
}

int check_standart_group_name()
{
    const Table t(79);
    char compact[32], short_compact[32];
    for (const IndexedHeader &e : t.entries()) {
        const Header &h = e.h;
        h.compact(compact, sizeof compact);
        h.short_compact(short_compact, sizeof short_compact);
        if (h.ok && (strcasecmp(compact, cCellX.SGname) == 0 || strcasecmp(short_compact, cCellX.SGname) == 0)) {
            cCellX.SGnum = h.number;
            cCellX.SGset = h.setting;
            h.joined(cCellX.SGname, sizeof cCellX.SGname);
            return 1;
        }
    }
    return -1;
}

void check_standart_group_name_number()
{
    const Table t(79);
    for (const IndexedHeader &e : t.entries()) {
        const Header &h = e.h;
        if (h.ok && h.number == cCellX.SGnum) {
            h.joined(cCellX.SGname, sizeof cCellX.SGname);
            if (cCellX.SGset == 0) cCellX.SGset = h.setting;
            break;
        }
    }
}

void complete_group_symbol()
{
    if (cCellX.SGnum <= 0) return;  // a group of its operations alone: no entry to read
    const int wanted = table_setting(cCellX.SGnum, cCellX.SGset);
    const Table t(39);
    for (const IndexedHeader &e : t.entries()) {
        if (e.h.ok && e.h.number == cCellX.SGnum && e.h.setting == wanted) {
            e.h.complete_symbol();
            return;
        }
    }
}

bool short_symbol_is(const char *symbol, const char *compact)
{
    char tok[4][8] = {};
    const char *p = symbol;
    for (int k = 0; k < 4; ++k) {
        while (*p == ' ') ++p;
        size_t n = 0;
        for (; *p && *p != ' '; ++p)
            if (n + 1 < sizeof tok[k]) tok[k][n++] = *p;
        tok[k][n] = '\0';
    }
    char s[4][8];
    short_tokens(tok, s);
    char joined[32];
    join_tokens(joined, sizeof joined, s, '\0');
    return strcasecmp(joined, compact) == 0;
}

int check_non_standart_group_name()
{
    int group = 0;
    char lattice = 0;
    int column = find_ortho_column(cCellX.SGname, group, lattice, true);
    if (column == 0) return -1;
    cCellX.SGnum = group;
    cCellX.SGset = column;
    return 1;
}

int get_non_standart_ortho()
{
    char wanted[20];
    int len = 0;
    for (const char *p = cCellX.SGname; *p && len < 19; ++p)
        if (*p != ' ') wanted[len++] = *p;
    wanted[len] = '\0';
    int group = 0;
    char lattice = 0;
    int column = find_ortho_column(wanted, group, lattice);
    if (column == 0) return -1;
    cCellX.SGnum = group;
    cCellX.SGset = 6 * origID + column;
    cCellX.lattice = lattice;
    return 0;
}

void load_spgra()
{
    spgr_count = 0;
    bool full = false;
    const Table t(299);
    for (const IndexedHeader &e : t.entries()) {
        const Header &h = e.h;
        if (!h.ok) continue;
        char sym[20];
        h.joined(sym, sizeof sym);
        if (h.setting == 1) {
            if (spgr_count >= MAX_SPGR_TABLE) {
                if (!full) {
                    std::printf("======================================================\n");
                    std::printf("Number of Space Groups out of range\n spgr_count=%i\n MAX_SPGR_TABLE=%i\n",
                                spgr_count + 1, MAX_SPGR_TABLE);
                    std::printf("======================================================\n");
                    std::fflush(stdout);
                }
                full = true;
                continue;
            }
            spgrtag &g = spgr_table[spgr_count++];
            g.nset = 1;
            g.nop = h.count;
            copy_text(g.symbol, sizeof g.symbol, sym);
            copy_text(g.name[0], sizeof g.name[0], sym);
            for (int k = 1; k < MAX_SPGR_SETTINGS; ++k) g.name[k][0] = '\0';
        } else if (spgr_count > 0 && !full) {
            spgrtag &g = spgr_table[spgr_count - 1];
            if (g.nset >= MAX_SPGR_SETTINGS) {
                std::printf("======================================================\n");
                std::printf("Number of Settings out of range\n nset=%i\n MAX_SPGR_SETTINGS=%i\n", g.nset + 1,
                            MAX_SPGR_SETTINGS);
                std::printf("======================================================\n");
                std::fflush(stdout);
                continue;
            }
            copy_text(g.name[g.nset], sizeof g.name[0], sym);
            ++g.nset;
        }
    }
    for (int g = 16; g <= 74 && g <= spgr_count; ++g) spgr_table[g - 1].nset = 6;
    load_ortho_group();
}

void load_ortho_group()
{
    FILE *f = open_data_file("spgro.dat");
    int group = 0;
    char sym[6][12];
    for (int line = 0; line < ORTHO_LINES && read_ortho_line(f, group, sym); ++line) {
        if (group < 1 || group > MAX_SPGR_TABLE) continue;
        spgrtag &g = spgr_table[group - 1];
        for (int k = 0; k < 6; ++k) split_compact(sym[k], g.name[k], sizeof g.name[k]);
        copy_text(g.symbol, sizeof g.symbol, g.name[0]);
    }
    std::fclose(f);
}

// ---------------------------------------------------------------------------
// Matching a file's own operations against the tables.

void axis_setting_matrix(int k, int P[3][3])
{
    // Rows give the standard coordinate from the setting's x, y, z.
    static const int table[7][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  // y, x, -z
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   // y, z, x
        {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  // z, y, -x
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   // z, x, y
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // x, z, -y
    };
    const int r = (k >= 1 && k <= 6) ? k : 1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) P[i][j] = table[r][i][j];
}

bool same_operation(const symmpostag &a, const symmpostag &b)
{
    for (int e = 0; e < 9; ++e)
        if (a.r[e] != b.r[e]) return false;
    for (int k = 0; k < 3; ++k) {
        double d = std::fabs(static_cast<double>(a.t[k]) - b.t[k]);
        d -= std::floor(d);
        if (d > 1e-3 && d < 1.0 - 1e-3) return false;
    }
    return true;
}

namespace {

// One entry of "spgra.dat" with its complete operations.
struct TableEntry {
    int number = 0, setting = 0;
    std::vector<symmpostag> ops;
};

void add_centring(std::vector<symmpostag> &ops, char lattice, int number, int setting)
{
    static const float h = 0.5f, t1 = 0.33333334f, t2 = 0.6666667f;
    std::vector<std::vector<float>> vec;
    switch (lattice) {
    case 'A': vec = {{0, h, h}}; break;
    case 'B': vec = {{h, 0, h}}; break;
    case 'C': vec = {{h, h, 0}}; break;
    case 'I': vec = {{h, h, h}}; break;
    case 'F': vec = {{0, h, h}, {h, 0, h}, {h, h, 0}}; break;
    case 'R':
        // Hexagonal axes (setting 1) carry the centring; rhombohedral axes none.
        if (setting == 1 && number >= 143 && number <= 167) vec = {{t2, t1, t1}, {t1, t2, t2}};
        break;
    default: break;
    }
    const std::size_t n = ops.size();
    for (const auto &v : vec)
        for (std::size_t i = 0; i < n; ++i) {
            symmpostag s = ops[i];
            for (int k = 0; k < 3; ++k) {
                s.t[k] += v[k];
                if (s.t[k] > 0.999999f) s.t[k] -= 1.0f;
            }
            ops.push_back(s);
        }
}

// Number of operations an entry has once the centre of symmetry (flag 1)
// and the centring translations are added.
int complete_count(const Header &h)
{
    int c = h.count * (h.flag == 1 ? 2 : 1);
    switch (h.tok[0][0]) {
    case 'A': case 'B': case 'C': case 'I': c *= 2; break;
    case 'F': c *= 4; break;
    case 'R': if (h.setting == 1 && h.number >= 143 && h.number <= 167) c *= 3; break;
    default: break;
    }
    return c;
}

// The entries of "spgra.dat" with exactly n complete operations, in file
// order. Only those are parsed: a file's operations can match no other.
std::vector<TableEntry> table_entries_of_count(int n)
{
    std::vector<TableEntry> entries;
    const Table t(79);
    for (const IndexedHeader &ix : t.entries()) {
        const Header &h = ix.h;
        if (complete_count(h) != n) continue;
        BlockLineReader lines = t.lines_at(ix.ops);
        TableEntry e;
        e.number = h.number;
        e.setting = h.setting;
        e.ops.reserve(static_cast<std::size_t>(n));
        char line[80];
        bool ok = h.ok;
        for (int i = 0; i < h.count; ++i) {
            if (lines.next(line, 79) < 0) {
                ok = false;
                break;
            }
            symmpostag s{};
            int piece = 0;
            for (char *p = std::strtok(line, " ,\t\n\r"); p && piece < 3; p = std::strtok(nullptr, " ,\t\n\r")) {
                int coef[3];
                float t = 0.0f;
                if (!parse_xyz_component(p, coef, &t)) ok = false;
                for (int v = 0; v < 3; ++v) s.r[3 * v + piece] = coef[v];
                s.t[piece++] = t;
            }
            if (piece != 3) ok = false;
            e.ops.push_back(s);
        }
        if (!ok) continue;
        if (h.flag == 1) {
            const std::size_t m = e.ops.size();
            for (std::size_t i = 0; i < m; ++i) {
                symmpostag inv;
                for (int k = 0; k < 9; ++k) inv.r[k] = -e.ops[i].r[k];
                for (int k = 0; k < 3; ++k) {
                    const float t = e.ops[i].t[k];
                    inv.t[k] = (std::fabs(t) >= FLT_EPSILON) ? 1.0f - t : t;
                }
                e.ops.push_back(inv);
            }
        }
        add_centring(e.ops, h.tok[0][0], h.number, h.setting);
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace

// P is a signed permutation: P^-1 is its transpose.
symmpostag operation_in_axis_setting(const symmpostag &s, int k)
{
    int P[3][3];
    axis_setting_matrix(k, P);
    symmpostag o{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            int v = 0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) v += P[a][i] * s.r[3 * b + a] * P[b][j];
            o.r[3 * j + i] = v;
        }
        double v = 0.0;
        for (int a = 0; a < 3; ++a) v += P[a][i] * static_cast<double>(s.t[a]);
        v -= std::floor(v);
        if (v >= 1.0 - 1e-6) v = 0.0;
        o.t[i] = static_cast<float>(v);
    }
    return o;
}

namespace {

bool same_set(const std::vector<symmpostag> &table, const symmpostag *ops, int n, int axis)
{
    if (static_cast<int>(table.size()) != n) return false;
    std::vector<char> used(table.size(), 0);
    for (int i = 0; i < n; ++i) {
        bool found = false;
        for (std::size_t j = 0; j < table.size() && !found; ++j) {
            if (used[j]) continue;
            const symmpostag t = axis > 1 ? operation_in_axis_setting(table[j], axis) : table[j];
            if (same_operation(t, ops[i])) {
                used[j] = 1;
                found = true;
            }
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace

bool find_group_of_operations(const symmpostag *ops, int n, int *number, int *setting)
{
    if (n <= 0) return false;
    for (const TableEntry &e : table_entries_of_count(n)) {
        const bool ortho = e.number >= 16 && e.number <= 74;
        for (int axis = 1; axis <= (ortho ? 6 : 1); ++axis) {
            if (!same_set(e.ops, ops, n, axis)) continue;
            *number = e.number;
            *setting = ortho ? axis + 6 * (e.setting - 1) : e.setting;
            return true;
        }
    }
    return false;
}

int orthorhombic_axis_setting(int group, int setting)
{
    if (group < 16 || group > 74 || setting < 1 || setting > 12) return 0;
    const int k = setting > 6 ? setting - 6 : setting;
    return k == 1 ? 0 : k;
}

void setting_symbol(char *out, int cap)
{
    if (cap <= 0) return;
    const int axis = orthorhombic_axis_setting(cCellX.SGnum, cCellX.SGset);
    out[0] = '\0';
    if (axis != 0) {
        FILE *f = open_data_file("spgro.dat");
        int group = 0;
        char sym[6][12];
        for (int line = 0; line < ORTHO_LINES && read_ortho_line(f, group, sym); ++line) {
            if (group != cCellX.SGnum) continue;
            split_compact(sym[axis - 1], out, static_cast<size_t>(cap));
            break;
        }
        std::fclose(f);
    }
    if (out[0] == '\0') {
        char name[sizeof cCellX.SGname + 1];
        std::memcpy(name, cCellX.SGname, sizeof cCellX.SGname);
        name[sizeof cCellX.SGname] = '\0';
        copy_text(out, static_cast<size_t>(cap), name);
    }
}

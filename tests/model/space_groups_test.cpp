// Space-group lookups and the editor table, on the bundled data files and on
// small files written for the limits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model_globals.h"
#include "shell_services.h"
#include "space_group_header.h"
#include "space_groups.h"
#include "symmetry_ops.h"
#include "test_env.h"

namespace {

void set_cell(float alpha, float beta, float gamma)
{
    cCellX.alpha = alpha;
    cCellX.beta = beta;
    cCellX.gamma = gamma;
}

void set_group(const char *symbol, int number, int setting)
{
    std::snprintf(cCellX.SGname, sizeof cCellX.SGname, "%s", symbol);
    cCellX.SGnum = number;
    cCellX.SGset = setting;
    nPos = 0;
}

class SpaceGroups : public testing::Test {
protected:
    void SetUp() override
    {
        use_bundled_data();
        set_cell(90, 90, 90);
        origID = 0;
    }
};

TEST_F(SpaceGroups, NumberLookupLoadsTheFileSetting)
{
    struct Case {
        int number, setting;
        const char *symbol;
        int flag, n;
    } cases[] = {
        {14, 1, "P 21/c  ", 1, 2},     {59, 9, "P m m n", 1, 4}, {59, 3, "P m m n", 0, 8},
        {62, 4, "P n m a", 1, 4},      {227, 2, "F d -3 m", 1, 24}, {227, 1, "F d -3 m", 0, 48},
        {166, 2, "R -3 m ", 1, 6},     {15, 5, "B 2/n  ", 1, 2},
    };
    for (const auto &c : cases) {
        set_group("", c.number, c.setting);
        EXPECT_EQ(get_group_name_and_XYZ(), c.flag) << c.number << '/' << c.setting;
        EXPECT_STREQ(cCellX.SGname, c.symbol);
        EXPECT_EQ(cCellX.lattice, c.symbol[0]);
        EXPECT_EQ(cCellX.SGset, c.setting);
        EXPECT_EQ(nPos, c.n) << c.number << '/' << c.setting;
    }
    set_group("", 231, 1);
    EXPECT_EQ(get_group_name_and_XYZ(), 0);
    EXPECT_EQ(nPos, 0);
}

TEST_F(SpaceGroups, LoadedOperationsLeaveTextsAlone)
{
    set_group("", 14, 1);
    get_group_name_and_XYZ();
    EXPECT_STREQ(sOperation[1][0], "-x");
    EXPECT_STREQ(sOperation[1][1], "y+1/2");
    EXPECT_STREQ(sOperation[1][2], "-z+1/2");
    set_group("", 2, 1);
    nPos = 7;
    EXPECT_EQ(get_group_name_and_XYZ(), 1);
    EXPECT_EQ(nPos, 7);
    EXPECT_STREQ(sOperation[1][1], "y+1/2");
    EXPECT_STREQ(cCellX.SGname, "P -1  ");
}

TEST_F(SpaceGroups, UpdateSymmetryBuildsTheWholeTable)
{
    set_group("", 227, 2);
    cCellX.lattice = 'P';
    update_symmetry();
    EXPECT_EQ(nPos, 192);
    set_group("", 166, 1);
    cCellX.gamma = 120;
    update_symmetry();
    EXPECT_EQ(nPos, 36);
}

// Symbol search with the unique-axis rule for monoclinic groups.
TEST_F(SpaceGroups, SymbolLookupFollowsTheUniqueAxis)
{
    struct Case {
        const char *symbol;
        float gamma;
        int setting_in, number, setting;
    } cases[] = {
        {"P 21/c", 90, 1, 14, 1}, {"P 21/b", 100, 1, 14, 6}, {"P 21/a", 100, 1, 14, 4},
        {"P 21/n", 100, 5, 14, 5}, {"P 2", 90, 1, 3, 1},     {"P 2", 100, 1, 3, 2},
        {"P 21", 100, 1, 4, 2},   {"C 2", 90, 1, 5, 1},     {"B 2", 100, 1, 5, 5},
        {"P 21/c", 100, 1, 0, 0}, {"P 21/a", 90, 1, 0, 0},
    };
    for (const auto &c : cases) {
        set_cell(90, 90, c.gamma);
        set_group(c.symbol, 0, c.setting_in);
        int flag = get_group_number_and_XYZ();
        EXPECT_EQ(cCellX.SGnum, c.number) << c.symbol << ' ' << c.gamma;
        if (c.number == 0) {
            EXPECT_EQ(flag, 0);
            EXPECT_EQ(nPos, 0);
            continue;
        }
        EXPECT_EQ(cCellX.SGset, c.setting) << c.symbol << ' ' << c.gamma;
        EXPECT_GT(nPos, 0);
    }
}

// The table holds full symbols where the short ones name another group or
// setting, or none, to other programs (P 32 2 1, P 1 1 21/b). Their short
// forms, which the table held before and saved files hold, still find the
// entry and give way to its full symbol; other symbols stay as written.
TEST_F(SpaceGroups, ShortFormsFindTheirEntryAndBecomeTheFullSymbol)
{
    struct Case {
        const char *symbol;
        float gamma;
        int number, setting;
        const char *written;
    } by_words[] = {
        {"P 32 2", 120, 154, 1, "P 32 2 1"},     {"P 32 2 1", 120, 154, 1, "P 32 2 1"},
        {"P 3 m", 120, 156, 1, "P 3 m 1"},       {"P -3 c", 120, 165, 1, "P -3 c 1"},
        {"P 21/b", 100, 14, 6, "P 1 1 21/b"},   {"P 1 1 21/b", 100, 14, 6, "P 1 1 21/b"},
        {"I 2/b", 100, 15, 6, "I 1 1 2/b"},     {"P 2", 100, 3, 2, "P 1 1 2"},
        {"P 21/c", 90, 14, 1, "P 21/c"},         {"P 3 1 m", 120, 157, 1, "P 3 1 m"},
        {"P 3 2 1", 120, 150, 1, "P 3 2 1"},
    };
    for (const auto &c : by_words) {
        set_cell(90, 90, c.gamma);
        set_group(c.symbol, 0, 1);
        get_group_number_and_XYZ();
        EXPECT_EQ(cCellX.SGnum, c.number) << c.symbol;
        EXPECT_EQ(cCellX.SGset, c.setting) << c.symbol;
        EXPECT_GT(nPos, 0) << c.symbol;
        EXPECT_STREQ(cCellX.SGname, c.written) << c.symbol;
    }
    struct Compact {
        const char *symbol;
        int number, setting;
        const char *written;
    } by_compact[] = {
        {"P322", 154, 1, "P 32 2 1"},  {"P3221", 154, 1, "P 32 2 1"}, {"P-3m", 164, 1, "P -3 m 1"},
        {"P21/b", 14, 6, "P 1 1 21/b"}, {"p1121/B", 14, 6, "P 1 1 21/b"}, {"Ib", 9, 6, "I 1 1 b"},
        {"P2", 3, 1, "P 2  "},          {"P32", 145, 1, "P 32  "},     {"P312", 149, 1, "P 3 1 2"},
    };
    set_cell(90, 90, 90);
    for (const auto &c : by_compact) {
        set_group(c.symbol, 0, 0);
        ASSERT_EQ(check_standart_group_name(), 1) << c.symbol;
        EXPECT_EQ(cCellX.SGnum, c.number) << c.symbol;
        EXPECT_EQ(cCellX.SGset, c.setting) << c.symbol;
        EXPECT_STREQ(cCellX.SGname, c.written) << c.symbol;
    }
}

TEST_F(SpaceGroups, CompactNameLookups)
{
    set_group("P21/c", 0, 0);
    EXPECT_EQ(check_standart_group_name(), 1);
    EXPECT_EQ(cCellX.SGnum, 14);
    EXPECT_EQ(cCellX.SGset, 1);
    EXPECT_STREQ(cCellX.SGname, "P 21/c  ");
    for (const char *s : {"P-31m", "P312", "Fd-3m", "P6/mmm", "P-1"}) {
        set_group(s, 0, 0);
        EXPECT_EQ(check_standart_group_name(), 1) << s;
    }
    set_group("P21/", 0, 0);
    EXPECT_EQ(check_standart_group_name(), -1);

    set_group("Pbnm", 0, 0);
    EXPECT_EQ(check_non_standart_group_name(), 1);
    EXPECT_EQ(cCellX.SGnum, 62);
    EXPECT_EQ(cCellX.SGset, 3);
    set_group("Pnnn", 0, 0);
    EXPECT_EQ(check_non_standart_group_name(), 1);
    EXPECT_EQ(cCellX.SGset, 1);  // repeated symbol: lowest column
    set_group("Pqrs", 0, 0);
    EXPECT_EQ(check_non_standart_group_name(), -1);

    set_group("A b m a", 0, 0);
    origID = 1;
    EXPECT_EQ(get_non_standart_ortho(), 0);
    EXPECT_EQ(cCellX.SGnum, 64);
    EXPECT_EQ(cCellX.SGset, 9);
    EXPECT_EQ(cCellX.lattice, 'C');

    set_group("", 62, 3);
    check_standart_group_name_number();
    EXPECT_STREQ(cCellX.SGname, "P n m a");
    EXPECT_EQ(cCellX.SGset, 3);
    set_group("", 14, 0);
    check_standart_group_name_number();
    EXPECT_EQ(cCellX.SGset, 1);
}

TEST_F(SpaceGroups, EditorTableHoldsEveryGroup)
{
    load_spgra();
    ASSERT_EQ(spgr_count, 230);
    EXPECT_STREQ(spgr_table[13].symbol, "P 21/c  ");
    EXPECT_EQ(spgr_table[13].nset, 6);
    EXPECT_STREQ(spgr_table[13].name[5], "P 1 1 21/b");
    EXPECT_STREQ(spgr_table[13].name[3], "P 1 1 21/a");
    EXPECT_STREQ(spgr_table[2].name[1], "P 1 1 2");
    EXPECT_STREQ(spgr_table[153].symbol, "P 32 2 1");
    EXPECT_STREQ(spgr_table[163].symbol, "P -3 m 1");
    EXPECT_EQ(spgr_table[2].nset, 2);
    EXPECT_EQ(spgr_table[226].nset, 2);
    EXPECT_EQ(spgr_table[226].nop, 48);
    EXPECT_EQ(spgr_table[58].nset, 6);
    EXPECT_STREQ(spgr_table[18].symbol, "P 21 21 21");
    EXPECT_STREQ(spgr_table[61].name[2], "P b n m");
    EXPECT_STREQ(spgr_table[25].name[0], "P m c 21");
    EXPECT_STREQ(spgr_table[17].name[0], "P 21 21 2");
}

// Small installation directories for the limits.
class OwnFiles : public testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = testing::TempDir() + "sg_files_" + std::to_string(getpid()) + "/";
        mkdir(dir.c_str(), 0700);
        std::snprintf(progvar, sizeof progvar, "%s", dir.c_str());
        write("spgro.dat", "");
        set_cell(90, 90, 90);
    }
    void TearDown() override
    {
        std::remove((dir + "spgra.dat").c_str());
        std::remove((dir + "spgro.dat").c_str());
        rmdir(dir.c_str());
        use_bundled_data();
    }
    void write(const char *name, const std::string &text)
    {
        FILE *f = std::fopen((dir + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
};

std::string entry(int number, int setting, int flag, int n, const char *symbol)
{
    char head[80];
    std::snprintf(head, sizeof head, "%3d%3d%3d%3d%3d   %s\n 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n", number, setting, 1,
                  flag, n, symbol);
    std::string s = head;
    for (int i = 0; i < n; ++i) s += "x,y,z\n";
    return s;
}

TEST_F(OwnFiles, CrLfLinesRead)
{
    write("spgra.dat", "  2  1  1  1  1   P -1\r\n 0 0 0 0 0 0 1 0 0 0 0 0 0 0\r\n-x,-y,z+1/2\r\n"
                       "  4  1  2  0  2   P 21\r 0 0 0 0 0 0 1 0 0 0 0 0 0 0\rx,y,z\r-x,y+1/2,-z\r");
    set_group("", 4, 1);
    EXPECT_EQ(get_group_name_and_XYZ(), 0);
    EXPECT_EQ(nPos, 2);
    EXPECT_STREQ(sOperation[1][1], "y+1/2");
    set_group("", 2, 1);
    EXPECT_EQ(get_group_name_and_XYZ(), 1);
    EXPECT_STREQ(sOperation[0][2], "z+1/2");
}

TEST_F(OwnFiles, EntryPastTheTableIsRefused)
{
    // The header pattern reads a count of three digits only with a blank
    // before it, so this header is one column wider than the layout.
    std::string big = "  1  1  1  0 202   P 1\n\n";
    for (int i = 0; i < 202; ++i) big += "x,y,z\n";
    write("spgra.dat", big + entry(2, 1, 1, 1, "P -1"));
    set_group("", 1, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_group_name_and_XYZ(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nPos, 0);
    EXPECT_NE(out.find("Number of Symmetry Operations out of range\n nPos=202\n MAX_SYMM_POS=201\n"),
              std::string::npos)
        << out;
    set_group("", 2, 1);
    EXPECT_EQ(get_group_name_and_XYZ(), 1);
    EXPECT_EQ(nPos, 1);
}

TEST_F(OwnFiles, OverlongOperatorPiecesAreCut)
{
    write("spgra.dat", "  1  1  1  0  1   P 1\n\n1/2+x+0.0000,y,z\n");
    set_group("", 1, 1);
    get_group_name_and_XYZ();
    EXPECT_STREQ(sOperation[0][0], "1/2+x+0.0");
}

TEST_F(OwnFiles, EditorTableStopsAtItsLimits)
{
    std::string text;
    for (int s = 1; s <= 11; ++s) text += entry(1, s, 0, 1, "P 1");
    for (int g = 2; g <= 401; ++g) text += entry(g, 1, 0, 1, "P 1");
    write("spgra.dat", text);
    testing::internal::CaptureStdout();
    load_spgra();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(spgr_count, MAX_SPGR_TABLE);
    EXPECT_EQ(spgr_table[0].nset, MAX_SPGR_SETTINGS);
    EXPECT_NE(out.find("MAX_SPGR_SETTINGS=10"), std::string::npos) << out;
    EXPECT_NE(out.find("MAX_SPGR_TABLE=400"), std::string::npos) << out;
}

TEST(SpaceGroupFiles, MissingFileEndsWithItsPath)
{
    std::snprintf(progvar, sizeof progvar, "%s", "/nonexistent/sgdir/");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            get_group_name_and_XYZ();
        },
        testing::ExitedWithCode(1), "The file \\(/nonexistent/sgdir/spgra.dat\\) was not opened");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            load_spgra();
        },
        testing::ExitedWithCode(1), "The file \\(/nonexistent/sgdir/spgra.dat\\) was not opened");
}

// The header reader against sscanf's own reading of the same line.
void expect_header_as_sscanf(const std::string &line)
{
    int v[5] = {};
    char t[4][80] = {};
    const int got = std::sscanf(line.c_str(), "%3i%3i%3i%3i%3i%79s %79s %79s %79s", &v[0], &v[1], &v[2], &v[3],
                                &v[4], t[0], t[1], t[2], t[3]);
    const SpaceGroupHeader h = parse_space_group_header(line.c_str());
    SCOPED_TRACE("line \"" + line + "\"");
    EXPECT_EQ(h.ok, got >= 5);
    EXPECT_EQ(h.number, v[0]);
    EXPECT_EQ(h.setting, v[1]);
    EXPECT_EQ(h.laue, v[2]);
    EXPECT_EQ(h.flag, v[3]);
    EXPECT_EQ(h.count, v[4] < 0 ? 0 : v[4]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(std::string(h.tok[k]), std::string(t[k]).substr(0, k == 0 ? 3 : 7)) << k;
}

// The header lines of a table: the first line, then every line that follows
// an entry's one line and `count` operator lines.
std::vector<std::string> header_lines(const std::string &path)
{
    std::vector<std::string> lines, headers;
    FILE *f = std::fopen(path.c_str(), "r");
    char buf[512];
    while (f && std::fgets(buf, sizeof buf, f)) lines.push_back(std::string(buf, std::strcspn(buf, "\r\n")));
    if (f) std::fclose(f);
    for (size_t i = 0; i < lines.size();) {
        headers.push_back(lines[i]);
        int count = 0;
        std::sscanf(lines[i].c_str(), "%*3i%*3i%*3i%*3i%3i", &count);
        i += 2 + (count > 0 ? count : 0);
    }
    return headers;
}

TEST(SpaceGroupHeaders, ReadAsSscanfReadsThem)
{
    const std::vector<std::string> headers = header_lines(std::string(TEST_DATA_DIR) + "spgra.dat");
    ASSERT_EQ(headers.size(), 306u);
    for (const std::string &h : headers) expect_header_as_sscanf(h);

    // Columns and words of unusual form: octal and hexadecimal columns,
    // signs, columns run together or spread by blanks, missing or long
    // words, tabs and other white space, letters where a digit belongs.
    const char *odd[] = {
        "",
        "   ",
        "  1",
        "  1  2  3  4",
        "  1  2  3  4  5",
        "123456789012345 P",
        "  1  1  1  0  1P1",
        "010 08 0x1  7  1 P 1",
        "  0x10  1  1  1 P",
        "-12 +3 -0  1 -5   F d -3 m",
        " -1- 1  1  1  1 P",
        "+ 1  1  1  1  1 P",
        "  1\t 2\t3  4  5\tP\t21/c",
        "1 2 3 4 5 A B C D E",
        "         1         2         3         4         5  P",
        "  1  2  3  4  5 ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF x",
        "  1  2  3  4  5 \v P \f 2",
        "  1  2  3  4  5 P\r",
        "  a  1  1  1  1 P",
        "  1  1  1  1  b P",
        "  1  1  1  1  1 P \xc3\xa9 1",
        "0 0 0 0 0",
        "00100100100100",
        "  7  1  7  00 4 P",
    };
    for (const char *line : odd) expect_header_as_sscanf(line);

    // Short lines drawn from the characters a header is made of.
    std::mt19937 rng(7);
    const char alphabet[] = "  0123456789-+xXP/ab\t";
    for (int i = 0; i < 20000; ++i) {
        std::string line(rng() % 24, ' ');
        for (char &c : line) c = alphabet[rng() % (sizeof alphabet - 1)];
        expect_header_as_sscanf(line);
        if (HasFailure()) break;
    }
}

// The lookups by name, by compact symbol and by operations, for every entry
// of the bundled table against the table's own contents read here.
TEST_F(SpaceGroups, EveryEntryIsFoundByEachLookup)
{
    struct Entry {
        SpaceGroupHeader h;
        std::string joined, compact;
    };
    std::vector<Entry> table;
    for (const std::string &line : header_lines(std::string(TEST_DATA_DIR) + "spgra.dat")) {
        int v[5] = {};
        char t[4][80] = {};
        ASSERT_GE(std::sscanf(line.c_str(), "%3i%3i%3i%3i%3i%79s %79s %79s %79s", &v[0], &v[1], &v[2], &v[3], &v[4],
                              t[0], t[1], t[2], t[3]),
                  6)
            << line;
        Entry e;
        e.h.number = v[0];
        e.h.setting = v[1];
        e.h.flag = v[3];
        e.h.count = v[4];
        for (int k = 0; k < 4; ++k) {
            e.joined += std::string(t[k]) + (k < 3 ? " " : "");
            e.compact += t[k];
        }
        table.push_back(e);
    }
    ASSERT_EQ(table.size(), 306u);
    for (size_t i = 0; i < table.size(); ++i) {
        const Entry &e = table[i];
        SCOPED_TRACE(std::to_string(e.h.number) + "/" + std::to_string(e.h.setting) + " " + e.joined);
        const bool ortho = e.h.number >= 16 && e.h.number <= 74;
        // By number and setting (orthorhombic file setting 2 is asked for as 7).
        set_group("", e.h.number, ortho && e.h.setting == 2 ? 7 : e.h.setting);
        ASSERT_EQ(get_group_name_and_XYZ(), e.h.flag);
        EXPECT_EQ(std::string(cCellX.SGname), e.joined);
        EXPECT_EQ(cCellX.lattice, e.joined[0]);
        EXPECT_EQ(nPos, e.h.count);

        // By compact symbol: the first entry of the table with that symbol.
        size_t first = 0;
        while (table[first].compact != e.compact) ++first;
        set_group(e.compact.c_str(), 0, 0);
        ASSERT_EQ(check_standart_group_name(), 1);
        EXPECT_EQ(cCellX.SGnum, table[first].h.number);
        EXPECT_EQ(cCellX.SGset, table[first].h.setting);
        EXPECT_EQ(std::string(cCellX.SGname), table[first].joined);

        // By symbol and setting, in a cell of right angles: the first entry
        // whose symbol holds the name and whose setting is the cell's.
        if (!(e.h.number >= 3 && e.h.number <= 15)) {
            first = 0;
            while (table[first].joined.find(e.joined) == std::string::npos || table[first].h.setting != e.h.setting)
                ++first;
            set_group(e.joined.c_str(), 0, e.h.setting);
            EXPECT_EQ(get_group_number_and_XYZ(), table[first].h.flag);
            EXPECT_EQ(cCellX.SGnum, table[first].h.number);
            EXPECT_EQ(cCellX.SGset, e.h.setting);
            EXPECT_EQ(nPos, table[first].h.count);
        }

        // By the complete operations of the entry: an entry whose complete
        // operations are the same set (the entry itself unless an earlier one
        // has them too).
        // Hexagonal axes for the trigonal and hexagonal groups, except the
        // rhombohedral axes of the R groups (setting 2), which carry no centring.
        const bool hexagonal = e.h.number >= 143 && e.h.number <= 194 && !(e.joined[0] == 'R' && e.h.setting == 2);
        set_cell(90, 90, hexagonal ? 120 : 90);
        set_group("", e.h.number, ortho && e.h.setting == 2 ? 7 : e.h.setting);
        update_symmetry();
        const std::vector<symmpostag> ops(sPos, sPos + nPos);
        int number = 0, setting = 0;
        ASSERT_TRUE(find_group_of_operations(ops.data(), static_cast<int>(ops.size()), &number, &setting));
        set_group("", number, setting);
        update_symmetry();
        ASSERT_EQ(nPos, static_cast<int>(ops.size())) << number << '/' << setting;
        for (const symmpostag &a : ops) {
            bool found = false;
            for (int j = 0; j < nPos && !found; ++j) found = same_operation(a, sPos[j]);
            EXPECT_TRUE(found) << number << '/' << setting;
        }
        set_cell(90, 90, 90);
    }
}

// The table is kept in memory between lookups: a table rewritten in place,
// replaced, grown, or one of another folder is read again, also when its
// size and time stamps stay the same.
TEST_F(OwnFiles, ChangedTableIsReadAgain)
{
    const std::string path = dir + "spgra.dat";
    auto name_of = [&](int number) {
        set_group("", number, 1);
        const int flag = get_group_name_and_XYZ();
        return std::to_string(flag) + " " + cCellX.SGname + " " + std::to_string(nPos);
    };
    auto keep_time = [&](const struct stat &st) {
        const timespec times[2] = {st.st_mtim, st.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    // Two tables of the same size that differ in the symbol and the flag.
    const std::string a = entry(5, 1, 0, 2, "C 2");
    const std::string b = entry(5, 1, 1, 2, "I 2");
    ASSERT_EQ(a.size(), b.size());

    write("spgra.dat", a);
    struct stat first {};
    ASSERT_EQ(stat(path.c_str(), &first), 0);
    EXPECT_EQ(name_of(5), "0 C 2   2");

    // Rewritten in place with the same size and modification time.
    write("spgra.dat", b);
    keep_time(first);
    EXPECT_EQ(name_of(5), "1 I 2   2");

    // Replaced by another file of the same size and time.
    {
        const std::string other = dir + "spgra.new";
        FILE *f = std::fopen(other.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(a.c_str(), f);
        std::fclose(f);
        ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
        keep_time(first);
    }
    EXPECT_EQ(name_of(5), "0 C 2   2");

    // Grown by an entry.
    write("spgra.dat", a + entry(6, 1, 0, 2, "P m"));
    EXPECT_EQ(name_of(6), "0 P m   2");
    EXPECT_EQ(name_of(5), "0 C 2   2");

    // Another folder, then back.
    use_bundled_data();
    EXPECT_EQ(name_of(227), "0 F d -3 m 48");
    std::snprintf(progvar, sizeof progvar, "%s", dir.c_str());
    EXPECT_EQ(name_of(227), "0  0");
    EXPECT_EQ(name_of(6), "0 P m   2");
}

// The name lookups read header lines of at most 39 characters, the symbol
// lookups 79 and the editor table 299: a header whose columns or words lie
// past the 39th character reads differently, and so does the walk to the
// entries after it.
TEST_F(OwnFiles, HeaderLinesPastTheShortLimit)
{
    // Entry 1's count stands past the 39th character: read short, the
    // entry counts no operators and its first operator line, written like a
    // header, is taken for one.
    write("spgra.dat", "  1" + std::string(40, ' ') +
                           "  1  1  0  2   P 1\n\n  2  1  1  1  1   Q -1\n-x,-y,-z\n"
                           "  2  1  1  1  1   P -1\n\n-x,-y,-z\n");
    set_group("", 2, 1);
    EXPECT_EQ(get_group_name_and_XYZ(), 1);
    EXPECT_STREQ(cCellX.SGname, "Q -1  ");
    EXPECT_EQ(nPos, 1);
    EXPECT_STREQ(sOperation[0][0], "2");
    set_group("", 1, 1);
    EXPECT_EQ(get_group_name_and_XYZ(), 0);
    EXPECT_EQ(nPos, 0);
    set_group("P -1", 0, 1);
    EXPECT_EQ(get_group_number_and_XYZ(), 0);
    EXPECT_EQ(nPos, 0);
    set_group("Q -1", 0, 1);
    EXPECT_EQ(get_group_number_and_XYZ(), 1);
    EXPECT_EQ(cCellX.SGnum, 2);

    set_group("P-1", 0, 0);
    EXPECT_EQ(check_standart_group_name(), 1);
    EXPECT_EQ(cCellX.SGnum, 2);
    EXPECT_STREQ(cCellX.SGname, "P -1  ");
    set_group("Q-1", 0, 0);
    EXPECT_EQ(check_standart_group_name(), -1);
    load_spgra();
    ASSERT_EQ(spgr_count, 2);
    EXPECT_STREQ(spgr_table[0].symbol, "P 1  ");
    EXPECT_STREQ(spgr_table[1].symbol, "P -1  ");

    // Only the symbol lies past the 39th character.
    write("spgra.dat", "  1  1  1  0  1" + std::string(30, ' ') + "P 1\n\nx,y,z\n");
    set_group("", 1, 1);
    EXPECT_EQ(get_group_name_and_XYZ(), 0);
    EXPECT_STREQ(cCellX.SGname, "   ");
    EXPECT_EQ(nPos, 1);
    set_group("P1", 0, 0);
    EXPECT_EQ(check_standart_group_name(), 1);
    EXPECT_STREQ(cCellX.SGname, "P 1  ");
}

// A table that was read and then removed or broken behaves as one never read.
TEST_F(OwnFiles, RemovedOrBrokenTableAfterALookup)
{
    write("spgra.dat", entry(2, 1, 1, 1, "P -1"));
    set_group("", 2, 1);
    ASSERT_EQ(get_group_name_and_XYZ(), 1);
    ASSERT_EQ(std::remove((dir + "spgra.dat").c_str()), 0);
    const std::string missing = "The file \\(" + dir + "spgra.dat\\) was not opened";
    EXPECT_EXIT(
        {
            dup2(2, 1);
            get_group_name_and_XYZ();
        },
        testing::ExitedWithCode(1), missing);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            check_standart_group_name();
        },
        testing::ExitedWithCode(1), missing);

    // Broken: the entry's header is no longer readable, and its operator
    // line is short of the count.
    write("spgra.dat", "  2  1  1  x  1   P -1\n\n");
    set_group("", 2, 1);
    EXPECT_EQ(get_group_name_and_XYZ(), 0);
    EXPECT_EQ(nPos, 0);
    write("spgra.dat", "  2  1  1  1  3   P -1\n\n-x,-y,-z\n");
    set_group("", 2, 1);
    EXPECT_EQ(get_group_name_and_XYZ(), 1);
    EXPECT_EQ(nPos, 3);
    EXPECT_STREQ(sOperation[0][0], "-x");
    EXPECT_STREQ(sOperation[1][0], "");
    EXPECT_STREQ(sOperation[2][0], "");
}

}  // namespace

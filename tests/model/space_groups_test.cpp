// Space-group lookups and the editor table, on the bundled data files and on
// small files written for the limits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "model_globals.h"
#include "shell_services.h"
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
    EXPECT_STREQ(spgr_table[13].name[5], "P 21/b  ");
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

}  // namespace

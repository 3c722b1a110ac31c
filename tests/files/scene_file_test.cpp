// Scene file: the writer reproduces the layout byte for byte, a read-save
// cycle is stable (alone and through the rebuild), and hostile files are
// refused or cut with a message, never read past a table or a text field.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export_data.h"
#include "format_table.h"
#include "model_globals.h"
#include "rebuild_pipeline.h"
#include "scene_file.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "test_env.h"

namespace {

std::string fixture(const char *name) { return std::string(TEST_FIXTURES_DIR) + "scene/" + name; }

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spill(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> list_dir(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The spin vectors of rich.tko, as the rebuild would attach them.
void attach_rich_spins()
{
    spin_H = 1.25f;
    spin_RGB[0] = 0.9f;
    spin_RGB[1] = 0.1f;
    spin_RGB[2] = 0.2f;
    nXYZ = 12;
    for (int i = 0; i < nXYZ; ++i) m[i].has_spin = 0;
    const struct {
        int k;
        float v[3];
    } spins[] = {{0, {0, 0, 1.5f}}, {2, {0.25f, -0.5f, 1}}, {5, {1, 0, 0}}, {7, {-1.25f, 0.75f, 0.5f}}};
    for (const auto &s : spins) {
        m[s.k].has_spin = 1;
        std::memcpy(m[s.k].spin, s.v, sizeof s.v);
    }
}

class SceneFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_bundled_data();
        char tmpl[] = "/tmp/scene_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        for (auto &list : del_Object) list[0] = 0;
    }
    void TearDown() override
    {
        for (const std::string &n : list_dir(dir_)) unlink((dir_ + "/" + n).c_str());
        rmdir(dir_.c_str());
    }

    std::string path(const char *name) const { return dir_ + "/" + name; }

    // What readdata does around the scene reader: reset, then read.
    int read(const std::string &p)
    {
        init_data_settings1();
        std::vector<char> buf(p.begin(), p.end());
        buf.push_back('\0');
        return readTOKAfile(buf.data());
    }

    int save(const std::string &p)
    {
        std::memcpy(c_rotation, rotation, sizeof rotation);  // as the shell does before saving
        std::vector<char> buf(p.begin(), p.end());
        buf.push_back('\0');
        return save_data(buf.data());
    }

    // readdata as the shell calls it, then the silent rebuild; the console
    // of both in `out`.
    int read_as(int format, const std::string &p, std::string *out = nullptr)
    {
        std::vector<char> buf(p.begin(), p.end());
        buf.push_back('\0');
        fileID = format;
        testing::internal::CaptureStdout();
        const int r = readdata(format, buf.data(), 0);
        load_data(1);
        const std::string text = testing::internal::GetCapturedStdout();
        if (out) *out = text;
        return r;
    }

    // Reads a scene text from a file of its own and returns the console.
    std::string read_text(const std::string &text, int *result)
    {
        std::string p = path("in.tko");
        spill(p, text);
        testing::internal::CaptureStdout();
        *result = read(p);
        return testing::internal::GetCapturedStdout();
    }

    std::string dir_;
};

TEST_F(SceneFile, WriterReproducesTheLayoutAndARereadIsByteIdentical)
{
    const std::string original = slurp(fixture("rich.tko"));
    ASSERT_EQ(read(fixture("rich.tko")), 0);
    attach_rich_spins();
    ASSERT_EQ(save(path("a.tko")), 0);
    EXPECT_EQ(slurp(path("a.tko")), original);

    ASSERT_EQ(read(path("a.tko")), 0);
    attach_rich_spins();
    ASSERT_EQ(save(path("b.tko")), 0);
    EXPECT_EQ(slurp(path("b.tko")), original);
    EXPECT_EQ(list_dir(dir_).size(), 2u) << "no temporary left behind";
}

TEST_F(SceneFile, ReaderPutsEveryValueInItsPlace)
{
    ASSERT_EQ(read(fixture("rich.tko")), 0);
    EXPECT_STREQ(Title, "Iron hydroxide test scene");
    EXPECT_STREQ(cCellX.SGname, "P 1 21/c 1");
    EXPECT_EQ(cCellX.SGnum, 14);
    EXPECT_EQ(cCellX.lattice, 'P');
    // Rows are written row by row and stored by columns (input j, output k at 3j+k).
    ASSERT_EQ(nPos, 4);
    EXPECT_FLOAT_EQ(sPos[1].t[1], 0.5f);
    EXPECT_EQ(sPos[1].r[0], -1);
    EXPECT_EQ(sPos[1].r[4], 1);
    EXPECT_EQ(sPos[1].r[8], -1);
    EXPECT_FLOAT_EQ(cCellX.beta, 101.25f);
    EXPECT_FLOAT_EQ(cCellX.sbeta, 0.015f);
    ASSERT_EQ(nAtom, 3);
    EXPECT_STREQ(lAtom[2].label, "H1");
    EXPECT_STREQ(lAtom[2].element, "H");
    EXPECT_FLOAT_EQ(lAtom[2].occ, 0.5f);
    EXPECT_FLOAT_EQ(lAtom[1].sz, 0.0012f);
    EXPECT_FLOAT_EQ(lAtom[2].Biso, 2.5f);
    EXPECT_FLOAT_EQ(lAtom[0].aniso[4], -0.0005f);
    EXPECT_EQ(use_aniso, 1);
    EXPECT_EQ(use_iso, 0);
    ASSERT_EQ(tAtom, 3);
    EXPECT_FLOAT_EQ(AtomT[0].pcolor[2], 0.2f);
    // SBOND columns: max, mode, beyond, show-poly, min.
    ASSERT_EQ(bond_sNum, 3);
    EXPECT_STREQ(bini[2].A2, "XX");
    EXPECT_EQ(bini[0].mode, 0);
    EXPECT_EQ(bini[0].beyond, 1);
    EXPECT_EQ(bini[2].mode, 1);
    EXPECT_FLOAT_EQ(bini[2].min, 1.2f);
    EXPECT_EQ(hbond_line_type, 3);
    EXPECT_EQ(hkl[2], -2);
    EXPECT_EQ(Probability, 70);
    EXPECT_EQ(MODL, 3);
    EXPECT_EQ(radii_type, 1);
    EXPECT_FLOAT_EQ(range[5], 2.0f);
    EXPECT_EQ(show_axis, 2);
    // SCENE line k holds elements k, k+4, k+8, k+12 of the OpenGL matrix.
    EXPECT_FLOAT_EQ(rotation[1], 1.0f);
    EXPECT_FLOAT_EQ(rotation[4], -1.0f);
    EXPECT_FLOAT_EQ(rotation[12], 0.1f);
    EXPECT_FLOAT_EQ(scale, 1.4f);
    EXPECT_FLOAT_EQ(l_direction[6], 0.8f);
    EXPECT_FLOAT_EQ(m_plane_shininess, 50.0f);
    EXPECT_EQ(del_Object[0][0], 2);
    EXPECT_EQ(del_Object[0][2], 5);
    EXPECT_EQ(del_Object[1][0], 1);
    EXPECT_EQ(del_Object[1][1], 4);
    EXPECT_EQ(del_Object[2][0], 0);
}

TEST_F(SceneFile, OlderFilesStayReadable)
{
    // CR LF line ends, a title saved with its line end (an empty line after
    // it), blocks out of order, six-field ATOMT and four-field SBOND rows, a
    // probability as a fraction and no operations in SYMOP.
    ASSERT_EQ(read(fixture("legacy.tko")), 0);
    EXPECT_STREQ(Title, "Older scene");
    EXPECT_EQ(MODL, 2);
    EXPECT_STREQ(lAtom[0].label, "Ca9") << "THERI rows go by position";
    EXPECT_FLOAT_EQ(AtomT[0].pcolor[1], 0.8f);
    ASSERT_EQ(bond_sNum, 1);
    EXPECT_EQ(bini[0].mode, -1);
    EXPECT_FLOAT_EQ(bini[0].max, 2.6f);
    EXPECT_FLOAT_EQ(bini[0].min, 0.0f);
    EXPECT_EQ(Probability, 50);
    EXPECT_EQ(nPos, 4) << "operations of group 14 from the space-group table";
}

// A scene saved when the space-group table held short symbols that name no
// group to other programs (P 32 2 for P 32 2 1, P 21/b for P 1 1 21/b)
// opens as the same group, setting and operations, and shows and writes the
// full symbol. A symbol that is no short form of its entry stays as written.
TEST_F(SceneFile, AnOlderShortSymbolOpensAsBeforeWithTheFullSymbol)
{
    const std::string quartz_ops = " 0.00000  0.00000  0.00000   1  0  0   0  1  0   0  0  1\n"
                                   " 0.00000  0.00000  0.66667   0 -1  0   1 -1  0   0  0  1\n"
                                   " 0.00000  0.00000  0.33333  -1  1  0  -1  0  0   0  0  1\n"
                                   " 0.00000  0.00000  0.00000   0  1  0   1  0  0   0  0 -1\n"
                                   " 0.00000  0.00000  0.33333   1 -1  0   0 -1  0   0  0 -1\n"
                                   " 0.00000  0.00000  0.66667  -1  0  0  -1  1  0   0  0 -1\n";
    const std::string end = " -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n";
    const std::string cell = "CELLP\n 4.9 4.9 5.4 90 90 120\n 0 0 0 0 0 0\n";
    const struct {
        std::string text;
        int number, setting, ops;
        const char *symbol;
    } cases[] = {
        {"GROUP\n154 1 P 32 2 \nSYMOP\n" + quartz_ops + end + cell, 154, 1, 6, "P 32 2 1"},
        {slurp(fixture("short_symbol_p21b.tko")), 14, 6, 4, "P 1 1 21/b"},
        // no operations: the table's entry and its symbol
        {"GROUP\n164 1 P -3 m\nSYMOP\n" + end + cell, 164, 1, 12, "P -3 m 1"},
        // not the short form of group 154's symbol, nor a group's symbol
        {"GROUP\n154 1 P 31 2\nSYMOP\n" + quartz_ops + end + cell, 154, 1, 6, "P 31 2 "},
        {"GROUP\n154 1 P 32 2 1\nSYMOP\n" + quartz_ops + end + cell, 154, 1, 6, "P 32 2 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30));
        int r = -1;
        const std::string out = read_text(c.text, &r);
        ASSERT_EQ(r, 0) << out;
        EXPECT_EQ(cCellX.SGnum, c.number);
        EXPECT_EQ(cCellX.SGset, c.setting);
        ASSERT_EQ(nPos, c.ops);
        EXPECT_STREQ(cCellX.SGname, c.symbol);
        if (c.number == 154) {
            // the operations as the file lists them: a threefold screw
            EXPECT_EQ(sPos[1].r[0], 0);
            EXPECT_EQ(sPos[1].r[1], 1);
            EXPECT_NEAR(sPos[1].t[2], 0.66667f, 1e-5);
        }
    }
}

// A scene of group 0 (a group of its operations alone) reads without the
// space-group table: no entry's symbol is looked for.
TEST_F(SceneFile, AGroupOfItsOperationsAloneReadsNoSpaceGroupTable)
{
    std::snprintf(progvar, sizeof progvar, "%s/", dir_.c_str());  // holds no "spgra.dat"
    int r = -1;
    const std::string out = read_text("GROUP\n0 1 C -1\nSYMOP\n"
                                      " 0.0 0.0 0.0   1  0  0   0  1  0   0  0  1\n"
                                      " 0.0 0.0 0.0  -1  0  0   0 -1  0   0  0 -1\n"
                                      " -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n"
                                      "CELLP\n 5 6 7 90 100 90\n 0 0 0 0 0 0\n",
                                      &r);
    use_bundled_data();
    EXPECT_EQ(r, 0) << out;
    EXPECT_EQ(nPos, 2);
    EXPECT_EQ(cCellX.SGnum, 0);
    EXPECT_STREQ(cCellX.SGname, "C -1  ");
}

TEST_F(SceneFile, ProbabilityAsPercentOrFraction)
{
    const struct {
        const char *value;
        int expected;
    } cases[] = {{"0.5", 50}, {"50", 50}, {"1", 100}, {"1.0", 100}, {"99.9", 99},
                 {"0", 50}, {"-3", 50}, {"1e30", 50}, {"250", 50}};
    for (const auto &c : cases) {
        int result;
        read_text(std::string("ATOMP\n 10 10 0 ") + c.value + " 2.0\n", &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Probability, c.expected) << c.value;
    }
}

TEST_F(SceneFile, SymmetryCapacity)
{
    std::string ops;
    for (int i = 0; i < MAX_SYMM_POS; ++i) ops += " 0.0 0.0 0.0  1 0 0  0 1 0  0 0 1\n";
    const std::string end = " -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n";
    int result;
    read_text("SYMOP\n" + ops + end, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(nPos, MAX_SYMM_POS);

    std::string out = read_text("SYMOP\n" + ops + ops.substr(0, 34) + end, &result);
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("Number of Symmetry Operations out of range\n nPos=202\n MAX_SYMM_POS=201\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(std::string(54, '=') + "\n"), std::string::npos);
}

// Hostile files: each is refused (-1) or read with what fits and a message.
TEST_F(SceneFile, HostileFilesAreRefusedOrCut)
{
    std::string many_atoms = "STRUC\n";
    for (int i = 1; i <= MAX_ATOMS_IN_ASYMM + 1; ++i) many_atoms += "1 C C1 1 0.1 0.2 0.3 0 0 0\n";
    std::string many_types = "ATOMT\n";
    for (int i = 1; i <= 100; ++i) many_types += "1 C 0.7 0.5 0.5 0.5\n";
    std::string many_specs = "SBOND\n";
    for (int i = 1; i <= 22; ++i) many_specs += "1 C C 1.6 0 0 0 0.1\n";
    std::string many_hidden = "DELOB\n600\n";
    for (int i = 0; i < 600; ++i) many_hidden += std::to_string(i) + " ";
    many_hidden += "\n1\n7 \n0\n\n";

    const struct {
        const char *name;
        std::string text;
        int result;
        const char *message;
    } cases[] = {
        {"too many atoms", many_atoms, -1, "Number of Atoms out of range\n nAtom=3001\n"},
        {"too many bond specifications", many_specs, -1, " bond_sNum=22\n MAX_BONDS_SPEC=21\n"},
        {"too many atom types", many_types, 0, " tAtom=100\n MAX_ATOM_TYPES=99\n"},
        {"hidden list over capacity", many_hidden, 0, " count=600\n MAX_DELETED=500\n"},
        {"hidden index outside the table", "DELOB\n2\n-4 9000 \n0\n\n0\n\n", 0, "MAX_NUM_OF_ATOMS=9000"},
        {"huge hidden count in a short file", "DELOB\n2000000000\n1 2 3\n", 0, "Incomplete row in block DELOB"},
        {"count beyond int", "STRUC\n99999999999999999999 C C1 1 0 0 0 0 0 0\n", 0, "Incomplete row in block STRUC"},
        {"truncated atom row", "STRUC\n  1 Fe Fe1 1.0 0.1 0.2\n", 0, "Incomplete row in block STRUC"},
        {"truncated operation", "SYMOP\n 0.0 0.0 0.0  1 0 0  0", 0, "Incomplete row in block SYMOP"},
        {"long label", "STRUC\n1 C ABCDEFGHIJKLMNOPQRST 1 0.1 0.2 0.3 0 0 0\n0\n", 0, " MAX_LABEL_LENGTH=7\n"},
        {"long element", "STRUC\n1 Carbonium C1 1 0.1 0.2 0.3 0 0 0\n0\n", 0, " MAX_ELEMENT_LENGTH=3\n"},
        {"long type element", "ATOMT\n1 Carbonium 0.7 0.5 0.5 0.5\n0\n", 0, " MAX_ELEMENT_LENGTH=3\n"},
        {"long bond elements", "SBOND\n1 Fe3+ Oxygen 2.0 0 0 0 0\n0\n", 0, " MAX_BOND_A1_LENGTH=2\n"},
        {"long thermal label", "THERI\n1 ABCDEFGHIJKLMNOP 1.5\n0\n", 0, " MAX_LABEL_LENGTH=7\n"},
        {"long title", "TITLE\n" + std::string(80, 'T') + "\n", 0, " MAX_TITLE_LENGTH=69\n"},
        {"long symbol parts", "GROUP\n2 1 P-ABCDEFGH -1XXXXXXXXXX Q R\n", 0, " MAX_SYMBOL_PART_LENGTH=7\n"},
        {"endless line", "STRUC\n" + std::string(100000, '7'), 0, "Incomplete row in block STRUC"},
        {"binary bytes", std::string("SBOND\n\x01\xff\x80 \0 9 9\nCELLP\n\xfe", 22), 0, ""},
        {"empty file", "", 0, ""},
    };
    for (const auto &c : cases) {
        int result = 99;
        std::string out = read_text(c.text, &result);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.name << "\n" << out;
    }
}

TEST_F(SceneFile, CutValuesKeepTheFollowingFieldsInPlace)
{
    int result;
    read_text("STRUC\n1 C ABCDEFGHIJKLMNOPQRST 0.5 0.1 0.2 0.3 0.01 0.02 0.03\n"
              "2 Carbonium C2 1 0.4 0.5 0.6 0 0 0\n0 0 0 0 0 0 0\n"
              "SBOND\n1 Fe3+ Oxygen 2.0 1 1 0 0.25\n0 0 0 0\n",
              &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(nAtom, 2);
    EXPECT_STREQ(lAtom[0].label, "ABCDEFG");
    EXPECT_FLOAT_EQ(lAtom[0].occ, 0.5f);
    EXPECT_FLOAT_EQ(lAtom[0].sz, 0.03f);
    EXPECT_STREQ(lAtom[1].element, "Car");
    EXPECT_FLOAT_EQ(lAtom[1].z, 0.6f);
    ASSERT_EQ(bond_sNum, 1);
    EXPECT_STREQ(bini[0].A1, "Fe");
    EXPECT_STREQ(bini[0].A2, "Oxyg");
    EXPECT_EQ(bini[0].mode, 1);
    EXPECT_EQ(bini[0].beyond, 1);
    EXPECT_FLOAT_EQ(bini[0].min, 0.25f);

    std::string hidden = "DELOB\n600\n";
    for (int i = 0; i < 600; ++i) hidden += std::to_string(i) + " ";
    read_text(hidden + "\n1\n7 \n2\n3 4 \n", &result);
    EXPECT_EQ(del_Object[0][0], MAX_DELETED);
    EXPECT_EQ(del_Object[0][MAX_DELETED], MAX_DELETED - 1);
    EXPECT_EQ(del_Object[1][0], 1);
    EXPECT_EQ(del_Object[1][1], 7);
    EXPECT_EQ(del_Object[2][0], 2);
    EXPECT_EQ(del_Object[2][2], 4);
}

TEST_F(SceneFile, TextsThatWouldBreakTheLayoutAreWrittenAsOneWord)
{
    init_data_settings1();
    nPos = 1;
    sPos[0] = symmpostag{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    nAtom = 2;
    std::memset(lAtom, 0, 2 * sizeof lAtom[0]);
    std::strcpy(lAtom[0].label, "C 1");  // a blank inside
    std::strcpy(lAtom[0].element, "C");
    lAtom[0].x = 0.25f;
    std::strcpy(lAtom[1].label, "X2");   // no element
    lAtom[1].y = 0.75f;
    std::strcpy(Title, "two\nlines");
    ASSERT_EQ(save(path("w.tko")), 0);
    ASSERT_EQ(read(path("w.tko")), 0);
    EXPECT_STREQ(Title, "two");
    ASSERT_EQ(nAtom, 2);
    EXPECT_STREQ(lAtom[0].label, "C_1");
    EXPECT_FLOAT_EQ(lAtom[0].x, 0.25f);
    EXPECT_STREQ(lAtom[1].element, "");
    EXPECT_FLOAT_EQ(lAtom[1].y, 0.75f);
}

TEST_F(SceneFile, AFailedSaveIsReportedAndLeavesNoFile)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(save(path("missing/dir/x.tko")), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("was not written"), std::string::npos) << out;
    EXPECT_TRUE(list_dir(dir_).empty());
}

TEST_F(SceneFile, AWriteErrorKeepsThePreviousFile)
{
    // A file-size limit makes the writes fail part-way, as a full disk would.
    ASSERT_EQ(read(fixture("rich.tko")), 0);
    const std::string target = path("kept.tko");
    spill(target, "previous contents\n");
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{512, 512};
        setrlimit(RLIMIT_FSIZE, &lim);
        _exit(save(target) == -1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "save_data reported success";
    EXPECT_EQ(slurp(target), "previous contents\n");
    EXPECT_EQ(list_dir(dir_), std::vector<std::string>{"kept.tko"});
}

// The shell's cycle: read, rebuild (which reads the spin vectors), save.
TEST_F(SceneFile, ReadRebuildSaveIsStable)
{
    std::string first = path("first.tko"), second = path("second.tko");
    auto cycle = [&](const std::string &from, const std::string &to) {
        std::vector<char> buf(from.begin(), from.end());
        buf.push_back('\0');
        fileID = 0;
        ASSERT_EQ(readdata(0, buf.data(), 0), 0);
        std::snprintf(FileName, sizeof FileName, "%s", from.c_str());
        load_data(2);
        ASSERT_EQ(save(to), 0);
    };
    cycle(fixture("rich.tko"), first);
    EXPECT_GT(nXYZ, 7);
    EXPECT_EQ(num_Spin, 4);
    EXPECT_EQ(m[7].has_spin, 1);
    EXPECT_FLOAT_EQ(m[7].spin[0], -1.25f);
    cycle(first, second);
    EXPECT_EQ(slurp(first), slurp(second));
    EXPECT_NE(slurp(first).find("VECTA\n  4\n"), std::string::npos);
}

TEST_F(SceneFile, SpinEntriesOutsideTheDisplayedAtomsAreNotAttached)
{
    std::string text = slurp(fixture("rich.tko"));
    std::size_t at = text.find("VECTA\n");
    ASSERT_NE(at, std::string::npos);
    text = text.substr(0, at) + "VECTA\n  4\n  1.000\n  0.8 0.8 0.8\n"
                                "  0 0 0 1  9000 1 0 0  -3 0 1 0\n 400000 0 0 1\n";
    const std::string p = path("spins.tko");
    spill(p, text);
    std::vector<char> buf(p.begin(), p.end());
    buf.push_back('\0');
    fileID = 0;
    ASSERT_EQ(readdata(0, buf.data(), 0), 0);
    std::snprintf(FileName, sizeof FileName, "%s", p.c_str());
    for (auto &a : m) a.has_spin = 0;
    load_data(2);
    ASSERT_GT(nXYZ, 0);
    EXPECT_EQ(m[0].has_spin, 1);
    int attached = 0;
    for (const auto &a : m) attached += a.has_spin;
    EXPECT_EQ(attached, 1);
}

TEST_F(SceneFile, ARefusedFileLeavesAnEmptyModel)
{
    std::string text = slurp(fixture("rich.tko"));
    std::string specs = "SBOND\n";
    for (int i = 1; i <= MAX_BONDS_SPEC + 1; ++i) specs += "1 C C 1.6 0 0 0 0.1\n";
    const std::string p = path("refused.tko");
    spill(p, text + specs);
    std::vector<char> buf(p.begin(), p.end());
    buf.push_back('\0');
    testing::internal::CaptureStdout();
    EXPECT_EQ(readdata(0, buf.data(), 0), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(nAtom, 0);
    EXPECT_EQ(bond_sNum, 0);
    EXPECT_EQ(tAtom, 0);
}


// A scene of a cell without atoms (New Data, a cell, OK, Save) is the
// program's own record: it reads, with its cell and no atoms, and so does the
// scene written from it. A file without a cell still gives no structure.
TEST_F(SceneFile, ACellWithoutAtomsIsAStructureToShow)
{
    const std::string text = "TITLE\nempty cell\nGROUP\n1 1 P 1\nSYMOP\n -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n"
                             "CELLP\n   4.50000    5.50000    6.50000   90.00000   90.00000  100.00000\n"
                             "   0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
                             "STRUC\n  0 0 0 0 0 0 0\nTHERI\n  0 0 0\n";
    const std::string first = path("empty_cell.tko"), second = path("again.tko");
    spill(first, text);
    for (const std::string &p : {first, second}) {
        SCOPED_TRACE(p);
        std::vector<char> buf(p.begin(), p.end());
        buf.push_back('\0');
        fileID = 0;
        testing::internal::CaptureStdout();
        const int r = readdata(0, buf.data(), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(r, 0) << out;
        EXPECT_EQ(nAtom, 0);
        EXPECT_FLOAT_EQ(cCellX.b, 5.5f);
        EXPECT_FLOAT_EQ(cCellX.gamma, 100.0f);
        EXPECT_EQ(nPos, 1);
        testing::internal::CaptureStdout();
        load_data(1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(nXYZ, 0);
        ASSERT_EQ(save(second), 0);
    }
    spill(first, "TITLE\nno cell\nSTRUC\n  0 0 0 0 0 0 0\n");
    std::vector<char> buf(first.begin(), first.end());
    buf.push_back('\0');
    testing::internal::CaptureStdout();
    EXPECT_EQ(readdata(0, buf.data(), 0), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no cell volume"), std::string::npos) << out;
}

// A tensor the program derived from an isotropic value comes back from the
// scene as derived, one the file gave as given, whatever the scene's
// printed precision makes of them (B has three decimals, the tensor five).
// A scene written without the origins reads as before: origins unknown.
TEST_F(SceneFile, TensorOriginsComeBackFromTheScene)
{
    const struct {
        const char *cif;
        const char *labels[3];
        bool derived[3];
    } cases[] = {
        {"cif/p1_tensor_origins.cif", {"A1", "B1", "C1"}, {true, false, true}},
        // Ti1's tensor is the image of its Uiso, but the file gave it.
        {"cif/srtio3_isotropic_uani.cif", {"Sr1", "Ti1", "O1"}, {true, false, false}},
    };
    auto read_file = [this](int format, const std::string &p) {
        std::string out;
        const int r = read_as(format, p, &out);
        EXPECT_EQ(r, 0) << out;
        return r;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cif);
        ASSERT_EQ(read_file(3, std::string(TEST_FIXTURES_DIR) + c.cif), 0);
        const std::string scene = path("t.tko");
        ASSERT_EQ(save(scene), 0);
        ASSERT_EQ(read_file(0, scene), 0);
        ASSERT_EQ(nAtom, 3);
        EXPECT_EQ(use_aniso, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(lAtom[i].label, c.labels[i]);
            EXPECT_EQ(aniso_is_derived(i), c.derived[i]) << c.labels[i];
        }

        // The same scene without its THERO block, as written before it.
        std::string text = slurp(scene);
        const std::size_t from = text.find("THERO\n"), to = text.find("ATOMT\n");
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        text.erase(from, to - from);
        const std::string old = path("old.tko");
        spill(old, text);
        ASSERT_EQ(read_file(0, old), 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(int(lAtom[i].aniso_origin), int(ANISO_UNKNOWN)) << c.labels[i];
    }
}

// A scene without operations takes them from the space-group table, so its
// GROUP line's setting must be one the table holds for the group (the
// orthorhombic groups count six axis settings per origin choice): else the
// scene is refused, naming both. A scene that lists its operations reads
// with them in any setting, but its group is still group 0 (a group of its
// operations alone) or one of the table: the exports and the editor carry
// the number on, so another one is refused, naming it.
TEST_F(SceneFile, AGroupSettingOutsideTheTableRefusesASceneWithoutOperations)
{
    const struct {
        int group, setting;
        bool in_table, group_known;
    } cases[] = {{154, 2000, false, true}, {154, 1, true, true},   {154, 0, false, true},
                 {3, 2, true, true},       {3, 3, false, true},    {62, 6, true, true},
                 {62, 8, false, true},     {59, 8, true, true},    {59, 13, false, true},
                 {166, 2, true, true},     {230, 2, false, true},  {231, 1, false, false},
                 {-1, 1, false, false},    {0, 1, false, true},    {0, 5, false, true},
                 {999, 77, false, false},  {-5, 1, false, false},  {2147483647, 1, false, false}};
    const std::string end = " -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n";
    for (const auto &c : cases) {
        for (const bool listed : {false, true}) {
            const std::string text = "GROUP\n" + std::to_string(c.group) + " " + std::to_string(c.setting) +
                                     " P 1\nSYMOP\n" + (listed ? " 0.0 0.0 0.0  1 0 0  0 1 0  0 0 1\n" : "") +
                                     end;
            SCOPED_TRACE(text);
            int r = 0;
            const std::string out = read_text(text, &r);
            const bool read = listed ? c.group_known : c.in_table;
            EXPECT_EQ(r, read ? 0 : -1) << out;
            if (listed && read) {
                EXPECT_EQ(nPos, 1);
                EXPECT_EQ(cCellX.SGnum, c.group);
                EXPECT_EQ(cCellX.SGset, c.setting);
            }
            const std::string named = listed ? "names the space group " + std::to_string(c.group) + ", which"
                                             : "names the setting " + std::to_string(c.setting) +
                                                   " of the space group " + std::to_string(c.group);
            EXPECT_EQ(out.find(named) != std::string::npos, !read) << out;
        }
    }
}

// A structure in a setting that the space-group table lacks reads from its
// CIF as group 0 with the operations the file lists; its scene comes back
// with the same atoms and operations (it was refused as naming no entry of
// the table, so that a saved structure could not be opened again).
TEST_F(SceneFile, SettingsOutsideTheTableComeBackFromTheScene)
{
    const struct {
        const char *symbol;
        std::vector<const char *> ops;
    } cases[] = {
        {"C -1", {"x,y,z", "-x,-y,-z", "x+1/2,y+1/2,z", "-x+1/2,-y+1/2,-z"}},
        {"I 1", {"x,y,z", "x+1/2,y+1/2,z+1/2"}},
        {"B 1 1 2/b",
         {"x,y,z", "-x,-y+1/2,z", "-x,-y,-z", "x,y+1/2,-z", "x+1/2,y,z+1/2", "-x+1/2,-y+1/2,z+1/2",
          "-x+1/2,-y,-z+1/2", "x+1/2,y+1/2,-z+1/2"}},
        {"F 1 2/d 1",
         {"x,y,z", "-x,-y,-z", "x+1/2,y+1/2,z", "x+1/2,y,z+1/2", "x,y+1/2,z+1/2", "-x+1/2,-y+1/2,-z",
          "-x+1/2,-y,-z+1/2", "-x,-y+1/2,-z+1/2", "-x+1/4,y,-z+3/4", "-x+3/4,y+1/2,-z+3/4", "-x+3/4,y,-z+1/4",
          "-x+1/4,y+1/2,-z+1/4", "x+1/4,-y,z+3/4", "x+3/4,-y+1/2,z+3/4", "x+3/4,-y,z+1/4", "x+1/4,-y+1/2,z+1/4"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.symbol);
        std::string cif = std::string("data_x\n_cell_length_a 6.0\n_cell_length_b 7.0\n_cell_length_c 8.0\n"
                                      "_cell_angle_alpha 90\n_cell_angle_beta 100\n_cell_angle_gamma 90\n"
                                      "_symmetry_space_group_name_H-M '") +
                          c.symbol + "'\nloop_\n_symmetry_equiv_pos_as_xyz\n";
        for (const char *op : c.ops) cif += std::string("'") + op + "'\n";
        cif += "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
               "_atom_site_fract_z\nCu1 Cu 0.1 0.15 0.2\nO1 O 0.3 0.35 0.4\n";
        spill(path("s.cif"), cif);
        std::string out;
        ASSERT_EQ(read_as(3, path("s.cif"), &out), 0) << out;
        ASSERT_EQ(nPos, static_cast<int>(c.ops.size()));
        EXPECT_EQ(cCellX.SGnum, 0) << "the table holds no " << c.symbol;
        const std::vector<symmpostag> ops(sPos, sPos + nPos);
        const std::vector<atomtypetag> atoms(lAtom, lAtom + nAtom);
        const int displayed = nXYZ;
        ASSERT_GT(displayed, 2);

        ASSERT_EQ(save(path("s.tko")), 0);
        ASSERT_EQ(read_as(0, path("s.tko"), &out), 0) << out;
        // The GROUP line's four symbol parts are joined with blanks.
        std::string symbol = cCellX.SGname;
        symbol.erase(symbol.find_last_not_of(' ') + 1);
        EXPECT_EQ(symbol, c.symbol);
        EXPECT_EQ(cCellX.SGnum, 0);
        ASSERT_EQ(nPos, static_cast<int>(ops.size()));
        for (int i = 0; i < nPos; ++i) {
            SCOPED_TRACE(c.ops[i]);
            for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(sPos[i].t[k], ops[i].t[k]);
            for (int k = 0; k < 9; ++k) EXPECT_EQ(sPos[i].r[k], ops[i].r[k]);
        }
        ASSERT_EQ(nAtom, static_cast<int>(atoms.size()));
        for (int i = 0; i < nAtom; ++i) {
            EXPECT_STREQ(lAtom[i].label, atoms[i].label);
            EXPECT_STREQ(lAtom[i].element, atoms[i].element);
            EXPECT_FLOAT_EQ(lAtom[i].x, atoms[i].x);
            EXPECT_FLOAT_EQ(lAtom[i].y, atoms[i].y);
            EXPECT_FLOAT_EQ(lAtom[i].z, atoms[i].z);
        }
        EXPECT_EQ(nXYZ, displayed);
    }
}

}  // namespace

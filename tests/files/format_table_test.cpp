// Format table, extension test and the read dispatch's handling of results.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "format_table.h"
#include "model_globals.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "test_env.h"

namespace {

// Returns the path that the tests pass to the reader. Opening with "w" truncates, so a name used
// again in the same process holds only the newer text, and an empty text gives an empty file, as
// the empty.xsf case needs.
std::string write_temp(const std::string &name, const std::string &text)
{
    // The process id keeps test processes that run at the same time from writing over each other's
    // files.
    std::string path = testing::TempDir() + "format_table_" + std::to_string(getpid()) + "_" + name;
    FILE *f = std::fopen(path.c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

// Returns what check_format returns and puts its console output in `out`, replacing what an
// earlier call left there, so each call can be followed by a check of its own message.
int format_of(const char *name, int kind, int sub, std::string *out)
{
    // check_format is handed a pointer to non-const characters, so it gets a copy and not the
    // caller's literal.
    std::string n = name;
    testing::internal::CaptureStdout();
    int r = check_format(&n[0], kind, sub);
    *out = testing::internal::GetCapturedStdout();
    return r;
}

// The wanted number depends on kind and sub as well as on the name: a.cif gives 3 with 0, 0 but 0
// with 1, 1. With kind 1 and sub 0 the name does not matter, so even `noext` gives 0. The scatf01
// rows are matched by the end of the name, and the dot in `dir.v/` must not be taken for the start
// of an extension.
TEST(CheckFormat, ExtensionTable)
{
    const struct {
        const char *name;
        int kind, sub, want;
    } cases[] = {
        {"a.tko", 0, 0, 0},        {"a.AMC", 0, 0, 1},    {"a.cc1", 0, 0, 2},     {"a.cif", 0, 0, 3},
        {"a.CIF", 0, 0, 3},        {"a.cmt", 0, 0, 4},    {"a.cry", 0, 0, 5},     {"a.cssr", 0, 0, 6},
        {"a.css", 0, 0, 6},        {"a.csd", 0, 0, 7},    {"a.inp", 0, 0, 8},     {"a.cube", 0, 0, 9},
        {"a.ics", 0, 0, 10},       {"a.mol2", 0, 0, 11},  {"a.min", 0, 0, 12},    {"a.mld", 0, 0, 13},
        {"a.pdb", 0, 0, 14},       {"a.ins", 0, 0, 15},   {"a.vasp", 0, 0, 16},   {"a.struct", 0, 0, 17},
        {"a.STR", 0, 0, 17},       {"a.xsf", 0, 0, 18},   {"a.xyz", 0, 0, 19},    {"a.asse", 0, 0, 20},
        {"file07.dat", 0, 0, 22},  {"dir.v/scatf01", 0, 0, 21}, {"scatF01", 0, 0, 21},
        {"a.cif", 1, 1, 0},        {"a.pdb", 1, 1, 1},    {"a.ins", 1, 1, 2},     {"a.xyz", 1, 1, 3},
        {"a.jpeg", 1, 2, 2},       {"a.jp2", 1, 2, 3},    {"a.tiff", 1, 2, 8},    {"a.bmp", 1, 2, 0},
        {"a.whatever", 1, 0, 0},   {"noext", 1, 0, 0},
    };
    // EXPECT lets the loop go on after a wrong row, so one run shows every row that fails, each by
    // its name.
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(format_of(c.name, c.kind, c.sub, &out), c.want) << c.name;
    }
}

// Only the last extension counts: x.cif.bak is refused although .cif stands inside it. A name
// without a dot also gives -1 but prints nothing.
TEST(CheckFormat, NoMatchIsReportedOnlyForNamesWithAnExtension)
{
    std::string out;
    EXPECT_EQ(format_of("x.cif.bak", 0, 0, &out), -1);
    EXPECT_EQ(out, " Nothing appropriate for your selection !!!\n");
    // Case is not folded freely: .cif and .CIF both match in the table above, the mixed .Cif does
    // not.
    EXPECT_EQ(format_of("x.Cif", 0, 0, &out), -1);
    EXPECT_EQ(out, " Nothing appropriate for your selection !!!\n");
    EXPECT_EQ(format_of("x.cc2", 0, 0, &out), -1);
    EXPECT_EQ(format_of("x.gif", 1, 2, &out), -1);
    EXPECT_EQ(out, " Nothing appropriate for your selection !!!\n");
    EXPECT_EQ(format_of("README", 0, 0, &out), -1);
    EXPECT_EQ(out, "");
    // An extension of 400 characters must end as a plain mismatch. The temporary string lives
    // until the whole statement is done, so its c_str() stays valid during the call.
    EXPECT_EQ(format_of(("x." + std::string(400, 'q')).c_str(), 0, 0, &out), -1);
}

// The model is held in globals, so what one read leaves is still there for the next. Tests that
// look at the model after a failure therefore read kNaCl first, which makes leftovers visible.
class ReadData : public testing::Test {
protected:
    void SetUp() override { use_bundled_data(); }
    // Runs readdata in this process and returns its result. The console text goes to `out` when
    // one is given and is dropped otherwise.
    int read(int type, const std::string &path, std::string *out = nullptr)
    {
        std::string p = path;
        testing::internal::CaptureStdout();
        int r = readdata(type, &p[0], 0);
        // Fetched even when `out` is null, because this call ends the capture, and googletest
        // allows only one capture of stdout at a time.
        std::string text = testing::internal::GetCapturedStdout();
        if (out) *out = text;
        return r;
    }
    // The state a failed read must leave: nothing of the file, a sound cell.
    void expect_empty_model()
    {
        // These checks do not stop the test, so one failure lists every count that was not
        // cleared. The cell must be back at the unit cube: edge 1 and angle 90.
        EXPECT_EQ(nAtom, 0);
        EXPECT_EQ(nPos, 0);
        EXPECT_EQ(nXYZ, 0);
        EXPECT_EQ(nBonds, 0);
        EXPECT_EQ(nPoly, 0);
        EXPECT_EQ(tAtom, 0);
        EXPECT_EQ(bond_sNum, 0);
        EXPECT_FLOAT_EQ(cCellX.a, 1.0f);
        EXPECT_FLOAT_EQ(cCellX.gamma, 90.0f);
    }
};

// Two atoms in F m -3 m. The group has 48 operations times 4 lattice centrings, which gives the
// 192 positions that the tests expect in nPos.
const char kNaCl[] =
    "data_NaCl\n_cell_length_a 5.6406\n_cell_length_b 5.6406\n_cell_length_c 5.6406\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\nNa1 0 0 0\nCl1 0.5 0.5 0.5\n";

TEST_F(ReadData, ASuccessfulReadSetsTheSceneValues)
{
    // Starts from values the read has to act on: atom_type is not 0, and the three BKCL parts
    // differ, so that a fog_color part copied from the wrong index would show.
    atom_type = 1;
    BKCL[0] = 0.1f;
    BKCL[1] = 0.2f;
    BKCL[2] = 0.3f;
    ASSERT_EQ(read(3, write_temp("nacl.cif", kNaCl)), 0);
    EXPECT_EQ(nAtom, 2);
    EXPECT_EQ(nPos, 192);
    EXPECT_EQ(atom_type, 0);
    EXPECT_FLOAT_EQ(fog_color[2], BKCL[2]);
    EXPECT_FLOAT_EQ(fog_color[3], 1.0f);
    EXPECT_FLOAT_EQ(lAtom[1].pcolor[0], -1.0f);
    // Translations must be reduced to less than one cell: a value left at 1.0 exceeds the limit
    // and fails.
    for (int i = 0; i < nPos; ++i)
        for (float t : sPos[i].t) EXPECT_LE(t, 0.999999f);
}

// Differs from a file that opens and is then refused, which empties the model. Here the 2 atoms
// and 192 positions read before must survive, so readdata may clear nothing until the file is
// open.
TEST_F(ReadData, AFileThatDoesNotOpenChangesNothing)
{
    ASSERT_EQ(read(3, write_temp("keep.cif", kNaCl)), 0);
    std::string out;
    EXPECT_EQ(read(3, "/nonexistent/dir/x.cif", &out), -1);
    EXPECT_EQ(out, "The file (/nonexistent/dir/x.cif) was not opened\n");
    EXPECT_EQ(nAtom, 2);
    EXPECT_EQ(nPos, 192);
}

TEST_F(ReadData, FailuresLeaveAnEmptyModel)
{
    const struct {
        const char *name;
        int type;
        const char *text;
        const char *message;
    } cases[] = {
        {"unknown_group.cif", 3,
         "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_symmetry_space_group_name_H-M 'Q 7'\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n",
         "not known"},
        {"no_group.cif", 3,
         "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
         "_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n",
         "Change the space group name."},
        {"flat_cell.cif", 3,
         "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 180\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n",
         "no cell volume"},
        {"zero_edge.cif", 3,
         "data_x\n_cell_length_a 0\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n",
         "no cell volume"},
        // A scene without its cell block: neither the cell read before nor
        // the unit cube of the refused read stands in for it.
        {"no_cell.tko", 0,
         "MODEL 2\nTITLE\nNo cell\n\nGROUP\n14 1 P 1 21/c 1\nSYMOP\n -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n"
         "STRUC\n  1 Ca     Ca1  1.0000    0.10000    0.20000    0.30000\n"
         "                          0.00000    0.00000    0.00000\n  0 0 0 0 0 0 0\n",
         "no cell volume"},
        // A file that gives no atom is refused whatever its format: an XSF
        // reader makes a P 1 cell of nothing.
        {"empty.xsf", 18, "", "holds no atoms: there is no structure to show"},
        {"garbage.xsf", 18, "garbage\n", "holds no atoms: there is no structure to show"},
        // An atom without an element is refused whatever its format, with
        // the file's line that gave it where the reader reads line by line:
        // an atomic number outside the table, a name or label from which no
        // element follows.
        {"no_element.pdb", 14,
         "HETATM    1  C   UNL     1       0.000   0.000   0.000  1.00  0.00\n"
         "HETATM    2  12  UNL     1       1.000   0.000   0.000  1.00  0.00\nEND\n",
         "Atom 2 has no element: line 2 of the file gives it none: HETATM    2  12"},
        {"no_element.f01", 21, "head\n 8 1 0 0 0\n200 1 1 0 0\n-\n 0 Unit\n",
         "has no element: line 3 of the file gives it none: 200 1 1 0 0"},
        {"no_element.amc", 1,
         "Rutile\nHand-made\n   4.5937   4.5937   2.9587   90.000   90.000   90.000  P4_2/mnm\n"
         "atom      x         y         z      occ     Uiso\nTi      0.00000   0.00000   0.00000  1.000  0.0050\n"
         "12      0.30480   0.30480   0.00000          0.0070\n",
         "Atom 2 has no element: line 6 of the file gives it none: 12      0.30480"},
        {"no_element.csd", 7,
         "#rutile titanium dioxide                      2  0      1 1\n"
         " 45937 45937 29587   900   900   900444111 1 1 1 0 0 0      136\nfree text without capitals\n"
         "COORDINATES FOLLOW\nTi1        0      0      0 11     30480  30480      0\n",
         "Atom 2 has no element: line 5 of the file gives it none"},
        {"no_element.asse", 20, "lattice\n alat 4 4 4\nend\natoms\n C frac 0.1 0.2 0.3\n 1 frac 0.5 0.5 0.5\nend\n",
         "has no element: line 6 of the file gives it none:  1 frac 0.5 0.5 0.5"},
        {"no_element.struct", 17,
         "test structure\nP   LATTICE,NONEQUIV.ATOMS:  1\nMODE OF CALC=RELA\n"
         "  7.558904  7.558904  7.558904 90.000000 90.000000 90.000000\n"
         "ATOM  -1: X=0.00000000 Y=0.00000000 Z=0.00000000\n          MULT= 1          ISPLIT= 8\n"
         "Xx         NPT=  781  R0=0.00005000 RMT=    2.0000   Z: 150.0\n"
         "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n                     0.0000000 1.0000000 0.0000000\n"
         "                     0.0000000 0.0000000 1.0000000\n",
         "Atom 1 has no element: line 7 of the file gives it none: Xx         NPT=  781"},
        {"no_element.xsf", 18, "ATOMS\n6 0 0 0\n250 1 0 0\n", "Atom 2 has no element: the file gives it none"},
    };
    for (const auto &c : cases) {
        // Gives every case a full model and a cell edge of 5.6406 to start from, so a count or
        // cell value that the refusal fails to reset is caught by expect_empty_model.
        ASSERT_EQ(read(3, write_temp("before.cif", kNaCl)), 0);
        const std::string path = write_temp(c.name, c.text);
        // Refused after a structure was read, and again after the refusal.
        for (int pass = 0; pass < 2; ++pass) {
            std::string out;
            EXPECT_EQ(read(c.type, path, &out), -1) << c.name << " pass " << pass;
            EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
            expect_empty_model();
        }
    }
    // The same text reads well as type 3, so only the type number can cause this refusal.
    EXPECT_EQ(read(99, write_temp("any.cif", kNaCl)), -1);
    expect_empty_model();
}

TEST_F(ReadData, TheNoSymmetryWarningBlock)
{
    std::string out;
    read(3,
         write_temp("warn.cif", "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\nloop_\n"
                                "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                "C1 0 0 0\n"),
         &out);
    // The block is compared as one piece, so a change of wording, order or blank lines fails,
    // while other output may come before or after it.
    const std::string rule(52, '!');
    EXPECT_NE(out.find("\n" + rule + "\nWarning!\nChange the space group name.\n"
                       "Correct space group names are given in `Std. symbol`\n"
                       "in the New or Edit Data Dialog Box.\n\n" + rule + "\n"),
              std::string::npos)
        << out;
}

// What a read of `path` as `type` ends with, run in a child process that an
// alarm stops after `seconds`: a reader that loops for ever fails the case
// instead of holding up the run. The console text comes back through a pipe.
struct ChildRead {
    bool ended = false;  // the child exited by itself
    // Stays 0 when the child was stopped, so a check for -1 fails in that case too.
    int result = 0;      // readdata's result, when it ended
    std::string out;
};

// The child runs readdata and reports through its exit status and the pipe; the parent collects
// the text until the pipe closes, and only then the status.
ChildRead read_in_child(int type, const std::string &path, unsigned seconds)
{
    int fds[2];
    ChildRead r;
    if (pipe(fds) != 0) return r;
    // Text still in the stdio buffer would be copied by fork, and the child's own flush would then
    // send it into the pipe as if the reader had printed it.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        // The default action of SIGALRM ends the process by a signal, which makes WIFEXITED false
        // below.
        alarm(seconds);
        std::string p = path;
        const int result = readdata(type, &p[0], 0);
        // _exit does not flush stdio, so without this the buffered message would be lost.
        std::fflush(stdout);
        // Leaves without running the exit handlers inherited from the test program. An exit status
        // keeps only 8 bits, so -1 is sent as 0 and any other result as 1.
        _exit(result == -1 ? 0 : 1);
    }
    // While the parent held its own write end, read would never report the end of the pipe and the
    // loop below would hang.
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waits only after the pipe is drained: a child with more output than the pipe holds would
    // block on writing while the parent waited for it.
    waitpid(pid, &status, 0);
    r.ended = WIFEXITED(status);
    // Turns the child's coding back: status 0 becomes -1, any other status 0. The caller learns
    // whether the file was refused, not the exact result.
    if (r.ended) r.result = WEXITSTATUS(status) == 0 ? -1 : 0;
    return r;
}

// A folder given as a structure file: every reader meets a read error at its
// first read (EISDIR), never the end of the file. Each format refuses it at
// once with a message that says why, and without the space-group warning
// that a file read to its end without symmetry gets.
TEST_F(ReadData, EveryFormatRefusesAFolder)
{
    const std::string base = testing::TempDir() + "format_table_dirs_" + std::to_string(getpid()) + "/";
    ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
    for (int type = 0; type < NUM_INPUT_FORMATS; ++type) {
        // A format without an extension has a null first entry and is known by the end of its
        // name, hence `folderf01`.
        const char *ext = input_formats[type].extensions[0];
        const std::string path = base + (ext ? std::string("folder.") + ext : std::string("folderf01"));
        SCOPED_TRACE(path);
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        const ChildRead r = read_in_child(type, path, 5);
        // The text is cut to 400 characters because a reader that loops may have printed a great
        // deal before the alarm.
        EXPECT_TRUE(r.ended) << "format " << type << " did not end: " << r.out.substr(0, 400);
        EXPECT_EQ(r.result, -1) << r.out;
        EXPECT_NE(r.out.find("The file (" + path + ") could not be read: it is a folder\n"), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("Change the space group name"), std::string::npos) << r.out;
        // rmdir removes only empty folders, so each one has to go before the base folder can be
        // removed after the loop.
        rmdir(path.c_str());
    }
    rmdir(base.c_str());
}

}  // namespace

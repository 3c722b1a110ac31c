// RUMA's shell rules that need no window: format detection, the command
// line, the chooser's label checks and name completion, the preferences and
// palette files, the status bar, the colour ramp and the orientation maths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "density_grid.h"
#include "density_settings.h"
#include "file_chooser.h"
#include "ruma_shell.h"
#include "view_handlers.h"
#include "view_orientation.h"

namespace {

// Reads a file as raw bytes; binary mode keeps line ends as they are, which the byte for byte
// comparison of the preferences file needs. A file that cannot be opened gives an empty string and
// no error, so a caller has to check that the file was written before it compares contents.
std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Makes a new directory on each call, so a caller that needs the same one twice must keep the
// result. mkdtemp writes the final name over the X's, hence the local array and not a string
// literal. The result ends in a slash, so file names are appended directly; if the directory
// cannot be made, /tmp/ itself is returned.
std::string temp_dir()
{
    char name[] = "/tmp/ruma_tables_XXXXXX";
    const char *d = mkdtemp(name);
    return d ? std::string(d) + "/" : std::string("/tmp/");
}

// Replaces whatever the file held, so a second call on the same path starts from an empty file.
// The stream is closed when the function returns, and only then can a reader count on finding the
// whole text.
void write_text(const std::string &path, const std::string &text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Captures what a call prints on standard output.
template <class F>
std::string captured(F f)
{
    // Text printed earlier may still sit in the stdio buffer. Without this flush it would come out
    // after the redirection and be taken for output of f.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    f();
    // Moves what f left in the buffer into the capture before it is read back.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// The expected number is a position in the table that kind and sub select, so one name can have
// several: "map.mmp" is 3 under (0, 0) but 1 under (0, 2). A key matches the start of the
// extension in either case, so "map.cubefile" counts as cube. Such a key also wins over the *ed
// ending: "x.cubed" is 2, not 6, and "x.dened" is -1 under (0, 2) although "map.ped" is 5 there. A
// name that fits nothing gives -1.
TEST(FormatDetection, TablesByKindAndSub)
{
    struct Case {
        const char *name;
        int kind, sub, expected;
    } cases[] = {
        {"map.dlt", 0, 0, 0},        {"map.DLTO", 0, 0, 0},       {"map.den", 0, 0, 1},
        {"map.cube", 0, 0, 2},       {"map.cubefile", 0, 0, 2},   {"archive.tar.cube", 0, 0, 2},
        {"map.mmp", 0, 0, 3},        {"map.scat", 0, 0, 4},       {"map.SCA", 0, 0, 4},
        {"CHGCAR.vasp", 0, 0, 5},    {"map.ked", 0, 0, 6},        {"map.TED", 0, 0, 6},
        {"map.qed", 0, 0, 6},        {"map.3ed", 0, 0, 6},        {"map.rho", 0, 0, 7},
        {"map.xsf", 0, 0, 8},        {"map.eb", 0, 0, 9},         {"map.web", 0, 0, 9},
        {"scene.rmq", 0, 0, 10},     {"map.grd", 0, 0, 11},       {"map.txt", 0, 0, -1},
        {"model.anything", 0, 1, 0}, {"map.cub", 0, 2, 0},
        {"map.mmp", 0, 2, 1},        {"map.sca", 0, 2, 2},        {"map.vas", 0, 2, 3},
        {"map.xsf", 0, 2, 4},        {"map.ped", 0, 2, 5},        {"map.dlt", 0, 2, -1},
        {"map.ged", 0, 0, 6},        {"map.ged", 0, 2, 5},        {"MAP.GED", 0, 2, 5},
        {"water.cube_shifted", 0, 0, 2}, {"water.cube_shifted", 0, 2, 0}, {"X.CUBED", 0, 2, 0},
        {"x.cubed", 0, 2, 0},        {"x.dened", 0, 2, -1},       {"x.cubed", 1, 0, -1},
        {"X.GED", 1, 0, 1},          {"w.Cubed", 0, 0, 2},        {"w.Cubed", 0, 2, 0},
        {"map.Mmp", 0, 2, 1},        {"w.Cubed", 1, 0, -1},       {"scene.Rmq", 1, 0, 0},
        {"scene.rmq", 1, 0, 0},      {"grid.qed", 1, 0, 1},       {"grid.ked", 1, 0, 1},
        {"all5.ged", 1, 0, 1},       {"type8.grd", 1, 0, 2},      {"grid.txt", 1, 0, -1},
        {"pic.bmp", 1, 1, 0},        {"pic.jpeg", 1, 1, 2},       {"pic.tiff", 1, 1, 8},
        {"pic.gif", 1, 1, -1},
    };
    for (const Case &c : cases) EXPECT_EQ(check_format(c.name, c.kind, c.sub), c.expected) << c.name;
}

// A failed match is reported on standard output as well as by the return value. A name without a
// dot has no extension to judge and stays quiet, as does a name that matches.
TEST(FormatDetection, OnlyANameWithADotThatMatchesNothingIsReported)
{
    EXPECT_NE(captured([] { check_format("map.txt", 0, 0); }).find(" Nothing appropriate for your selection !!!\n"),
              std::string::npos);
    EXPECT_EQ(captured([] { check_format("nodot", 0, 0); }), "");
    EXPECT_EQ(captured([] { check_format("map.dlt", 0, 0); }), "");
}

// The format comes from the name unless a lone third argument gives a valid number: "map.den" is
// 1, with "5" it becomes 5, and with "12" it stays 1. When a level follows in fourth place the
// number is not applied, so "map.den 5 -l0.05" is 1 again. An unreadable number or level leaves
// the format of the name and the level 1.
TEST(CommandLine, FormatAndLevelPositions)
{
    struct Case {
        std::vector<const char *> args;
        int file_id;
        float level;
        // Expected arg_openfile_ID: -1 when the name gave a format and the file is to be opened, 0
        // when there is nothing to open.
        int pending;
    } cases[] = {
        {{"ruma"}, 0, 1.0f, 0},
        {{"ruma", "map.den"}, 1, 1.0f, -1},
        {{"ruma", "map.den", "5"}, 5, 1.0f, -1},
        {{"ruma", "map.den", "12"}, 1, 1.0f, -1},
        {{"ruma", "map.den", "-l0.05"}, 1, 0.05f, -1},
        {{"ruma", "map.den", "-L0.05"}, 1, 0.05f, -1},
        {{"ruma", "map.den", "5", "-l0.05"}, 1, 0.05f, -1},
        {{"ruma", "map.dlt", "-l0.5"}, 0, 0.5f, -1},
        {{"ruma", "map.grd"}, 11, 1.0f, -1},
        {{"ruma", "map.grd", "11"}, 11, 1.0f, -1},
        {{"ruma", "map.qed"}, 6, 1.0f, -1},
        {{"ruma", "map.ked"}, 6, 1.0f, -1},
        {{"ruma", "map.ged"}, 6, 1.0f, -1},
        {{"ruma", "MAP.GED"}, 6, 1.0f, -1},
        {{"ruma", "water.cube_shifted"}, 2, 1.0f, -1},
        {{"ruma", "w.Cubed"}, 2, 1.0f, -1},
        {{"ruma", "map.txt"}, -1, 1.0f, 0},
        {{"ruma", "noextension"}, -1, 1.0f, 0},
        {{"ruma", "map.den", "-lx"}, 1, 1.0f, -1},
        {{"ruma", "map.den", "x"}, 1, 1.0f, -1},
        {{"ruma", "map.den", "4294967296"}, 1, 1.0f, -1},  // beyond int: not format 0
    };
    for (const Case &c : cases) {
        // The results arrive in globals. They are reset for each case, because a call that leaves
        // one alone would otherwise show the value of the case before. The run with no file name
        // expects exactly these starting values.
        fileID = 0;
        OBJLEV = 1.0f;
        arg_openfile_ID = 0;
        arg_fname = nullptr;
        std::vector<char *> argv;
        // The parser takes char ** as main does, while the cases hold string literals; the cast is
        // valid only as long as nothing writes through these pointers.
        for (const char *a : c.args) argv.push_back(const_cast<char *>(a));
        take_command_line(int(argv.size()), argv.data());
        // Names the case by its file and the number of arguments after it: "map.den 5 -l0.05"
        // reads "map.den +2".
        const std::string what = c.args.size() > 1 ? std::string(c.args[1]) + " +" + std::to_string(c.args.size() - 2) : "none";
        EXPECT_EQ(fileID, c.file_id) << what;
        EXPECT_FLOAT_EQ(OBJLEV, c.level) << what;
        EXPECT_EQ(arg_openfile_ID, c.pending) << what;
        if (c.args.size() > 1) {
            // Compares addresses, not text: arg_fname points at the argument itself, so the
            // argument has to outlive its use. This holds for a name of unknown format too.
            EXPECT_EQ(arg_fname, argv[1]);
        }
    }
}

// Two refusals with different reasons: text that reads as a number but is not finite, and text
// that holds no number. 1e39 belongs to the first, since it is above the largest float, about
// 3.4e38. Either way the level stays 1 and the file is still opened.
TEST(CommandLine, ALevelThatIsNoFiniteNumberIsRefusedWithItsReason)
{
    struct Case {
        const char *arg, *line;
    } cases[] = {
        {"-lnan", "The level of the argument -lnan is not a finite number: the level 1 is used\n"},
        {"-L-inf", "The level of the argument -L-inf is not a finite number: the level 1 is used\n"},
        {"-l1e39", "The level of the argument -l1e39 is not a finite number: the level 1 is used\n"},
        {"-lx", "The level argument -lx holds no number: the level 1 is used\n"},
        {"-l", "The level argument -l holds no number: the level 1 is used\n"},
    };
    for (const Case &c : cases) {
        // The level may be the third argument or the fourth, after a format number; the same
        // message is expected in both places. The vector built below has to hold exactly argc
        // entries.
        for (int argc : {3, 4}) {
            std::vector<char *> argv = {const_cast<char *>("ruma"), const_cast<char *>("map.den")};
            if (argc == 4) argv.push_back(const_cast<char *>("1"));
            argv.push_back(const_cast<char *>(c.arg));
            OBJLEV = 1.0f;
            arg_openfile_ID = 0;
            const std::string out = captured([&] { take_command_line(argc, argv.data()); });
            EXPECT_EQ(out, c.line) << c.arg << " as argument " << argc - 1;
            EXPECT_EQ(OBJLEV, 1.0f) << c.arg;
            EXPECT_EQ(arg_openfile_ID, -1) << "the file is opened all the same";
        }
    }
    // A finite level prints nothing.
    std::vector<char *> argv = {const_cast<char *>("ruma"), const_cast<char *>("map.den"),
                                const_cast<char *>("-l-0.25")};
    // The minus sign after the letter belongs to the number, so "-l-0.25" is the level -0.25. That
    // value is exact in binary, which allows the plain comparison below.
    EXPECT_EQ(captured([&] { take_command_line(3, argv.data()); }), "");
    EXPECT_EQ(OBJLEV, -0.25f);
}

// The extension is a known one, so only the length of 604 characters can be the reason for
// refusing the file. The installation directory follows the same rule: a value that is too long is
// dropped whole, not cut to a path that might name some other place.
TEST(CommandLine, OverLongNamesAreRefused)
{
    std::string name(600, 'a');
    name += ".dlt";
    std::vector<char *> argv = {const_cast<char *>("ruma"), &name[0]};
    arg_openfile_ID = 0;
    take_command_line(2, argv.data());
    EXPECT_EQ(arg_openfile_ID, 0);

    std::string selko(300, 'd');
    setenv("SELKO", selko.c_str(), 1);
    take_installation_directory();
    EXPECT_STREQ(progvar, "");
    setenv("SELKO", "/opt/ruma/", 1);
    take_installation_directory();
    EXPECT_STREQ(progvar, "/opt/ruma/");
    // Without the variable the directory must be emptied, not left at the value of the last call.
    // It also leaves the environment and progvar clear for the tests that follow.
    unsetenv("SELKO");
    take_installation_directory();
    EXPECT_STREQ(progvar, "");
}

// A row that names a format decides by itself: "DELTO (*.dlt)" gives 0 even for "x.cube", and
// "SCAT" gives 4 for a name with no extension. Only "All Files" and "Type of files" go by the
// extension, and give -1 when it is unknown. The numbers depend on the kind: the *ed row is 6
// under kind 0 and 5 under kind 2.
TEST(ChooserRules, OpenLabelChecks)
{
    struct Case {
        int kind;
        const char *label, *path;
        int expected;
    } cases[] = {
        {0, "DELTO (*.dlt)", "/d/x.cube", 0},
        {0, "Energy Band (*.eb)", "/d/x.rho", 9},
        {0, "RUMA 3D (*.*ed)", "/d/grid.qed", 6},
        {0, "Gaussian (*.cub*; *.cub)", "/d/x", 2},
        {0, "SCAT (*.scat; *.sca)", "/d/x", 4},
        {0, "RUMA (*.rmq)", "/d/x.dlt", 10},
        {0, "All Files", "/d/x.xsf", 8},
        {0, "Type of files", "/d/x.txt", -1},
        {1, "TOKA (*.tko)", "/d/model.tko", 0},
        {1, "All Files", "/d/model", -1},
        {2, "RUMA 3D (*.*ed)", "/d/x.cube", 5},
        {2, "VASP (*.vasp; *.vas)", "/d/x", 3},
        {2, "All Files", "/d/x.mmp", 1},
    };
    for (const Case &c : cases) {
        // The check takes only the label and the path; the kind reaches it through this global, so
        // it has to be set before the call.
        chooser_kind = c.kind;
        char path[CHOOSER_PATH_SIZE + 16];
        std::snprintf(path, sizeof path, "%s", c.path);
        EXPECT_EQ(check_open_filter(c.label, path), c.expected) << c.label << " " << c.path;
        EXPECT_STREQ(path, c.path);  // an open check never changes the path
    }
}

// The check returns the number of the type to write and completes the name in place. Save numbers
// are not open numbers: the *ed grid is 1 here and 6 when opened. A named row always settles the
// type, and adds its extension when the name lacks one it accepts, while "All Files" adds nothing:
// "grid" stays as it is and gives -1.
TEST(ChooserRules, SaveLabelChecksCompleteTheName)
{
    struct Case {
        int kind;
        const char *label, *path;
        int expected;
        const char *result;
    } cases[] = {
        {0, "RUMA 3D (*.*ed)", "map", 1, "map.qed"},
        // A name the chosen row takes is kept as typed; the extension is
        // looked for at the end of the file name, not anywhere in the path.
        {0, "RUMA 3D (*.*ed)", "/d/x.ged", 1, "/d/x.ged"},
        {0, "RUMA 3D (*.*ed)", "/d/x.qed.old", 1, "/d/x.qed.old.qed"},
        {0, "RUMA 3D (*.*ed)", "/d/fed", 1, "/d/fed.qed"},
        // Either case; a name that holds another format's key is not the
        // grid's, so it gets the extension.
        {0, "RUMA 3D (*.*ed)", "/d/X.GED", 1, "/d/X.GED"},
        {0, "RUMA 3D (*.*ed)", "/d/x.cubed", 1, "/d/x.cubed.qed"},
        {0, "RUMA 3D (*.*ed)", "/d/Fe2O3.vasp_relaxed", 1, "/d/Fe2O3.vasp_relaxed.qed"},
        {0, "RUMA 3D (*.*ed)", "/d/w.Cubed", 1, "/d/w.Cubed.qed"},
        {0, "RUMA (*.rmq)", "/d/dir.rmq/scene", 0, "/d/dir.rmq/scene.rmq"},
        {0, "GSAS 3D (*.grd)", "/d/map.grd", 2, "/d/map.grd"},
        // The extension of the row's type in any case is the row's own.
        {0, "GSAS 3D (*.grd)", "/d/Salt.Grd", 2, "/d/Salt.Grd"},
        {0, "RUMA (*.rmq)", "/d/c.Rmq", 0, "/d/c.Rmq"},
        {1, "TIFF (*.tif)", "/d/quartz.Tif", 8, "/d/quartz.Tif"},
        {1, "TIFF (*.tif)", "/d/pics.tif/shot", 8, "/d/pics.tif/shot.tif"},
        {1, "JPEG (*.jpg)", "/d/a.jpeg.png", 2, "/d/a.jpeg.png.jpg"},
        {0, "GSAS 3D (*.grd)", "map", 2, "map.grd"},
        {0, "RUMA (*.rmq)", "scene.rmq", 0, "scene.rmq"},
        {0, "RUMA (*.rmq)", "scene", 0, "scene.rmq"},
        {0, "All Files", "grid.qed", 1, "grid.qed"},
        {0, "All Files", "grid", -1, "grid"},
        {1, "JPEG (*.jpg)", "pic.jpeg", 2, "pic.jpeg"},
        {1, "JPEG (*.jpg)", "pic", 2, "pic.jpg"},
        {1, "TIFF (*.tif)", "pic", 8, "pic.tif"},
        {1, "TIFF (*.tif)", "pic.tiff", 8, "pic.tiff"},
        {1, "EPS (*.eps)", "pic", 1, "pic.eps"},
        {1, "EPS [vector data] (*.eps)", "pic", 9, "pic.eps"},
        {1, "JPEG 2000 (*.jp2)", "pic", 3, "pic.jp2"},
        {1, "All Files", "pic.tga", 7, "pic.tga"},
    };
    for (const Case &c : cases) {
        chooser_kind = c.kind;
        // The extension is appended in this buffer, so it has 16 bytes beyond the normal path
        // size.
        char path[CHOOSER_PATH_SIZE + 16];
        std::snprintf(path, sizeof path, "%s", c.path);
        EXPECT_EQ(check_save_filter(c.label, path), c.expected) << c.label << " " << c.path;
        EXPECT_STREQ(path, c.result) << c.label;
    }
}

// Save as under "All Files" and "Type of files": a name with the extension
// of any format RUMA writes is written as that format, under its name; a
// name with none is refused, and the chooser stays open.
TEST(ChooserRules, SaveUnderAllFilesTakesTheExtensionOfEveryFormatWritten)
{
    struct Case {
        int kind;
        const char *path;
        int expected;
    } cases[] = {
        {0, "/d/scene.rmq", 0}, {0, "/d/scene.RMQ", 0}, {0, "/d/all5.ged", 1}, {0, "/d/grid.ked", 1},
        {0, "/d/grid.qed", 1},  {0, "/d/grid.QED", 1},  {0, "/d/grid.3ed", 1}, {0, "/d/grid.ed", 1},
        {0, "/d/type8.grd", 2}, {0, "/d/grid.txt", -1}, {0, "/d/grid", -1},    {0, "/d/grid.ged.old", -1},
        {1, "/d/p.bmp", 0},     {1, "/d/p.eps", 1},     {1, "/d/p.jpg", 2},    {1, "/d/p.jpeg", 2},
        {1, "/d/p.jp2", 3},     {1, "/d/p.ppm", 4},     {1, "/d/p.raw", 5},    {1, "/d/p.rgb", 6},
        {1, "/d/p.tga", 7},     {1, "/d/p.tif", 8},     {1, "/d/p.tiff", 8},   {1, "/d/p.png", -1},
        // In any case, as the name is read back: Salt.Grd and SALT3.GRD are
        // GSAS grids as salt2.grd is; a name read as another format is not
        // written.
        {0, "/d/Salt.Grd", 2},  {0, "/d/SALT3.GRD", 2}, {0, "/d/c.Rmq", 0},    {0, "/d/g.Qed", 1},
        {0, "/d/o.cube", -1},   {0, "/d/o.dlt", -1},    {0, "/d/o.grd.txt", -1},
        {1, "/d/quartz.Tif", 8}, {1, "/d/QUARTZ.TIF", 8}, {1, "/d/p.Jpeg", 2}, {1, "/d/p.Bmp", 0},
    };
    // chooser_answer has no argument for open or save; it goes by this global, which must be 1 for
    // the save rules to apply.
    chooser_mode = 1;
    for (const char *label : {"All Files", "Type of files"})
        for (const Case &c : cases) {
            chooser_kind = c.kind;
            // A value that no case expects. Starting from -1 would let a call that never set the
            // type pass as a refusal.
            int type = -7;
            char path[CHOOSER_PATH_SIZE];
            // captured hands back only the printed text, so the answer is carried out of the
            // lambda in this variable.
            bool fits = false;
            captured([&] { fits = chooser_answer(label, c.path, type, path); });  // quiet refusals
            ASSERT_TRUE(fits) << c.path;
            EXPECT_EQ(type, c.expected) << label << " " << c.path;
            // The chooser closes on any type from 0 up and stays open on -1, so the expected
            // number also tells whether the name is accepted.
            EXPECT_EQ(chooser_accepts(type), c.expected >= 0) << label << " " << c.path;
            EXPECT_STREQ(path, c.path) << label;
        }
    // Every row of both save tables: the name it gives a bare name is taken
    // under "All Files" too.
    for (int kind : {0, 1}) {
        chooser_kind = kind;
        int count = 0;
        const selkoFilter *rows = viewer_save_table(kind, count);
        // An empty table would let the loop below pass without checking a single row.
        ASSERT_GT(count, 0);
        for (int i = 0; i < count; ++i) {
            // The name has no extension, so the row must supply its own: "GSAS 3D (*.grd)" makes
            // it "/d/bare.grd" with type 2, and "All Files" must then read 2 from that name alone.
            char named[CHOOSER_PATH_SIZE + 16] = "/d/bare";
            const int type = check_save_filter(rows[i].label, named);
            char path[CHOOSER_PATH_SIZE];
            int all = -7;
            ASSERT_TRUE(chooser_answer("All Files", named, all, path));
            EXPECT_TRUE(chooser_accepts(all)) << rows[i].label << " " << named;
            // The two EPS rows write one extension, which "All Files" takes
            // as the first.
            EXPECT_EQ(all, type == 9 ? 1 : type) << rows[i].label << " " << named;
        }
    }
    // Back to open mode, so that later tests do not run under the save rules.
    chooser_mode = 0;
}

// Every name the "RUMA 3D (*.*ed)" save row writes, as typed or completed,
// opens as the *ed grid by its extension: in the density and the colouring
// tables, on the command line and from "All Files" of the save chooser.
TEST(ChooserRules, EveryNameTheGridRowSavesOpensAsTheGrid)
{
    // Besides plain *ed names, the list holds those most likely to be read back as something else:
    // an ending that starts with another format's key ("x.cubed", saved as "x.cubed.qed"), an *ed
    // that is not last ("x.qed.old"), and one that belongs to a directory ("dir.ked/x").
    const char *typed[] = {"/d/x.ged", "/d/x.ked", "/d/x.qed", "/d/x.3ed", "/d/x.ed",   "/d/x.fed",
                           "/d/x.cubed", "/d/x.vased", "/d/x.scated", "/d/x.dened", "/d/x.rmqed", "/d/x.grded",
                           "/d/x.GED", "/d/x", "/d/x.qed.old", "/d/x.cube", "/d/dir.ked/x", "/d/a.b.speed"};
    for (const char *name : typed) {
        // Both globals are set again for each name, because the checks further down switch to open
        // mode and to kind 2.
        chooser_mode = 1;
        chooser_kind = 0;
        char path[CHOOSER_PATH_SIZE + 16];
        std::snprintf(path, sizeof path, "%s", name);
        // Stops on failure, since every check below works on the path this call has completed.
        ASSERT_EQ(check_save_filter("RUMA 3D (*.*ed)", path), 1) << name;
        int type = -7;
        char kept[CHOOSER_PATH_SIZE];
        ASSERT_TRUE(chooser_answer("All Files", path, type, kept));
        EXPECT_EQ(type, 1) << path;
        chooser_mode = 0;
        // One file, three numbers: type 1 in the save table, 6 in the density table and 5 in the
        // colouring table. Code that passes a number from one table to another has to convert it.
        EXPECT_EQ(density_format_of_name(path), 6) << path;
        EXPECT_EQ(check_format(path, 0, 0), 6) << path;
        EXPECT_EQ(check_format(path, 0, 2), 5) << path;
        chooser_kind = 0;
        EXPECT_EQ(check_open_filter("All Files", path), 6) << path;
        chooser_kind = 2;
        EXPECT_EQ(check_open_filter("Type of files", path), 5) << path;
        std::vector<char *> argv = {const_cast<char *>("ruma"), path};
        // Cleared so that a 6 left by the name before cannot pass for this one.
        fileID = 0;
        take_command_line(2, argv.data());
        EXPECT_EQ(fileID, 6) << path;
    }
}

// Any extension counts here, even a foreign one: "grid.txt" is kept, where check_save_filter under
// a named row would add its own. A dot in a directory name does not count, with either kind of
// slash. A type past the end of its table, such as 3 for kind 0 or 10 for kind 1, leaves the name
// alone, and so does kind 2.
TEST(ChooserRules, DefaultExtensionOnlyWhenTheFileNameHasNone)
{
    struct Case {
        int type, kind;
        const char *path, *result;
    } cases[] = {
        {0, 0, "dir.old/scene", "dir.old/scene.rmq"},
        {1, 0, "grid", "grid.qed"},
        {2, 0, "grid", "grid.grd"},
        {1, 0, "grid.txt", "grid.txt"},
        {3, 0, "grid", "grid"},
        {2, 1, "/d/pic", "/d/pic.jpg"},
        {9, 1, "pic", "pic.eps"},
        {8, 1, "C:\\pics\\shot", "C:\\pics\\shot.tif"},
        {10, 1, "pic", "pic"},
        {0, 2, "pic", "pic"},
    };
    for (const Case &c : cases) {
        char path[CHOOSER_PATH_SIZE];
        std::snprintf(path, sizeof path, "%s", c.path);
        check_file_ext_exist(c.type, path, c.kind);
        EXPECT_STREQ(path, c.result) << c.path;
    }
    char full[CHOOSER_PATH_SIZE];
    // Fills all but the last two bytes. With the end mark in place one byte is free, and ".rmq"
    // needs four.
    std::memset(full, 'n', sizeof full - 2);
    full[sizeof full - 2] = '\0';
    check_file_ext_exist(0, full, 0);  // no room for ".rmq": left as it was
    EXPECT_EQ(std::strlen(full), sizeof full - 2);
}

// ------------------------------------------------------------- settings

TEST(Preferences, TheShippedFilesHoldTheBuiltInValues)
{
    // The preferences written from the built-in values are the shipped file,
    // byte for byte.
    set_builtin_preferences();
    // The file stores the rotation step in force, not def_stepw_angle, so the two must agree
    // before writing or the file would differ from the shipped one.
    stepw_angle = def_stepw_angle;
    const std::string dir = temp_dir();
    // Checked first, because an unwritten file would read as an empty string and the comparison
    // would say nothing about the cause.
    ASSERT_EQ(write_preferences_file((dir + "prefs.ini").c_str()), 0);
    EXPECT_EQ(slurp(dir + "prefs.ini"), slurp(std::string(TEST_DATA_DIR) + "preferences_RUMA.ini"));

    set_builtin_palette();
    short builtin[100][6];
    std::memcpy(builtin, Pal, sizeof Pal);
    // Emptied after the copy is taken, so that the match below can only come from the values in
    // the file.
    std::memset(Pal, 0, sizeof Pal);
    ASSERT_EQ(read_palette_file((std::string(TEST_DATA_DIR) + "palette.ini").c_str()), 100);
    EXPECT_EQ(std::memcmp(builtin, Pal, sizeof Pal), 0);
    // The ramp runs blue, cyan, green, yellow, red; the grey ramp black to white.
    EXPECT_EQ(std::vector<short>(Pal[0], Pal[0] + 6), (std::vector<short>{0, 0, 255, 0, 0, 0}));
    // Each row holds two colours, three numbers for the colour ramp and then three for the grey
    // one: the last row is red followed by white.
    EXPECT_EQ(std::vector<short>(Pal[99], Pal[99] + 6), (std::vector<short>{255, 0, 0, 255, 255, 255}));
}

TEST(Preferences, MissingFilesGiveTheBuiltInValuesWithANote)
{
    // The parent directory is newly made, so the one named here cannot exist and both files are
    // sure to be missing.
    std::snprintf(progvar, sizeof progvar, "%s", (temp_dir() + "nothing-here/").c_str());
    // The palette and the two defaults are set to zero, values the built-in set does not use for
    // them, so that the checks show the loaders filled them in.
    std::memset(Pal, 0, sizeof Pal);
    def_unit_cell_width = 0;
    def_stepw_angle = 0;
    const std::string out = captured([] {
        load_preferency();
        load_palette();
    });
    EXPECT_NE(out.find("preferences_RUMA.ini) was not found"), std::string::npos) << out;
    EXPECT_NE(out.find("palette.ini) was not found"), std::string::npos) << out;
    EXPECT_FLOAT_EQ(def_unit_cell_width, 1.0f);
    EXPECT_FLOAT_EQ(def_stepw_angle, 5.0f);
    EXPECT_EQ(def_show_axis, 1);
    EXPECT_EQ(Pal[99][0], 255);
    EXPECT_EQ(Pal[50][1], 255);
    // Cleared so that later tests do not look for their files in this directory.
    progvar[0] = '\0';
}

TEST(Preferences, ABrokenLineKeepsTheBuiltInValuesFromThatLineOn)
{
    const std::string dir = temp_dir();
    write_text(dir + "preferences_RUMA.ini",
               "0.1 0.2 0.3\n0.4 0.5 0.6\n0.7 0.8 0.9\n0.5 0.5 0.5\n"
               "solid 2.0\n"  // line 5 cannot be read
               " 2\n 12.5\n 3\n100 200\n300 400\n1 2 3 4\n");
    std::snprintf(progvar, sizeof progvar, "%s", dir.c_str());
    const std::string out = captured([] { load_preferency(); });
    EXPECT_NE(out.find("past line 4"), std::string::npos) << out;
    EXPECT_FLOAT_EQ(def_BKCL[2], 0.3f);
    EXPECT_FLOAT_EQ(def_BKCL3D[0], 0.7f);
    EXPECT_FLOAT_EQ(def_unit_cell_color[1], 0.5f);
    EXPECT_EQ(def_unit_cell_type, 0);
    EXPECT_FLOAT_EQ(def_unit_cell_width, 1.0f);
    EXPECT_EQ(def_show_axis, 1);
    EXPECT_FLOAT_EQ(def_stepw_angle, 5.0f);
    EXPECT_EQ(def_file_format_ID, 0);
    EXPECT_EQ(menu_x, 10);
    EXPECT_EQ(tools_y, 90);
    EXPECT_EQ(graph_w, 500);
    EXPECT_EQ(dwp[SLOT_INFO], 180);
    // Dialog positions take two numbers for each slot in one array: the first at the slot's index,
    // the second NUM_DIALOG_SLOTS further on.
    EXPECT_EQ(cdwp[NUM_DIALOG_SLOTS + SLOT_UNIT_CELL], 140);

    // A number that is not finite makes its line unreadable too.
    write_text(dir + "preferences_RUMA.ini", "0.1 0.2 0.3\n0.4 0.5 0.6\n0.7 0.8 0.9\n0.5 0.5 0.5\n 1 2.0\n 2\n nan\n 3\n");
    load_preferency();
    EXPECT_EQ(def_unit_cell_type, 1);
    EXPECT_EQ(def_show_axis, 2);
    EXPECT_FLOAT_EQ(def_stepw_angle, 5.0f);
    EXPECT_EQ(def_file_format_ID, 0);
    progvar[0] = '\0';
}

// Sets values unlike the built-in ones, writes them, wipes them and reads them back. A new
// preference has to be added to the writer and the reader at the same place, since the file is
// read by position and not by name.
TEST(Preferences, AFileWrittenIsReadBackWithEveryValue)
{
    set_builtin_preferences();
    const float bk[3] = {0.25f, 0.5f, 0.75f};
    std::memcpy(def_BKCL2D, bk, sizeof bk);
    def_unit_cell_type = 2;
    def_unit_cell_width = 2.5f;
    def_show_axis = 2;
    stepw_angle = 7.5f;
    def_file_format_ID = 8;
    graph_x = 33;
    graph_h = 444;
    // The current positions in cdwp are what gets written. Reading fills dwp as well, which this
    // test never sets itself.
    cdwp[SLOT_STEPWISE] = 555;
    cdwp[NUM_DIALOG_SLOTS + SLOT_STEPWISE] = 666;
    const std::string path = temp_dir() + "prefs.ini";
    ASSERT_EQ(write_preferences_file(path.c_str()), 0);
    // Wipes the values set above; without this the checks would pass even if the reader did
    // nothing.
    set_builtin_preferences();
    ASSERT_EQ(read_preferences_file(path.c_str()), 23);
    EXPECT_FLOAT_EQ(def_BKCL2D[1], 0.5f);
    EXPECT_EQ(def_unit_cell_type, 2);
    EXPECT_FLOAT_EQ(def_unit_cell_width, 2.5f);
    EXPECT_EQ(def_show_axis, 2);
    EXPECT_FLOAT_EQ(def_stepw_angle, 7.5f);  // the rotation step in force becomes the default
    EXPECT_EQ(def_file_format_ID, 8);
    EXPECT_EQ(graph_x, 33);
    EXPECT_EQ(graph_h, 444);
    EXPECT_EQ(dwp[SLOT_STEPWISE], 555);
    EXPECT_EQ(cdwp[NUM_DIALOG_SLOTS + SLOT_STEPWISE], 666);
    // A file that cannot be created is reported as not written.
    EXPECT_EQ(write_preferences_file("/nonexistent-dir/prefs.ini"), -1);
}

// Moves the view state away from its starting values and expects one call to bring all of it back.
// The two preferences are changed first, so BKCL returning to 0.2 and stepw_angle to 3 shows that
// these come from the preferences in force and not from constants.
TEST(Preferences, EveryReadStartsFromTheDefaults)
{
    set_builtin_preferences();
    def_BKCL[0] = 0.2f;
    def_stepw_angle = 3.0f;
    BKCL[0] = 0.9f;
    stepw_angle = 40.0f;
    BKCL2D[1] = 0.1f;
    rotation[1] = 0.5f;
    l_direction[4] = 0.5f;
    perspective = 3.0f;
    range[1] = 0.5f;
    set_initital_parameters();
    EXPECT_FLOAT_EQ(BKCL[0], 0.2f);
    EXPECT_FLOAT_EQ(stepw_angle, 3.0f);
    EXPECT_FLOAT_EQ(BKCL2D[1], 1.0f);
    EXPECT_FLOAT_EQ(rotation[1], 0.0f);
    EXPECT_FLOAT_EQ(l_direction[4], 0.0f);
    EXPECT_FLOAT_EQ(perspective, 1.0f);
    EXPECT_FLOAT_EQ(range[1], 1.0f);  // reset by the data core's part
}

// In each run one channel moves by 4 a texel while the others stand still. Green is 63 * 4 = 252
// at texel 63 and reaches 255 only as the next run starts; blue then falls to 255 - 63 * 4 = 3 at
// texel 127. The cases are the first and last texel of each run, where a wrong step or limit would
// show.
TEST(ColourRamp, FourRunsOfSixtyFourTexels)
{
    set_texture_image();
    struct Case {
        int texel;
        int rgba[4];
    } cases[] = {
        {0, {0, 0, 255, 255}},    {63, {0, 252, 255, 255}}, {64, {0, 255, 255, 255}}, {127, {0, 255, 3, 255}},
        {128, {0, 255, 0, 255}},  {191, {252, 255, 0, 255}}, {192, {255, 255, 0, 255}}, {255, {255, 3, 0, 255}},
    };
    for (const Case &c : cases)
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(texture_image[c.texel][ch], c.rgba[ch]) << c.texel << " " << ch;
}

// Only tool 0 names the rotation type and the axis; for tools 1 and 2 both are ignored. The axis
// number is read differently for Click: mode 3 is the Z axis under Drag but free rotation under
// Click.
TEST(StatusBar, TextByToolTypeAndAxis)
{
    struct Case {
        int tool, type, mode;
        const char *text;
    } cases[] = {
        {0, 0, 0, "[500x600] Drag (Free rotation)"},
        {0, 1, 1, "[500x600] Push (X axis)"},
        {0, 0, 3, "[500x600] Drag (Z axis)"},
        {0, 2, 3, "[500x600] Click (Free rotation)"},
        {0, 2, 2, "[500x600] Click (Y axis)"},
        {1, 0, 0, "[500x600] Magnify"},
        {2, 1, 2, "[500x600] Translate"},
    };
    tw = 500;
    th = 600;
    for (const Case &c : cases) {
        tools_mode = c.tool;
        rotation_type = c.type;
        rotation_mode = c.mode;
        char text[55];
        ASSERT_TRUE(status_bar_text(text, sizeof text));
        EXPECT_STREQ(text, c.text);
    }
    // A tool number without a text makes the call return false, so a caller has to test the result
    // before it shows the buffer.
    tools_mode = 7;
    char text[55] = "kept";
    EXPECT_FALSE(status_bar_text(text, sizeof text));
    tools_mode = 0;
}

TEST(LoadReport, TitleDimensionsAndCell)
{
    std::snprintf(Title, sizeof Title, "%s", "test grid");
    NPIX[0] = 64;
    NPIX[1] = 64;
    NPIX[2] = 32;
    // The third length has more digits than are printed, to fix the rounding: 12.3456789 comes out
    // as 12.34568. Lengths have five decimals and angles four, each in a field eight wide, which
    // is why 5.64000 has a leading space and 120.0000 has none.
    const float cell[6] = {5.64f, 5.64f, 12.3456789f, 90.0f, 90.0f, 120.0f};
    std::memcpy(cCell, cell, sizeof cell);
    const std::string rule(55, '-');
    EXPECT_EQ(captured([] { print_out_info(); }),
              rule + "\nTitle                test grid\nDimensions           64 64 32\n\n"
                     "Lattice parameters in Angstrom or degree\n\n"
                     " 5.64000  5.64000 12.34568  90.0000  90.0000 120.0000\n" +
                  rule + "\n\n");
}

// ------------------------------------------------------------ orientation

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Rows of the rotation part of a column-major view matrix.
double row(const float *m, int r, int c) { return m[4 * c + r]; }

// Multiplies the rotation part by its own transpose, which must give 1 for a row with itself and 0
// for two different rows. A mirrored matrix passes that as well, so the determinant must also be
// +1.
void expect_orthonormal(const float *m, const char *what)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double d = 0;
            for (int k = 0; k < 3; ++k) d += row(m, i, k) * row(m, j, k);
            EXPECT_NEAR(d, i == j ? 1.0 : 0.0, 1e-5) << what << " rows " << i << j;
        }
    // a rotation, not a reflection
    const double det = row(m, 0, 0) * (row(m, 1, 1) * row(m, 2, 2) - row(m, 1, 2) * row(m, 2, 1)) -
                       row(m, 0, 1) * (row(m, 1, 0) * row(m, 2, 2) - row(m, 1, 2) * row(m, 2, 0)) +
                       row(m, 0, 2) * (row(m, 1, 0) * row(m, 2, 1) - row(m, 1, 1) * row(m, 2, 0));
    EXPECT_NEAR(det, 1.0, 1e-5) << what;
}

}  // namespace

// The Z row is the view direction, the Y row the upward one, and X is Y cross Z. For [110] in a
// cubic cell Z is (s, s, 0) and Y is (s, -s, 0), so X is (0, 0, s*s + s*s) = (0, 0, 1). A refused
// upward direction still leaves a usable view, the automatic one, so the matrix is checked in that
// case too.
TEST(Orientation, ViewMatricesOfLatticeDirections)
{
    const double s = 1.0 / std::sqrt(2.0);
    struct Case {
        const char *what;
        float cell[6];
        // In mode 0 the view is a lattice direction and up a plane normal; in mode 1 it is the
        // other way round. With manual 0 the up indices are not used. For up (0 10 1) seen along
        // [001] the cosine is 1/sqrt(101), about 0.0995, just under the limit; removing the part
        // along the view leaves (0, 1, 0).
        int view[3], up[3], mode, manual;
        bool accepted;
        double rows[3][3];  // expected X, Y, Z rows; NaN: only orthonormality checked
    } cases[] = {
        {"[001] up (010), cubic", {4, 4, 4, 90, 90, 90}, {0, 0, 1}, {0, 1, 0}, 0, 1, true,
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"[100] automatic, cubic", {4, 4, 4, 90, 90, 90}, {1, 0, 0}, {0, 0, 0}, 0, 0, true,
         {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
        {"[110] automatic, cubic", {4, 4, 4, 90, 90, 90}, {1, 1, 0}, {0, 0, 0}, 0, 0, true,
         {{0, 0, 1}, {s, -s, 0}, {s, s, 0}}},
        {"[001] with up (001): refused, automatic", {4, 4, 4, 90, 90, 90}, {0, 0, 1}, {0, 0, 1}, 0, 1, false,
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"(001) normal, up [100], hexagonal", {3, 3, 5, 90, 90, 120}, {0, 0, 1}, {1, 0, 0}, 1, 1, true,
         {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        // A manual upward direction within the 0.1 cosine limit that is not
        // perpendicular to the view is made perpendicular: the view stays a
        // rotation.
        {"[001] up (0 10 1), cubic", {4, 4, 4, 90, 90, 90}, {0, 0, 1}, {0, 10, 1}, 0, 1, true,
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"[001] up (10 0 1), monoclinic", {5, 6, 7, 90, 95, 90}, {0, 0, 1}, {10, 0, 1}, 0, 1, true,
         {{NAN, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"[111] automatic, triclinic", {5, 6, 7, 80, 95, 105}, {1, 1, 1}, {0, 0, 0}, 0, 0, true,
         {{NAN, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case &c : cases) {
        // Gives the calculation its cell and its starting view. Doing so for every case keeps one
        // result from leaking into the next.
        init_orient_dialog_param(kIdentity, c.cell);
        EXPECT_EQ(calc_orient_view(c.view, c.up, c.mode, c.manual), c.accepted) << c.what;
        float m[16];
        get_view_point(m);
        expect_orthonormal(m, c.what);
        EXPECT_FLOAT_EQ(m[15], 1.0f);
        // NaN in the first element marks a case with no fixed rows; it has already passed the
        // orthonormality check by this point.
        if (std::isnan(c.rows[0][0])) continue;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(row(m, r, k), c.rows[r][k], 1e-6) << c.what << " " << r << k;
    }
}

TEST(Orientation, TheViewDirectionBecomesTheScreenNormal)
{
    // The direction asked for, in Cartesian terms, is turned onto +z.
    const float cell[6] = {5, 6, 7, 80, 95, 105};
    // A cell without right angles and with three different lengths, so that indices mistaken for
    // Cartesian components would give a wrong direction.
    init_orient_dialog_param(kIdentity, cell);
    const int view[3] = {1, 2, 3}, up[3] = {0, 0, 0};
    ASSERT_TRUE(calc_orient_view(view, up, 0, 0));
    float m[16];
    get_view_point(m);
    double d[3];
    // The rows of orient_direct are the cell's axes in Cartesian terms; the direction is their sum
    // weighted by the indices 1, 2 and 3.
    for (int j = 0; j < 3; ++j) d[j] = view[0] * orient_direct[0][j] + view[1] * orient_direct[1][j] + view[2] * orient_direct[2][j];
    // The matrix only turns and does not scale, so the vector is brought to unit length before it
    // is compared with (0, 0, 1).
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int r = 0; r < 3; ++r) {
        double v = 0;
        for (int k = 0; k < 3; ++k) v += row(m, r, k) * d[k] / len;
        EXPECT_NEAR(v, r == 2 ? 1.0 : 0.0, 1e-5);
    }
}

// Axes count from zero: 1 is Y and 2 is Z. The order of the calls matters, since 7 must leave the
// Y axis set just before; a reset to some default axis would show as a change.
TEST(StepwiseAxis, UnitVectorsAndOtherValuesIgnored)
{
    set_stepwise_rotation_axis(1);
    EXPECT_EQ(std::vector<float>(stepw_rot, stepw_rot + 3), (std::vector<float>{0, 1, 0}));
    set_stepwise_rotation_axis(7);
    EXPECT_EQ(std::vector<float>(stepw_rot, stepw_rot + 3), (std::vector<float>{0, 1, 0}));
    set_stepwise_rotation_axis(2);
    EXPECT_EQ(std::vector<float>(stepw_rot, stepw_rot + 3), (std::vector<float>{0, 0, 1}));
}

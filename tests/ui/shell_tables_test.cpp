// Table tests of the shell without a display: the command line, the window
// titles and the chooser's filter checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_chooser.h"
#include "model_globals.h"
#include "toka_file_filters.h"
#include "toka_shell.h"
#include "window_title.h"

namespace {

// One call of the program. The initial values in the test are chosen so that a format of 99 means
// that nothing was written.
struct CommandLineCase {
    std::vector<std::string> args;  // after the program name
    int format;                     // fileID afterwards
    bool pending;                   // the timer will open the file
    const char *says;               // expected console text, or nullptr
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, GivesTheFormatAndWhetherAFileWaits)
{
    const CommandLineCase &c = GetParam();
    std::vector<std::string> words = {"toka"};
    // The words must be complete before pointers to them are collected, because growing the vector
    // would move the strings. They also have to outlive the call, since arg_fname is compared
    // afterwards.
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    // 99 is no format number, so a command line that sets nothing can be told from one that sets
    // 0.
    fileID = 99;
    arg_fname = nullptr;
    testing::internal::CaptureStdout();
    take_command_line(static_cast<int>(argv.size()), argv.data());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(arg_openfile_ID != 0, c.pending);
    if (c.args.empty()) {
        EXPECT_EQ(arg_fname, nullptr);
        EXPECT_EQ(fileID, 99);  // nothing named: nothing changes
    } else {
        EXPECT_EQ(fileID, c.format);
        // The name is kept even when it is refused, as with an unknown extension or one that is
        // too long; the format is then -1 and no file waits.
        EXPECT_STREQ(arg_fname, c.args[0].c_str());
    }
    if (c.says != nullptr)
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    else
        EXPECT_EQ(out, "");
}

// The second word is read as a C integer, so 0x10 is 16, 010 is 8, and 08 stops at the 8 and gives
// 0. Numbers outside 0 to 22 and words that aren't numbers leave the choice to the extension: 23,
// -1 and x all give 3 for a.cif. A third word has the same effect, so 5 doesn't count there.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandLineCase{{}, 99, false, nullptr},
        CommandLineCase{{"a.cif"}, 3, true, nullptr},
        CommandLineCase{{"a.cif", "3"}, 3, true, nullptr},
        CommandLineCase{{"a.pdb", "3"}, 3, true, nullptr},  // the number wins over the extension
        CommandLineCase{{"a.cif", "23"}, 3, true, nullptr},
        CommandLineCase{{"a.cif", "-1"}, 3, true, nullptr},
        CommandLineCase{{"a.cif", "x"}, 3, true, nullptr},
        CommandLineCase{{"a.vasp", "0x10"}, 16, true, nullptr},
        CommandLineCase{{"a.pdb", "010"}, 8, true, nullptr},   // octal
        CommandLineCase{{"a.pdb", "08"}, 0, true, nullptr},    // reads as 0: the scene file
        // beyond int (as %i read it, 0: the scene file): the extension decides
        CommandLineCase{{"a.cif", "4294967296"}, 3, true,
                        "The format 4294967296 lies outside the range of its field"},
        CommandLineCase{{"a.cif", "5", "extra"}, 3, true, nullptr},
        CommandLineCase{{"a.qqq"}, -1, false, " Nothing appropriate for your selection !!!"},
        CommandLineCase{{std::string(600, 'a') + ".cif"}, -1, false, "longer than 511"}));

// A backslash takes precedence over a slash: "/a\b/c.tko" is cut after the backslash and keeps
// "b/c.tko". The name with %s checks that it is never used as a format string.
TEST(WindowTitle, FollowsTheFileNamePart)
{
    struct Case {
        const char *path, *title;
    };
    for (const Case &c : {Case{"", "Graphics"}, Case{"x.cif", "Graphics: x.cif"},
                          Case{"/home/u/data/x.cif", "Graphics: x.cif"}, Case{"C:\\data\\x.cif", "Graphics: x.cif"},
                          Case{"/a\\b/c.tko", "Graphics: b/c.tko"}, Case{"100%s.cif", "Graphics: 100%s.cif"}}) {
        char title[300];
        graphics_window_title(c.path, title, sizeof title);
        EXPECT_STREQ(title, c.title) << c.path;
    }
    char title[300];
    const std::string long_name(400, 'n');
    graphics_window_title(long_name.c_str(), title, sizeof title);
    // The buffer of 300 takes the 10 characters of "Graphics: ", 290 of the name and the
    // terminator; the rest is cut.
    EXPECT_EQ(std::strlen(title), 299u);
    EXPECT_STREQ(file_name_part("bare"), "bare");
}

// The row number is the format number, so inserting or moving a row would change which reader a
// label selects. The path must come back unchanged, since opening completes no names.
TEST(OpenFilters, EveryStructureRowGivesItsFormatNumber)
{
    ASSERT_EQ(nOpenFilterItems1, 23);
    for (int row = 0; row < nOpenFilterItems1; ++row) {
        char path[CHOOSER_PATH_SIZE] = "/tmp/any.name";
        EXPECT_EQ(check_open_filter(openFilter1[row].label, path), row) << openFilter1[row].label;
        EXPECT_STREQ(path, "/tmp/any.name");
    }
    char path[CHOOSER_PATH_SIZE] = "t.ins";
    EXPECT_EQ(check_open_filter(openFilter2[0].label, path), 15);
}

TEST(OpenFilters, LeadingFiltersGoByTheExtensionAndTheChosenFilterWins)
{
    chooser_mode = 0;
    // -2 is no answer of the chooser, which uses -1 for an unknown type, so a type left unset
    // shows.
    int type = -2;
    char path[CHOOSER_PATH_SIZE];
    ASSERT_TRUE(chooser_answer("Type of files", "/d/x.cif", type, path));
    EXPECT_EQ(type, 3);
    ASSERT_TRUE(chooser_answer("All Files", "/d/x.vasp", type, path));
    EXPECT_EQ(type, 16);
    // A named filter decides against the extension: the .cif file is taken as format 14. It also
    // serves names without a usable extension, as in the cases after it.
    ASSERT_TRUE(chooser_answer("PDB (*.pdb)", "/d/x.cif", type, path));
    EXPECT_EQ(type, 14);
    ASSERT_TRUE(chooser_answer("MXDORTO file07.dat", "/d/whatever", type, path));
    EXPECT_EQ(type, 22);
    ASSERT_TRUE(chooser_answer("SCAT f01 (f01)", "/d/whatever.txt", type, path));
    EXPECT_EQ(type, 21);
    EXPECT_STREQ(path, "/d/whatever.txt");
}

// Kind 0 saves a scene, 1 a structure and 2 a picture. The type counts within its kind, so 0 is
// .tko, .cif or .bmp; path is the name after completion.
struct SaveCase {
    int kind;
    const char *label, *name;
    int type;
    const char *path;
};

class SaveFilters : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveFilters, GiveTheTypeAndCompleteTheName)
{
    const SaveCase &c = GetParam();
    chooser_mode = 1;
    // The kind must be set before the answer is read, as it decides what a type number and a
    // leading filter mean.
    save_kind = c.kind;
    int type = -2;
    char path[CHOOSER_PATH_SIZE];
    testing::internal::CaptureStdout();
    ASSERT_TRUE(chooser_answer(c.label, c.name, type, path));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(type, c.type);
    EXPECT_STREQ(path, c.path);
}

// A named filter appends its extension unless the name already has it, so s.cif under the PDB
// filter becomes s.cif.pdb. Scene names compare with case, and model.TKO gains a second extension,
// while picture names don't. The spellings .jpeg and .tiff count as the picture's own. The leading
// filters append nothing, and an extension they can't place gives -1. Both EPS filters write .eps,
// so there the label alone separates type 1 from 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFilters,
    ::testing::Values(
        SaveCase{0, "TOKA (*.tko)", "/d/model", 0, "/d/model.tko"},
        SaveCase{0, "TOKA (*.tko)", "/d/model.TKO", 0, "/d/model.TKO.tko"},
        SaveCase{0, "All Files", "/d/model.tko", 0, "/d/model.tko"},
        SaveCase{0, "Type of files", "/d.tko/model", 0, "/d.tko/model"},
        SaveCase{1, "CIF (*.cif)", "/d/s", 0, "/d/s.cif"},
        SaveCase{1, "PDB (*.pdb)", "/d/s.cif", 1, "/d/s.cif.pdb"},
        SaveCase{1, "HOLMAR (*.ins)", "/d/s.ins", 2, "/d/s.ins"},
        SaveCase{1, "XMol xyz (*.xyz)", "/d/s", 3, "/d/s.xyz"},
        SaveCase{1, "Type of files", "/d/s.pdb", 1, "/d/s.pdb"},
        SaveCase{1, "All Files", "/d/s.png", -1, "/d/s.png"},
        SaveCase{2, "BMP (*.bmp)", "/d/a", 0, "/d/a.bmp"},
        SaveCase{2, "JPEG (*.jpg)", "/d/a.jpeg", 2, "/d/a.jpeg"},
        SaveCase{2, "JPEG (*.jpg)", "/d/a", 2, "/d/a.jpg"},
        SaveCase{2, "JPEG 2000 (*.jp2)", "/d/a", 3, "/d/a.jp2"},
        SaveCase{2, "TIFF (*.tif)", "/d/a.tiff", 8, "/d/a.tiff"},
        SaveCase{2, "EPS (*.eps)", "/d/a", 1, "/d/a.eps"},
        SaveCase{2, "EPS [vector data] (*.eps)", "/d/a", 9, "/d/a.eps"},
        SaveCase{2, "RGB (*.rgb)", "/d/a", 6, "/d/a.rgb"},
        SaveCase{2, "Type of files", "/d/shot.png", -1, "/d/shot.png"},
        SaveCase{2, "Type of files", "/d/shot.TGA", 7, "/d/shot.TGA"},
        SaveCase{2, "All Files", "/d/shot.jpeg", 2, "/d/shot.jpeg"},
        // A picture's extension counts in any case.
        SaveCase{2, "All Files", "/d/quartz.Tif", 8, "/d/quartz.Tif"},
        SaveCase{2, "Type of files", "/d/QUARTZ.TIF", 8, "/d/QUARTZ.TIF"},
        SaveCase{2, "All Files", "/d/shot.Jpeg", 2, "/d/shot.Jpeg"}));

// An unknown type isn't an error of chooser_answer, which still returns true with -1. The refusal
// is a separate step in chooser_accepts, and it depends on the mode: -1 passes when opening and
// fails when saving.
TEST(SaveFilters, ANameWithoutATypeIsRefusedByTheSaveChooserOnly)
{
    struct Case {
        int mode, kind;
        const char *label, *name;
        bool accepted;
    };
    const Case cases[] = {
        {1, 2, "Type of files", "/d/shot.png", false},
        {1, 2, "All Files", "/d/shot", false},
        {1, 1, "All Files", "/d/s.png", false},
        {1, 2, "Type of files", "/d/shot.tga", true},
        {1, 2, "PPM (*.ppm)", "/d/shot.png", true},  // the filter names the type: shot.png.ppm
        {1, 0, "All Files", "/d/scene.png", true},   // a scene file is always a scene file
        {0, 0, "All Files", "/d/unknown.zzz", true}, // the reader tells an unknown structure file
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chooser_mode = c.mode;
        save_kind = c.kind;
        int type = -2;
        char path[CHOOSER_PATH_SIZE];
        testing::internal::CaptureStdout();
        ASSERT_TRUE(chooser_answer(c.label, c.name, type, path));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(chooser_accepts(type), c.accepted) << "type " << type;
    }
}

TEST(SaveFilters, EveryPictureRowGivesItsPictureType)
{
    chooser_mode = 1;
    save_kind = 2;
    for (int row = 0; row < nSaveFilterItems3; ++row) {
        // Declared inside the loop because the check may append an extension; a path carried over
        // would grow from row to row.
        char path[CHOOSER_PATH_SIZE] = "p";
        EXPECT_EQ(check_save_filter(saveFilter3[row].label, path), row) << saveFilter3[row].label;
    }
    // The kind has to match the list whose labels are looked up.
    save_kind = 1;
    for (int row = 0; row < nSaveFilterItems2; ++row) {
        char path[CHOOSER_PATH_SIZE] = "p";
        EXPECT_EQ(check_save_filter(saveFilter2[row].label, path), row) << saveFilter2[row].label;
    }
}

TEST(SaveFilters, ANameTooLongForTheBuffersIsRefused)
{
    chooser_mode = 1;
    save_kind = 0;
    int type = 5;
    char path[CHOOSER_PATH_SIZE] = "kept";
    // This name fills the buffer up to its terminator, leaving nothing for the four characters of
    // ".tko". The refusal must leave both outputs as they were.
    const std::string just_fits(CHOOSER_PATH_SIZE - 1, 'a');
    EXPECT_FALSE(chooser_answer("TOKA (*.tko)", just_fits.c_str(), type, path));  // no room for ".tko"
    EXPECT_STREQ(path, "kept");
    EXPECT_EQ(type, 5);
    // The longest name that works: SIZE - 5 characters and 4 of the extension make SIZE - 1, plus
    // the terminator.
    const std::string fits(CHOOSER_PATH_SIZE - 5, 'a');
    EXPECT_TRUE(chooser_answer("TOKA (*.tko)", fits.c_str(), type, path));
    EXPECT_EQ(std::strlen(path), static_cast<std::size_t>(CHOOSER_PATH_SIZE - 1));
}

// Here a dot anywhere in the name part is enough to leave it alone, so m.x gains nothing. Dots in
// directories don't count, with either separator: "/d.tko/m" still gets .tko. A type outside the
// kind's list, such as -1 or structure type 4, adds nothing.
TEST(ExtensionCompletion, AddsTheDefaultExtensionOnlyToANameWithoutADot)
{
    struct Case {
        int type, kind;
        const char *before, *after;
    };
    for (const Case &c : {Case{0, 0, "/d/m", "/d/m.tko"}, Case{0, 0, "/d/m.x", "/d/m.x"},
                          Case{0, 0, "/d.tko/m", "/d.tko/m.tko"}, Case{2, 1, "C:\\d.x\\m", "C:\\d.x\\m.ins"},
                          Case{3, 1, "m", "m.xyz"}, Case{9, 2, "/d/p", "/d/p.eps"}, Case{8, 2, "/d/p", "/d/p.tif"},
                          Case{-1, 2, "/d/p", "/d/p"}, Case{4, 1, "/d/p", "/d/p"}}) {
        char path[CHOOSER_PATH_SIZE];
        std::snprintf(path, sizeof path, "%s", c.before);
        check_file_ext_exist(c.type, path, c.kind);
        EXPECT_STREQ(path, c.after) << c.before;
    }
    char full[CHOOSER_PATH_SIZE];
    // A full buffer without a dot would qualify for ".tko", so the missing room is what must stop
    // the append.
    std::memset(full, 'a', sizeof full - 1);
    full[sizeof full - 1] = '\0';
    check_file_ext_exist(0, full, 0);  // no room: left as it is
    EXPECT_EQ(std::strlen(full), sizeof full - 1);
}

}  // namespace

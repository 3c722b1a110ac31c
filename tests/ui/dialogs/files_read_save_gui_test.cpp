// Save and Export of TOKA's window given a file the run reads as the output:
// a companion of the shown structure (a GAMESS input's grid file) or an
// installation file is refused with the console line and the error box and
// keeps its bytes. The shown scene may be saved over, the preferences saved
// as the default, and a companion is written once its structure is no longer
// shown; a read that fails keeps the shown structure's companions guarded.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dialog_gui_support.h"
#include "model_globals.h"
#include "mouse_tools.h"
#include "preferences_file.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"
#include "toka_file_commands.h"
#include "toka_shell.h"

namespace {

using namespace glui_test;
namespace fs = std::filesystem;

std::string bytes_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The error box of a failed write, closed; false when it did not open.
bool write_error_box_shown()
{
    GLUI *box = wait_for_window("TOKA message");
    if (box == nullptr) return false;
    const bool writing = find(box, "Error during writing data to the file.") != nullptr;
    press(box, "OK");
    pump_until([] { return message_dialog_ID2 == 0; }, 3000);
    return writing;
}

enum class Command { save, export_xyz };

// Runs Save (the scene) or Export (XMol xyz) onto `out` as the window does
// once the chooser has given the name; the console it printed.
std::string write_through_window(Command c, const std::string &out, int *result = nullptr)
{
    testing::internal::CaptureStdout();
    int r = 0;
    if (c == Command::save) {
        r = save_scene_and_reload(out.c_str());
    } else {
        e_fileID = 3;
        std::snprintf(e_FileName, sizeof e_FileName, "%s", out.c_str());
        finish_pending_export(0);
    }
    if (result != nullptr) *result = r;
    return testing::internal::GetCapturedStdout();
}

TEST(FilesRead, SaveAndExportKeepTheFilesTheRunReads)
{
    // A private installation directory: the test asks for its files to be
    // written over.
    char tmpl[] = "/tmp/files_read_gui_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string selko = dir + "/selko/";
    const char *shipped = std::getenv("SELKO");
    ASSERT_NE(shipped, nullptr);
    fs::copy(shipped, selko, fs::copy_options::recursive);
    setenv("SELKO", selko.c_str(), 1);
    const std::string inp = dir + "/gam.inp", mmp = dir + "/gam.mmp";
    fs::copy_file(std::string(TEST_FIXTURES_DIR) + "molecules/paracetamol_c1.inp", inp);
    fs::copy_file(std::string(TEST_FIXTURES_DIR) + "molecules/paracetamol_c1.mmp", mmp);

    // The CIF of the start reads the space-group table; the GAMESS input
    // shown then reads its grid file.
    start_toka_on("cif/nacl.cif");
    ASSERT_NE(open_chosen_file(8, inp.c_str()), -1);

    const struct {
        Command command;
        std::string out, role, read;
    } refused[] = {
        {Command::save, mmp, "grid file of the input", mmp},
        {Command::export_xyz, "./" + fs::relative(mmp).string(), "grid file of the input", mmp},
        {Command::save, selko + "spgra.dat", "space-group table", selko + "spgra.dat"},
        {Command::export_xyz, selko + "elements.ini", "element table", selko + "elements.ini"},
        {Command::save, selko + "preferences_TOKA.ini", "preferences file", selko + "preferences_TOKA.ini"},
        {Command::export_xyz, selko + "template.ins", "HOLMAR template", selko + "template.ins"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.out);
        const std::string before = bytes_of(c.read);
        int result = 0;
        const std::string console = write_through_window(c.command, c.out, &result);
        EXPECT_NE(console.find("The output (" + c.out + ") is the " + c.role + " (" + c.read +
                               "): it is not written over\n"),
                  std::string::npos)
            << console;
        if (c.command == Command::save) {
            EXPECT_EQ(result, -1);
        }
        EXPECT_TRUE(write_error_box_shown()) << console;
        EXPECT_EQ(bytes_of(c.read), before) << "written over";
        EXPECT_EQ(FileName, inp) << "the shown structure changed";
    }

    // A read that fails keeps the shown structure, and its grid file stays
    // guarded.
    const std::string broken = dir + "/broken.cif";
    std::ofstream(broken) << "data_broken\n";
    testing::internal::CaptureStdout();
    EXPECT_EQ(open_chosen_file(3, broken.c_str()), -1);
    testing::internal::GetCapturedStdout();
    GLUI *box = wait_for_window("TOKA message");
    ASSERT_NE(box, nullptr);
    press(box, "OK");
    pump_until([] { return message_dialog_ID2 == 0; }, 3000);
    const std::string grid = bytes_of(mmp);
    int result = 0;
    std::string console = write_through_window(Command::save, mmp, &result);
    EXPECT_EQ(result, -1) << console;
    EXPECT_TRUE(write_error_box_shown());
    EXPECT_EQ(bytes_of(mmp), grid);

    // The shown structure saved as a scene, then the shown scene saved over.
    const std::string scene = dir + "/shown.tko";
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "saved" : "saved over");
        console = write_through_window(Command::save, scene, &result);
        EXPECT_EQ(result, 0) << console;
        EXPECT_EQ(FileName, scene);
        pump(100);
        EXPECT_EQ(GLUI_Master.find_glui("TOKA message"), nullptr) << console;
    }
    // The scene shown has no companions: the grid file of the structure shown
    // before is no file the run reads any more.
    console = write_through_window(Command::export_xyz, mmp);
    pump(100);
    EXPECT_EQ(GLUI_Master.find_glui("TOKA message"), nullptr) << console;
    EXPECT_NE(bytes_of(mmp), grid) << "the export was not written";

    // "Save as default" writes the preferences file: that is its job.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(save_default_pref());
    console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find("not written"), std::string::npos) << console;

    fs::remove_all(dir);
}

}  // namespace

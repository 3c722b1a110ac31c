// A file from which no structure is read, opened over a shown structure
// through Open's path after the chooser: whatever its format, the error box
// opens, the structure shown, its file name and settings stay, and the
// graphics window draws what it drew.
#include <GL/freeglut.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "dialog_gui_support.h"
#include "format_table.h"
#include "model_globals.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"
#include "structure_snapshot.h"
#include "toka_file_commands.h"
#include "toka_shell.h"

namespace {

using namespace glui_test;

// The name of a file of format `type`: its first extension, or the f01
// part that names a SCAT file.
std::string name_of_format(int type, const char *stem)
{
    const char *ext = input_formats[type].extensions[0];
    return ext ? std::string(stem) + "." + ext : std::string(stem) + "f01";
}

TEST(OpenRefusal, AFileWithoutAtomsOfAnyFormatKeepsTheShownStructure)
{
    start_toka_on("cif/nacl.cif");
    char tmpl[] = "/tmp/open_refusal_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;

    std::mt19937 bytes(20261216);
    std::string random(600, '\0');
    for (char &c : random) c = static_cast<char>(bytes() & 0xff);
    const struct {
        const char *stem, *why;
        std::string text;
    } contents[] = {{"empty", "an empty file", ""}, {"random", "random bytes", random}};

    const int shown_atoms = nXYZ;
    ASSERT_GT(shown_atoms, 0);
    const StructureSnapshot shown = take_structure_snapshot();
    const std::string shown_name = FileName;
    double before[3];
    graphics_mean(before);

    for (int type = 0; type < NUM_INPUT_FORMATS; ++type) {
        for (const auto &c : contents) {
            const std::string path = dir + "/" + name_of_format(type, c.stem);
            SCOPED_TRACE(std::string(input_formats[type].name) + ", " + c.why + ": " + path);
            std::ofstream(path, std::ios::binary) << c.text;

            testing::internal::CaptureStdout();
            const int result = open_chosen_file(type, path.c_str());
            const std::string console = testing::internal::GetCapturedStdout();
            EXPECT_EQ(result, -1) << console;
            GLUI *box = wait_for_window("TOKA message");
            EXPECT_NE(box, nullptr) << "no error box; console: " << console;
            if (box != nullptr) {
                EXPECT_NE(find(box, "Error during reading data from the file."), nullptr);
                press(box, "OK");
                EXPECT_TRUE(pump_until([] { return message_dialog_ID2 == 0; }, 3000));
            }
            EXPECT_EQ(FileName, shown_name);
            EXPECT_EQ(nXYZ, shown_atoms);
            EXPECT_TRUE(take_structure_snapshot().bytes == shown.bytes) << "the shown structure changed";
            unlink(path.c_str());
            if (HasFailure()) {
                // Go on from the structure of the start, so that one case's
                // fault does not show in the next.
                restore_structure_snapshot(shown);
                load_data(1);
            }
        }
    }
    rmdir(dir.c_str());

    pump(100);
    double after[3];
    graphics_mean(after);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[c], before[c], 1e-3) << "channel " << c;
}

}  // namespace

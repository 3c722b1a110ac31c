// Scenes the window writes and reads back itself: a structure without atoms
// (a cell typed in New Data) is drawn as its cell, saved, and opened again;
// the window's Save reads its own scene back, so what it shows after a Save
// (the tensors of isotropic atoms, a molecule's atoms and bonds) is what the
// scene file keeps.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_gui_support.h"
#include "export_data.h"
#include "format_table.h"
#include "model_globals.h"
#include "mouse_tools.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"
#include "toka_file_commands.h"
#include "toka_shell.h"

namespace {

using namespace glui_test;

// TOKA started once for the program, on rock salt.
void start_once()
{
    static bool started = false;
    if (started) return;
    started = true;
    start_toka_on("cif/nacl.cif");
}

// A private folder for the files of one test.
std::string temp_dir()
{
    char tmpl[] = "/tmp/empty_scene_XXXXXX";
    return mkdtemp(tmpl) != nullptr ? std::string(tmpl) : std::string();
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pixels of "Graphics" as dark as the cell edges (black on the white
// background): away from the left corners, where the compass and its black
// labels sit, and in all of the window.
void dark_pixels(long &away, long &all)
{
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    away = all = 0;
    ASSERT_TRUE(read_graphics_pixels(rgb, w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char *p = &rgb[3 * (static_cast<std::size_t>(y) * w + x)];
            if (p[0] > 80 || p[1] > 80 || p[2] > 80) continue;
            ++all;
            if (!(x < w / 4 && (y < h / 4 || y > 3 * h / 4))) ++away;
        }
}

// A structure without atoms (a cell typed in New Data) saved as a scene is
// written and stays shown, without an error box.
TEST(SceneSave, ACellWithoutAtomsIsSavedWithoutAnErrorBox)
{
    start_once();
    ASSERT_EQ(open_chosen_file(3, TEST_FIXTURES_DIR "cif/nacl.cif"), 0);
    nAtom = 0;
    load_data(1);
    const std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/cell.tko";

    testing::internal::CaptureStdout();
    const int result = save_scene_and_reload(path.c_str());
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0) << console;
    pump(100);
    EXPECT_EQ(GLUI_Master.find_glui("TOKA message"), nullptr) << "an error box; console: " << console;
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    EXPECT_EQ(FileName, path);
    EXPECT_EQ(nAtom, 0);
    unlink(path.c_str());
    rmdir(dir.c_str());
}

// New Data with a cell and no atoms, OK: the window shows the cell's edges.
// Saved as a scene and opened again, the scene reads (a cell alone is a
// structure of the program's own file) and shows the same cell.
TEST(SceneSave, ACellTypedInNewDataIsDrawnSavedAndOpenedAgain)
{
    start_once();
    qarvel_control(1);
    GLUI *w = wait_for_window("New Data");
    ASSERT_NE(w, nullptr);
    const struct {
        const char *label, *value;
    } cell[] = {{"a = ", "4.5"}, {"b = ", "5.5"}, {"c = ", "6.5"},
                {"alpha = ", "90"}, {"beta = ", "90"}, {"gamma = ", "100"}};
    for (const auto &c : cell) type_into(w, c.label, c.value);
    press(w, "OK");
    ASSERT_TRUE(pump_until([] { return new_edit_dialog_ID == 0 && start_TOKA == 1; }, 5000));
    pump(150);
    ASSERT_EQ(nAtom, 0);
    EXPECT_FLOAT_EQ(cCellX.gamma, 100.0f);
    EXPECT_TRUE(write_graphics_png("new_data_cell_only.png"));
    long edges = 0, all = 0;
    dark_pixels(edges, all);
    EXPECT_GT(edges, 500) << "no cell edges drawn (" << all << " dark pixels in all)";

    const std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/empty_cell.tko";
    testing::internal::CaptureStdout();
    EXPECT_EQ(save_scene_and_reload(path.c_str()), 0);
    std::string console = testing::internal::GetCapturedStdout();
    pump(100);
    EXPECT_EQ(GLUI_Master.find_glui("TOKA message"), nullptr) << console;

    ASSERT_EQ(open_chosen_file(3, TEST_FIXTURES_DIR "cif/nacl.cif"), 0);
    testing::internal::CaptureStdout();
    const int opened = open_chosen_file(0, path.c_str());
    console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(opened, 0) << console;
    pump(150);
    GLUI *box = GLUI_Master.find_glui("TOKA message");
    EXPECT_EQ(box, nullptr) << console;
    if (box != nullptr) press(box, "OK");
    EXPECT_EQ(console.find("holds no atoms"), std::string::npos) << console;
    EXPECT_EQ(nAtom, 0);
    EXPECT_FLOAT_EQ(cCellX.a, 4.5f);
    EXPECT_FLOAT_EQ(cCellX.gamma, 100.0f);
    EXPECT_EQ(FileName, path);
    dark_pixels(edges, all);
    EXPECT_GT(edges, 500) << "the opened scene shows no cell edges (" << all << " dark pixels in all)";
    unlink(path.c_str());
    rmdir(dir.c_str());
}

// The window's Save reads its scene back: the first Export after it writes
// the tensor of the atom the file gave one and none for the isotropic atoms.
TEST(SceneSave, IsotropicAtomsStayIsotropicThroughTheWindowsSave)
{
    start_once();
    ASSERT_EQ(open_chosen_file(3, TEST_FIXTURES_DIR "cif/p1_tensor_origins.cif"), 0);
    const std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    const std::string scene = dir + "/t.tko", cif = dir + "/b.cif";
    testing::internal::CaptureStdout();
    EXPECT_EQ(save_scene_and_reload(scene.c_str()), 0);
    export_mode = 2;
    std::vector<char> out(cif.begin(), cif.end());
    out.push_back('\0');
    export_data(0, out.data());
    testing::internal::GetCapturedStdout();
    const std::string text = slurp(cif);
    const std::size_t loop = text.find("_atom_site_aniso_U_23");
    ASSERT_NE(loop, std::string::npos) << text;
    const std::string rows = text.substr(loop);
    EXPECT_NE(rows.find("B1\t"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("A1\t"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("C1\t"), std::string::npos) << rows;
    unlink(scene.c_str());
    unlink(cif.c_str());
    rmdir(dir.c_str());
}

// A molecule (a CSSR file in molecule mode) saved in the window shows the
// same three atoms and two bonds after the Save's read-back.
TEST(SceneSave, AMoleculeStaysTheSameMoleculeThroughTheWindowsSave)
{
    start_once();
    ASSERT_EQ(open_chosen_file(6, TEST_FIXTURES_DIR "readers/water.cssr"), 0);
    ASSERT_EQ(nXYZ, 3);
    ASSERT_EQ(nBonds, 2);
    const std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    const std::string scene = dir + "/w.tko";
    testing::internal::CaptureStdout();
    EXPECT_EQ(save_scene_and_reload(scene.c_str()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(nXYZ, 3);
    EXPECT_EQ(nBonds, 2);
    unlink(scene.c_str());
    rmdir(dir.c_str());
}

}  // namespace

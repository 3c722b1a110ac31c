// TOKA's windows as a user drives them, with real X events from xdotool: the
// Select tool and a click on an atom pick it, DEL hides it and its bonds,
// ESC restores them, F2 writes the scene file that reads back to the same
// structure; a CTRL-click on an atom opens Define Vector for it; the five model styles chosen in "Dialog" draw five different
// pictures in element colours; a window shrunk below its status bar changes
// nothing; Image writes a picture through the file chooser and Export
// Graphics, and the chooser refuses a name whose type it cannot tell.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "define_vector_dialog.h"
#include "format_table.h"
#include "glui_test.h"
#include "model_globals.h"
#include "rebuild_pipeline.h"
#include "scene_file.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "toka_shell.h"
#include "toka_view_calls.h"
#include "view_probe.h"

namespace {

using namespace glui_test;

const std::string kWork = TOKA_GUI_WORK_DIR;
const std::string kScene = kWork + "/nacl.tko";

bool xdotool(const std::string &args) { return std::system(("xdotool " + args).c_str()) == 0; }

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The graphics window's drawing area as the X server shows it.
struct Picture {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    const unsigned char *at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};

Picture picture()
{
    Picture p;
    pump(30);
    EXPECT_TRUE(read_graphics_pixels(p.rgb, p.w, p.h));
    return p;
}

// Pixels whose colour has the hue of `want` (same brightest and darkest
// channel, clearly saturated).
int count_hue(const Picture &p, const float want[3])
{
    int hi = 0, lo = 0;
    for (int k = 1; k < 3; ++k) {
        if (want[k] > want[hi]) hi = k;
        if (want[k] < want[lo]) lo = k;
    }
    int n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const unsigned char *c = p.at(x, y);
            int h = 0, l = 0;
            for (int k = 1; k < 3; ++k) {
                if (c[k] > c[h]) h = k;
                if (c[k] < c[l]) l = k;
            }
            if (h == hi && l == lo && c[h] - c[l] > 64) ++n;
        }
    return n;
}

int differing_pixels(const Picture &a, const Picture &b)
{
    if (a.w != b.w || a.h != b.h) return a.w * a.h + 1;
    int n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        if (std::memcmp(&a.rgb[i], &b.rgb[i], 3) != 0) ++n;
    return n;
}

const float *element_colour(const char *element)
{
    for (int t = 0; t < nAtom; ++t)
        if (std::strcmp(lAtom[t].element, element) == 0) return lAtom[t].color;
    return nullptr;
}

// Moves the pointer to window point (x, y) of "Graphics" (y from the top);
// without a window manager the keyboard then goes to that window too.
bool point_into_graphics(int x, int y)
{
    glutSetWindow(main_window);
    const int sx = glutGet(GLUT_WINDOW_X) + x, sy = glutGet(GLUT_WINDOW_Y) + y;
    return xdotool("mousemove --sync " + std::to_string(sx) + " " + std::to_string(sy));
}

bool click_control(GLUI_Control *c)
{
    int x, y;
    if (c == nullptr || !screen_point_of(c, &x, &y)) return false;
    return xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// Chooses the Select tool with a click in "Dialog" and gives the displayed
// atom nearest the viewer (i) with its window point (x, y).
void select_tool_over_front_atom(int &i, int &x, int &y)
{
    ASSERT_TRUE(click_control(bS));
    ASSERT_TRUE(pump_until([] { return tools_mode == 5; }, 5000)) << "the Select tool was not chosen";
    pump(30);
    i = front_atom();
    ASSERT_GE(i, 0);
    double wx, wy, wz;
    atom_on_screen(i, wx, wy, wz);
    x = int(std::lround(wx));
    y = int(std::lround(wy));
}

// Clicks "Show vector" of the Define Vector dialog until it shows `want`
// (a click that reaches the window before it is up is lost).
bool set_show_vector(GLUI *dialog, int want)
{
    GLUI_Checkbox *box = dynamic_cast<GLUI_Checkbox *>(find(dialog, "Show vector"));
    if (box == nullptr) return false;
    for (int attempt = 0; attempt < 3 && box->get_int_val() != want; ++attempt) {
        pump(200);
        if (!click_control(box)) return false;
        pump_until([box, want] { return box->get_int_val() == want; }, 2000);
    }
    return box->get_int_val() == want;
}

// Types `name` into the file chooser once it is up, then presses the keys
// (each with a pause before it). The chooser runs inside the callback of the
// click that opened it, so a background xdotool does the typing.
void answer_chooser_later(const std::string &name, const std::vector<std::string> &keys)
{
    std::string cmd = "(timeout 30 xdotool search --sync --name '^Save a file$' windowfocus --sync type --delay 5 '" +
                      name + "'";
    for (const std::string &k : keys) cmd += "; sleep 1; xdotool key " + k;
    cmd += ") >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

class TokaWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) return;
        // The scene file of the bundled rock salt, as TOKA saves it.
        init_program_setting();
        std::string cif = std::string(TEST_FIXTURES_DIR) + "cif/nacl.cif";
        ASSERT_NE(readdata(3, &cif[0], 0), -1);
        bond_sNum = 1;
        bondsinitag &b = bini[0];
        std::memset(&b, 0, sizeof b);
        std::snprintf(b.A1, sizeof b.A1, "Na");
        std::snprintf(b.A2, sizeof b.A2, "Cl");
        b.mode = -1;
        b.max = 3.0f;
        b.show_poly = 1;
        SHCL = 1;
        show_axis = 1;
        load_data(2);
        std::vector<char> out(kScene.begin(), kScene.end());
        out.push_back('\0');
        ASSERT_EQ(save_data(out.data()), 0);

        static std::string arg = kScene;
        static char name[] = "toka";
        static char *argv[] = {name, &arg[0], nullptr};
        int argc = 2;
        toka_start(argc, argv);
        ASSERT_TRUE(pump_until([] { return start_TOKA == 1 && arg_openfile_ID == 0 && tw > 0; }, 10000));
        pump(300);
    }

    void SetUp() override
    {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
            if (std::getenv("CI")) FAIL() << "xdotool is missing (CI=true)";
            GTEST_SKIP() << "xdotool is missing";
        }
        ASSERT_EQ(start_TOKA, 1);
    }
};

TEST_F(TokaWindow, SelectClickPicksAnAtomDelHidesItEscRestoresAndF2SavesTheScene)
{
    int i, x, y;
    select_tool_over_front_atom(i, x, y);
    if (HasFatalFailure()) return;
    const Picture before = picture();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(point_into_graphics(x, y));
    ASSERT_TRUE(xdotool("click 1"));
    const bool picked = pump_until([] { return objNum == 1; }, 5000);
    pump(100);
    const std::string report = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(picked) << "no pick arrived";
    EXPECT_EQ(pick_obj[0], i + 1) << "the click picked another object";
    // The atom report names the atom on the console and in the status bar.
    const char *label = lAtom[m[i].site].label;
    EXPECT_NE(report.find(label), std::string::npos) << report;
    EXPECT_NE(std::strstr(infotext, label), nullptr) << infotext;
    const Picture highlighted = picture();
    EXPECT_GT(differing_pixels(before, highlighted), 20) << "the picked atom is not highlighted";

    int bonds_of_i = 0;
    for (int j = 0; j < nBonds; ++j) bonds_of_i += bAtom[j].a1 == i || bAtom[j].a2 == i;
    ASSERT_GT(bonds_of_i, 0);
    ASSERT_TRUE(xdotool("key Delete"));
    ASSERT_TRUE(pump_until([i] { return m[i].state == 'd'; }, 5000)) << "DEL did not hide the atom";
    for (int j = 0; j < nBonds; ++j) {
        if (bAtom[j].a1 == i || bAtom[j].a2 == i) {
            EXPECT_EQ(bAtom[j].state, 'd') << "bond " << j;
        }
    }
    const Picture hidden = picture();
    const unsigned char *a = before.at(x, y), *b = hidden.at(x, y);
    EXPECT_NE(std::memcmp(a, b, 3), 0) << "the hidden atom is still drawn at its place";

    ASSERT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(pump_until([i] { return m[i].state == 'y'; }, 5000)) << "ESC did not restore the atom";
    for (int j = 0; j < nBonds; ++j) EXPECT_EQ(bAtom[j].state, 'y') << "bond " << j;
    EXPECT_EQ(differing_pixels(before, picture()), 0) << "ESC does not give the picture back";

    // F2: the shown scene file is written again and read back.
    const int atoms = nXYZ, bonds = nBonds, sites = nAtom;
    std::vector<float> xyz;
    for (int t = 0; t < nAtom; ++t) xyz.insert(xyz.end(), {lAtom[t].x, lAtom[t].y, lAtom[t].z});
    ASSERT_EQ(std::remove(kScene.c_str()), 0);
    ASSERT_TRUE(point_into_graphics(5, 5));
    ASSERT_TRUE(xdotool("key F2"));
    ASSERT_TRUE(pump_until([] { return exists(kScene); }, 5000)) << "F2 wrote no scene file";
    pump(100);
    EXPECT_STREQ(FileName, kScene.c_str());
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(nAtom, sites);
    EXPECT_EQ(nXYZ, atoms);
    EXPECT_EQ(nBonds, bonds);
    for (int t = 0; t < nAtom && t < sites; ++t) {
        EXPECT_FLOAT_EQ(lAtom[t].x, xyz[3 * t]);
        EXPECT_FLOAT_EQ(lAtom[t].y, xyz[3 * t + 1]);
        EXPECT_FLOAT_EQ(lAtom[t].z, xyz[3 * t + 2]);
    }
    EXPECT_EQ(message_dialog_ID2, 0) << "an error box is open";
}

TEST_F(TokaWindow, CtrlClickOnAnAtomOpensDefineVectorForIt)
{
    ASSERT_EQ(spin_dialog_ID, 0);
    int i, x, y;
    select_tool_over_front_atom(i, x, y);
    if (HasFatalFailure()) return;
    const Picture before = picture();
    ASSERT_TRUE(point_into_graphics(x, y));
    ASSERT_TRUE(xdotool("keydown ctrl click 1 keyup ctrl"));
    ASSERT_TRUE(pump_until([] { return spin_dialog_ID == -1; }, 5000)) << "CTRL-click opened no Define Vector dialog";
    GLUI *dialog = window("Define Vector");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(get_spin_atom_num(), i);
    EXPECT_EQ(objNum, 1);

    // A plain click reports the atom and leaves the dialog as it is; a
    // second CTRL-click while it is open opens no other.
    ASSERT_TRUE(point_into_graphics(x, y));
    ASSERT_TRUE(xdotool("click 1"));
    pump(200);
    ASSERT_TRUE(xdotool("keydown ctrl click 1 keyup ctrl"));
    pump(300);
    EXPECT_EQ(get_spin_atom_num(), i);
    EXPECT_EQ(window("Define Vector"), dialog);

    // Show vector, Apply: the atom carries a vector and the picture shows it.
    EXPECT_EQ(m[i].has_spin, 0);
    const int spins = num_Spin;
    ASSERT_TRUE(set_show_vector(dialog, 1));
    ASSERT_TRUE(click_control(find(dialog, "Apply")));
    ASSERT_TRUE(pump_until([i] { return m[i].has_spin == 1; }, 5000)) << "Apply set no vector";
    EXPECT_EQ(num_Spin, spins + 1);
    // OK closes the dialog; the arrow through the atom changed the picture.
    ASSERT_TRUE(click_control(find(dialog, "OK")));
    ASSERT_TRUE(pump_until([] { return spin_dialog_ID == 0; }, 5000)) << "OK did not close the dialog";
    EXPECT_EQ(window("Define Vector"), nullptr);
    EXPECT_GT(differing_pixels(before, picture()), 20) << "no arrow drawn";
    EXPECT_TRUE(write_graphics_png((kWork + "/toka_vector.png").c_str()));

    // The vector removed again through the dialog, for the tests after this.
    ASSERT_TRUE(point_into_graphics(x, y));
    ASSERT_TRUE(xdotool("keydown ctrl click 1 keyup ctrl"));
    ASSERT_TRUE(pump_until([] { return spin_dialog_ID == -1; }, 5000));
    dialog = window("Define Vector");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(set_show_vector(dialog, 0));
    ASSERT_TRUE(click_control(find(dialog, "Apply")));
    ASSERT_TRUE(pump_until([i] { return m[i].has_spin == 0; }, 5000));
    EXPECT_EQ(num_Spin, spins);
    ASSERT_TRUE(click_control(find(dialog, "OK")));
    ASSERT_TRUE(pump_until([] { return spin_dialog_ID == 0; }, 5000));
    clear_selection();
}

TEST_F(TokaWindow, FiveModelStylesChosenInDialogDrawFiveDifferentPictures)
{
    const float *na = element_colour("Na");
    const float *cl = element_colour("Cl");
    ASSERT_TRUE(na && cl);
    static const char *const styles[5] = {"Ball-and-stick", "Space-filling", "Polyhedral", "Wire-frame", "Stick"};
    bonds_type = 1;  // two-colour bonds: the stick and wire-frame models show element colours too
    std::vector<Picture> pictures;
    // From the last style back to the first, so every click changes it.
    for (int k = 4; k >= 0; --k) {
        SCOPED_TRACE(styles[k]);
        ASSERT_TRUE(click_control(find(glui, styles[k])));
        ASSERT_TRUE(pump_until([k] { return model_mode == k; }, 5000)) << "the style was not chosen";
        Picture p = picture();
        ASSERT_GT(p.w, 0);
        EXPECT_TRUE(write_graphics_png((std::string(TOKA_GUI_WORK_DIR) + "/toka_style_" + std::to_string(k) + ".png").c_str()));
        EXPECT_GT(count_hue(p, na), 30) << "Na colour";
        EXPECT_GT(count_hue(p, cl), 30) << "Cl colour";
        pictures.push_back(p);
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GT(differing_pixels(pictures[i], pictures[j]), 100) << "styles " << 4 - i << " and " << 4 - j;
}

TEST_F(TokaWindow, AWindowShrunkBelowItsStatusBarKeepsTheView)
{
    glutSetWindow(main_window);
    const unsigned long xid = glXGetCurrentDrawable();
    const int w0 = tw, h0 = th;
    const float aspect = xy_aspect;
    const int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    ASSERT_TRUE(xdotool("windowsize --sync " + std::to_string(xid) + " " + std::to_string(width) + " 3"));
    ASSERT_TRUE(pump_until([] { glutSetWindow(main_window); return glutGet(GLUT_WINDOW_HEIGHT) == 3; }, 5000));
    pump(200);
    EXPECT_EQ(tw, w0);
    EXPECT_EQ(th, h0);
    EXPECT_FLOAT_EQ(xy_aspect, aspect);
    ASSERT_TRUE(xdotool("windowsize --sync " + std::to_string(xid) + " " + std::to_string(width) + " " +
                        std::to_string(height)));
    ASSERT_TRUE(pump_until([h0] { return th == h0; }, 5000));
    EXPECT_EQ(tw, w0);
    EXPECT_GT(picture().w, 0);
}

TEST_F(TokaWindow, ImageWritesThePictureAndTheChooserRefusesANameWithoutAType)
{
    // "shot.png" under "Type of files" names no picture type: the chooser
    // stays open, and Escape leaves it.
    const std::string png = kWork + "/shot.png";
    answer_chooser_later(png, {"Return", "Escape"});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(click_control(img_btn));
    pump(3000);  // the chooser closes with Escape after the refused Return
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("No file type for " + png), std::string::npos) << said;
    EXPECT_EQ(image_dialog_ID, 0) << "a picture type outside the table reached the Export Graphics dialog";
    EXPECT_EQ(window("Export Graphics"), nullptr);
    EXPECT_FALSE(exists(png));

    const std::string ppm = kWork + "/shot.ppm";
    std::remove(ppm.c_str());
    answer_chooser_later(ppm, {"Return"});
    ASSERT_TRUE(click_control(img_btn));
    ASSERT_TRUE(pump_until([] { return image_dialog_ID == -1; }, 10000)) << "Export Graphics did not open";
    EXPECT_EQ(img_format, 4);
    GLUI *dialog = window("Export Graphics");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(click(find(dialog, "Save")));
    ASSERT_TRUE(pump_until([] { return chk_image_ID == -1; }, 20000)) << "no result box";
    ASSERT_TRUE(exists(ppm));
    FILE *f = std::fopen(ppm.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int w = 0, h = 0, max = 0;
    EXPECT_EQ(std::fscanf(f, "P6 %d %d %d", &w, &h, &max), 3);
    std::fclose(f);
    EXPECT_EQ(w, tw);
    EXPECT_EQ(h, th);
    GLUI *box = window("Export Graphics");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(click(find(box, "OK")));
    EXPECT_TRUE(pump_until([] { return chk_image_ID == 0; }, 5000));
}

}  // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The tests' result is the exit status. The windows are closed by
    // freeglut's own exit handler: a glutExit here would close "Graphics"
    // while the program still runs, and that close ends the viewer with
    // status 0 whatever the tests found.
    return RUN_ALL_TESTS();
}

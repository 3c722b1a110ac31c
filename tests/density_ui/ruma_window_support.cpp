#include "ruma_window_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "glui_test.h"
#include "ruma_shell.h"
#include "trackball.h"

using namespace glui_test;

std::string work_dir()
{
    static std::string dir;
    if (dir.empty()) {
        char name[] = "/tmp/ruma_window_XXXXXX";
        const char *d = mkdtemp(name);
        dir = d ? std::string(d) + "/" : std::string("/tmp/");
    }
    return dir;
}

std::string example(bool two_sign)
{
    const std::string path = work_dir() + (two_sign ? "two_sign.dlt" : "nacl.dlt");
    const std::string cmd = std::string(SUITE_PYTHON) + " " + SOURCE_DIR + "/tools/gen_ruma_example.py " + path +
                            (two_sign ? " --two-sign" : "");
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
}

void use_test_installation()
{
    const std::string dir = work_dir();
    std::ifstream pal(std::string(TEST_DATA_DIR) + "palette.ini");
    std::ofstream(dir + "palette.ini") << pal.rdbuf();
    std::ofstream prefs(dir + "preferences_RUMA.ini");
    prefs << " 0.000  0.000  0.000\n 1.000  1.000  1.000\n 1.000  1.000  1.000\n 1.000  1.000  1.000\n"
             " 0  1.000\n 1\n 5.000\n 0\n640 20\n640 80\n880 80 400 400\n";
    for (int s = 0; s < 12; ++s) prefs << "880 560\n";
    prefs.close();
    setenv("SELKO", dir.c_str(), 1);
}

namespace {
std::vector<std::string> g_args;
std::vector<char *> g_argv;
}  // namespace

void start(const std::vector<std::string> &args)
{
    // The window system starts once per process: a second start would end
    // the program with status 0 while the remaining tests never ran.
    static bool started = false;
    if (started) {
        std::fprintf(stderr, "RUMA starts once per process: run one test at a time (--gtest_filter), as ctest does\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    started = true;
    use_test_installation();
    g_args = {"ruma"};
    g_args.insert(g_args.end(), args.begin(), args.end());
    g_argv.clear();
    for (std::string &a : g_args) g_argv.push_back(&a[0]);
    g_argv.push_back(nullptr);
    int argc = int(g_args.size());
    ruma_start(argc, g_argv.data());
    ASSERT_TRUE(pump_until([] { return start_RUMA != -1 && arg_openfile_ID == 0; }, 30000));
    pump(300);
}

bool load_done() { return start_RUMA == 1; }

GLUI_Control *control(GLUI *w, const char *label, int nth)
{
    GLUI_Control *c = w ? find(w, label, nth) : nullptr;
    EXPECT_NE(c, nullptr) << label;
    return c;
}

int export_result()
{
    int result = 0;
    pump_until(
        [&result] {
            if (chk_image_ID <= -2) result = chk_image_ID;
            return chk_image_ID == -1 && window("Export Graphics") != nullptr;
        },
        60000);
    return result;
}

void confirm_result_box()
{
    ASSERT_TRUE(click(control(window("Export Graphics"), "OK")));
    EXPECT_TRUE(pump_until([] { return chk_image_ID == 0; }, 5000));
}

void open_through_dialog(const std::string &name)
{
    ASSERT_TRUE(click(control(menu_glui, "Open")));
    ASSERT_TRUE(pump_until([] { return window("Open") != nullptr; }, 5000));
    GLUI *open = window("Open");
    ASSERT_TRUE(type_text(control(open, "File name :"), name.c_str(), false));
    ASSERT_TRUE(click(control(open, "OK")));
    pump(100);
}

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // A death test runs this program again, so its RUMA gets an X
    // connection of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The tests' result is the exit status. The windows are closed by
    // freeglut's own exit handler: a glutExit here would close "Graphics"
    // while the program still runs, and that close ends the viewer with
    // status 0 whatever the tests found.
    return RUN_ALL_TESTS();
}

void view_from_a_corner()
{
    float turn[16], tilt[16], view[16];
    const float y_axis[3] = {0, 1, 0}, x_axis[3] = {1, 0, 0};
    tb_rotation_matrix(35.0f, y_axis, turn);
    tb_rotation_matrix(25.0f, x_axis, tilt);
    tb_mult_matrix(tilt, turn, view);
    tbReset(view);
}

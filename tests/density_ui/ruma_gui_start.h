// Starting RUMA inside a window test: a private installation directory
// whose preferences put the windows where no other test's windows are, the
// example densities, and the control lookup the tests share.
#pragma once

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "density_grid.h"
#include "glui_test.h"
#include "ruma_shell.h"

namespace ruma_gui {

inline std::string work_dir()
{
    static std::string dir;
    if (dir.empty()) {
        char name[] = "/tmp/ruma_window_XXXXXX";
        const char *d = mkdtemp(name);
        dir = d ? std::string(d) + "/" : std::string("/tmp/");
    }
    return dir;
}

inline std::string example(bool two_sign)
{
    const std::string path = work_dir() + (two_sign ? "two_sign.dlt" : "nacl.dlt");
    const std::string cmd = std::string(SUITE_PYTHON) + " " + SOURCE_DIR + "/tools/gen_ruma_example.py " + path +
                            (two_sign ? " --two-sign" : "");
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
}

// An installation directory of its own: the shipped palette and preferences
// that put RUMA's windows where no other test's windows are.
inline void use_test_installation()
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

inline std::vector<std::string> g_args;
inline std::vector<char *> g_argv;

// Starts RUMA with `args` after the program name and runs its loop until the
// first timer tick has dealt with the command line.
inline void start(const std::vector<std::string> &args)
{
    use_test_installation();
    g_args = {"ruma"};
    g_args.insert(g_args.end(), args.begin(), args.end());
    g_argv.clear();
    for (std::string &a : g_args) g_argv.push_back(&a[0]);
    g_argv.push_back(nullptr);
    int argc = int(g_args.size());
    ruma_start(argc, g_argv.data());
    ASSERT_TRUE(glui_test::pump_until([] { return start_RUMA != -1 && arg_openfile_ID == 0; }, 30000));
    glui_test::pump(300);
}

inline GLUI_Control *control(GLUI *w, const char *label)
{
    GLUI_Control *c = w ? glui_test::find(w, label) : nullptr;
    EXPECT_NE(c, nullptr) << label;
    return c;
}

}  // namespace ruma_gui

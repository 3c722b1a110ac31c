#include "dialog_gui_support.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <string>
#include <vector>

#include "preferences_file.h"
#include "toka_shell.h"
#include "view_state.h"

void start_toka_on(const char *fixture)
{
    static std::string path;
    path = std::string(TEST_FIXTURES_DIR) + fixture;
    static char program[] = "toka";
    static char *argv[] = {program, path.data(), nullptr};
    int argc = 2;
    toka_start(argc, argv);
    // The dialogs open beside "Graphics", so neither covers the other.
    for (int s = 0; s < NUM_DIALOG_SLOTS; ++s) {
        dwp[s] = 740;
        dwp[NUM_DIALOG_SLOTS + s] = 60;
    }
    ASSERT_TRUE(glui_test::pump_until([] { return arg_openfile_ID == 0 && start_TOKA == 1; }, 10000))
        << "the structure " << path << " was not shown";
    glui_test::pump(100);
}

GLUI *wait_for_window(const char *title)
{
    GLUI *w = nullptr;
    glui_test::pump_until([&] { return (w = glui_test::window(title)) != nullptr; }, 3000);
    if (w != nullptr && !wait_for_timer_pass()) return nullptr;
    return w;
}

bool wait_for_flag(const int &flag, int value)
{
    return glui_test::pump_until([&] { return flag == value; }, 3000);
}

bool wait_for_timer_pass(int timeout_ms)
{
    // TOKA's timer is always armed, due at most 10 ms from now.
    return glui_test::pump_past_timers(10, timeout_ms);
}

GLUI_Control *control(GLUI *w, const char *label, int nth)
{
    GLUI_Control *c = w != nullptr ? glui_test::find(w, label, nth) : nullptr;
    EXPECT_NE(c, nullptr) << "no control '" << label << "'";
    return c;
}

void type_into(GLUI *w, const char *label, const char *text, int nth)
{
    GLUI_Control *c = control(w, label, nth);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(glui_test::type_text(c, text)) << label;
}

void press(GLUI *w, const char *label, int nth)
{
    GLUI_Control *c = control(w, label, nth);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(glui_test::click(c)) << label;
}

void graphics_mean(double rgb[3])
{
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    rgb[0] = rgb[1] = rgb[2] = 0.0;
    ASSERT_TRUE(read_graphics_pixels(pixels, w, h));
    const std::size_t n = static_cast<std::size_t>(w) * h;
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) rgb[c] += pixels[3 * i + c];
    for (int c = 0; c < 3; ++c) rgb[c] /= static_cast<double>(n) * 255.0;
}

// Test entry: TOKA starts GLUT itself in start_toka_on. GLUT is not shut
// down here: that would destroy TOKA's main windows, whose close ends the
// program with status 0 whatever the tests found.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

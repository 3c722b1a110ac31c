// The fixture of the Bonds, Search Bonds, Polyhedra, Unit Cell and Define
// Vector window tests: TOKA started once on a fixture, a structure shown as
// Open shows it, the dialogs opened through the dispatcher's commands and
// operated through the toolkit's test interface as a user would.
#pragma once

#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cstring>
#include <string>
#include <vector>

#include "bonds_dialog.h"
#include "define_vector_dialog.h"
#include "toka_file_commands.h"
#include "glui_test.h"
#include "model_globals.h"
#include "palette_window.h"
#include "pick_windows.h"
#include "polyhedral_style_window.h"
#include "preferences_file.h"
#include "rebuild_pipeline.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "dialog_gui_support.h"
#include "toka_shell.h"

using namespace glui_test;

// The palette window's "OK" at its default size.
constexpr int kPaletteOkX = 300, kPaletteOkY = 210;

class PropertyDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_toka_on("cif/rutile.cif"); }

    void SetUp() override
    {
        for (int s = 0; s < NUM_DIALOG_SLOTS; ++s) {
            dwp[s] = 760;
            dwp[NUM_DIALOG_SLOTS + s] = 60;
        }
    }

    void TearDown() override
    {
        check_Dialog_ID();
        pump(50);
        EXPECT_FALSE(pick_window_open());
    }

    // Reads a structure as Open does and shows it. `bonds` adds one
    // specification A1-A2 up to `max` Å.
    static void show(const char *file, const char *a1 = nullptr, const char *a2 = nullptr, float max = 0.0f)
    {
        std::string path = std::string(TEST_FIXTURES_DIR) + file;
        ASSERT_NE(read_structure_file(3, path.c_str(), 0), -1) << file;
        if (a1) {
            bond_sNum = 1;
            bondsinitag &b = bini[0];
            std::snprintf(b.A1, sizeof b.A1, "%s", a1);
            std::snprintf(b.A2, sizeof b.A2, "%s", a2);
            b.mode = 0;
            b.max = max;
            b.min = 0.0f;
            b.beyond = 0;
            b.show_poly = 1;
        }
        show_read_structure();
        pump(50);
    }

    static void press(GLUI *w, const char *label, int nth = 0)
    {
        GLUI_Control *c = find(w, label, nth);
        ASSERT_NE(c, nullptr) << label;
        ASSERT_TRUE(click(c)) << label;
    }

    static void type(GLUI *w, const char *label, const char *text, int nth = 0)
    {
        GLUI_Control *c = find(w, label, nth);
        ASSERT_NE(c, nullptr) << label;
        ASSERT_TRUE(type_text(c, text)) << label;
    }

    static bool enabled(GLUI *w, const char *label, int nth = 0)
    {
        GLUI_Control *c = find(w, label, nth);
        EXPECT_NE(c, nullptr) << label;
        return c != nullptr && c->enabled();
    }

    static int ival(GLUI *w, const char *label, int nth = 0)
    {
        GLUI_Control *c = find(w, label, nth);
        EXPECT_NE(c, nullptr) << label;
        return c ? c->get_int_val() : -12345;
    }

    // The value of the radio group that holds the button `label`.
    static int radio_choice(GLUI *w, const char *label)
    {
        auto *b = dynamic_cast<GLUI_RadioButton *>(find(w, label));
        EXPECT_NE(b, nullptr) << label;
        return b ? b->group()->get_int_val() : -12345;
    }

    static std::string text(GLUI *w, const char *label, int nth = 0)
    {
        GLUI_Control *c = find(w, label, nth);
        EXPECT_NE(c, nullptr) << label;
        return c ? std::string(c->get_text()) : std::string("?");
    }

    // Lets the timer handle what the dialog reported before the checks.
    static void tick() { ASSERT_TRUE(wait_for_timer_pass()) << "the 10 ms timer made no pass"; }

    // Waits for the palette the dialog asked for, picks cyan (hue 180 at the
    // top of the field, lightness 0.5) and presses its "OK".
    static void pick_cyan_in_palette()
    {
        ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 2000));
        const int win = glutGetWindow();
        glutSetWindow(win);
        palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 115, 1);
        palette_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 115, 1);
        palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 245, 115);
        palette_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 245, 115);
        palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, kPaletteOkX, kPaletteOkY);
        ASSERT_TRUE(pump_until([] { return color_dialog_ID == 0; }, 2000));
    }

    // Pixels of the graphics window that are cyan: green and blue well above
    // red and close to each other.
    static int cyan_pixels()
    {
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(read_graphics_pixels(rgb, w, h));
        int n = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
            const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
            if (g > r + 60 && b > r + 60 && std::abs(g - b) < 25) ++n;
        }
        return n;
    }

    static GLUI *open_window(int command, const char *title)
    {
        qarvel_control(command);
        return window(title);
    }

    // A picture of the dialog in the build tree, to look at.
    static void keep_picture(GLUI *w, const char *name)
    {
        int width = 0, height = 0;
        const std::vector<unsigned char> rgb = screenshot(w, &width, &height);
        EXPECT_TRUE(write_ppm(std::string(name) + ".ppm", rgb, width, height));
    }
};


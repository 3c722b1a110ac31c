// RUMA's Preferences dialog under the X server, operated through the
// toolkit's test interface: the two sets and their buttons, the compass
// boxes, OK applying the current set until the next data set, "Save" and
// "Save as default" writing the preferences file that the reader reads
// back to the same values, the window and dialog positions stored only when
// asked, and a file that cannot be written. Each test starts its own RUMA
// in an installation directory of its own.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "density_grid.h"
#include "density_settings.h"
#include "glui_test.h"
#include "ruma_preferences_dialog.h"
#include "ruma_shell.h"
#include "ruma_window_support.h"
#include "window_picture.h"

using namespace glui_test;

namespace {

const std::string kShots = WINDOW_SHOT_DIR;

std::string preferences_path() { return work_dir() + "preferences_RUMA.ini"; }

std::vector<std::string> file_lines(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

GLUI *open_preferences()
{
    EXPECT_TRUE(click(control(menu_glui, "Preferences")));
    EXPECT_TRUE(pump_until([] { return window("Preferences") != nullptr; }, 5000));
    return window("Preferences");
}

bool wait_for_flag(int value)
{
    return pump_until([value] { return preferences_dialog_ID == value; }, 5000);
}

void type_into(GLUI *w, const char *label, const char *text, int nth = 0)
{
    ASSERT_TRUE(type_text(control(w, label, nth), text));
}

int spinner(GLUI *w, const char *label, int nth = 0)
{
    GLUI_Control *c = control(w, label, nth);
    return c ? c->get_int_val() : -1;
}

// The background (nth 0) or cell (nth 1) colour as the spinners show it.
void expect_spinners(GLUI *w, int nth, int r, int g, int b)
{
    EXPECT_EQ(spinner(w, "Red (%): ", nth), r);
    EXPECT_EQ(spinner(w, "Green (%): ", nth), g);
    EXPECT_EQ(spinner(w, "Blue (%): ", nth), b);
}

}  // namespace

TEST(RumaPreferences, TheSetsTheirButtonsAndTheCompassBoxes)
{
    start({});
    ASSERT_TRUE(click(control(menu_glui, "Preferences")));
    pump(100);
    EXPECT_EQ(window("Preferences"), nullptr) << "Preferences waits for a data set";
    open_through_dialog(example(false));
    ASSERT_TRUE(pump_until(load_done, 20000));

    show_axis = 2;
    BKCL[0] = 0.999f;
    BKCL2D[1] = 0.25f;
    GLUI *w = open_preferences();
    ASSERT_NE(w, nullptr);
    int width = 0, height = 0;
    const std::vector<unsigned char> picture = screenshot(w, &width, &height);
    EXPECT_TRUE(write_ppm(kShots + "/preferences_dialog.ppm", picture, width, height));
    EXPECT_EQ(preferences_dialog_ID, -1);

    // The current set, the graphics background: 0.999 shows as 99.
    expect_spinners(w, 0, 99, 0, 0);
    EXPECT_TRUE(control(w, "Restore default settings")->enabled());
    EXPECT_NE(find(w, "Save as default"), nullptr);
    // Compass 2: the compass without labels; switched off, no labels box.
    EXPECT_EQ(control(w, "Show compass")->get_int_val(), 1);
    EXPECT_EQ(control(w, "Show axis labels")->get_int_val(), 0);
    EXPECT_TRUE(control(w, "Show axis labels")->enabled());
    ASSERT_TRUE(click(control(w, "Show compass")));
    EXPECT_FALSE(control(w, "Show axis labels")->enabled());
    EXPECT_EQ(preferences_set(1).compass, 0);

    // The colour controls follow the chosen window; 50 % is 0.5.
    ASSERT_TRUE(click(control(w, "2D Map Window")));
    expect_spinners(w, 0, 100, 25, 100);
    type_into(w, "Red (%): ", "50");
    EXPECT_FLOAT_EQ(preferences_set(1).background[1][0], 0.5f);
    EXPECT_FLOAT_EQ(BKCL2D[0], 1.0f) << "nothing is applied before OK or Save";
    type_into(w, "Width:", "2.5");
    type_into(w, "Green (%): ", "20", 1);
    EXPECT_FLOAT_EQ(preferences_set(1).cell_width, 2.5f);
    EXPECT_FLOAT_EQ(preferences_set(1).cell_colour[1], 0.2f);

    // The default set: no Restore, and the second button saves it.
    ASSERT_TRUE(click(control(w, "Show default settings")));
    EXPECT_FALSE(control(w, "Restore default settings")->enabled());
    EXPECT_NE(find(w, "Save"), nullptr);
    EXPECT_EQ(find(w, "Save as default"), nullptr);
    expect_spinners(w, 0, 100, 100, 100);  // def_BKCL2D of the file
    expect_spinners(w, 1, 100, 100, 100);
    EXPECT_EQ(control(w, "Show compass")->get_int_val(), 1);
    EXPECT_EQ(control(w, "Show axis labels")->get_int_val(), 1);
    EXPECT_TRUE(control(w, "Show axis labels")->enabled());

    // Restore gives the current set the default colours and width, not the
    // compass.
    ASSERT_TRUE(click(control(w, "Show current settings")));
    EXPECT_NE(find(w, "Save as default"), nullptr);
    EXPECT_FLOAT_EQ(control(w, "Width:")->get_float_val(), 2.5f);
    ASSERT_TRUE(click(control(w, "Restore default settings")));
    expect_spinners(w, 0, 100, 100, 100);
    EXPECT_FLOAT_EQ(control(w, "Width:")->get_float_val(), def_unit_cell_width);
    EXPECT_FLOAT_EQ(preferences_set(1).background[0][0], def_BKCL[0]);
    EXPECT_FLOAT_EQ(preferences_set(1).cell_colour[1], def_unit_cell_color[1]);
    EXPECT_EQ(control(w, "Show compass")->get_int_val(), 0);
    EXPECT_EQ(preferences_set(1).compass, 0);
}

TEST(RumaPreferences, OkAppliesTheCurrentSetUntilTheNextDataSet)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    const std::vector<std::string> file_before = file_lines(preferences_path());
    GLUI *w = open_preferences();
    ASSERT_NE(w, nullptr);
    type_into(w, "Red (%): ", "100");
    type_into(w, "Rotation step: ", "12.5");
    ASSERT_TRUE(choose_item(control(w, "Default ext.: "), "cube"));
    ASSERT_TRUE(click(control(w, "Show axis labels")));
    EXPECT_NE(stepw_angle, 12.5f) << "only OK or Save take the rotation step";
    ASSERT_TRUE(click(control(w, "OK")));
    ASSERT_TRUE(wait_for_flag(0));
    EXPECT_EQ(window("Preferences"), nullptr);
    EXPECT_FLOAT_EQ(BKCL[0], 1.0f);
    EXPECT_FLOAT_EQ(stepw_angle, 12.5f);
    EXPECT_EQ(def_file_format_ID, 2);
    EXPECT_EQ(show_axis, 2);
    EXPECT_FLOAT_EQ(def_BKCL[0], 0.0f) << "OK leaves the defaults";
    EXPECT_EQ(file_lines(preferences_path()), file_before) << "OK writes no file";
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(read_window_pixels(main_window, RUMA_Display, rgb, width, height));
    long red = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] > 200 && rgb[i + 1] < 60 && rgb[i + 2] < 60) ++red;
    EXPECT_GT(red, long(rgb.size() / 3 / 2)) << "the background is red";

    // The Open dialog preselects the default format that OK set; the next
    // data set, a DELTO file, is opened with its own format and starts from
    // the defaults again.
    ASSERT_TRUE(click(control(menu_glui, "Open")));
    ASSERT_TRUE(pump_until([] { return window("Open") != nullptr; }, 5000));
    GLUI *open = window("Open");
    EXPECT_EQ(control(open, "    Format :")->get_int_val(), 2);
    ASSERT_TRUE(type_text(control(open, "File name :"), example(true).c_str(), false));
    ASSERT_TRUE(choose_item_id(control(open, "    Format :"), 0));
    ASSERT_TRUE(click(control(open, "OK")));
    ASSERT_TRUE(pump_until([] { return load_done() && DELC_ID != 0; }, 20000));
    EXPECT_FLOAT_EQ(BKCL[0], 0.0f);
    EXPECT_FLOAT_EQ(stepw_angle, 5.0f);
    EXPECT_EQ(show_axis, 1);
}

TEST(RumaPreferences, SaveWritesTheFileThatIsReadBackAndKeepsUnsavedPositions)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    const std::vector<std::string> read_at_start = file_lines(preferences_path());
    ASSERT_EQ(read_at_start.size(), 23u);
    GLUI *w = open_preferences();
    ASSERT_NE(w, nullptr);
    // Edits of the default set.
    ASSERT_TRUE(click(control(w, "Show default settings")));
    ASSERT_TRUE(click(control(w, "Bird's-Eye View Window")));
    type_into(w, "Blue (%): ", "40");
    type_into(w, "Red (%): ", "30", 1);
    type_into(w, "Width:", "2");
    ASSERT_TRUE(click(control(w, "Show axis labels")));
    type_into(w, "Rotation step: ", "7.5");
    ASSERT_TRUE(choose_item(control(w, "Default ext.: "), "xsf"));
    ASSERT_TRUE(click(control(w, "Save bar/window positions")));
    // A dialog that has moved since the start.
    dwp[SLOT_INFO] = 123;
    dwp[NUM_DIALOG_SLOTS + SLOT_INFO] = 45;
    const float live_bird[3] = {BKCL3D[0], BKCL3D[1], BKCL3D[2]}, live_cell = unit_cell_color[0];

    ASSERT_TRUE(click(control(w, "Save")));
    ASSERT_TRUE(wait_for_flag(-1));
    EXPECT_NE(window("Preferences"), nullptr) << "the dialog stays open";
    EXPECT_EQ(save_pos_ID, 1);
    // The current set is applied again, unchanged.
    EXPECT_FLOAT_EQ(BKCL3D[2], live_bird[2]);
    EXPECT_FLOAT_EQ(unit_cell_color[0], live_cell);
    EXPECT_FLOAT_EQ(stepw_angle, 7.5f);

    std::vector<std::string> lines = file_lines(preferences_path());
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[2], " 1.000  1.000  0.400");
    EXPECT_EQ(lines[3], " 0.300  1.000  1.000");
    EXPECT_EQ(lines[4], " 0  2.000");
    EXPECT_EQ(lines[5], " 2");
    EXPECT_EQ(lines[6], " 7.500");
    EXPECT_EQ(lines[7], " 8");
    // The windows where they are now.
    glutSetWindow(main_window);
    EXPECT_EQ(lines[10], std::to_string(glutGet(GLUT_WINDOW_X)) + " " + std::to_string(glutGet(GLUT_WINDOW_Y)) +
                             " " + std::to_string(glutGet(GLUT_WINDOW_WIDTH)) + " " +
                             std::to_string(glutGet(GLUT_WINDOW_HEIGHT)));
    glutSetWindow(menu_glui->get_glut_window_id());
    EXPECT_EQ(lines[8], std::to_string(glutGet(GLUT_WINDOW_X)) + " " + std::to_string(glutGet(GLUT_WINDOW_Y)));
    // "Save dialog box positions" unchecked: the twelve lines as read.
    for (int s = 11; s < 23; ++s) EXPECT_EQ(lines[s], read_at_start[s]) << "line " << s + 1;

    // The next start reads back what was saved.
    const float saved_bird = def_BKCL3D[2], saved_cell = def_unit_cell_color[0];
    def_BKCL3D[2] = def_unit_cell_color[0] = def_unit_cell_width = def_stepw_angle = 0.0f;
    def_show_axis = def_file_format_ID = 0;
    ASSERT_EQ(read_preferences_file(preferences_path().c_str()), 23);
    EXPECT_FLOAT_EQ(def_BKCL3D[2], saved_bird);
    EXPECT_FLOAT_EQ(def_BKCL3D[2], 0.4f);
    EXPECT_FLOAT_EQ(def_unit_cell_color[0], saved_cell);
    EXPECT_FLOAT_EQ(def_unit_cell_width, 2.0f);
    EXPECT_EQ(def_show_axis, 2);
    EXPECT_FLOAT_EQ(def_stepw_angle, 7.5f);
    EXPECT_EQ(def_file_format_ID, 8);
    EXPECT_EQ(dwp[SLOT_INFO], 880) << "the reader sets the positions in use too";
    dwp[SLOT_INFO] = 123;
    dwp[NUM_DIALOG_SLOTS + SLOT_INFO] = 45;

    // "Save as default" with the current set shown: its colours and width
    // become the defaults (not its compass), and the dialog positions are
    // stored when asked.
    ASSERT_TRUE(click(control(w, "Show current settings")));
    ASSERT_TRUE(click(control(w, "Save dialog box positions")));
    ASSERT_TRUE(click(control(w, "Save as default")));
    ASSERT_TRUE(wait_for_flag(-1));
    lines = file_lines(preferences_path());
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[2], " 1.000  1.000  1.000");
    EXPECT_EQ(lines[4], " 0  1.000");
    EXPECT_EQ(lines[5], " 2");
    EXPECT_EQ(lines[11 + SLOT_INFO], "123 45");
    EXPECT_EQ(lines[11 + SLOT_ABOUT], read_at_start[11 + SLOT_ABOUT]);
    ASSERT_TRUE(click(control(w, "OK")));
    ASSERT_TRUE(wait_for_flag(0));
    EXPECT_EQ(save_pos_ID, 0) << "the save boxes hold for one save";
    EXPECT_EQ(save_dpos_ID, 0);
}

TEST(RumaPreferences, AFileThatCannotBeWrittenIsReported)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    std::snprintf(progvar, sizeof progvar, "%s", (work_dir() + "no_such_folder/").c_str());
    GLUI *w = open_preferences();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(click(control(w, "Save as default")));
    ASSERT_TRUE(pump_until([] { return window("RUMA message") != nullptr; }, 5000));
    EXPECT_NE(find(window("RUMA message"), "Error during writing data to the file:"), nullptr);
    EXPECT_EQ(preferences_dialog_ID, -1);
    EXPECT_NE(window("Preferences"), nullptr);
}

// The Preferences dialog on rock salt: the compass mapping, the two columns
// and their buttons, OK applying the current column, and "Save as default"
// writing the preferences file that the next start reads back to the same
// values. The installation directory is moved into the test's folder so
// that the bundled file stays as it is.
#include <cstdio>
#include <cstring>
#include <string>

#include "dialog_gui_support.h"
#include "preferences_dialog.h"
#include "preferences_file.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "toka_shell.h"

namespace {

using namespace glui_test;

class Preferences : public ::testing::Test {
protected:
    // Besides moving progvar, this removes a preferences file left by an earlier run.
    // OkAppliesTheCurrentColumn expects none to exist, so it also has to run before the test that
    // saves one.
    static void SetUpTestSuite()
    {
        start_toka_on("cif/nacl.cif");
        std::snprintf(progvar, sizeof progvar, "%s", "./");
        std::remove("./preferences_TOKA.ini");
    }
    static GLUI *open_dialog()
    {
        qarvel_control(91);
        return wait_for_window("Preferences");
    }
};

// A plain test without the fixture, since the mapping needs no window. Each mode goes to the two
// flags and back: mode 2, for example, gives compass 1 and labels 0, and these give 2 again.
TEST(PreferencesCompass, ModesAndCheckBoxes)
{
    struct Case {
        int mode, compass, labels;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 0}};
    for (const Case &c : cases) {
        // Neither -1 is an expected value, so a flag that is left unwritten shows up.
        int compass = -1, labels = -1;
        compass_flags(c.mode, compass, labels);
        EXPECT_EQ(compass, c.compass) << c.mode;
        EXPECT_EQ(labels, c.labels) << c.mode;
        EXPECT_EQ(compass_mode(c.compass, c.labels), c.mode);
    }
    EXPECT_EQ(compass_mode(0, 1), 0) << "no compass whatever the labels box says";
}

TEST_F(Preferences, ColumnsAndTheirButtons)
{
    GLUI *w = open_dialog();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(control(w, "Restore default settings")->enabled());
    EXPECT_NE(find(w, "Save as default"), nullptr);
    EXPECT_EQ(control(w, "Atom stacks:")->get_int_val(), atoms_stack) << "the current column";
    // Values are held to what the drawing can use.
    type_into(w, "Atom stacks:", "0");
    // Slot 1 holds the current column and slot 0 the defaults. An entry out of range is moved to
    // the nearest limit: 0 stacks become 1, 99 slices become 50.
    EXPECT_EQ(preferences_slot(1).tess[0], 1);
    type_into(w, "Bond slices:", "99");
    EXPECT_EQ(preferences_slot(1).tess[5], 50);
    // Restore puts the defaults into the current column.
    press(w, "Restore default settings");
    EXPECT_EQ(control(w, "Atom stacks:")->get_int_val(), def_atom_s_stick);
    EXPECT_EQ(preferences_slot(1).tess[5], def_bond_s_slice);
    // Switching the column also changes the buttons: there is nothing to restore in the defaults
    // themselves, and "Save as default" becomes plain "Save".
    press(w, "Show default settings");
    EXPECT_FALSE(control(w, "Restore default settings")->enabled());
    EXPECT_NE(find(w, "Save"), nullptr);
    EXPECT_EQ(find(w, "Save as default"), nullptr);
    EXPECT_EQ(control(w, "Atom stacks:")->get_int_val(), def_atom_s_stick);
    // Polyhedra: outline colour, opacity shown as whole percent.
    press(w, "Polyhedra");
    EXPECT_NE(find(w, "Color (outline)"), nullptr);
    EXPECT_TRUE(control(w, "Opacity (%): ")->enabled());
    EXPECT_FALSE(control(w, "Stick: ")->enabled());
    press(w, "Bonds");
    // The chosen object decides which fields are usable: the stick radius belongs to bonds, the
    // opacity to polyhedra.
    EXPECT_TRUE(control(w, "Stick: ")->enabled());
    EXPECT_FALSE(control(w, "Opacity (%): ")->enabled());
    type_into(w, "Stick: ", "0.35");
    // The default column is still shown, so the radius goes to slot 0.
    EXPECT_FLOAT_EQ(preferences_slot(0).radius[1], 0.35f);
    EXPECT_FLOAT_EQ(preferences_slot(0).radius[0], def_bond_rad[0]) << "only the stick radius";
    EXPECT_FLOAT_EQ(preferences_slot(1).radius[1], bRadii[1]) << "only the shown column";
    wm_close(w);
    ASSERT_TRUE(wait_for_flag(preferences_dialog_ID, 0));
    // The slots are the dialog's working copy. Closing without OK or Save must leave the default
    // itself as it was.
    EXPECT_NE(def_bond_rad[1], 0.35f) << "a window-manager close applies nothing";
}

TEST_F(Preferences, OkAppliesTheCurrentColumn)
{
    GLUI *w = open_dialog();
    ASSERT_NE(w, nullptr);
    type_into(w, "Red (%): ", "100");
    // The blank before "Green" and "Blue" belongs to the labels of this dialog.
    type_into(w, " Green (%): ", "0");
    type_into(w, " Blue (%): ", "0");
    type_into(w, "Rotation step: ", "12.5");
    EXPECT_NE(stepw_angle, 12.5f) << "only OK or Save take the rotation step";
    press(w, "OK");
    ASSERT_TRUE(wait_for_flag(preferences_dialog_ID, 0));
    EXPECT_FLOAT_EQ(BKCL[0], 1.0f);
    EXPECT_FLOAT_EQ(BKCL[1], 0.0f);
    // The fog takes the background's colour, so that distant parts fade into it.
    EXPECT_FLOAT_EQ(fog_color[0], 1.0f);
    EXPECT_FLOAT_EQ(fog_color[3], 0.0f);
    EXPECT_FLOAT_EQ(stepw_angle, 12.5f);
    double mean[3];
    graphics_mean(mean);
    // The mean runs over the whole picture, atoms included, so the limits are wide: a red
    // background has to dominate it, not fill it.
    EXPECT_GT(mean[0], 0.6);
    EXPECT_LT(mean[1], 0.4);
    std::FILE *f = std::fopen("./preferences_TOKA.ini", "r");
    EXPECT_EQ(f, nullptr) << "OK writes no file";
    if (f) std::fclose(f);
}

TEST_F(Preferences, SaveAsDefaultWritesWhatTheNextStartReads)
{
    GLUI *w = open_dialog();
    ASSERT_NE(w, nullptr);
    // The default column has to be shown before typing, or the entries would go to the current
    // one.
    press(w, "Show default settings");
    type_into(w, "Atom stacks:", "21");
    // The last argument picks the second field of this label, which ends up in def_bond_o_slice.
    type_into(w, "Bond slices:", "9", 1);  // the picture column's
    press(w, "Lattice plane");
    type_into(w, "Line width: ", "2.5");
    type_into(w, "Opacity (%): ", "55");
    type_into(w, " Blue (%): ", "40");
    press(w, "Show compass");
    type_into(w, "Max. distance: ", "2.75");
    type_into(w, "Rotation step: ", "7.5");
    press(w, "Save");
    // Save sets the ID to -1, not to the 0 of a closed dialog.
    ASSERT_TRUE(wait_for_flag(preferences_dialog_ID, -1));
    EXPECT_NE(window("Preferences"), nullptr) << "the dialog stays open";
    EXPECT_EQ(def_atom_s_stick, 21);
    // The next start: values cleared, then the file read.
    def_atom_s_stick = def_bond_o_slice = 0;
    def_hkl_line_width = def_hkl_tran = def_hkl_color[2] = 0.0f;
    // 5 is none of the compass modes 0 to 2, so the 0 expected after loading can come from the
    // file alone.
    def_show_axis = 5;
    def_mol_bond = stepw_angle = 0.0f;
    ASSERT_TRUE(load_default_pref()) << "the file was written";
    EXPECT_EQ(def_atom_s_stick, 21);
    EXPECT_EQ(def_bond_o_slice, 9);
    EXPECT_FLOAT_EQ(def_hkl_line_width, 2.5f);
    EXPECT_FLOAT_EQ(def_hkl_tran, 0.55f);
    EXPECT_FLOAT_EQ(def_hkl_color[2], 0.4f);
    EXPECT_EQ(def_show_axis, 0);
    EXPECT_FLOAT_EQ(def_mol_bond, 2.75f);
    EXPECT_FLOAT_EQ(stepw_angle, 7.5f);
    press(w, "OK");
    ASSERT_TRUE(wait_for_flag(preferences_dialog_ID, 0));
    // The defaults take effect with the next structure.
    init_data_settings1();
    // Saving changed the defaults; the working values take them over when the settings are
    // initialised for a structure.
    EXPECT_EQ(atoms_stack, 21);
    EXPECT_FLOAT_EQ(hkl_trans, 0.55f);
}

}  // namespace

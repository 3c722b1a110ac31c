// The General dialog on rock salt: the percent mappings, materials per
// object class, light, background (a pixel check), projection, compass,
// radius set and depth cue, each applied as soon as it is changed.
#include <cstring>

#include "dialog_gui_support.h"
#include "dialog_support.h"
#include "general_dialog.h"
#include "model_globals.h"
#include "scene_settings.h"
#include "toka_shell.h"
#include "toka_view_calls.h"

namespace {

using namespace glui_test;

// The tests share one running TOKA, started once for the suite, but each opens and closes the
// dialog itself. Nothing here resets the settings, so a value a test types stays unless that test
// puts it back.
class General : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_toka_on("cif/nacl.cif"); }
    void SetUp() override
    {
        qarvel_control(10);
        w = wait_for_window("General");
        ASSERT_NE(w, nullptr);
    }
    // Runs also when SetUp failed, where w may be null, or when a test has closed the dialog.
    // Looking the window up first keeps the press off a missing one.
    void TearDown() override
    {
        if (window("General") != nullptr) press(w, "OK");
        EXPECT_TRUE(wait_for_flag(general_prop_dialog_ID, 0));
    }
    GLUI *w = nullptr;
};

TEST(GeneralMappings, ShininessAndDepthCue)
{
    EXPECT_EQ(shininess_percent(128.0f), 100);
    // 100 x 100 / 128 is 78.125, cut to 78.
    EXPECT_EQ(shininess_percent(100.0f), 78);
    EXPECT_FLOAT_EQ(shininess_of_percent(100), 128.0f);
    EXPECT_FLOAT_EQ(shininess_of_percent(50), 64.0f);
    EXPECT_FLOAT_EQ(shininess_of_percent(33), 42.0f);  // 33 x 128 / 100 in integers
    // The scale begins at 1 percent, not 0: 1 stands for a fog of 1.0 and 100 for 1.5.
    EXPECT_FLOAT_EQ(fog_of_percent(1), 1.0f);
    EXPECT_FLOAT_EQ(fog_of_percent(100), 1.5f);
    EXPECT_EQ(fog_percent(1.25f), 50);
    EXPECT_EQ(fog_percent(1.5f), 100);
    // What a spinner stores it shows again.
    for (int p = 1; p <= 100; ++p) EXPECT_EQ(fog_percent(fog_of_percent(p)), p);
}

TEST(GeneralMappings, PercentagesOfColours)
{
    // 55.5 percent is cut to 55, not rounded to 56.
    EXPECT_EQ(percent_of(0.555f), 55);
    EXPECT_EQ(percent_of(1.0f), 100);
    EXPECT_EQ(percent_of(0.0f), 0);
    // 0.01f lies slightly below 0.01, so a careless cut of the product could show one percent less
    // than was typed.
    for (int v = 0; v <= 100; ++v) EXPECT_EQ(percent_of(v * 0.01f), v) << "a typed " << v;
}

TEST_F(General, MaterialsChangeOnlyTheChosenClass)
{
    float atom_specular[4];
    // Atoms and bonds share the same input fields, so the atoms' values are kept to prove that
    // typing for bonds leaves them alone.
    std::memcpy(atom_specular, m_atom_specular, sizeof atom_specular);
    ASSERT_TRUE(choose_item(control(w, "Objects: "), "Bonds"));
    type_into(w, "Specular (%): ", "40");
    type_into(w, "Shininess (%): ", "50");
    // The ID is awaited as -1 before the globals are read, and as 0 after the dialog is closed.
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_FLOAT_EQ(m_bond_specular[0], 0.4f);
    EXPECT_FLOAT_EQ(m_bond_specular[2], 0.4f);
    EXPECT_FLOAT_EQ(m_bond_shininess, 64.0f);
    EXPECT_EQ(std::memcmp(atom_specular, m_atom_specular, sizeof atom_specular), 0);
    ASSERT_TRUE(choose_item(control(w, "Objects: "), "Atoms"));
    ASSERT_TRUE(wait_for_timer_pass());
    // Choosing another class must reload the fields from that class: they now show the atoms'
    // values, not the 40 and 50 typed for bonds.
    EXPECT_EQ(control(w, "Specular (%): ")->get_int_val(), static_cast<int>(m_atom_specular[0] * 100));
    EXPECT_EQ(control(w, "Shininess (%): ")->get_int_val(), static_cast<int>(m_atom_shininess * 100 / 128));
}

TEST_F(General, LightLevels)
{
    type_into(w, "Ambient (%): ", "30", 1);  // the second "Ambient (%): " is the light's
    type_into(w, "Diffuse (%): ", "90", 1);
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_FLOAT_EQ(l_ambient[1], 0.3f);
    EXPECT_FLOAT_EQ(l_diffuse[2], 0.9f);
    EXPECT_FLOAT_EQ(l_diffuse[3], 1.0f) << "alpha keeps its value";
}

TEST_F(General, BackgroundShowsAtOnce)
{
    type_into(w, "Red (%): ", "100");
    type_into(w, "Green (%): ", "0");
    type_into(w, "Blue (%): ", "0");
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_FLOAT_EQ(BKCL[0], 1.0f);
    EXPECT_FLOAT_EQ(BKCL[1], 0.0f);
    EXPECT_FLOAT_EQ(fog_color[3], 0.0f);
    // The globals alone would not show a redraw, so the mean colour of the window is read too. The
    // limits are loose because the structure covers part of the background.
    double mean[3];
    graphics_mean(mean);
    EXPECT_GT(mean[0], 0.6) << "a red background";
    EXPECT_LT(mean[1], 0.4);
    // Red is still at 100, so raising the other two gives white and leaves a white background for
    // the next test.
    for (const char *c : {"Green (%): ", "Blue (%): "}) type_into(w, c, "100");
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    graphics_mean(mean);
    EXPECT_GT(mean[1], 0.6) << "white again";
}

TEST_F(General, ProjectionCompassRadiiAndDepthCue)
{
    press(w, "Parallel");
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_EQ(projection_type, 1);
    EXPECT_FALSE(control(w, "Accentuation: ")->enabled());
    press(w, "Perspective");
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_EQ(projection_type, 0);
    EXPECT_TRUE(control(w, "Accentuation: ")->enabled());

    // show_axis has three states: 0 hidden, 1 with labels, 2 without. The presses are toggles, so
    // this sequence needs a compass with labels at the start; it goes 0, then 2, then back to 1.
    press(w, "Show compass");
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_EQ(show_axis, 0);
    EXPECT_FALSE(control(w, "Show axis labels")->enabled());
    press(w, "Show compass");
    press(w, "Show axis labels");
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_EQ(show_axis, 2) << "compass without labels";
    press(w, "Show axis labels");
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_EQ(show_axis, 1);

    // The radius is kept so that the switch to Ionic and back can be checked without naming a
    // value from the element table.
    const float atomic = lAtom[0].radius;
    ASSERT_TRUE(choose_item(control(w, "Radii: "), "Ionic"));
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_EQ(radii_type, 1);
    EXPECT_NE(lAtom[0].radius, atomic);
    ASSERT_TRUE(choose_item(control(w, "Radii: "), "Atomic"));
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_FLOAT_EQ(lAtom[0].radius, atomic);

    type_into(w, "Depth-cueing (%): ", "1");
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_FLOAT_EQ(fog, 1.0f);
    type_into(w, "Depth-cueing (%): ", "100");
    ASSERT_TRUE(wait_for_flag(general_prop_dialog_ID, -1));
    EXPECT_FLOAT_EQ(fog, 1.5f);
}

}  // namespace

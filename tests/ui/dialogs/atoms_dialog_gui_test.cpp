// The Atoms dialog on rock salt (no anisotropic parameters): previews of
// tessellation, radius and colour, Cancel after previews restoring the atom
// types and parameters exactly, Preview off waiting for OK, OK recolouring
// the atoms (a pixel check), and the probability kept within the table.
#include <cstring>

#include "atoms_dialog.h"
#include "dialog_gui_support.h"
#include "model_globals.h"
#include "scene_settings.h"
#include "settings_copy.h"
#include "toka_shell.h"

namespace {

using namespace glui_test;

// Drives the Atoms dialog by its control labels and checks the model globals it changes. The
// program starts once for the suite, so what one test applies with OK is still there for the next.
// A control's action leaves a code in atoms_prop_dialog_ID and the tests wait for the flag to
// change before they read a global: -1 once a preview is done with the dialog still open, 0 once
// it has closed.
class Atoms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_toka_on("cif/nacl.cif"); }
    static GLUI *open_dialog()
    {
        qarvel_control(11);
        return wait_for_window("Atoms");
    }
    static SettingsCopy atom_settings()
    {
        SettingsCopy c;
        // Covers the atom types and the atoms as well as the drawing parameters, since a preview
        // writes to both lists.
        c.add(AtomT).add(lAtom).add(atoms_stack).add(atoms_slice).add(atom_type).add(TEOL).add(TEOLw).add(Probability);
        return c;
    }
};

TEST_F(Atoms, WithoutAnisotropicDataBallsAreFixed)
{
    GLUI *w = open_dialog();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(control(w, "Show as thermal ellipsoids")->enabled());
    EXPECT_FALSE(control(w, "Probability (%): ")->enabled());
    EXPECT_FALSE(control(w, "Show principal ellipses")->enabled());
    EXPECT_TRUE(control(w, "Radius:")->enabled());
    // element symbols right-justified in two characters
    ASSERT_NE(dynamic_cast<GLUI_Listbox *>(control(w, "Symbol: ")), nullptr);
    EXPECT_NE(dynamic_cast<GLUI_Listbox *>(control(w, "Symbol: "))->get_item_ptr("Na"), nullptr);
    press(w, "Cancel");
    ASSERT_TRUE(wait_for_flag(atoms_prop_dialog_ID, 0));
}

TEST_F(Atoms, CancelAfterPreviewsRestoresTheOpeningValues)
{
    SettingsCopy opening = atom_settings();
    // Taken before the dialog opens, so that a change made by the opening itself would also show
    // in the final comparison.
    opening.take();
    GLUI *w = open_dialog();
    ASSERT_NE(w, nullptr);
    const int stacks = atoms_stack;
    ASSERT_TRUE(click_arrow(control(w, "Stacks: "), true, 3));
    // Without this wait the old stack count could still be read; after three clicks a count of 16
    // would have to be 19.
    ASSERT_TRUE(wait_for_flag(atoms_prop_dialog_ID, -1));
    EXPECT_EQ(atoms_stack, stacks + 3) << "previewed at once";
    type_into(w, "Radius:", "2.5");
    ASSERT_TRUE(wait_for_flag(atoms_prop_dialog_ID, -1));
    EXPECT_FLOAT_EQ(AtomT[0].radius, 2.5f);
    EXPECT_FLOAT_EQ(lAtom[0].radius, 2.5f) << "the atoms take their type's radius";
    // Moves the edits on to the second type, AtomT[1], so Cancel has two changed types to restore,
    // not just the one selected last.
    ASSERT_TRUE(choose_item(control(w, "Symbol: "), "Cl"));
    type_into(w, "Red (%): ", "0");
    ASSERT_TRUE(wait_for_flag(atoms_prop_dialog_ID, -1));
    EXPECT_FLOAT_EQ(AtomT[1].color[0], 0.0f);
    press(w, "Cancel");
    ASSERT_TRUE(wait_for_flag(atoms_prop_dialog_ID, 0));
    EXPECT_TRUE(opening.same()) << "types, atoms and parameters as at the opening";
}

TEST_F(Atoms, WithoutPreviewOkApplies)
{
    GLUI *w = open_dialog();
    ASSERT_NE(w, nullptr);
    // Preview is on when the dialog opens, so one press turns it off.
    press(w, "Preview");
    const int slices = atoms_slice;
    ASSERT_TRUE(click_arrow(control(w, "Slices: "), false, 2));
    // Gives the timer a chance to act on the clicks; without it, unchanged slices would prove
    // nothing.
    ASSERT_TRUE(wait_for_timer_pass());
    EXPECT_EQ(atoms_slice, slices);
    EXPECT_EQ(atoms_prop_dialog_ID, 200) << "the code waits in the flag";
    press(w, "OK");
    ASSERT_TRUE(wait_for_flag(atoms_prop_dialog_ID, 0));
    EXPECT_EQ(atoms_slice, slices - 2);
}

TEST_F(Atoms, OkRecoloursTheAtoms)
{
    double before[3];
    graphics_mean(before);
    GLUI *w = open_dialog();
    ASSERT_NE(w, nullptr);
    // Both types are edited before a single OK, so the edits of the first must outlast the change
    // of symbol. Percentages become fractions: 100 is stored as 1.0.
    for (const char *symbol : {"Na", "Cl"}) {
        ASSERT_TRUE(choose_item(control(w, "Symbol: "), symbol));
        type_into(w, "Red (%): ", "0");
        type_into(w, "Green (%): ", "0");
        type_into(w, "Blue (%): ", "100");
    }
    press(w, "OK");
    ASSERT_TRUE(wait_for_flag(atoms_prop_dialog_ID, 0));
    EXPECT_FLOAT_EQ(AtomT[0].color[2], 1.0f);
    EXPECT_FLOAT_EQ(lAtom[0].color[0], 0.0f);
    double after[3];
    graphics_mean(after);
    EXPECT_LT(after[0], before[0] - 0.01) << "blue atoms on the white background";
    // White adds equally to red and blue, so the gap between the two means comes from the atoms
    // and not from the background.
    EXPECT_GT(after[2] - after[0], 0.02);
}

// Calls the setter and getter directly, without the fixture or a dialog.
TEST(AtomsProbability, ZeroIsKeptAtOnePercent)
{
    set_atom_prop_main_params(0, 16, 16, 1, 0, 0, 1);
    const int saved = Probability;
    get_atom_main_prop_params();
    // An EXPECT, not an ASSERT: after a failure the test still goes on to put Probability back.
    EXPECT_EQ(Probability, 1);
    Probability = saved;
}

}  // namespace

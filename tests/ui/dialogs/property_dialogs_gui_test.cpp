// Bonds, Search Bonds, Polyhedra, Unit Cell and Define Vector under the X
// server, opened through the dispatcher's commands and operated through the
// toolkit's test interface as a user would; the timer applies what they
// report.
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

namespace {

using namespace glui_test;

// The palette window's "OK" at its default size.
constexpr int kPaletteOkX = 300, kPaletteOkY = 210;

// Fixture whose tests drive the real dialogs in one running program. A test sets model globals,
// opens a dialog with open_window, works its controls by label through press and type, then calls
// tick so that the timer carries the dialog's report into the globals it checks. The globals
// outlive a test, so each test sets the values it depends on before it opens a dialog. The
// helpers' ASSERT macros return from the helper alone; the calling test carries on after such a
// failure.
class PropertyDialogs : public ::testing::Test {
protected:
    // Runs once for the suite, not once per test, so the tests share one program and one set of
    // windows.
    static void SetUpTestSuite() { start_toka_on("cif/rutile.cif"); }

    // Puts the dialogs at one known place before each test, since closing a dialog stores its last
    // position in dwp and would otherwise carry over to the next test.
    void SetUp() override
    {
        for (int s = 0; s < NUM_DIALOG_SLOTS; ++s) {
            // dwp holds the x values of the slots first and the y values after them: slot 14 has x
            // in dwp[14] and y in dwp[NUM_DIALOG_SLOTS + 14].
            dwp[s] = 760;
            dwp[NUM_DIALOG_SLOTS + s] = 60;
        }
    }

    void TearDown() override
    {
        // Closes what a test left open; some tests end by opening a dialog and leave it to this
        // call. The pump then lets the closing take effect before the check that no pick window
        // stayed behind.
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
        // The specification is written after the read and before show_read_structure, so that the
        // crystal is built with it. Without a1 the list stays as the read left it.
        if (a1) {
            bond_sNum = 1;
            bondsinitag &b = bini[0];
            // snprintf cuts a text that is too long for the field and still ends it with a null.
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

    // nth counts from 0 among the controls that share a label: in Search Bonds "A1: " with 0 is
    // the input list and with 1 the text of the record shown.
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

    // A missing control gives false, but the EXPECT has already failed the test, so a mistyped
    // label cannot pass as a disabled control.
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
        // EXPECT does not return, so a missing control still needs a value here; -12345 matches
        // none of the values the tests compare with.
        return c ? c->get_int_val() : -12345;
    }

    // The value of the radio group that holds the button `label`.
    static int radio_choice(GLUI *w, const char *label)
    {
        // The cast gives null both for a missing label and for a control that is not a radio
        // button. The choice is read from the group, as the index of the selected button.
        auto *b = dynamic_cast<GLUI_RadioButton *>(find(w, label));
        EXPECT_NE(b, nullptr) << label;
        return b ? b->group()->get_int_val() : -12345;
    }

    static std::string text(GLUI *w, const char *label, int nth = 0)
    {
        GLUI_Control *c = find(w, label, nth);
        EXPECT_NE(c, nullptr) << label;
        // "?" keeps a missing control apart from an empty text, which is a real result once the
        // last bond specification is deleted.
        return c ? std::string(c->get_text()) : std::string("?");
    }

    // A control's change is first reported and then applied by the timer, so checks of the scene's
    // globals come after this. Checks of the dialog's own controls mostly need no tick.
    static void tick() { pump(40); }

    // Waits for the palette the dialog asked for, picks cyan (hue 180 at the
    // top of the field, lightness 0.5) and presses its "OK".
    static void pick_cyan_in_palette()
    {
        ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 2000));
        const int win = glutGetWindow();
        glutSetWindow(win);
        // The first click sets the hue and the second the lightness; the "OK" acts on the press,
        // so no release follows it. color_dialog_ID falls back to 0 once the palette has closed
        // and given its owner the colour.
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
        // The bound i + 2 keeps the third channel inside the buffer and makes an empty picture
        // count 0.
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
            const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
            // Pure cyan (0, 255, 255) counts. White fails because green is not 60 above red, and
            // pure green fails because blue is not.
            if (g > r + 60 && b > r + 60 && std::abs(g - b) < 25) ++n;
        }
        return n;
    }

    static GLUI *open_window(int command, const char *title)
    {
        // The command opens the dialog within this call, so the window is looked up at once; the
        // result is null when no window has that title.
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

// ---------------------------------------------------------------- Bonds

TEST_F(PropertyDialogs, BondsPreviewAndCancelRestoreTheOpeningValuesExactly)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    MODL = 1;
    bonds_type = 0;
    hbond_line_type = 0;
    // 0.123 and 0.555 are chosen because the spinners cannot hold 0.555 as whole percent: a Cancel
    // that wrote back the shown values would give 0.55 and be caught.
    bRadii[0] = 0.123f;
    bRadii[1] = 0.2f;
    BNCL[0] = 0.555f;
    BNCL[1] = 0.2f;
    BNCL[2] = 0.1f;
    GLUI *w = open_window(12, "Bonds");
    ASSERT_NE(w, nullptr);
    // The dialog's ID is -1 while it is open and 0 once it is closed.
    EXPECT_EQ(bonds_prop_dialog_ID, -1);
    keep_picture(w, "Bonds");
    // 0.555 is 55.5 percent and the spinner shows 55, so the fraction is cut off, not rounded.
    EXPECT_EQ(ival(w, "Red (%): "), 55);
    EXPECT_TRUE(enabled(w, "Stacks: "));
    EXPECT_FALSE(enabled(w, "Line width: "));
    type(w, "Radius (B&S, c.p.): ", "0.4");
    press(w, "Dotted lines");
    tick();
    EXPECT_FLOAT_EQ(bRadii[0], 0.4f) << "previewed";
    EXPECT_EQ(hbond_line_type, 1);
    // Red was not touched, yet the preview applies the whole dialog: 55 percent goes back as 0.55
    // in place of 0.555.
    EXPECT_FLOAT_EQ(BNCL[0], 0.55f) << "the preview takes the spinners";
    press(w, "Cancel");
    tick();
    EXPECT_EQ(bonds_prop_dialog_ID, 0);
    EXPECT_EQ(window("Bonds"), nullptr);
    // Exact comparison on purpose: Cancel has to bring back the stored floats, not values worked
    // out again from the controls.
    EXPECT_EQ(bRadii[0], 0.123f);
    EXPECT_EQ(BNCL[0], 0.555f);
    EXPECT_EQ(hbond_line_type, 0);
}

TEST_F(PropertyDialogs, BondsStyleFollowsTheModel)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    bonds_type = 0;
    MODL = 4;  // wire-frame
    GLUI *w = open_window(12, "Bonds");
    ASSERT_NE(w, nullptr);
    // bonds_type is 0 here, but the wire-frame model makes the dialog open on choice 3. OK then
    // stores that 3, although no style was pressed.
    EXPECT_EQ(radio_choice(w, "Gradient line"), 3) << "the radio group shows gradient lines";
    EXPECT_FALSE(enabled(w, "Stacks: "));
    EXPECT_FALSE(enabled(w, "Radius (Stick): "));
    EXPECT_TRUE(enabled(w, "Line width: "));
    EXPECT_FALSE(enabled(w, "Red (%): "));
    press(w, "OK");
    tick();
    EXPECT_EQ(bonds_type, 3);

    MODL = 5;  // stick: lines become cylinders
    w = open_window(12, "Bonds");
    ASSERT_NE(w, nullptr);
    // In the stick model this press does not keep a line style; the end of the test shows that it
    // selects unicolour cylinders, bonds_type 0.
    press(w, "Color line");
    press(w, "Preview");  // cleared: nothing reaches the scene before OK
    press(w, "Bicolor cylinder");
    tick();
    // Still the 3 stored by the first OK: with Preview off, the tick carries no style into the
    // scene.
    EXPECT_EQ(bonds_type, 3);
    // Bicolour cylinders do not use the single bond colour, so its spinners are grey.
    EXPECT_FALSE(enabled(w, "Red (%): "));
    press(w, "Color line");
    EXPECT_TRUE(enabled(w, "Stacks: ")) << "back to unicolour cylinders";
    press(w, "OK");
    tick();
    EXPECT_EQ(bonds_type, 0);
}

TEST_F(PropertyDialogs, BondsPaletteRecoloursTheBonds)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    MODL = 1;
    bonds_type = 0;
    // Yellow bonds, so that the bonds add nothing to the count of cyan pixels taken before the
    // change.
    BNCL[0] = 1.0f;
    BNCL[1] = 1.0f;
    BNCL[2] = 0.0f;
    // Rebuilds the scene with the globals set above before the first picture is written.
    load_data(1);
    pump(100);
    EXPECT_TRUE(write_graphics_png("bonds_before.png"));
    GLUI *w = open_window(12, "Bonds");
    ASSERT_NE(w, nullptr);
    tick();
    // A baseline, because other things in the scene may already count as cyan; the check later is
    // on the growth.
    const int before = cyan_pixels();
    press(w, "Palette");
    // color_dialog_ID names the owner of the palette: 103 for Bonds, 102 for Atoms, 105 for Unit
    // Cell, and 0 when no palette is open.
    ASSERT_TRUE(pump_until([] { return color_dialog_ID == 103; }, 2000));
    // The dialog is locked while its palette is open, so it cannot be closed or changed before the
    // colour arrives.
    EXPECT_FALSE(enabled(w, "OK"));
    EXPECT_FALSE(enabled(w, "Cancel"));
    EXPECT_FALSE(enabled(w, "Unicolor cylinder"));
    pick_cyan_in_palette();
    EXPECT_LT(BNCL[0], 0.01f);
    EXPECT_GT(BNCL[1], 0.99f);
    // The picked green lies between 0.99 and 1, and the spinner cuts it to 99.
    EXPECT_EQ(ival(w, "Green (%): "), 99);
    EXPECT_TRUE(enabled(w, "OK"));
    EXPECT_TRUE(enabled(w, "Unicolor cylinder"));
    pump(50);
    const int after = cyan_pixels();
    EXPECT_GT(after, before + 200) << "the bonds are drawn cyan";
    EXPECT_TRUE(write_graphics_png("bonds_cyan.png"));
    press(w, "OK");
    tick();
}

TEST_F(PropertyDialogs, AtomsPaletteRecoloursTheAtoms)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    MODL = 1;
    load_data(1);
    pump(50);
    const int before = cyan_pixels();
    GLUI *w = open_window(11, "Atoms");
    ASSERT_NE(w, nullptr);
    press(w, "Palette");
    ASSERT_TRUE(pump_until([] { return color_dialog_ID == 102; }, 2000));
    EXPECT_FALSE(enabled(w, "OK"));
    pick_cyan_in_palette();
    EXPECT_TRUE(enabled(w, "OK"));
    press(w, "OK");
    ASSERT_TRUE(pump_until([] { return atoms_prop_dialog_ID == 0; }, 2000));
    pump(50);
    // The threshold is ten times that of the bonds, since the atoms cover far more of the picture
    // than the thin cylinders.
    EXPECT_GT(cyan_pixels(), before + 2000) << "the atoms of the chosen type are drawn cyan";
    EXPECT_TRUE(write_graphics_png("atoms_cyan.png"));
}

TEST_F(PropertyDialogs, ADialogReopensWhereItWasClosed)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    // Slot 14 belongs to the Bonds dialog. These values differ from those of SetUp, so the first
    // check proves that the slot is read at opening.
    dwp[14] = 650;
    dwp[NUM_DIALOG_SLOTS + 14] = 90;
    GLUI *w = open_window(12, "Bonds");
    ASSERT_NE(w, nullptr);
    // glutGet and glutPositionWindow act on the current window, so the dialog must be made current
    // first.
    glutSetWindow(w->get_glut_window_id());
    EXPECT_EQ(glutGet(GLUT_WINDOW_X), 650);
    glutPositionWindow(720, 130);
    // glutPositionWindow only asks for the move; the events have to be handled before the new
    // place can be read.
    pump(200);
    press(w, "Cancel");
    tick();
    // Closing stores the position, with Cancel too: the place of the window is not one of the
    // settings that Cancel undoes.
    EXPECT_EQ(dwp[14], 720);
    EXPECT_EQ(dwp[NUM_DIALOG_SLOTS + 14], 130);
    w = open_window(12, "Bonds");
    ASSERT_NE(w, nullptr);
    pump(100);
    glutSetWindow(w->get_glut_window_id());
    EXPECT_EQ(glutGet(GLUT_WINDOW_X), 720);
    EXPECT_EQ(glutGet(GLUT_WINDOW_Y), 130);
    qarvel_control(12);  // a second press while it is open does nothing
    EXPECT_EQ(window("Bonds"), w);
}

// ---------------------------------------------------------- Search Bonds

TEST_F(PropertyDialogs, SearchBondsListAddsUpToTwentyOne)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    GLUI *w = open_window(6, "Search Bonds");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::string(find(w, "Number of bond specifications = 1") ? "1" : ""), "1");
    EXPECT_EQ(text(w, "A1: ", 1), "Ti");
    EXPECT_FALSE(enabled(w, "<"));
    EXPECT_FALSE(enabled(w, ">"));
    EXPECT_TRUE(enabled(w, "Delete"));
    // One record exists already, so the twenty presses for k = 2 to 21 fill the list to its limit
    // of 21.
    for (int k = 2; k <= 21; ++k) press(w, "Add");
    EXPECT_NE(find(w, "Number of bond specifications = 21"), nullptr);
    press(w, "Add");
    EXPECT_NE(find(w, "Number of bond specifications = 21"), nullptr) << "a 22nd is refused";
    EXPECT_FALSE(enabled(w, ">")) << "the last record is shown";
    EXPECT_TRUE(enabled(w, "<"));
    // Copies the whole table, unused records included, just before Cancel, so that the byte
    // comparison finds a change in any of them.
    const std::vector<unsigned char> before(reinterpret_cast<unsigned char *>(bini),
                                            reinterpret_cast<unsigned char *>(bini) + sizeof bini);
    const int count = bond_sNum;
    press(w, "Cancel");
    tick();
    EXPECT_EQ(bonds_dialog_ID, 0);
    EXPECT_EQ(bond_sNum, count);
    EXPECT_EQ(std::memcmp(before.data(), bini, sizeof bini), 0) << "Cancel leaves bini untouched";
}

TEST_F(PropertyDialogs, SearchBondsDeleteInTheMiddleAtTheEndAndTheLast)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    GLUI *w = open_window(6, "Search Bonds");
    ASSERT_NE(w, nullptr);
    // Three records: Ti-O 2.1, then Ti-Ti 3.0 and O-O 2.5 added.
    ASSERT_TRUE(choose_item(find(w, "A1: "), "Ti"));
    ASSERT_TRUE(choose_item(find(w, "A2: "), "Ti"));
    type(w, "Max. distance: ", "3.0");
    press(w, "Add");
    ASSERT_TRUE(choose_item(find(w, "A1: "), " O"));
    ASSERT_TRUE(choose_item(find(w, "A2: "), " O"));
    type(w, "Max. distance: ", "2.5");
    press(w, "Add");
    EXPECT_EQ(text(w, "A1: ", 1), " O");
    keep_picture(w, "Search_Bonds");
    press(w, "<");
    EXPECT_EQ(text(w, "A2: ", 1), "Ti");
    EXPECT_TRUE(enabled(w, ">"));
    EXPECT_TRUE(enabled(w, "<"));
    press(w, "Delete");  // the middle one: the former third moves up
    EXPECT_NE(find(w, "Number of bond specifications = 2"), nullptr);
    EXPECT_EQ(text(w, "A1: ", 1), " O");
    // The leading blank matters: " Max. distance: " is the field of the record shown, "Max.
    // distance: " the input for the next one.
    EXPECT_FLOAT_EQ(find(w, " Max. distance: ")->get_float_val(), 2.5f);
    EXPECT_FALSE(enabled(w, ">"));
    EXPECT_TRUE(enabled(w, "<"));
    press(w, "Delete");  // the last one: back to the one before
    EXPECT_NE(find(w, "Number of bond specifications = 1"), nullptr);
    EXPECT_EQ(text(w, "A1: ", 1), "Ti");
    // show() stored this element as "O"; the dialog displays it padded to two characters, like the
    // entry in its list.
    EXPECT_EQ(text(w, "A2: ", 1), " O");
    EXPECT_FALSE(enabled(w, "<"));
    press(w, "Delete");  // the only one
    EXPECT_NE(find(w, "Number of bond specifications = 0"), nullptr);
    // With no record left there is nothing to step to, change or delete. Add stays usable, and the
    // list can grow again from zero.
    for (const char *b : {">", "<", "Update", "Delete"}) EXPECT_FALSE(enabled(w, b)) << b;
    EXPECT_EQ(text(w, "A1: ", 1), "");
    EXPECT_FLOAT_EQ(find(w, " Max. distance: ")->get_float_val(), 0.0f);
    EXPECT_TRUE(enabled(w, " Show polyhedra: "));
    press(w, "Add");
    EXPECT_NE(find(w, "Number of bond specifications = 1"), nullptr);
    EXPECT_TRUE(enabled(w, "Delete"));
    EXPECT_FALSE(enabled(w, ">"));
}

TEST_F(PropertyDialogs, SearchBondsModesAndTheOkRebuild)
{
    show("cif/rutile.cif");
    // Starts from an empty list and a crystal without bonds, so that the bonds counted at the end
    // can come only from this dialog's OK.
    bond_sNum = 0;
    load_data(1);
    EXPECT_EQ(nBonds, 0);
    GLUI *w = open_window(6, "Search Bonds");
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(find(w, "Max. distance: ")->get_float_val(), def_mol_bond);
    // Mode 1: A2 any element, always beyond the boundary.
    press(w, "Search atoms bonded to A1");
    // A2 plays no part in this mode, so its list is grey and the record gets "XX" for it. The
    // boundary box is set and locked.
    EXPECT_FALSE(enabled(w, "A2: "));
    EXPECT_EQ(ival(w, "Search beyond the boundary"), 1);
    EXPECT_FALSE(enabled(w, "Search beyond the boundary"));
    ASSERT_TRUE(choose_item(find(w, "A1: "), " O"));
    type(w, "Max. distance: ", "2.1");
    press(w, "Add");
    EXPECT_EQ(text(w, "A1: ", 1), " O");
    EXPECT_EQ(text(w, "A2: ", 1), "XX");
    EXPECT_EQ(ival(w, " Beyond the boundary: "), 1);
    EXPECT_FALSE(enabled(w, " Beyond the boundary: "));
    // Mode 2: any pair, no polyhedra.
    press(w, "Search molecules");
    EXPECT_FALSE(enabled(w, "A1: "));
    press(w, "Add");
    EXPECT_EQ(text(w, "A1: ", 1), "XX");
    EXPECT_EQ(ival(w, " Show polyhedra: "), 0);
    EXPECT_FALSE(enabled(w, " Show polyhedra: "));
    // Removes the molecule record, so the record of mode 1 is shown again and is the one that the
    // edit below changes.
    press(w, "Delete");
    // Mode 0: both lists, the beyond box cleared and free.
    press(w, "Search A2 bonded to A1 ");
    EXPECT_TRUE(enabled(w, "A2: "));
    EXPECT_EQ(ival(w, "Search beyond the boundary"), 0);
    EXPECT_TRUE(enabled(w, "Search beyond the boundary"));
    // Edits the record shown, not the input for a new one; Update then stores 2.05 in place of
    // 2.1.
    type(w, " Max. distance: ", "2.05");
    press(w, "Update");
    press(w, "OK");
    ASSERT_TRUE(pump_until([] { return bonds_dialog_ID == 0; }, 3000));
    ASSERT_EQ(bond_sNum, 1);
    EXPECT_STREQ(bini[0].A1, " O") << "an element from the list keeps its leading blank";
    EXPECT_STREQ(bini[0].A2, "XX");
    // The record keeps the mode it was added with: choosing mode 0 afterwards sets up the next Add
    // and leaves existing records alone.
    EXPECT_EQ(bini[0].mode, 1);
    EXPECT_EQ(bini[0].beyond, 1);
    EXPECT_EQ(bini[0].show_poly, 1);
    EXPECT_FLOAT_EQ(bini[0].max, 2.05f);
    EXPECT_GT(nBonds, 0) << "OK rebuilt the crystal";
}

TEST_F(PropertyDialogs, SearchBondsHydrogenBoxFollowsTheStructure)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    hydrogen_bonds_id = 1;
    GLUI *w = open_window(6, "Search Bonds");
    ASSERT_NE(w, nullptr);
    // The stored flag is 1, but a structure without hydrogen shows the box clear and locked.
    EXPECT_EQ(ival(w, "Show hydrogen bonds"), 0);
    EXPECT_FALSE(enabled(w, "Show hydrogen bonds"));
    press(w, "OK");
    ASSERT_TRUE(pump_until([] { return bonds_dialog_ID == 0; }, 3000));
    EXPECT_EQ(hydrogen_bonds_id, 0) << "no hydrogen: OK stores 0";

    show("cif/p21c_molecule.cif", "XX", "XX", 1.6f);
    hydrogen_bonds_id = 1;
    w = open_window(6, "Search Bonds");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ival(w, "Show hydrogen bonds"), 1);
    EXPECT_TRUE(enabled(w, "Show hydrogen bonds"));
    // Clears the box. The flag is 1 again and the structure has hydrogen, so the 0 at the end
    // comes from this press.
    press(w, "Show hydrogen bonds");
    press(w, "OK");
    ASSERT_TRUE(pump_until([] { return bonds_dialog_ID == 0; }, 3000));
    EXPECT_EQ(hydrogen_bonds_id, 0);
}

TEST_F(PropertyDialogs, SearchBondsPastTheBondCapacityKeepsThePreviousCrystal)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    // What the last good build gave; a build that fails must leave these as they are.
    const int atoms = nXYZ, bonds = nBonds;
    const bondsinitag first = bini[0];
    GLUI *w = open_window(6, "Search Bonds");
    ASSERT_NE(w, nullptr);
    // Every pair of the framework within 5 Å: more than 12000 bonds.
    press(w, "Search molecules");
    type(w, "Max. distance: ", "5.0");
    press(w, "Add");
    press(w, "OK");
    // The long limit leaves time for the search through the many pairs before the dialog closes.
    ASSERT_TRUE(pump_until([] { return bonds_dialog_ID == 0; }, 20000));
    EXPECT_EQ(nXYZ, atoms);
    EXPECT_EQ(nBonds, bonds);
    // The dialog's list held two records when OK was pressed; the added one is dropped along with
    // the failed build.
    EXPECT_EQ(bond_sNum, 1);
    EXPECT_EQ(std::memcmp(&bini[0], &first, sizeof first), 0);
    // TOKA goes on: the dialog opens again.
    EXPECT_NE(open_window(6, "Search Bonds"), nullptr);
}

// ------------------------------------------------------------- Polyhedra

TEST_F(PropertyDialogs, PolyhedraPreviewCancelAndTheStyleWindow)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    // The Ti-O specification from show() has show_poly set, so polyhedra exist and the dialog has
    // something to act on.
    ASSERT_GT(nPoly, 0);
    poly_type = 1;
    poly_trans = 0.37f;
    poly_outline = 1;
    GLUI *w = open_window(13, "Polyhedra");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ival(w, "Opacity (%): "), 37);
    EXPECT_EQ(text(w, "Central atom: "), "Ti");
    keep_picture(w, "Polyhedra");
    type(w, "Opacity (%): ", "50");
    tick();
    EXPECT_FLOAT_EQ(poly_trans, 0.5f);
    press(w, "Show outlines");
    tick();
    // poly_outline was 1, so the press clears it; like the opacity, it takes effect before OK.
    EXPECT_EQ(poly_outline, 0);
    // The style window: the dialog waits, the pick reaches the scene at once.
    press(w, "Polyhedral style");
    ASSERT_TRUE(pump_until([] { return polygon_window_open(); }, 2000));
    EXPECT_FALSE(enabled(w, "OK"));
    EXPECT_FALSE(enabled(w, "Opacity (%): "));
    const int style_win = glutGetWindow();
    glutSetWindow(style_win);
    polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 370, 20);  // style 2
    // The first click picks the style, this one closes the window; the dialog's controls come back
    // after that.
    polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 190, 280);
    ASSERT_TRUE(pump_until([] { return poly_type_dialog_ID == 0; }, 2000));
    EXPECT_EQ(poly_type, 2);
    EXPECT_TRUE(enabled(w, "OK"));
    EXPECT_TRUE(enabled(w, "Red (%): "));
    // Style 5 draws no polyhedra: the colour panel goes grey.
    press(w, "Polyhedral style");
    ASSERT_TRUE(pump_until([] { return polygon_window_open(); }, 2000));
    glutSetWindow(glutGetWindow());
    polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 370, 250);
    polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 190, 280);
    ASSERT_TRUE(pump_until([] { return poly_type_dialog_ID == 0; }, 2000));
    EXPECT_EQ(poly_type, 5);
    EXPECT_FALSE(enabled(w, "Red (%): "));
    press(w, "Cancel");
    tick();
    EXPECT_EQ(poly_prop_dialog_ID, 0);
    // The style picks had already reached the scene, so Cancel has to undo them too: back from 5
    // to the opening 1, not to the 2 picked in between.
    EXPECT_EQ(poly_type, 1);
    EXPECT_EQ(poly_trans, 0.37f);
    EXPECT_EQ(poly_outline, 1);
}

TEST_F(PropertyDialogs, PolyhedraFaceColourOfAnElementAppliesOnOk)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    ASSERT_GT(nPoly, 0);
    GLUI *w = open_window(13, "Polyhedra");
    ASSERT_NE(w, nullptr);
    type(w, "Red (%): ", "10");
    type(w, "Green (%): ", "20");
    type(w, "Blue (%): ", "30");
    tick();
    EXPECT_NE(lAtom[0].pcolor[0], 0.1f) << "face colours wait for OK";
    // Switches the colour panel from the faces to the outlines. Outlines have one colour for the
    // scene, so the central atom does not apply.
    press(w, "Outlines");
    EXPECT_FALSE(enabled(w, "Central atom: "));
    type(w, "Red (%): ", "90");
    tick();
    // The outline colour is previewed at once, unlike the face colour.
    EXPECT_FLOAT_EQ(poly_line_color[0], 0.9f);
    press(w, "OK");
    tick();
    // The dialog keeps the two colours apart: the 90 typed for the outlines did not replace the 10
    // typed for the faces.
    EXPECT_FLOAT_EQ(lAtom[0].pcolor[0], 0.1f);
    EXPECT_FLOAT_EQ(lAtom[0].pcolor[2], 0.3f);
}

// ------------------------------------------------------------- Unit Cell

TEST_F(PropertyDialogs, UnitCellChangesReachTheSceneAtOnce)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    SHCL = 1;
    ucell_color[0] = 0.5f;
    GLUI *w = open_window(14, "Unit Cell");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ival(w, "Red (%): "), 50);
    keep_picture(w, "Unit_Cell");
    // SHCL starts at 1, so this press hides the edges. Three changes are made before one tick, and
    // each of them must arrive.
    press(w, "Show unit cell edges");
    press(w, "Dashed lines");
    type(w, "Width: ", "3");
    tick();
    EXPECT_EQ(SHCL, 0);
    EXPECT_EQ(ucell_type, 2);
    EXPECT_FLOAT_EQ(ucell_width, 3.0f);
    // Red was not touched and 0.5 is exactly 50 percent, so applying the other changes leaves it
    // as it was.
    EXPECT_FLOAT_EQ(ucell_color[0], 0.5f);
    press(w, "Palette");
    ASSERT_TRUE(pump_until([] { return color_dialog_ID == 105; }, 2000));
    EXPECT_FALSE(enabled(w, "OK"));
    EXPECT_FALSE(enabled(w, "Palette"));
    pick_cyan_in_palette();
    EXPECT_GT(ucell_color[2], 0.99f);
    EXPECT_EQ(ival(w, "Blue (%): "), 99);
    EXPECT_TRUE(enabled(w, "OK"));
    press(w, "OK");
    tick();
    EXPECT_EQ(ucell_prop_dialog_ID, 0);
    EXPECT_EQ(window("Unit Cell"), nullptr);
}

// --------------------------------------------------------- Define Vector

TEST_F(PropertyDialogs, DefineVectorCountsVectorsOnApply)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    // Counts are compared with this value, since the structure may already carry vectors.
    const int spins = num_Spin;
    spin_H = 1.0f;
    // Atoms are numbered from 1 here and from 0 in the model: atom 1 is m[0].
    set_spin_for_atom(1);
    GLUI *w = window("Define Vector");
    ASSERT_NE(w, nullptr);
    set_spin_for_atom(2);  // one at a time
    // The second call leaves the open window in place, and the Apply below still acts on atom 1.
    EXPECT_EQ(window("Define Vector"), w);
    EXPECT_EQ(ival(w, "Show vector"), 0);
    keep_picture(w, "Define_Vector");
    press(w, "Show vector");
    type(w, "Length: ", "3");
    // The entry of 3 is cut to the upper limit of 2 as it is typed, before the timer runs.
    EXPECT_FLOAT_EQ(find(w, "Length: ")->get_float_val(), 2.0f) << "clamped";
    tick();
    EXPECT_EQ(num_Spin, spins) << "nothing before Apply";
    press(w, "Apply");
    tick();
    EXPECT_EQ(num_Spin, spins + 1);
    EXPECT_EQ(m[0].has_spin, 1);
    EXPECT_FLOAT_EQ(spin_H, 2.0f);
    press(w, "Apply");
    tick();
    // num_Spin counts atoms that have a vector, not presses: applying again to the same atom must
    // not raise it.
    EXPECT_EQ(num_Spin, spins + 1);
    type(w, "u: ", "1");
    press(w, "OK");
    tick();
    EXPECT_EQ(spin_dialog_ID, 0);
    // The typed u of 1 is lost because OK closes the window without applying; Apply is what stores
    // a vector.
    EXPECT_FLOAT_EQ(m[0].spin[0], 0.0f) << "OK applies nothing";
    set_spin_for_atom(1);
    w = window("Define Vector");
    ASSERT_NE(w, nullptr);
    // The box is read from the atom, which kept its vector when the window closed.
    EXPECT_EQ(ival(w, "Show vector"), 1);
    press(w, "Show vector");
    press(w, "Apply");
    tick();
    // Applying with the box clear takes the vector away, and the count returns to where it
    // started.
    EXPECT_EQ(num_Spin, spins);
    press(w, "OK");
    tick();
}

// ------------------------------------------------- pick windows and owners

TEST_F(PropertyDialogs, ANewStructureClosesTheDialogAndItsPalette)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    GLUI *w = open_window(12, "Bonds");
    ASSERT_NE(w, nullptr);
    press(w, "Palette");
    ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 2000));
    // A second dialog's request is refused and gives it its buttons back.
    GLUI *u = open_window(14, "Unit Cell");
    ASSERT_NE(u, nullptr);
    press(u, "Palette");
    tick();
    // The palette still belongs to Bonds. Unit Cell had locked its own buttons when it asked, so
    // the refusal must unlock them or it could not be closed.
    EXPECT_EQ(color_dialog_ID, 103);
    EXPECT_TRUE(enabled(u, "OK"));
    const float before[3] = {BNCL[0], BNCL[1], BNCL[2]};
    check_Dialog_ID();  // what Open does before it shows a new structure
    EXPECT_FALSE(palette_window_open());
    EXPECT_EQ(color_dialog_ID, 0);
    EXPECT_EQ(bonds_prop_dialog_ID, 0);
    float rgb[3] = {0.0f, 1.0f, 1.0f};
    // Stands for a colour that arrives after the owner has closed. Cyan differs from the bond
    // colour in use, so a change would show.
    set_bond_colors(rgb);  // its dialog is gone: nothing changes
    pump(100);
    EXPECT_EQ(BNCL[0], before[0]);
    EXPECT_EQ(window("Bonds"), nullptr);
    // A dialog whose ID is still set does not open a second time, so getting a window here proves
    // that the ID was reset. TearDown closes it.
    EXPECT_NE(open_window(12, "Bonds"), nullptr) << "the flag was cleared";
}

}  // namespace

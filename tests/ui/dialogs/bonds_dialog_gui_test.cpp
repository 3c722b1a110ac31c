// The Bonds dialog and the palette under the X server: preview, Cancel,
// the model rule, colours picked for bonds and atoms, remembered places, and
// the palette going with its dialog.
#include "property_dialogs_fixture.h"

namespace {

// ---------------------------------------------------------------- Bonds

TEST_F(PropertyDialogs, BondsPreviewAndCancelRestoreTheOpeningValuesExactly)
{
    // The globals below are set before the dialog opens, because the values found at opening are
    // the ones Cancel has to bring back.
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    MODL = 1;
    bonds_type = 0;
    hbond_line_type = 0;
    bRadii[0] = 0.123f;
    bRadii[1] = 0.2f;
    // 0.555 lies between two whole percents: the Red spinner shows 55, so a preview writes 0.55,
    // and a Cancel that went through the spinners would lose the last digit.
    BNCL[0] = 0.555f;
    BNCL[1] = 0.2f;
    BNCL[2] = 0.1f;
    GLUI *w = open_window(12, "Bonds");
    ASSERT_NE(w, nullptr);
    // The flag is -1 while the dialog is open and 0 once it has closed.
    EXPECT_EQ(bonds_prop_dialog_ID, -1);
    keep_picture(w, "Bonds");
    EXPECT_EQ(ival(w, "Red (%): "), 55);
    // Bond type 0 is the unicolour cylinder, so stacks and colour apply and the line width does
    // not.
    EXPECT_TRUE(enabled(w, "Stacks: "));
    EXPECT_FALSE(enabled(w, "Line width: "));
    type(w, "Radius (B&S, c.p.): ", "0.4");
    press(w, "Dotted lines");
    tick();
    EXPECT_FLOAT_EQ(bRadii[0], 0.4f) << "previewed";
    EXPECT_EQ(hbond_line_type, 1);
    EXPECT_FLOAT_EQ(BNCL[0], 0.55f) << "the preview takes the spinners";
    press(w, "Cancel");
    tick();
    EXPECT_EQ(bonds_prop_dialog_ID, 0);
    EXPECT_EQ(window("Bonds"), nullptr);
    // Exact comparison on purpose: the opening floats themselves must return, not values rebuilt
    // from what the controls show.
    EXPECT_EQ(bRadii[0], 0.123f);
    EXPECT_EQ(BNCL[0], 0.555f);
    EXPECT_EQ(hbond_line_type, 0);
}

// The model limits the styles on offer: wire-frame turns the stored cylinder (0) into a gradient
// line (3), and stick turns a line choice back into a cylinder. The second half starts from the 3
// that the first OK stored.
TEST_F(PropertyDialogs, BondsStyleFollowsTheModel)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    bonds_type = 0;
    MODL = 4;  // wire-frame
    GLUI *w = open_window(12, "Bonds");
    ASSERT_NE(w, nullptr);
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
    press(w, "Color line");
    press(w, "Preview");  // cleared: nothing reaches the scene before OK
    press(w, "Bicolor cylinder");
    tick();
    // Still the 3 from the wire-frame half, although the radio group now stands on bicolour.
    EXPECT_EQ(bonds_type, 3);
    EXPECT_FALSE(enabled(w, "Red (%): "));
    press(w, "Color line");
    EXPECT_TRUE(enabled(w, "Stacks: ")) << "back to unicolour cylinders";
    press(w, "OK");
    tick();
    // "Color line" was pressed last, yet 0 is stored, since the stick model replaced it with the
    // unicolour cylinder.
    EXPECT_EQ(bonds_type, 0);
}

TEST_F(PropertyDialogs, BondsPaletteRecoloursTheBonds)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    MODL = 1;
    bonds_type = 0;
    // Yellow bonds: picking cyan has to take red from 1 to 0 and raise blue, while green stays
    // full.
    BNCL[0] = 1.0f;
    BNCL[1] = 1.0f;
    BNCL[2] = 0.0f;
    load_data(1);
    pump(100);
    EXPECT_TRUE(write_graphics_png("bonds_before.png"));
    GLUI *w = open_window(12, "Bonds");
    ASSERT_NE(w, nullptr);
    tick();
    // Counted with the dialog already open and compared as a difference, so cyan present
    // beforehand does not count.
    const int before = cyan_pixels();
    press(w, "Palette");
    ASSERT_TRUE(pump_until([] { return color_dialog_ID == 103; }, 2000));
    // While the palette is up its owner cannot be closed by OK or Cancel; the pick gives the
    // buttons back.
    EXPECT_FALSE(enabled(w, "OK"));
    EXPECT_FALSE(enabled(w, "Cancel"));
    EXPECT_FALSE(enabled(w, "Unicolor cylinder"));
    pick_cyan_in_palette();
    EXPECT_LT(BNCL[0], 0.01f);
    // Strictly above 0.99: the global keeps the picked shade, though the spinner shows only whole
    // percents.
    EXPECT_GT(BNCL[1], 0.99f);
    EXPECT_EQ(ival(w, "Green (%): "), 99);
    EXPECT_TRUE(enabled(w, "OK"));
    EXPECT_TRUE(enabled(w, "Unicolor cylinder"));
    ASSERT_TRUE(wait_for_timer_pass());
    const int after = cyan_pixels();
    EXPECT_GT(after, before + 200) << "the bonds are drawn cyan";
    EXPECT_TRUE(write_graphics_png("bonds_cyan.png"));
    press(w, "OK");
    tick();
}

// The same path for the atoms, whose palette reports 102 where that of the bonds reports 103. The
// final count is taken after OK has closed the dialog, so the colour must outlast it.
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
    ASSERT_TRUE(wait_for_timer_pass());
    EXPECT_GT(cyan_pixels(), before + 2000) << "the atoms of the chosen type are drawn cyan";
    EXPECT_TRUE(write_graphics_png("atoms_cyan.png"));
}

// A dialog's place is kept in dwp, x at its slot and y NUM_DIALOG_SLOTS further on; Bonds uses
// slot 14.
TEST_F(PropertyDialogs, ADialogReopensWhereItWasClosed)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    dwp[14] = 650;
    dwp[NUM_DIALOG_SLOTS + 14] = 90;
    GLUI *w = open_window(12, "Bonds");
    ASSERT_NE(w, nullptr);
    // glutGet reads the current window, so the dialog has to be made current before its position
    // is asked for.
    glutSetWindow(w->get_glut_window_id());
    EXPECT_EQ(glutGet(GLUT_WINDOW_X), 650);
    glutPositionWindow(720, 130);
    // glutPositionWindow only requests the move; the event loop must run before Cancel, or the old
    // place could be recorded.
    pump(200);
    press(w, "Cancel");
    tick();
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
    // Still 103: the palette stays with Bonds.
    EXPECT_EQ(color_dialog_ID, 103);
    EXPECT_TRUE(enabled(u, "OK"));
    const float before[3] = {BNCL[0], BNCL[1], BNCL[2]};
    check_Dialog_ID();  // what Open does before it shows a new structure
    // Checked with no event loop pass in between, so the palette must be closed by the call
    // itself.
    EXPECT_FALSE(palette_window_open());
    EXPECT_EQ(color_dialog_ID, 0);
    EXPECT_EQ(bonds_prop_dialog_ID, 0);
    float rgb[3] = {0.0f, 1.0f, 1.0f};
    set_bond_colors(rgb);  // its dialog is gone: nothing changes
    // A colour left waiting for the timer would have been applied by the end of this pass.
    ASSERT_TRUE(wait_for_timer_pass());
    EXPECT_EQ(BNCL[0], before[0]);
    EXPECT_EQ(window("Bonds"), nullptr);
    EXPECT_NE(open_window(12, "Bonds"), nullptr) << "the flag was cleared";
}

}  // namespace

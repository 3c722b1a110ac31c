// The Polyhedra, Unit Cell and Define Vector dialogs under the X server.
#include "property_dialogs_fixture.h"

namespace {

// ------------------------------------------------------------- Polyhedra

TEST_F(PropertyDialogs, PolyhedraPreviewCancelAndTheStyleWindow)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    ASSERT_GT(nPoly, 0);
    // Opacity, outline and style get known values before the dialog opens, because Cancel at the
    // end has to bring back exactly these: the style goes 1, 2, 5, the opacity 0.37 to 0.5 and the
    // outline 1 to 0 in between.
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
    // The dialog is still open without OK, so the typed 50 percent has to reach the scene as 0.5
    // through the tick alone.
    EXPECT_FLOAT_EQ(poly_trans, 0.5f);
    press(w, "Show outlines");
    tick();
    EXPECT_EQ(poly_outline, 0);
    // The style window: the dialog waits, the pick reaches the scene at once.
    press(w, "Polyhedral style");
    ASSERT_TRUE(pump_until([] { return polygon_window_open(); }, 2000));
    EXPECT_FALSE(enabled(w, "OK"));
    EXPECT_FALSE(enabled(w, "Opacity (%): "));
    const int style_win = glutGetWindow();
    glutSetWindow(style_win);
    // The style window takes two presses: the first marks the cell under the pointer, the second,
    // at (190, 280), is its OK. A cell press alone would leave the window open.
    polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 370, 20);  // style 2
    polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 190, 280);
    // The window closes on the OK press, but the style is handed over on a later tick. Waiting for
    // the ID to return to 0 keeps the check of poly_type from running too early.
    ASSERT_TRUE(pump_until([] { return poly_type_dialog_ID == 0; }, 2000));
    EXPECT_EQ(poly_type, 2);
    EXPECT_TRUE(enabled(w, "OK"));
    EXPECT_TRUE(enabled(w, "Red (%): "));
    // Style 5 draws no polyhedra: the colour panel goes grey.
    press(w, "Polyhedral style");
    ASSERT_TRUE(pump_until([] { return polygon_window_open(); }, 2000));
    glutSetWindow(glutGetWindow());
    // x = 370 is the last column of cell 5; at 371 the press would fall beside the cells and keep
    // the old style.
    polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 370, 250);
    polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 190, 280);
    ASSERT_TRUE(pump_until([] { return poly_type_dialog_ID == 0; }, 2000));
    EXPECT_EQ(poly_type, 5);
    EXPECT_FALSE(enabled(w, "Red (%): "));
    press(w, "Cancel");
    tick();
    EXPECT_EQ(poly_prop_dialog_ID, 0);
    EXPECT_EQ(poly_type, 1);
    // Compared exactly, unlike the typed opacity above: Cancel must give back the stored float
    // itself.
    EXPECT_EQ(poly_trans, 0.37f);
    EXPECT_EQ(poly_outline, 1);
}

TEST_F(PropertyDialogs, PolyhedraFaceColourOfAnElementAppliesOnOk)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    ASSERT_GT(nPoly, 0);
    GLUI *w = open_window(13, "Polyhedra");
    ASSERT_NE(w, nullptr);
    // The typed colour goes to the planes of the chosen central atom. It stays pending in the
    // dialog, so after a tick lAtom still has its old colour.
    type(w, "Red (%): ", "10");
    type(w, "Green (%): ", "20");
    type(w, "Blue (%): ", "30");
    tick();
    EXPECT_NE(lAtom[0].pcolor[0], 0.1f) << "face colours wait for OK";
    // The same Red, Green and Blue fields now edit the outline colour, which does not wait for OK:
    // 90 becomes 0.9 on the next tick.
    press(w, "Outlines");
    EXPECT_FALSE(enabled(w, "Central atom: "));
    type(w, "Red (%): ", "90");
    tick();
    EXPECT_FLOAT_EQ(poly_line_color[0], 0.9f);
    press(w, "OK");
    tick();
    // The pending face colour has outlived the switch to "Outlines": OK writes the 10 and 30 typed
    // first, not the 90 typed for the outline.
    EXPECT_FLOAT_EQ(lAtom[0].pcolor[0], 0.1f);
    EXPECT_FLOAT_EQ(lAtom[0].pcolor[2], 0.3f);
}

// The colour targets follow the polyhedra shown: without any only the
// outline colour can be edited, and with "Outlines" chosen the central-atom
// list is grey; a style picked in the style window (which makes the "Color"
// panel usable again) keeps both as they were.
TEST_F(PropertyDialogs, PolyhedraColourTargetsKeepTheirStateAfterAStylePick)
{
    const struct {
        const char *centre;  // bonds Ti-O with polyhedra, or none
        bool choose_outlines;
        bool targets;        // "Planes" and "Outlines" usable
        bool list;           // "Central atom: " usable
    } cases[] = {
        {nullptr, false, false, false},
        {"Ti", true, true, false},
        {"Ti", false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.centre ? (c.choose_outlines ? "Ti-O, Outlines" : "Ti-O, Planes") : "no polyhedra");
        // The first case needs a scene without polyhedra, while earlier tests may have left Ti-O
        // bonds behind. The count is cleared before each case, and the assertion below stops the
        // test if polyhedra are there without a centre or missing with one.
        bond_sNum = 0;
        show("cif/rutile.cif", c.centre, "O", 2.1f);
        ASSERT_EQ(nPoly > 0, c.centre != nullptr);
        GLUI *w = open_window(13, "Polyhedra");
        ASSERT_NE(w, nullptr);
        if (c.choose_outlines) press(w, "Outlines");
        // Pass 0 checks the dialog as opened and then picks style 2; pass 1 repeats the same
        // checks and leaves the loop before picking again.
        for (int pick = 0; pick < 2; ++pick) {
            SCOPED_TRACE(pick == 0 ? "at the opening" : "after a style pick");
            EXPECT_EQ(enabled(w, "Planes"), c.targets);
            EXPECT_EQ(enabled(w, "Outlines"), c.targets);
            EXPECT_EQ(enabled(w, "Central atom: "), c.list);
            // Choice 0 is "Planes" and 1 is "Outlines". Without polyhedra the dialog has to stand
            // on 1 although nothing pressed it.
            EXPECT_EQ(radio_choice(w, "Outlines"), c.list ? 0 : 1);
            if (pick == 1) break;
            press(w, "Polyhedral style");
            ASSERT_TRUE(pump_until([] { return polygon_window_open(); }, 2000));
            glutSetWindow(glutGetWindow());
            polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 370, 20);  // style 2
            polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 190, 280);
            ASSERT_TRUE(pump_until([] { return poly_type_dialog_ID == 0; }, 2000));
            ASSERT_EQ(poly_type, 2);
        }
        press(w, "Cancel");
        tick();
        // The next case opens the dialog again, so this one must be gone first.
        ASSERT_EQ(poly_prop_dialog_ID, 0);
    }
}

// ------------------------------------------------------------- Unit Cell

TEST_F(PropertyDialogs, UnitCellChangesReachTheSceneAtOnce)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    // The edges start shown, so that the one press on the check box below must end in 0; the red
    // of 0.5 should read 50.
    SHCL = 1;
    ucell_color[0] = 0.5f;
    GLUI *w = open_window(14, "Unit Cell");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ival(w, "Red (%): "), 50);
    keep_picture(w, "Unit_Cell");
    press(w, "Show unit cell edges");
    press(w, "Dashed lines");
    type(w, "Width: ", "3");
    tick();
    EXPECT_EQ(SHCL, 0);
    EXPECT_EQ(ucell_type, 2);
    EXPECT_FLOAT_EQ(ucell_width, 3.0f);
    // The colour was not touched, so applying the other fields must leave it alone.
    EXPECT_FLOAT_EQ(ucell_color[0], 0.5f);
    press(w, "Palette");
    // 105 is the palette request of this dialog. While it is open the dialog's buttons are grey,
    // and they come back once the colour has arrived.
    ASSERT_TRUE(pump_until([] { return color_dialog_ID == 105; }, 2000));
    EXPECT_FALSE(enabled(w, "OK"));
    EXPECT_FALSE(enabled(w, "Palette"));
    pick_cyan_in_palette();
    EXPECT_GT(ucell_color[2], 0.99f);
    // The picked cyan lies just below full, so its blue reads 99 and not 100.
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
    // The counts below are compared with this start value, so vectors already in the structure do
    // not matter.
    const int spins = num_Spin;
    spin_H = 1.0f;
    // Atom numbers start at 1 here: atom 1 is m[0], whose has_spin is checked after Apply.
    set_spin_for_atom(1);
    GLUI *w = window("Define Vector");
    ASSERT_NE(w, nullptr);
    // The request for atom 2 must neither open a second window nor move the open one to that atom;
    // the Apply below still lands on m[0].
    set_spin_for_atom(2);  // one at a time
    EXPECT_EQ(window("Define Vector"), w);
    EXPECT_EQ(ival(w, "Show vector"), 0);
    keep_picture(w, "Define_Vector");
    press(w, "Show vector");
    type(w, "Length: ", "3");
    // The field itself is corrected from 3 to 2 as soon as it is typed, before any tick or Apply.
    EXPECT_FLOAT_EQ(find(w, "Length: ")->get_float_val(), 2.0f) << "clamped";
    tick();
    EXPECT_EQ(num_Spin, spins) << "nothing before Apply";
    press(w, "Apply");
    tick();
    EXPECT_EQ(num_Spin, spins + 1);
    EXPECT_EQ(m[0].has_spin, 1);
    EXPECT_FLOAT_EQ(spin_H, 2.0f);
    // A second Apply on an atom that already has its vector must not count it twice.
    press(w, "Apply");
    tick();
    EXPECT_EQ(num_Spin, spins + 1);
    // A change of u followed by OK without Apply is dropped: the dialog closes and the component
    // stays 0.
    type(w, "u: ", "1");
    press(w, "OK");
    tick();
    EXPECT_EQ(spin_dialog_ID, 0);
    EXPECT_FLOAT_EQ(m[0].spin[0], 0.0f) << "OK applies nothing";
    set_spin_for_atom(1);
    w = window("Define Vector");
    ASSERT_NE(w, nullptr);
    // Reopened on the same atom, the box comes up ticked because the vector was applied. Unticking
    // it and pressing Apply takes the vector away, and the count returns to its start.
    EXPECT_EQ(ival(w, "Show vector"), 1);
    press(w, "Show vector");
    press(w, "Apply");
    tick();
    EXPECT_EQ(num_Spin, spins);
    press(w, "OK");
    tick();
}

}  // namespace

// The Search Bonds dialog under the X server: the list of specifications,
// the search modes, OK's rebuild, Cancel, the hydrogen-bond box and a list
// that would pass the bond capacity.
#include "property_dialogs_fixture.h"

namespace {

// ---------------------------------------------------------- Search Bonds

TEST_F(PropertyDialogs, SearchBondsListAddsUpToTwentyOne)
{
    // The fixture starts the dialog with one specification, Ti-O up to 2.1, so the list opens at a
    // count of 1 with nothing to step to on either side.
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    GLUI *w = open_window(6, "Search Bonds");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::string(find(w, "Number of bond specifications = 1") ? "1" : ""), "1");
    // Two controls carry the label "A1: ". Index 1 reads the record on display, while a plain find
    // reaches the list that Add takes its element from.
    EXPECT_EQ(text(w, "A1: ", 1), "Ti");
    EXPECT_FALSE(enabled(w, "<"));
    EXPECT_FALSE(enabled(w, ">"));
    EXPECT_TRUE(enabled(w, "Delete"));
    // k is the count after each press: one record exists already, so 20 presses bring the list to
    // 21.
    for (int k = 2; k <= 21; ++k) press(w, "Add");
    EXPECT_NE(find(w, "Number of bond specifications = 21"), nullptr);
    press(w, "Add");
    EXPECT_NE(find(w, "Number of bond specifications = 21"), nullptr) << "a 22nd is refused";
    EXPECT_FALSE(enabled(w, ">")) << "the last record is shown";
    EXPECT_TRUE(enabled(w, "<"));
    // The bytes are copied after the adds and before Cancel, so the later memcmp covers exactly
    // what Cancel does to the whole array.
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
    // One-letter symbols are padded with a leading space in the dialog's lists, so oxygen is " O"
    // here and "O" would not be the same text. Two-letter symbols such as "Ti" have no padding.
    ASSERT_TRUE(choose_item(find(w, "A1: "), " O"));
    ASSERT_TRUE(choose_item(find(w, "A2: "), " O"));
    type(w, "Max. distance: ", "2.5");
    press(w, "Add");
    EXPECT_EQ(text(w, "A1: ", 1), " O");
    keep_picture(w, "Search_Bonds");
    press(w, "<");
    // A2 identifies the record: the first and second both have Ti as A1, but only the second,
    // Ti-Ti, has Ti as A2.
    EXPECT_EQ(text(w, "A2: ", 1), "Ti");
    EXPECT_TRUE(enabled(w, ">"));
    EXPECT_TRUE(enabled(w, "<"));
    press(w, "Delete");  // the middle one: the former third moves up
    EXPECT_NE(find(w, "Number of bond specifications = 2"), nullptr);
    EXPECT_EQ(text(w, "A1: ", 1), " O");
    // The label with the leading space belongs to the record on display; the one without it is the
    // input for Add. The 2.5 shows that the whole O-O record moved up, not just its element.
    EXPECT_FLOAT_EQ(find(w, " Max. distance: ")->get_float_val(), 2.5f);
    EXPECT_FALSE(enabled(w, ">"));
    EXPECT_TRUE(enabled(w, "<"));
    press(w, "Delete");  // the last one: back to the one before
    EXPECT_NE(find(w, "Number of bond specifications = 1"), nullptr);
    EXPECT_EQ(text(w, "A1: ", 1), "Ti");
    EXPECT_EQ(text(w, "A2: ", 1), " O");
    EXPECT_FALSE(enabled(w, "<"));
    press(w, "Delete");  // the only one
    EXPECT_NE(find(w, "Number of bond specifications = 0"), nullptr);
    // With no record left there is nothing to step to, change or remove, and the fields fall back
    // to empty text and 0.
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
    // Rebuilding with no specifications brings nBonds to 0, so the bonds counted at the end of the
    // test can only come from OK.
    bond_sNum = 0;
    load_data(1);
    EXPECT_EQ(nBonds, 0);
    GLUI *w = open_window(6, "Search Bonds");
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(find(w, "Max. distance: ")->get_float_val(), def_mol_bond);
    // Mode 1: A2 any element, always beyond the boundary.
    press(w, "Search atoms bonded to A1");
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
    // Removes the mode 2 record, so the mode 1 record with A1 oxygen is the only one left for
    // Update and OK.
    press(w, "Delete");
    // Mode 0: both lists, the beyond box cleared and free.
    press(w, "Search A2 bonded to A1 ");
    EXPECT_TRUE(enabled(w, "A2: "));
    EXPECT_EQ(ival(w, "Search beyond the boundary"), 0);
    EXPECT_TRUE(enabled(w, "Search beyond the boundary"));
    // This edits the displayed record, and Update takes it over: 2.1 becomes 2.05, the value
    // checked in bini after OK.
    type(w, " Max. distance: ", "2.05");
    press(w, "Update");
    press(w, "OK");
    ASSERT_TRUE(pump_until([] { return bonds_dialog_ID == 0; }, 3000));
    ASSERT_EQ(bond_sNum, 1);
    EXPECT_STREQ(bini[0].A1, "O") << "an element from the list reaches the model as its symbol";
    EXPECT_STREQ(bini[0].A2, "XX");
    // The record keeps the mode it was added with, although the dialog was switched to mode 0
    // before Update.
    EXPECT_EQ(bini[0].mode, 1);
    EXPECT_EQ(bini[0].beyond, 1);
    EXPECT_EQ(bini[0].show_poly, 1);
    EXPECT_FLOAT_EQ(bini[0].max, 2.05f);
    EXPECT_GT(nBonds, 0) << "OK rebuilt the crystal";
}

TEST_F(PropertyDialogs, SearchBondsHydrogenBoxFollowsTheStructure)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    // Set to 1 beforehand so that the cleared box and the stored 0 come from the dialog and not
    // from an earlier value.
    hydrogen_bonds_id = 1;
    GLUI *w = open_window(6, "Search Bonds");
    ASSERT_NE(w, nullptr);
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
    // The box starts ticked, so this press clears it, and the 0 stored by OK is the user's choice
    // this time.
    press(w, "Show hydrogen bonds");
    press(w, "OK");
    ASSERT_TRUE(pump_until([] { return bonds_dialog_ID == 0; }, 3000));
    EXPECT_EQ(hydrogen_bonds_id, 0);
}

TEST_F(PropertyDialogs, SearchBondsPastTheBondCapacityKeepsThePreviousCrystal)
{
    show("cif/rutile.cif", "Ti", "O", 2.1f);
    const int atoms = nXYZ, bonds = nBonds;
    // A copy by value, since OK may write to bini while the dialog closes.
    const bondsinitag first = bini[0];
    GLUI *w = open_window(6, "Search Bonds");
    ASSERT_NE(w, nullptr);
    // Every pair of the framework within 5 Å: more than 12000 bonds.
    press(w, "Search molecules");
    type(w, "Max. distance: ", "5.0");
    press(w, "Add");
    press(w, "OK");
    ASSERT_TRUE(pump_until([] { return bonds_dialog_ID == 0; }, 20000));
    EXPECT_EQ(nXYZ, atoms);
    EXPECT_EQ(nBonds, bonds);
    // The dialog held two specifications when OK was pressed. A count of 1 with the first record
    // unchanged means the list goes back together with the atoms and bonds.
    EXPECT_EQ(bond_sNum, 1);
    EXPECT_EQ(std::memcmp(&bini[0], &first, sizeof first), 0);
    // TOKA goes on: the dialog opens again.
    EXPECT_NE(open_window(6, "Search Bonds"), nullptr);
}

}  // namespace

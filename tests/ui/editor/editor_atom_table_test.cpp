// The structure editor's atom table: navigator sequences, the row limit,
// field cuts and the B/U and U/beta conversions with the working cell.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "editor_atom_table.h"
#include "editor_working_copy.h"
#include "model_globals.h"
#include "test_env.h"

namespace {

// Runs the structure editor's atom table without windows. Each test writes the edit_ fields as a
// user would type them, calls the navigator, the row selector or a conversion, then checks the
// stored rows, the selected row and the fields. All of this state is global, so SetUp returns it
// to an empty New table before each test, with B values and U tensors in use.
class AtomTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_bundled_data();
        initial_new_edit_file_settings(progvar);
        edit_mode = 0;
        // Entry 0 is the tensor kind asked for and entry 1 the kind the rows hold; they start
        // equal, so no conversion is pending.
        edit_btype[0] = edit_btype[1] = 0;
        edit_use_iso = 0;
        ASSERT_TRUE(init_working_copy_for_dialog());
    }

    // Adds a row labelled `label` with x = `x`; the console line is kept.
    std::string add(const char *label, float x, const char *element = "O")
    {
        std::snprintf(edit_label, sizeof edit_label, "%s", label);
        std::snprintf(edit_symbol, sizeof edit_symbol, "%s", element);
        edit_xyz[0] = x, edit_xyz[1] = 0.5f, edit_xyz[2] = 0.25f;
        // edit_biso and edit_uij are left alone here, so a test that needs them in the row must
        // set them before calling add.
        edit_occ = 1.0f;
        testing::internal::CaptureStdout();
        get_navigator_selection(NAV_ADD);
        return testing::internal::GetCapturedStdout();
    }

    std::string labels() const
    {
        std::string s;
        for (int i = 0; i < edit_atom_count; ++i) s += std::string(edit_atoms[i].label) + " ";
        return s;
    }

    std::string enabled() const
    {
        std::string s;
        for (int a = 0; a < NAV_ACTIONS; ++a) s += navigator_button_enabled(a) ? '1' : '0';
        return s;
    }
};

TEST_F(AtomTable, AddPrintsTheRowAndMovesToIt)
{
    const std::string out = add("O1", 0.125f);
    EXPECT_EQ(out, "Add atom:      O1  O     1    0.12500    0.50000    0.25000\n"
                   "                              0.00000    0.00000    0.00000\n");
    EXPECT_EQ(edit_atom_count, 1);
    EXPECT_EQ(edit_cur_atom, 0);
}

TEST_F(AtomTable, NavigatorButtonsFollowTheRows)
{
    // order: Add >> > < << Update Delete
    EXPECT_EQ(enabled(), "1000000");
    add("A", 0.1f);
    EXPECT_EQ(enabled(), "1000011");
    add("B", 0.2f);
    add("C", 0.3f);
    // Add selects the row it made, so only the moves back, < and <<, are open.
    EXPECT_EQ(enabled(), "1001111");  // on the last row
    get_navigator_selection(NAV_FIRST);
    EXPECT_EQ(enabled(), "1110011");
    get_navigator_selection(NAV_NEXT);
    EXPECT_EQ(enabled(), "1111111");
    // Moving also loads the row into the fields.
    EXPECT_STREQ(edit_label, "B");
    EXPECT_FLOAT_EQ(edit_xyz[0], 0.2f);
}

TEST_F(AtomTable, DeleteAndUpdateSequences)
{
    for (const char *l : {"A", "B", "C", "D"}) add(l, 0.1f);
    get_navigator_selection(NAV_FIRST);
    get_navigator_selection(NAV_NEXT);  // B
    // This changes only the field; the row keeps its old x until NAV_UPDATE.
    edit_xyz[0] = 0.75f;
    std::snprintf(edit_label, sizeof edit_label, "%s", "B2");
    get_navigator_selection(NAV_UPDATE);
    EXPECT_EQ(labels(), "A B2 C D ");
    EXPECT_FLOAT_EQ(edit_atoms[1].x, 0.75f);
    get_navigator_selection(NAV_DELETE);
    EXPECT_EQ(labels(), "A C D ");
    // Deleting index 1 of four rows selects index 2, the end of the table, and not C, which moved
    // into the gap.
    EXPECT_EQ(edit_cur_atom, 2);  // the new last row
    EXPECT_STREQ(edit_label, "D");
    get_navigator_selection(NAV_FIRST);
    get_navigator_selection(NAV_DELETE);
    EXPECT_EQ(labels(), "C D ");
    EXPECT_FLOAT_EQ(edit_atoms[0].x, 0.1f);
    get_navigator_selection(NAV_DELETE);
    get_navigator_selection(NAV_DELETE);
    EXPECT_EQ(edit_atom_count, 0);
    // An empty table refuses both actions, and the Add below starts again at index 0.
    EXPECT_FALSE(get_navigator_selection(NAV_DELETE));
    EXPECT_FALSE(get_navigator_selection(NAV_UPDATE));
    add("E", 0.3f);
    EXPECT_STREQ(edit_atoms[0].label, "E");
    EXPECT_EQ(edit_cur_atom, 0);
}

TEST_F(AtomTable, AtomNumberSpinnerChoosesTheRow)
{
    for (const char *l : {"A", "B", "C"}) add(l, 0.1f);
    // The spinner counts from 1 and edit_cur_atom from 0, so 2 gives index 1; 9 is beyond the
    // three rows and stops at the last.
    edit_select_atom(2);
    EXPECT_EQ(edit_cur_atom, 1);
    EXPECT_STREQ(edit_label, "B");
    edit_select_atom(9);
    EXPECT_EQ(edit_cur_atom, 2);
}

TEST_F(AtomTable, LabelAndElementAreCut)
{
    add("Oxygen12", 0.1f, "Oxx");
    EXPECT_STREQ(edit_atoms[0].label, "Oxygen");
    EXPECT_STREQ(edit_atoms[0].element, "Ox");
}

TEST_F(AtomTable, RowLimitRefusesTheNextAdd)
{
    for (int i = 0; i < MAX_ATOMS_IN_ASYMM; ++i) {
        edit_xyz[0] = float(i) / MAX_ATOMS_IN_ASYMM;
        // Only one stdout capture may be open at a time, so each pass closes its own before the
        // next begins.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(get_navigator_selection(NAV_ADD));
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(edit_atom_count, MAX_ATOMS_IN_ASYMM);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(get_navigator_selection(NAV_ADD));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Number of Atoms out of range"), std::string::npos) << out;
    // The limit is spelled out in this text, so changing the constant means changing it here too.
    EXPECT_NE(out.find("MAX_ATOMS_IN_ASYMM=3000"), std::string::npos) << out;
    EXPECT_EQ(edit_atom_count, MAX_ATOMS_IN_ASYMM);
    EXPECT_EQ(edit_cur_atom, MAX_ATOMS_IN_ASYMM - 1);
}

TEST_F(AtomTable, BAndURoundTrip)
{
    edit_biso = 1.5f;
    add("A", 0.1f);
    edit_biso = 0.4f;
    add("B", 0.2f);
    // The argument is the state of the box, and edit_use_iso is its opposite.
    switch_iso_kind(0);  // "Use B" cleared: the rows hold U now
    EXPECT_EQ(edit_use_iso, 1);
    // B = 8 pi^2 U, with 8 pi^2 = 78.95684, so B 1.5 becomes U 0.0190.
    EXPECT_NEAR(edit_atoms[0].Biso, 1.5f / 78.95684f, 1e-7f);
    // Row B is selected, so the field on show must be converted along with its row.
    EXPECT_FLOAT_EQ(edit_biso, edit_atoms[1].Biso);
    switch_iso_kind(1);
    EXPECT_EQ(edit_use_iso, 0);
    EXPECT_NEAR(edit_atoms[0].Biso, 1.5f, 1e-6f);
    EXPECT_NEAR(edit_atoms[1].Biso, 0.4f, 1e-6f);
}

TEST_F(AtomTable, UAndBetaUseTheCurrentWorkingCell)
{
    // A New window: no Edit ever computed factors, and the cell was typed.
    const float u[6] = {0.02f, 0.03f, 0.04f, 0.005f, 0.006f, 0.007f};
    const float cell[6] = {4, 5, 6, 90, 90, 90};
    for (int k = 0; k < 6; ++k) edit_cell[k] = cell[k], edit_uij[k] = u[k];
    add("A", 0.1f);
    edit_btype[0] = 1;
    ASSERT_TRUE(update_thermal_mode());
    const double twopi2 = 19.7392088;
    // With right angles a* = 1/4, so beta11 = 2 pi^2 x 0.02 / 16 = 0.02467.
    EXPECT_NEAR(edit_atoms[0].aniso[0], twopi2 * u[0] / 16.0, 1e-6);
    // Index 5 is the 23 term, which takes b* c* = 1/30 and gives 0.00461.
    EXPECT_NEAR(edit_atoms[0].aniso[5], twopi2 * u[5] / 30.0, 1e-6);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(edit_atoms[0].aniso[k]));
    EXPECT_FLOAT_EQ(edit_uij[0], edit_atoms[0].aniso[0]);
    edit_btype[0] = 0;
    ASSERT_TRUE(update_thermal_mode());
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(edit_atoms[0].aniso[k], u[k], 1e-8f) << k;
}

TEST_F(AtomTable, ConversionIsRefusedForACellWithoutVolume)
{
    const float u[6] = {0.02f, 0.03f, 0.04f, 0, 0, 0};
    for (int k = 0; k < 6; ++k) edit_uij[k] = u[k];
    add("A", 0.1f);
    // With cosines of -1/2 the volume factor 1 - 3/4 - 1/4 is zero, so there are no reciprocal
    // axes to convert with.
    const float flat[6] = {5, 5, 5, 120, 120, 120};  // the three axes lie in a plane
    for (int k = 0; k < 6; ++k) edit_cell[k] = flat[k];
    edit_btype[0] = 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(update_thermal_mode());
    testing::internal::GetCapturedStdout();
    // The refusal sets the request back to the kind the rows still hold; otherwise U values would
    // be labelled beta.
    EXPECT_EQ(edit_btype[0], 0);
    EXPECT_EQ(edit_btype[1], 0);
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(edit_atoms[0].aniso[k], u[k]);
}

TEST_F(AtomTable, SwitchesWithoutRowsRecordTheKind)
{
    edit_biso = 2.0f;
    edit_uij[0] = 0.5f;
    switch_iso_kind(0);
    EXPECT_EQ(edit_use_iso, 1);
    // With no rows to convert, the typed value stays as it is and only the kind changes.
    EXPECT_FLOAT_EQ(edit_biso, 2.0f);
    edit_btype[0] = 1;
    EXPECT_TRUE(update_thermal_mode());
    EXPECT_EQ(edit_btype[1], 1);
    EXPECT_FLOAT_EQ(edit_uij[0], 0.5f);
}

}  // namespace

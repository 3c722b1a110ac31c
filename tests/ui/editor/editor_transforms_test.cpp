// The structure editor's setting transformations, origin shifts, lattice
// constraints and the copy into the model, on the working copy without a
// window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "editor_atom_table.h"
#include "editor_working_copy.h"
#include "format_table.h"
#include "rebuild_pipeline.h"
#include "model_globals.h"
#include "setting_transforms.h"
#include "shell_services.h"
#include "test_env.h"

namespace {

// Drives the editor through its global edit_ variables, so each test is a short script: open, fill
// the cell and atoms, change something, compare. The order matters. Changing the group puts
// setting, origin, range and cell s.u. back to their defaults, so a test sets its own values after
// open and not before.
class EditorCore : public ::testing::Test {
protected:
    // Runs before each test, so a fileID such as 14 that one test leaves behind doesn't reach the
    // next.
    void SetUp() override
    {
        use_bundled_data();
        fileID = 3;
    }

    // The editor opened by New (mode 0) or by Edit (mode 1) on an empty
    // structure, then switched to `group` as the "Number: " spinner does.
    void open(int mode, int group)
    {
        // The mode has to be in place before the working copy and the group are set up, because
        // the result depends on it: group 59 leaves the origin button at 0 in mode 0, and at 1 in
        // mode 1.
        initial_new_edit_file_settings(progvar);
        edit_mode = mode;
        // A failed ASSERT_ in a helper returns from the helper alone; the calling test carries on.
        ASSERT_TRUE(init_working_copy_for_dialog());
        edit_group = group;
        // The argument false takes the group from edit_group; true would take it from the list
        // index.
        edit_change_group(false);
        // Later setting changes then carry the atoms along. Tests of the cleared check box set
        // this to 0 after open.
        edit_update_params = 1;
    }

    // Writes the six values as they are, with no lattice constraint applied and the s.u. left
    // alone. Angles are in degrees, in the order alpha, beta, gamma.
    void set_cell(float a, float b, float c, float al, float be, float ga)
    {
        const float v[6] = {a, b, c, al, be, ga};
        for (int k = 0; k < 6; ++k) edit_cell[k] = v[k];
    }

    // Adds a row the way the dialog does: fill the entry fields, then send NAV_ADD. The symbol is
    // "O" whatever the label says. A null u gives a zero tensor; otherwise the order is 11, 22,
    // 33, 12, 13, 23. The coordinate s.u. fields aren't touched here, so a test that needs them
    // fills edit_xyz_su first.
    void add_atom(const char *label, float x, float y, float z, const float u[6] = nullptr)
    {
        std::snprintf(edit_label, sizeof edit_label, "%s", label);
        std::snprintf(edit_symbol, sizeof edit_symbol, "%s", "O");
        edit_xyz[0] = x, edit_xyz[1] = y, edit_xyz[2] = z;
        for (int k = 0; k < 6; ++k) edit_uij[k] = u ? u[k] : 0.0f;
        ASSERT_TRUE(get_navigator_selection(NAV_ADD));
    }

    // Drops the return value; tests that expect a refusal call edit_change_setting themselves.
    void change_setting(int s)
    {
        edit_setting = s;
        edit_change_setting();
    }

    // The default tolerance leaves room for float rounding. Passing 0.0f asks for identical
    // values, which shows that no arithmetic reached the row.
    void expect_row(int i, float x, float y, float z, float tol = 2e-6f)
    {
        EXPECT_NEAR(edit_atoms[i].x, x, tol) << "row " << i;
        EXPECT_NEAR(edit_atoms[i].y, y, tol) << "row " << i;
        EXPECT_NEAR(edit_atoms[i].z, z, tol) << "row " << i;
    }

    // The wider default tolerance matches expected cells that are written with three or four
    // decimals.
    void expect_cell(float a, float b, float c, float al, float be, float ga, float tol = 2e-3f)
    {
        const float v[6] = {a, b, c, al, be, ga};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(edit_cell[k], v[k], tol) << "cell value " << k;
    }
};

TEST(EditorWrap, OneStepEachWay)
{
    const float cases[][2] = {{-0.25f, 0.75f}, {1.25f, 0.25f}, {2.5f, 1.5f}, {-1.5f, -0.5f}, {1.0f, 0.0f},
                              {0.3f, 0.3f}};
    for (auto &c : cases) EXPECT_FLOAT_EQ(wrap_coordinate(c[0]), c[1]) << c[0];
}

// The table holds six by six blocks of 3 x 3, and block (i, j) takes coordinates from setting i +
// 1 to setting j + 1. For a signed permutation the transpose is the inverse, so comparing (i, j)
// with the transposed (j, i) proves that each change can be undone.
TEST(EditorOrthoBlocks, SignedPermutationsWithTransposedInverses)
{
    // Setting 1 to 2 written out: x' = y, y' = x, z' = -z. This pins the direction of the table,
    // which the symmetry check below can't tell.
    const int b12[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(edit_ortho_blocks[r][3 + c], b12[r][c]);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(edit_ortho_blocks[3 * i + r][3 * j + c], edit_ortho_blocks[3 * j + c][3 * i + r]);
                    if (i == j) {
                        // The diagonal blocks keep the setting and must be the identity.
                        EXPECT_EQ(edit_ortho_blocks[3 * i + r][3 * j + c], r == c ? 1 : 0);
                    }
                }
}

// From hexagonal a = 5, c = 13 the rhombohedral edge is sqrt(25/3 + 169/9) = 5.2068 and the angle
// is 2 asin(5 / (2 * 5.2068)) = 57.389 degrees.
TEST_F(EditorCore, RhombohedralHexagonalToRhombohedralAndBack)
{
    open(1, 146);
    set_cell(5, 5, 13, 90, 90, 120);
    edit_cell_su[0] = 0.001f;
    edit_cell_su[2] = 0.002f;
    add_atom("A1", 0.1f, 0.2f, 0.3f);
    add_atom("A2", 0.9f, 0.1f, 0.5f);
    change_setting(2);
    EXPECT_EQ(edit_prev_setting, 2);
    expect_cell(5.2068f, 5.2068f, 5.2068f, 57.389f, 57.389f, 57.389f);
    // The expected s.u. is the 0.002 of the hexagonal c, the larger of the two set above, and not
    // a value propagated through the edge formula.
    EXPECT_FLOAT_EQ(edit_cell_su[0], 0.002f);
    EXPECT_FLOAT_EQ(edit_cell_su[1], 0.002f);
    // x' = x + z, y' = -x + y + z, z' = -y + z, then wrapped. A1 gives 0.4, 0.4, 0.1 directly. A2
    // gives 1.4, -0.3, 0.4, which wrap to 0.4, 0.7, 0.4.
    expect_row(0, 0.4f, 0.4f, 0.1f);
    expect_row(1, 0.4f, 0.7f, 0.4f);
    // the rhombohedral layout: a and alpha
    EXPECT_EQ(edit_cell_on[0], 1);
    EXPECT_EQ(edit_cell_on[3], 1);
    EXPECT_EQ(edit_cell_on[2], 0);
    // The way back is x = (2x' - y' - z')/3, y = (x' + y' - 2z')/3, z = (x' + y' + z')/3. For A2
    // the first is -0.1, wrapped to 0.9, so the round trip depends on the wrap as well.
    change_setting(1);
    expect_cell(5, 5, 13, 90, 90, 120);
    expect_row(0, 0.1f, 0.2f, 0.3f);
    expect_row(1, 0.9f, 0.1f, 0.5f);
}

TEST_F(EditorCore, RhombohedralUValuesSurviveTheRoundTrip)
{
    open(1, 166);
    set_cell(4.5f, 4.5f, 11.8f, 90, 90, 120);
    edit_aniso = 1;
    const float u[6] = {0.012f, 0.011f, 0.015f, 0.0055f, 0.0012f, -0.0009f};
    add_atom("Bi", 0.1f, 0.2f, 0.3f, u);
    change_setting(2);
    // Without this check the test would also pass if both changes left the tensor alone.
    bool changed = false;
    for (int k = 0; k < 6; ++k) changed = changed || std::fabs(edit_atoms[0].aniso[k] - u[k]) > 1e-4f;
    EXPECT_TRUE(changed);
    change_setting(1);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(edit_atoms[0].aniso[k], u[k], 2e-7f) << k;
}

// With the check box clear the cell is still converted and the range goes back to its default, 2
// to 1, while the coordinates stay bit for bit the same.
TEST_F(EditorCore, RhombohedralWithoutUpdateReplacesOnlyTheCellAndRange)
{
    open(1, 148);
    set_cell(5, 5, 13, 90, 90, 120);
    add_atom("A1", 0.1f, 0.2f, 0.3f);
    edit_range[1] = 2.0f;
    edit_update_params = 0;
    change_setting(2);
    expect_cell(5.2068f, 5.2068f, 5.2068f, 57.389f, 57.389f, 57.389f);
    EXPECT_FLOAT_EQ(edit_range[1], 1.0f);
    expect_row(0, 0.1f, 0.2f, 0.3f, 0.0f);
}

TEST_F(EditorCore, RhombohedralAngleWithoutHexagonalCellIsRefused)
{
    open(1, 160);
    edit_update_params = 1;
    // Moves to the rhombohedral setting first, so that the step asked for below is 2 to 1.
    change_setting(2);
    // Three equal angles have to stay below 120 degrees to span a volume. At 120 the axes lie in
    // one plane, and 3 * 125 = 375 exceeds the full circle, so there is no hexagonal cell to
    // convert to.
    set_cell(5, 5, 5, 125, 125, 125);
    add_atom("A1", 0.1f, 0.2f, 0.3f);
    edit_setting = 1;
    // A refusal returns false and also puts edit_setting back to 2, so the dialog keeps showing
    // the setting that the cell and the atoms are in.
    EXPECT_FALSE(edit_change_setting());
    EXPECT_EQ(edit_setting, 2);
    EXPECT_EQ(edit_prev_setting, 2);
    expect_cell(5, 5, 5, 125, 125, 125, 0.0f);
}

// The zero tolerances show that choosing the current setting runs no transformation; a conversion
// there and back would leave rounding errors.
TEST_F(EditorCore, SameSettingChangesNothing)
{
    open(1, 167);
    set_cell(4.76f, 4.76f, 13.0f, 90, 90, 120);
    add_atom("A1", 0.1f, 0.2f, 0.3f);
    change_setting(1);
    expect_cell(4.76f, 4.76f, 13.0f, 90, 90, 120, 0.0f);
    expect_row(0, 0.1f, 0.2f, 0.3f, 0.0f);
}

TEST_F(EditorCore, MonoclinicCellChoiceSteps)
{
    open(1, 14);
    set_cell(5, 6, 7, 90, 100, 90);
    add_atom("A1", 0.1f, 0.2f, 0.3f);
    change_setting(2);
    // The new axes are a' = -(a + c) and c' = a. With beta = 100, |a + c| = sqrt(25 + 49 + 70 cos
    // 100) = 7.8641, and the angle between a' and c' is 118.766.
    expect_cell(7.8641f, 6, 5, 90, 118.766f, 90);
    // The coordinates follow as -0.3, 0.2 and 0.1 - 0.3 = -0.2, wrapped to 0.7, 0.2 and 0.8.
    expect_row(0, 0.7f, 0.2f, 0.8f);
    change_setting(1);
    expect_cell(5, 6, 7, 90, 100, 90);
    expect_row(0, 0.1f, 0.2f, 0.3f);
}

TEST_F(EditorCore, MonoclinicChainMatchesTheUniqueAxisStep)
{
    // 1 -> 2 -> 3 -> 4 in a six-setting group is the two-setting step 1 -> 2
    open(1, 14);
    set_cell(5, 6, 7, 90, 100, 90);
    // Each call starts from the setting the one before reached, so this walks the neighbouring
    // steps one by one. The result is a pure relabelling: a' = c, b' = a, c' = b.
    for (int s = 2; s <= 4; ++s) change_setting(s);
    expect_cell(7, 5, 6, 90, 90, 100);
    // The free angle moves with the unique axis: gamma is open for typing in setting 4 and beta is
    // closed.
    EXPECT_EQ(edit_cell_on[5], 1);
    EXPECT_EQ(edit_cell_on[4], 0);
    for (int s = 3; s >= 1; --s) change_setting(s);
    expect_cell(5, 6, 7, 90, 100, 90);
    EXPECT_EQ(edit_cell_on[4], 1);
}

// A jump from 1 to 5 must give the same floats as four single steps. The zero tolerance on the row
// holds because both ways run the same arithmetic in the same order; a jump with a precomputed
// matrix could differ in the last digits.
TEST_F(EditorCore, MonoclinicJumpComposesNeighbouringSteps)
{
    float direct[6], rows[3];
    open(1, 15);
    set_cell(9.1f, 8.3f, 10.2f, 90, 110.4f, 90);
    add_atom("A1", 0.11f, 0.21f, 0.09f);
    change_setting(5);
    for (int k = 0; k < 6; ++k) direct[k] = edit_cell[k];
    rows[0] = edit_atoms[0].x, rows[1] = edit_atoms[0].y, rows[2] = edit_atoms[0].z;
    // Starts again from an empty structure, so the atom is row 0 once more.
    open(1, 15);
    set_cell(9.1f, 8.3f, 10.2f, 90, 110.4f, 90);
    add_atom("A1", 0.11f, 0.21f, 0.09f);
    for (int s = 2; s <= 5; ++s) change_setting(s);
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(edit_cell[k], direct[k]);
    expect_row(0, rows[0], rows[1], rows[2], 0.0f);
}

// With two settings the step is x' = z, y' = x, z' = y, with no sums and no wrap, hence the exact
// comparison.
TEST_F(EditorCore, MonoclinicTwoSettingRelabelsAxesAndTensor)
{
    open(1, 11);
    set_cell(5, 6, 7, 90, 100, 90);
    edit_btype[0] = edit_btype[1] = 1;  // beta values go as they stand
    const float b[6] = {11, 22, 33, 12, 13, 23};
    add_atom("A1", 0.1f, 0.2f, 0.3f, b);
    change_setting(2);
    expect_cell(7, 5, 6, 90, 90, 100, 0.0f);
    expect_row(0, 0.3f, 0.1f, 0.2f, 0.0f);
    // The tensor indices follow the axes: new 11 is old 33, new 22 is old 11, and new 12 pairs old
    // z with old x, so it is old 13. The input values spell their own indices, which makes a
    // mix-up readable.
    const float want[6] = {33, 11, 22, 13, 23, 12};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(edit_atoms[0].aniso[k], want[k], 1e-5f) << k;
}

TEST_F(EditorCore, MonoclinicUStepAndInverseRestoreTheRow)
{
    open(1, 14);
    set_cell(5, 6, 7, 90, 100, 90);
    edit_aniso = 1;
    const float u[6] = {0.02f, 0.03f, 0.025f, 0.001f, 0.004f, -0.002f};
    add_atom("A1", 0.1f, 0.2f, 0.3f, u);
    // Three steps out and three back. The row tolerance below is wider than usual because rounding
    // adds up over six steps.
    for (int s : {2, 3, 4, 3, 2, 1}) change_setting(s);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(edit_atoms[0].aniso[k], u[k], 5e-7f) << k;
    expect_row(0, 0.1f, 0.2f, 0.3f, 5e-6f);
}

// Unlike the orthorhombic case, a cleared check box doesn't stop the monoclinic cell from being
// transformed; it protects the rows.
TEST_F(EditorCore, MonoclinicWithoutUpdateChangesOnlyTheCell)
{
    open(1, 14);
    set_cell(5, 6, 7, 90, 100, 90);
    add_atom("A1", 0.1f, 0.2f, 0.3f);
    edit_update_params = 0;
    change_setting(2);
    expect_cell(7.8641f, 6, 5, 90, 118.766f, 90);
    expect_row(0, 0.1f, 0.2f, 0.3f, 0.0f);
}

// The s.u. of the monoclinic steps: x' = -z, y' = y, z' = x - z for 1 -> 2
// and x = z' - x', z = -x' back. A row whose s.u. were typed in between
// starts from them alone; the others come back as they were.
TEST_F(EditorCore, MonoclinicStepCarriesTheUncertaintiesOfTheRowsAsTheyStand)
{
    open(1, 14);
    set_cell(5, 6, 7, 90, 100, 90);
    const float su[2][3] = {{0.001f, 0.002f, 0.003f}, {0.0004f, 0.0005f, 0.0006f}};
    for (int i = 0; i < 2; ++i) {
        // Has to come before add_atom, which stores the entry fields as they are.
        for (int k = 0; k < 3; ++k) edit_xyz_su[k] = su[i][k];
        add_atom(i == 0 ? "A1" : "A2", 0.1f, 0.2f, 0.3f + 0.1f * i);
    }
    change_setting(2);
    // A change of sign leaves an s.u. as it is, so x' = -z takes the 0.003 of z. The difference x
    // - z adds in quadrature, about 0.00316.
    EXPECT_FLOAT_EQ(edit_atoms[0].sx, 0.003f);
    EXPECT_FLOAT_EQ(edit_atoms[0].sy, 0.002f);
    EXPECT_FLOAT_EQ(edit_atoms[0].sz, float(std::sqrt(0.001 * 0.001 + 0.003 * 0.003)));
    // Makes the second row current before its s.u. are typed; NAV_UPDATE then stores them in that
    // row.
    edit_cur_atom = 1;
    update_structure_param();
    const float typed[3] = {0.0007f, 0.0008f, 0.0009f};
    for (int k = 0; k < 3; ++k) edit_xyz_su[k] = typed[k];
    ASSERT_TRUE(get_navigator_selection(NAV_UPDATE));
    change_setting(1);
    // Propagating back from the transformed values would give sqrt(0.00316^2 + 0.003^2), about
    // 0.0044, for x. The untouched row must return to 0.001, so the step back can't work from the
    // transformed s.u. alone. The edited row is propagated afresh: x from 0.0007 and 0.0009, z
    // from 0.0007.
    EXPECT_FLOAT_EQ(edit_atoms[0].sx, 0.001f);
    EXPECT_FLOAT_EQ(edit_atoms[0].sy, 0.002f);
    EXPECT_FLOAT_EQ(edit_atoms[0].sz, 0.003f);
    EXPECT_FLOAT_EQ(edit_atoms[1].sx, float(std::sqrt(0.0007 * 0.0007 + 0.0009 * 0.0009)));
    EXPECT_FLOAT_EQ(edit_atoms[1].sy, 0.0008f);
    EXPECT_FLOAT_EQ(edit_atoms[1].sz, 0.0007f);
}

// With the check box clear the cell and its s.u. change, the rows do not;
// the angles that the new setting fixes at 90 carry no s.u.
TEST_F(EditorCore, MonoclinicWithoutUpdateMovesOnlyTheCellUncertainties)
{
    open(1, 14);
    set_cell(5, 6, 7, 90, 100, 90);
    const float cell_su[6] = {0.001f, 0.002f, 0.003f, 0.01f, 0.05f, 0.01f};
    for (int k = 0; k < 6; ++k) edit_cell_su[k] = cell_su[k];
    for (int k = 0; k < 3; ++k) edit_xyz_su[k] = 0.001f * (k + 1);
    add_atom("A1", 0.1f, 0.2f, 0.3f);
    edit_update_params = 0;
    // 1 -> 4, through the sum axes of 2 and 3, relabels the axes in the
    // end: a' = c, b' = a, c' = b, gamma' = beta, and so their s.u.
    change_setting(4);
    expect_cell(7, 5, 6, 90, 90, 100);
    // The s.u. arrive unchanged although the path passes through sum axes, so they don't grow at
    // the steps between. The 0.01 entered for alpha and gamma disappears, and the 0.05 of beta
    // ends up at gamma.
    EXPECT_NEAR(edit_cell_su[0], 0.003f, 1e-7f);
    EXPECT_NEAR(edit_cell_su[1], 0.001f, 1e-7f);
    EXPECT_NEAR(edit_cell_su[2], 0.002f, 1e-7f);
    EXPECT_EQ(edit_cell_su[3], 0.0f);
    EXPECT_EQ(edit_cell_su[4], 0.0f);
    EXPECT_NEAR(edit_cell_su[5], 0.05f, 1e-6f);
    EXPECT_EQ(edit_atoms[0].sx, 0.001f);
    EXPECT_EQ(edit_atoms[0].sy, 0.002f);
    EXPECT_EQ(edit_atoms[0].sz, 0.003f);
}

TEST_F(EditorCore, OrthorhombicSettingOneToTwo)
{
    open(1, 19);
    set_cell(5, 6, 7, 90, 90, 90);
    edit_aniso = 1;
    const float u[6] = {0.011f, 0.022f, 0.033f, 0.012f, 0.013f, 0.023f};
    add_atom("A1", 0.1f, 0.2f, 0.3f, u);
    edit_range[0] = 0, edit_range[1] = 2;
    change_setting(2);
    expect_cell(6, 5, 7, 90, 90, 90, 0.0f);
    // The orthorhombic change doesn't wrap: z = -0.3 stays negative.
    expect_row(0, 0.2f, 0.1f, -0.3f, 0.0f);
    // U12 keeps its sign because x and y swap without a sign change. U13 and U23 swap places and
    // turn negative with z.
    const float want[6] = {0.022f, 0.011f, 0.033f, 0.012f, -0.023f, -0.013f};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(edit_atoms[0].aniso[k], want[k]) << k;
    // The range holds a minimum and maximum for each axis, and the pairs move with the axes: 0 to
    // 2 along a becomes 0 to 2 along b. The inverted z keeps 0 to 1.
    const float range_want[6] = {0, 1, 0, 2, 0, 1};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(edit_range[k], range_want[k]) << k;
    EXPECT_EQ(edit_prev_setting, 2);
}

// In mode 0 the cell and atoms count as typed for the chosen setting, so nothing is converted even
// with the check box set, yet the setting is remembered.
TEST_F(EditorCore, OrthorhombicInNewRecordsTheSettingOnly)
{
    open(0, 19);
    set_cell(5, 6, 7, 90, 90, 90);
    add_atom("A1", 0.1f, 0.2f, 0.3f);
    change_setting(3);
    expect_cell(5, 6, 7, 90, 90, 90, 0.0f);
    expect_row(0, 0.1f, 0.2f, 0.3f, 0.0f);
    EXPECT_EQ(edit_prev_setting, 3);
}

TEST_F(EditorCore, OrthorhombicUncheckedChangeIsNeitherAppliedNorRemembered)
{
    open(1, 62);
    set_cell(5, 6, 7, 90, 90, 90);
    add_atom("A1", 0.1f, 0.2f, 0.3f);
    edit_update_params = 0;
    change_setting(2);
    // Since nothing moved, the values still belong to setting 1. Remembering 2 here would make the
    // next change apply block 2 to 3 to them and permute the axes wrongly.
    EXPECT_EQ(edit_prev_setting, 1);
    edit_update_params = 1;
    change_setting(3);  // from setting 1, the last one transformed to
    expect_cell(7, 5, 6, 90, 90, 90, 0.0f);
    expect_row(0, 0.3f, 0.1f, 0.2f, 0.0f);
}

// Moving to the second origin adds to2 to each coordinate, and moving back subtracts it. The
// result isn't wrapped: group 70 takes 0.1 to -0.025.
TEST_F(EditorCore, OriginShiftsOfTheTwoOriginGroups)
{
    struct Case {
        int group;
        float to2[3];
    } cases[] = {{48, {0.25f, 0.25f, 0.25f}},
                 {50, {0.25f, 0.25f, 0}},
                 {59, {0.25f, 0.25f, 0}},
                 {68, {0, 0.25f, 0.25f}},
                 {70, {-0.125f, -0.125f, -0.125f}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        open(1, c.group);
        EXPECT_EQ(edit_origin_button, 1);
        edit_prev_group = c.group;
        edit_update_params = 1;
        add_atom("A1", 0.1f, 0.2f, 0.3f);
        set_cur_origin(1);
        expect_row(0, 0.1f + c.to2[0], 0.2f + c.to2[1], 0.3f + c.to2[2]);
        // The entry fields of the current atom follow its row.
        EXPECT_FLOAT_EQ(edit_xyz[0], edit_atoms[0].x);
        // The remembered number joins setting and origin as setting + 6 * origin, so setting 1 at
        // the second origin is 7, and 8 is setting 2 there.
        EXPECT_EQ(edit_prev_setting, 7);
        set_cur_origin(1);  // already current: nothing moves
        expect_row(0, 0.1f + c.to2[0], 0.2f + c.to2[1], 0.3f + c.to2[2]);
        EXPECT_EQ(edit_prev_setting, 7);
        set_cur_origin(0);
        expect_row(0, 0.1f, 0.2f, 0.3f);
        EXPECT_EQ(edit_prev_setting, 1);
    }
}

TEST_F(EditorCore, OriginChoiceWorksOnTheGroupChosenInTheEditor)
{
    // Opened on group 48, switched to 70: the origin shift is 70's.
    open(1, 48);
    edit_group = 70;
    edit_change_group(false);
    edit_update_params = 1;
    add_atom("S1", 0.1f, 0.2f, 0.3f);
    int group = 0, origin = -1;
    get_cur_origin(group, origin);
    EXPECT_EQ(group, 70);
    EXPECT_EQ(origin, 0);
    set_cur_origin(1);
    // 70 shifts by -0.125, giving -0.025, 0.075, 0.175; the shift of 48 would have given 0.35 for
    // x.
    expect_row(0, -0.025f, 0.075f, 0.175f);
    EXPECT_EQ(edit_origin_button, 1);
}

TEST_F(EditorCore, OriginChoiceWithoutUpdateKeepsCoordinates)
{
    open(1, 70);
    edit_prev_group = 70;
    add_atom("S1", 0, 0, 0);
    edit_update_params = 0;
    change_setting(2);  // unchecked: values stay, setting is not remembered
    set_cur_origin(1);
    expect_row(0, 0, 0, 0, 0.0f);
    EXPECT_EQ(edit_origin, 1);
    // The origin choice is remembered even with the check box clear, but the unapplied setting 2
    // isn't: the result is 7 and not 8.
    EXPECT_EQ(edit_prev_setting, 7);
}

// The typed cell 7, 8, 9, 80, 85, 95 fits no system with constraints, so each value that a system
// ties or fixes shows up as a change. Group 14 keeps its beta of 85, group 123 copies a to b, and
// group 150 fixes gamma at 120.
TEST_F(EditorCore, LatticeConstraintsBySystem)
{
    struct Case {
        int group, setting;
        float want[6];
    } cases[] = {
        {2, 1, {7, 8, 9, 80, 85, 95}},        {14, 1, {7, 8, 9, 90, 85, 90}},
        {62, 1, {7, 8, 9, 90, 90, 90}},       {123, 1, {7, 7, 9, 90, 90, 90}},
        {150, 1, {7, 7, 9, 90, 90, 120}},     {191, 1, {7, 7, 9, 90, 90, 120}},
        {225, 1, {7, 7, 7, 90, 90, 90}},      {146, 1, {7, 7, 9, 90, 90, 120}},
        {146, 2, {7, 7, 7, 80, 80, 80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " setting " << c.setting);
        open(1, c.group);
        // Cleared so that the change to setting 2 concerns the cell and leaves rows out of the
        // case; the cell is typed afterwards.
        edit_update_params = 0;
        if (c.setting != 1) change_setting(c.setting);
        set_cell(7, 8, 9, 80, 85, 95);
        const float su[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
        for (int k = 0; k < 6; ++k) edit_cell_su[k] = su[k];
        make_lattice_constrains();
        if (c.group == 14 || c.group == 123 || c.group == 150 || c.group == 191 || c.group == 225 ||
            c.group == 146)
            update_dialog_param_1();
        for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(edit_cell[k], c.want[k]) << k;
        // In the rhombohedral setting the s.u. are tied as well: c takes that of a, and gamma that
        // of alpha.
        if (c.group == 146 && c.setting == 2) {
            EXPECT_FLOAT_EQ(edit_cell_su[2], 0.1f);
            EXPECT_FLOAT_EQ(edit_cell_su[5], 0.4f);
        }
    }
}

// With a alone typed, the constraint fills b and c and their s.u. The tied fields are closed for
// typing, so a remains the source of all three lengths.
TEST_F(EditorCore, CubicConstraintCopiesTheTypedLength)
{
    open(0, 225);
    edit_cell[0] = 7;
    edit_cell_su[0] = 0.01f;
    make_lattice_constrains();
    expect_cell(7, 7, 7, 90, 90, 90, 0.0f);
    EXPECT_FLOAT_EQ(edit_cell_su[1], 0.01f);
    EXPECT_FLOAT_EQ(edit_cell_su[2], 0.01f);
    EXPECT_EQ(edit_cell_on[0], 1);
    EXPECT_EQ(edit_cell_on[1], 0);
}

TEST_F(EditorCore, GroupChangeResetsSettingOriginRangeAndUncertainties)
{
    open(1, 48);
    edit_prev_group = 48;
    // Moves to the second origin first, so that the resets below have something to undo.
    set_cur_origin(1);
    set_cell(6, 7, 8, 90, 90, 90);
    edit_cell_su[0] = 0.01f;
    edit_range[1] = 3;
    add_atom("A1", 0.1f, 0.2f, 0.3f);
    edit_group = 19;
    edit_change_group(false);
    EXPECT_EQ(edit_setting, 1);
    EXPECT_EQ(edit_origin, 0);
    EXPECT_EQ(edit_prev_setting, 1);
    EXPECT_EQ(edit_origin_button, 0);
    EXPECT_EQ(edit_update_params, 1);
    EXPECT_FLOAT_EQ(edit_cell_su[0], 0.0f);
    EXPECT_FLOAT_EQ(edit_range[1], 1.0f);
    // The cell and the atoms outlive a change of group; the values that depend on the old group
    // don't.
    expect_cell(6, 7, 8, 90, 90, 90, 0.0f);
    EXPECT_EQ(edit_atom_count, 1);
    // the list box follows the spinner and the other way round
    EXPECT_EQ(edit_group_index, 18);
    // The list index counts from 0, so index 224 is group 225.
    edit_group_index = 224;
    edit_change_group(true);
    EXPECT_EQ(edit_group, 225);
}

TEST_F(EditorCore, NewKeepsTheOriginButtonDisabledForTwoOriginGroups)
{
    open(0, 59);
    EXPECT_EQ(edit_origin_button, 0);
    EXPECT_EQ(edit_update_params, 1);
}

TEST_F(EditorCore, EditOfSettingEightShowsSettingTwoOriginTwoAndAppliesEight)
{
    initial_new_edit_file_settings(progvar);
    const float cell[6] = {5.1f, 6.4f, 4.9f, 90, 90, 90}, su[6] = {}, rng[6] = {0, 1, 0, 1, 0, 1};
    // The 8 is setting 2 + 6 * origin 1, as read from a structure. The dialog has to show the two
    // parts separately and join them again when they are read back.
    set_new_edit_file_dialog_param("t", 59, 8, cell, su, 0, 0, 0, rng, progvar, 1);
    edit_mode = 1;
    ASSERT_TRUE(init_working_copy_for_dialog());
    EXPECT_EQ(edit_setting, 2);
    EXPECT_EQ(edit_origin, 1);
    EXPECT_EQ(edit_prev_setting, 8);
    EXPECT_EQ(edit_origin_button, 1);
    // Edit starts with the check box clear; the helper open sets it, which is why this test
    // doesn't use open.
    EXPECT_EQ(edit_update_params, 0);
    int number = 0, setting = 0, count = 0, btype = 0, aniso = 0, iso = 0;
    char title[EDIT_TITLE_SIZE], symbol[20];
    float c[6], s[6], r[6];
    get_new_edit_file_dialog_param(title, number, setting, symbol, c, s, count, btype, aniso, r, iso);
    EXPECT_EQ(number, 59);
    EXPECT_EQ(setting, 8);
}

TEST_F(EditorCore, CopyIntoModelKeepsLongCellsAndCutsTheTitle)
{
    open(1, 1);
    set_cell(150, 60, 45, 90, 90, 90);
    std::string title(99, 'T');
    std::snprintf(edit_title, sizeof edit_title, "%s", title.c_str());
    add_atom("A1", 0.1f, 0.2f, 0.3f);
    edit_copy_into_model(false);
    EXPECT_FLOAT_EQ(cCellX.a, 150.0f);
    // The 99 characters don't fit the model's title, so the copy cuts it and leaves room for the
    // terminator.
    EXPECT_EQ(std::strlen(Title), sizeof Title - 1);
    EXPECT_EQ(nAtom, 1);
    EXPECT_STREQ(lAtom[0].label, "A1");
    EXPECT_EQ(cCellX.SGnum, 1);
}

TEST_F(EditorCore, NewMakesATokaStructure)
{
    fileID = 14;  // a PDB molecule was shown before
    open(0, 225);
    edit_cell[0] = 4.2f;
    make_lattice_constrains();
    // With true the copy makes a new structure: format and file name of the one shown before are
    // dropped. With false they aren't a matter of this call's tests.
    edit_copy_into_model(true);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(FileName[0], '\0');
    EXPECT_FLOAT_EQ(cCellX.c, 4.2f);
}

TEST_F(EditorCore, WienStructureKeepsItsGroupAndOperations)
{
    // The lock is set after open, because open itself changes the group and would be turned back.
    open(1, 225);
    fileID = 17;
    cCellX.SGnum = 225;
    nPos = 48;
    edit_prev_group = 225;
    edit_group_locked = 1;
    edit_group = 221;
    edit_change_group(false);
    // A locked group is put back without an error; a locked setting is put back too, and the call
    // returns false.
    EXPECT_EQ(edit_group, 225);
    edit_setting = 2;
    EXPECT_FALSE(edit_change_setting());
    EXPECT_EQ(edit_setting, 1);
    edit_copy_into_model(false);
    EXPECT_EQ(nPos, 48);
    EXPECT_EQ(cCellX.SGnum, 225);
    fileID = 3;
}

// A structure of group 0 (C -1, a setting the table lacks, read with the
// operations its CIF lists) keeps them through Edit: the group and the
// setting stay locked, and OK builds the same crystal, not P 1 with the
// asymmetric unit alone.
TEST_F(EditorCore, GroupZeroStructureKeepsItsOperations)
{
    char path[] = TEST_FIXTURES_DIR "editor/c_minus1_operations.cif";
    testing::internal::CaptureStdout();
    ASSERT_EQ(readdata(3, path, 0), 0);
    load_data(2);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(cCellX.SGnum, 0);
    ASSERT_EQ(nPos, 4);
    const int shown = nXYZ;
    // More atoms drawn than listed shows that the file's operations were applied. Only then can
    // the final count reveal their loss.
    ASSERT_GT(shown, nAtom);
    fill_working_copy_from_model();
    edit_mode = 1;
    ASSERT_TRUE(init_working_copy_for_dialog());
    EXPECT_EQ(edit_group_locked, 1);
    // Set so that the refusal comes from the lock and can't be put down to a cleared check box.
    edit_update_params = 1;
    edit_setting = 1;
    EXPECT_FALSE(edit_change_setting());
    edit_group = 2;
    edit_change_group(false);
    testing::internal::CaptureStdout();
    // The copy moves the working values into the model and the build generates the atoms from
    // them, so the counts below mean something after both calls.
    edit_copy_into_model(false);
    edit_build_model(1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cCellX.SGnum, 0);
    EXPECT_STREQ(cCellX.SGname, "C -1");
    EXPECT_EQ(nPos, 4);
    EXPECT_EQ(nAtom, 2);
    EXPECT_EQ(nXYZ, shown);
}

TEST_F(EditorCore, MissingSpaceGroupTableDisablesTheEditor)
{
    char saved[sizeof progvar];
    std::memcpy(saved, progvar, sizeof progvar);
    std::snprintf(progvar, sizeof progvar, "%s", "/nonexistent-toka-dir/");
    initial_new_edit_file_settings(progvar);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(init_working_copy_for_dialog());
    const std::string out = testing::internal::GetCapturedStdout();
    // Puts the data directory back before the remaining checks, so that a failure among them can't
    // leave later tests with a missing table.
    std::memcpy(progvar, saved, sizeof progvar);
    EXPECT_EQ(edit_tables_ok, 0);
    EXPECT_NE(out.find("/nonexistent-toka-dir/spgra.dat"), std::string::npos) << out;
}

}  // namespace

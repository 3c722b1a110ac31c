// The structure editor's windows under the X server, operated through the
// toolkit's test interface as a user would: New builds rock salt, Edit and
// Apply keep an origin-2 axis setting, the navigator's buttons edit rows.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor_atom_table.h"
#include "editor_working_copy.h"
#include "format_table.h"
#include "glui_test.h"
#include "model_globals.h"
#include "new_edit_data_dialog.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"
#include "symmetry_ops.h"
#include "toka_shell.h"
#include "view_state.h"

namespace {

using namespace glui_test;

class EditorDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static char name[] = "toka";
        static char *argv[] = {name, nullptr};
        int argc = 1;
        toka_start(argc, argv);
        pump(200);
    }

    void TearDown() override
    {
        if (GLUI *w = new_edit_file_window()) {
            click(find_id(w, 2));
            pump(50);
        }
    }

    static void type(GLUI *w, const char *label, const char *text, int nth = 0)
    {
        GLUI_Control *c = find(w, label, nth);
        ASSERT_NE(c, nullptr) << label;
        ASSERT_TRUE(type_text(c, text)) << label;
    }

    static void press(GLUI *w, const char *label)
    {
        GLUI_Control *c = find(w, label);
        ASSERT_NE(c, nullptr) << label;
        ASSERT_TRUE(click(c)) << label;
    }

    // The structure of a file on show, as Open leaves it.
    static void show(const char *path, int format = 3)
    {
        char name[512];
        std::snprintf(name, sizeof name, "%s", path);
        ASSERT_NE(readdata(format, name, 0), -1) << path;
        fileID = format;
        load_data(2);
        start_TOKA = 1;
    }

    // The Edit dialog on the structure of a file.
    static GLUI *edit(const char *path)
    {
        show(path);
        qarvel_control(5);
        return window("Edit Data");
    }

    // The fields of one atom, then "Add".
    static void add_atom(GLUI *w, const char *label, const char *element, const char *x)
    {
        type(w, "Label: ", label);
        type(w, "Symbol: ", element, 1);  // the first "Symbol: " is the group's
        type(w, "x = ", x);
        type(w, "y = ", "0");
        type(w, "z = ", "0");
        press(w, "Add");
    }
};

TEST_F(EditorDialog, NewBuildsRockSalt)
{
    fileID = 14;  // the last file read was a PDB molecule
    qarvel_control(1);
    GLUI *w = window("New Data");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(find(w, "Atom No.: ")->enabled());
    EXPECT_FALSE(find(w, "Delete")->enabled());
    type(w, "Number: ", "225");
    EXPECT_STREQ(find(w, "System: ")->get_text(), "Cubic");
    type(w, "a = ", "4.2");
    EXPECT_FLOAT_EQ(edit_cell[2], 4.2f);
    EXPECT_FALSE(find(w, "c = ")->enabled());
    add_atom(w, "Na1", "Na", "0");
    add_atom(w, "Cl1", "Cl", "0.5");
    press(w, "OK");
    ASSERT_TRUE(pump_until([] { return new_edit_dialog_ID == 0 && start_TOKA == 1; }, 5000));
    EXPECT_EQ(window("New Data"), nullptr);
    EXPECT_EQ(cCellX.SGnum, 225);
    EXPECT_FLOAT_EQ(cCellX.b, 4.2f);
    EXPECT_EQ(nAtom, 2);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(nPos, 192);
    // 14 Na at the corners and face centres, 13 Cl on the edges and at the
    // centre of the unit cell
    EXPECT_EQ(nXYZ, 27);
    pump(100);
    EXPECT_TRUE(write_graphics_png("editor_rock_salt.png"));
    // The picture shows the crystal built: Cl (green) and Na (violet)
    // spheres, not only the background.
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(read_graphics_pixels(rgb, width, height));
    long green = 0, violet = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        if (g > r + 60 && g > b + 60) ++green;
        if (r > g + 40 && b > g + 40) ++violet;
    }
    const long pixels = static_cast<long>(width) * height;
    EXPECT_GT(green, pixels / 50) << "green pixels of " << pixels;
    EXPECT_GT(violet, pixels / 10) << "violet pixels of " << pixels;
}

TEST_F(EditorDialog, EditAndApplyKeepTheOriginTwoAxisSetting)
{
    char path[] = TEST_FIXTURES_DIR "holmar/pmmn_origin2.cif";
    ASSERT_NE(readdata(3, path, 0), -1);
    fileID = 3;
    cCellX.SGset = 8;  // origin choice 2 in the axis setting ba-c
    update_symmetry();
    load_data(2);
    start_TOKA = 1;
    const int atoms = nAtom;
    const std::string first = lAtom[0].label;
    qarvel_control(5);
    GLUI *w = window("Edit Data");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(find(w, "Setting: ")->get_int_val(), 2);
    EXPECT_TRUE(find(w, "Origin choice")->enabled());
    press(w, "Apply");
    pump(100);
    EXPECT_EQ(new_edit_dialog_ID, -1);
    EXPECT_NE(window("Edit Data"), nullptr);
    EXPECT_EQ(cCellX.SGset, 8);
    EXPECT_EQ(cCellX.SGnum, 59);
    EXPECT_EQ(nAtom, atoms);
    EXPECT_EQ(first, lAtom[0].label);
    press(w, "Close");
    pump(50);
    EXPECT_EQ(new_edit_dialog_ID, 0);
    EXPECT_EQ(cCellX.SGset, 8);
}

// The dialog shows symbols that name one group: the full symbol of a
// unique-axis-c setting and of the trigonal groups whose short symbol names
// none (P 32 2 1, not P 32 2).
TEST_F(EditorDialog, SymbolsShownNameOneGroup)
{
    GLUI *w = edit(TEST_FIXTURES_DIR "editor/p21m_unique_c.cif");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(find(w, "Setting: ")->get_int_val(), 2);
    EXPECT_STREQ(find(w, "Symbol: ")->get_text(), "P 1 1 21/m");
    auto *list = dynamic_cast<GLUI_Listbox *>(find(w, "Std. symbol: "));
    ASSERT_NE(list, nullptr);
    for (const char *symbol : {"P 32 2 1", "P 3 m 1", "P 3 c 1", "P -3 m 1", "P -3 c 1"})
        EXPECT_NE(list->get_item_ptr(symbol), nullptr) << symbol;
    press(w, "Close");
    pump(50);
}

TEST_F(EditorDialog, OriginChoiceGoesWithTheEditor)
{
    GLUI *w = edit(TEST_FIXTURES_DIR "editor/pnnn_origin1.cif");
    ASSERT_NE(w, nullptr);
    press(w, "Origin choice");
    ASSERT_TRUE(pump_until([] { return window("Origin Choice") != nullptr; }, 2000));
    EXPECT_EQ(cCellX.SGnum, 48);
    press(w, "Close");
    pump(50);
    EXPECT_EQ(window("Origin Choice"), nullptr);
    EXPECT_EQ(orig_dialog_ID, 0);
}

TEST_F(EditorDialog, NavigatorAddDeleteUpdate)
{
    qarvel_control(1);
    GLUI *w = window("New Data");
    ASSERT_NE(w, nullptr);
    add_atom(w, "A", "O", "0.1");
    add_atom(w, "B", "O", "0.2");
    add_atom(w, "C", "O", "0.3");
    EXPECT_EQ(find(w, "No. of atoms: ")->get_int_val(), 3);
    EXPECT_FALSE(find(w, ">")->enabled());
    press(w, "<<");
    press(w, ">");
    EXPECT_STREQ(find(w, "Label: ")->get_text(), "B");
    EXPECT_EQ(find(w, "Atom No.: ")->get_int_val(), 2);
    type(w, "x = ", "0.75");
    press(w, "Update");
    EXPECT_FLOAT_EQ(edit_atoms[1].x, 0.75f);
    press(w, "Delete");
    EXPECT_EQ(edit_atom_count, 2);
    EXPECT_STREQ(edit_atoms[1].label, "C");
    EXPECT_STREQ(find(w, "Label: ")->get_text(), "C");
    EXPECT_EQ(find(w, "Atom No.: ")->get_int_val(), 2);  // the row the table now selects
    press(w, "Delete");  // the last row: the one before it is selected
    EXPECT_EQ(edit_atom_count, 1);
    EXPECT_STREQ(find(w, "Label: ")->get_text(), "A");
    EXPECT_EQ(find(w, "Atom No.: ")->get_int_val(), 1);
    press(w, "Cancel");
    pump(50);
    EXPECT_EQ(new_edit_dialog_ID, 0);
}

TEST_F(EditorDialog, LongCellSurvivesEditAndApply)
{
    // A protein crystal's 150 A axis is not cut to a box limit.
    show(TEST_FIXTURES_DIR "holmar/pmmn_origin2.cif");
    cCellX.a = 150.0f;
    load_data(2);
    qarvel_control(5);
    GLUI *w = window("Edit Data");
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(find(w, "a = ")->get_float_val(), 150.0f);
    press(w, "Apply");
    pump(100);
    EXPECT_FLOAT_EQ(cCellX.a, 150.0f);
    // typing beyond the box's range gives its nearest limit
    type(w, "b = ", "20000");
    EXPECT_FLOAT_EQ(edit_cell[1], EDIT_MAX_LENGTH);
    type(w, "c = ", "0.01");
    EXPECT_FLOAT_EQ(edit_cell[2], EDIT_MIN_LENGTH);
    type_text(find(w, "alpha = "), "100");  // disabled: 90 for an orthorhombic cell
    EXPECT_FALSE(find(w, "alpha = ")->enabled());
    EXPECT_FLOAT_EQ(edit_cell[3], 90.0f);
}

TEST_F(EditorDialog, OriginChoiceShiftsTheGroupChosenAndLeavesTheModel)
{
    GLUI *w = edit(TEST_FIXTURES_DIR "editor/pnnn_origin1.cif");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(find(w, "Update parameters with current settings")->get_int_val(), 0);
    press(w, "Update parameters with current settings");
    press(w, "Origin choice");
    ASSERT_TRUE(pump_until([] { return window("Origin Choice") != nullptr; }, 2000));
    GLUI *o = window("Origin Choice");
    EXPECT_FALSE(find(w, "Origin choice")->enabled());
    EXPECT_EQ(find(o, "Space group number: ")->get_int_val(), 48);
    EXPECT_STREQ(find(o, "Info: ")->get_text(), "Origin at 222, at 1/4,1/4,1/4 from -1");
    ASSERT_TRUE(click_arrow(find(o, "Origin: "), true));
    EXPECT_STREQ(find(o, "Info: ")->get_text(), "Origin at -1, at -1/4,-1/4,-1/4 from 222");
    press(o, "OK");
    ASSERT_TRUE(pump_until([] { return window("Origin Choice") == nullptr && orig_dialog_ID == 0; }, 2000));
    pump(50);
    // Mo1 at 0.1, 0.2, 0.3 in origin choice 1
    EXPECT_FLOAT_EQ(find(w, "x = ")->get_float_val(), 0.35f);
    EXPECT_FLOAT_EQ(find(w, "z = ")->get_float_val(), 0.55f);
    EXPECT_TRUE(find(w, "Origin choice")->enabled());
    EXPECT_EQ(cCellX.SGset, 1);  // nothing reaches the model before Apply
    // Another two-origin group chosen in the editor: the window works on
    // it, and opening it leaves the model's group alone.
    type(w, "Number: ", "70");
    press(w, "Origin choice");
    ASSERT_TRUE(pump_until([] { return window("Origin Choice") != nullptr; }, 2000));
    o = window("Origin Choice");
    EXPECT_EQ(find(o, "Space group number: ")->get_int_val(), 70);
    EXPECT_STREQ(find(o, "Info: ")->get_text(), "Origin at 222, at -1/8,-1/8,-1/8 from -1");
    EXPECT_EQ(cCellX.SGnum, 48);
    press(w, "Apply");
    pump(100);
    EXPECT_EQ(cCellX.SGnum, 70);
    EXPECT_NE(window("Origin Choice"), nullptr);
    // Open closes the editor and the window with it
    check_Dialog_ID();
    pump(50);
    EXPECT_EQ(window("Edit Data"), nullptr);
    EXPECT_EQ(window("Origin Choice"), nullptr);
    EXPECT_EQ(orig_dialog_ID, 0);
    EXPECT_EQ(new_edit_dialog_ID, 0);
}

TEST_F(EditorDialog, WienStructureKeepsItsGroupControlsDisabled)
{
    const char *text =
        "test structure\n"
        "P   LATTICE,NONEQUIV.ATOMS:  1\n"
        "MODE OF CALC=RELA\n"
        "  7.558904  7.558904  7.558904 90.000000 90.000000 90.000000\n"
        "ATOM  -1: X=0.10000000 Y=0.20000000 Z=0.30000000\n"
        "          MULT= 1          ISPLIT= 8\n"
        "Ti         NPT=  781  R0=0.00005000 RMT=    2.0000   Z:  22.0\n"
        "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n"
        "                     0.0000000 1.0000000 0.0000000\n"
        "                     0.0000000 0.0000000 1.0000000\n"
        "   0      NUMBER OF SYMMETRY OPERATIONS\n";
    FILE *f = std::fopen("editor_wien.struct", "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
    show("editor_wien.struct", 17);
    const int ops = nPos, group = cCellX.SGnum;
    qarvel_control(5);
    GLUI *w = window("Edit Data");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(find(w, "Number: ")->enabled());
    EXPECT_FALSE(find(w, "Std. symbol: ")->enabled());
    EXPECT_FALSE(find(w, "Setting: ")->enabled());
    type_text(find(w, "Number: "), "225");  // disabled: nothing changes
    EXPECT_EQ(edit_group, group);
    press(w, "Apply");
    pump(100);
    EXPECT_EQ(nPos, ops);
    EXPECT_EQ(cCellX.SGnum, group);
    EXPECT_EQ(nAtom, 1);
    press(w, "Close");
    pump(50);
    fileID = 3;
}

TEST_F(EditorDialog, WithoutTheSpaceGroupTableTheEditorSaysSoAndStaysDisabled)
{
    char saved[sizeof progvar];
    std::memcpy(saved, progvar, sizeof progvar);
    std::snprintf(progvar, sizeof progvar, "%s", "/nonexistent-toka-dir/");
    qarvel_control(1);
    std::memcpy(progvar, saved, sizeof progvar);
    GLUI *w = window("New Data");
    ASSERT_NE(w, nullptr);
    EXPECT_NE(find(w, "The space-group table (spgra.dat) was not found"), nullptr);
    EXPECT_FALSE(find(w, "Number: ")->enabled());
    EXPECT_FALSE(find(w, "Setting: ")->enabled());
    EXPECT_FALSE(find(w, "Add")->enabled());
    type_text(find(w, "Setting: "), "3");  // disabled: nothing changes
    EXPECT_EQ(edit_setting, 1);
    press(w, "Cancel");
    pump(50);
    EXPECT_EQ(new_edit_dialog_ID, 0);
    EXPECT_EQ(window("New Data"), nullptr);
}

TEST_F(EditorDialog, AtomTableStopsAtItsRowLimit)
{
    qarvel_control(1);
    GLUI *w = window("New Data");
    ASSERT_NE(w, nullptr);
    add_atom(w, "A", "O", "0.1");
    // the rows up to one below the limit, as Add would fill them
    for (int i = 1; i < MAX_ATOMS_IN_ASYMM - 1; ++i) edit_atoms[i] = edit_atoms[0];
    edit_atom_count = MAX_ATOMS_IN_ASYMM - 1;
    press(w, "Update");  // the window shows the rows now held
    press(w, ">>");
    EXPECT_EQ(find(w, "Atom No.: ")->get_int_val(), MAX_ATOMS_IN_ASYMM - 1);
    add_atom(w, "Last", "O", "0.9");
    EXPECT_EQ(find(w, "No. of atoms: ")->get_int_val(), MAX_ATOMS_IN_ASYMM);
    EXPECT_EQ(find(w, "Atom No.: ")->get_int_val(), MAX_ATOMS_IN_ASYMM);
    add_atom(w, "Over", "O", "0.5");  // refused
    EXPECT_EQ(edit_atom_count, MAX_ATOMS_IN_ASYMM);
    EXPECT_EQ(find(w, "No. of atoms: ")->get_int_val(), MAX_ATOMS_IN_ASYMM);
    EXPECT_STREQ(edit_atoms[MAX_ATOMS_IN_ASYMM - 1].label, "Last");
    press(w, "Cancel");
    pump(50);
}

}  // namespace

// The preferences file: written and read back, line ends of other systems,
// an over-long template line, values outside their dialogs' limits, and the
// bundled file against the built-in values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "preferences_file.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "test_files.h"

namespace {

// Every value the file carries, in file order (the template path apart).
std::vector<double> preference_values()
{
    // The dialog positions in dwp must stay last, because the round-trip test overwrites the final
    // 2 * NUM_DIALOG_SLOTS entries through v.end().
    std::vector<double> v;
    for (int i : {def_atom_s_stick, def_atom_s_slice, def_atom_o_stick, def_atom_o_slice, def_bond_s_stick,
                  def_bond_s_slice, def_bond_o_stick, def_bond_o_slice})
        v.push_back(i);
    for (float f : {def_ucel_line_width, def_poly_line_width, def_hkl_line_width, def_bond_line_width})
        v.push_back(f);
    v.push_back(def_ucel_type);
    v.push_back(def_poly_tran);
    v.push_back(def_hkl_tran);
    // Three components of each colour enter the list, whatever else the arrays may hold.
    for (const float *c : {def_bkgr_color, def_ucel_color, def_poly_color, def_hkl_color, def_bond_color})
        for (int k = 0; k < 3; ++k) v.push_back(c[k]);
    v.push_back(def_bond_rad[0]);
    v.push_back(def_bond_rad[1]);
    v.push_back(def_show_axis);
    v.push_back(stepw_angle);
    v.push_back(def_mol_bond);
    v.push_back(def_search_bond);
    v.push_back(def_file_format_ID);
    for (int i : {menu_x, menu_y, tools_x, tools_y, graph_x, graph_y, graph_w, graph_h}) v.push_back(i);
    for (int i : cdwp) v.push_back(i);
    for (int i : dwp) v.push_back(i);
    return v;
}

// The tolerance is half a unit of the third decimal, the most that rounding to three decimals can
// move a value. The size check comes first because b is indexed with a's range.
void expect_equal_to_three_decimals(const std::vector<double> &a, const std::vector<double> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 0.0005) << "value " << i;
}

// The built-in values, taken before any test changes them.
const std::vector<double> built_in_values = [] {
    // This runs during static initialization, before main starts any test. The layout is set first
    // because window and dialog positions are part of the list.
    init_window_layout();
    return preference_values();
}();

// Gives each test a fresh temporary directory and a path for its preferences file there. The
// preferences are globals and TearDown does not restore them, so a test may start with values left
// by an earlier one; only the window layout is set anew.
class PreferencesFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::snprintf(progvar, sizeof progvar, "%s", TEST_DATA_DIR);
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/toka-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/preferences_TOKA.ini";
        init_window_layout();
    }
    void TearDown() override
    {
        // rmdir removes only an empty directory, so both files go first. Removing one that a test
        // never made just fails, and the result is ignored.
        std::remove(path_.c_str());
        std::remove((dir_ + "/my_template.ins").c_str());
        rmdir(dir_.c_str());
    }
    void write(const std::string &text)
    {
        // Binary mode keeps line ends as given, which the CR LF test needs.
        std::ofstream out(path_, std::ios::binary);
        out << text;
    }
    // Values no default has, with three decimals, and a template that exists.
    void set_unusual_values()
    {
        // The values stay inside the limits applied on loading (stick counts 1 to 50, slice counts
        // 3 to 50, line widths 0 to 10); otherwise the load would change them and the round trip
        // would not match.
        def_atom_s_stick = 7; def_atom_s_slice = 9; def_atom_o_stick = 40; def_atom_o_slice = 41;
        def_bond_s_stick = 3; def_bond_s_slice = 11; def_bond_o_stick = 5; def_bond_o_slice = 13;
        def_ucel_line_width = 1.25f; def_poly_line_width = 0.5f; def_hkl_line_width = 3.125f;
        def_bond_line_width = 2.75f; def_ucel_type = 2; def_poly_tran = 0.333f; def_hkl_tran = 0.125f;
        const float colours[5][3] = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f},
                                     {0.123f, 0.456f, 0.789f}, {1.0f, 0.0f, 0.5f}};
        float *targets[5] = {def_bkgr_color, def_ucel_color, def_poly_color, def_hkl_color, def_bond_color};
        for (int i = 0; i < 5; ++i) std::memcpy(targets[i], colours[i], sizeof colours[i]);
        def_bond_rad[0] = 0.15f; def_bond_rad[1] = 0.275f; def_show_axis = 2; stepw_angle = -12.5f;
        def_mol_bond = 3.2f; def_search_bond = 0; def_file_format_ID = 14;
        menu_x = 11; menu_y = 22; tools_x = 33; tools_y = 44; graph_x = 300; graph_y = 120; graph_w = 640;
        graph_h = 480;
        for (int s = 0; s < NUM_DIALOG_SLOTS; ++s) {
            // The two halves follow different patterns, so a mix-up of slots or halves shows: slot
            // 14 gets 114 in the first half and 228 in the second.
            cdwp[s] = 100 + s;
            cdwp[NUM_DIALOG_SLOTS + s] = 200 + 2 * s;
        }
        // The temporary stream closes at the end of this statement, so the template is on disk
        // before its path is used.
        std::ofstream(dir_ + "/my_template.ins") << "TITL\n";
        std::snprintf(t_FileName, sizeof t_FileName, "%s/my_template.ins", dir_.c_str());
    }
    // Start-up values and the built-in preferences back in place.
    void forget_values()
    {
        // Preferences not named here keep the values they held.
        init_window_layout();
        def_atom_s_stick = def_atom_s_slice = def_bond_s_stick = def_bond_s_slice = 20;
        def_ucel_line_width = def_bond_line_width = 1.0f;
        def_bkgr_color[0] = def_hkl_color[2] = 0.0f;
        stepw_angle = 0.0f;
        def_file_format_ID = 0;
    }
    std::string dir_, path_;
};

TEST_F(PreferencesFile, WrittenAndReadBackGiveTheSameValuesToThreeDecimals)
{
    set_unusual_values();
    // Must be taken before forget_values() overwrites the globals it reads.
    const std::vector<double> written = [] {
        auto v = preference_values();
        // After a read dwp holds the saved positions, cdwp.
        std::copy(cdwp, cdwp + 2 * NUM_DIALOG_SLOTS, v.end() - 2 * NUM_DIALOG_SLOTS);
        return v;
    }();
    // A copy, because loading writes to t_FileName.
    const std::string template_path = t_FileName;
    ASSERT_TRUE(save_default_pref_to(path_.c_str()));
    // Nineteen lines up to the graph window's, then one for each of the 15 dialog slots.
    EXPECT_EQ(lines_of(slurp(path_)).size(), 34u);
    // An exact match, so it also fixes the layout: six columns per number and a blank between
    // them.
    EXPECT_EQ(lines_of(slurp(path_))[2], " 1.250  0.500  3.125  2.750");

    forget_values();
    ASSERT_TRUE(load_default_pref_from(path_.c_str()));
    expect_equal_to_three_decimals(preference_values(), written);
    EXPECT_EQ(std::string(t_FileName), template_path);
}

TEST_F(PreferencesFile, CrLfLineEndsReadLikeLf)
{
    set_unusual_values();
    ASSERT_TRUE(save_default_pref_to(path_.c_str()));
    forget_values();
    ASSERT_TRUE(load_default_pref_from(path_.c_str()));
    const std::vector<double> from_lf = preference_values();
    const std::string template_path = t_FileName;

    std::string crlf;
    for (char c : slurp(path_)) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    write(crlf);
    // Without this reset the second load could pass on values left by the first.
    forget_values();
    ASSERT_TRUE(load_default_pref_from(path_.c_str()));
    expect_equal_to_three_decimals(preference_values(), from_lf);
    // Text shows a stray carriage return that number parsing would skip as white space.
    EXPECT_EQ(std::string(t_FileName), template_path);
}

TEST_F(PreferencesFile, OverLongTemplateLineFallsBackToTheBundledTemplateAndTheRestStillReads)
{
    set_unusual_values();
    ASSERT_TRUE(save_default_pref_to(path_.c_str()));
    std::vector<std::string> lines = lines_of(slurp(path_));
    // Index 15 is the sixteenth line, the template path.
    lines[15] = "/" + std::string(299, 'x');  // a path of 300 characters names no file
    std::string text;
    for (const std::string &l : lines) text += l + "\n";
    write(text);

    forget_values();
    ASSERT_TRUE(load_default_pref_from(path_.c_str()));
    EXPECT_EQ(std::string(t_FileName), std::string(TEST_DATA_DIR) + "template.ins");
    // The lines after the template are read as usual.
    EXPECT_EQ(menu_x, 11);
    EXPECT_EQ(graph_h, 480);
    EXPECT_EQ(cdwp[14], 114);
    // set_unusual_values() fills only cdwp, so 228 (200 + 2 * 14) can reach dwp only through the
    // load.
    EXPECT_EQ(dwp[2 * NUM_DIALOG_SLOTS - 1], 228);
}

TEST_F(PreferencesFile, ValuesOutsideTheDialogLimitsAreBroughtIntoThem)
{
    // The text stops after the graph window's line, with no dialog positions, and the load must
    // still succeed.
    write("0 1 99 -4\n-1 2 51 60\n-1.0 25.0 0.5 nan\n7\n-0.5 1.5\n2.0 -1.0 0.5\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n"
          "-3.0 11.0\n9\n720.0\n-2.0 5\n40\ntemplate.ins\n10 30\n10 90\n0 0 0 -5\n");
    ASSERT_TRUE(load_default_pref_from(path_.c_str()));
    EXPECT_EQ(def_atom_s_stick, 1);
    // Slices have a lower limit of 3, sticks of 1, so the 1 read here is raised.
    EXPECT_EQ(def_atom_s_slice, 3);
    EXPECT_EQ(def_atom_o_stick, 50);
    EXPECT_EQ(def_atom_o_slice, 3);
    EXPECT_EQ(def_bond_s_stick, 1);
    EXPECT_EQ(def_bond_o_slice, 50);
    EXPECT_FLOAT_EQ(def_ucel_line_width, 0.0f);
    EXPECT_FLOAT_EQ(def_poly_line_width, 10.0f);
    EXPECT_FLOAT_EQ(def_bond_line_width, 0.0f);  // not a number
    EXPECT_EQ(def_ucel_type, 2);
    EXPECT_FLOAT_EQ(def_poly_tran, 0.0f);
    EXPECT_FLOAT_EQ(def_hkl_tran, 1.0f);
    EXPECT_FLOAT_EQ(def_bkgr_color[0], 1.0f);
    EXPECT_FLOAT_EQ(def_bkgr_color[1], 0.0f);
    EXPECT_FLOAT_EQ(def_bond_rad[0], 0.0f);
    EXPECT_FLOAT_EQ(def_bond_rad[1], 10.0f);
    EXPECT_EQ(def_show_axis, 2);
    // Clamped, not wrapped: 720 degrees taken round the circle would give 0.
    EXPECT_FLOAT_EQ(stepw_angle, 180.0f);
    EXPECT_FLOAT_EQ(def_mol_bond, 0.0f);
    EXPECT_EQ(def_search_bond, 1);
    EXPECT_EQ(def_file_format_ID, 22);
    // The file gives width 0 and height -5; only the lower bound is checked.
    EXPECT_GE(graph_w, 40);
    EXPECT_GE(graph_h, 40);
}

TEST_F(PreferencesFile, BuiltInValuesEqualTheBundledFile)
{
    // Before any file is read the values are the built-in ones; without a
    // preferences file TOKA starts with exactly what the bundled file says.
    const std::vector<double> &built_in = built_in_values;
    // Taken afresh, since earlier tests may have changed the globals. The failed load must leave
    // exactly these.
    const std::vector<double> before = preference_values();
    EXPECT_FALSE(load_default_pref_from(path_.c_str()));  // no file: nothing changes
    EXPECT_EQ(preference_values(), before);
    ASSERT_TRUE(load_default_pref_from((std::string(TEST_DATA_DIR) + "preferences_TOKA.ini").c_str()));
    expect_equal_to_three_decimals(preference_values(), built_in);
    EXPECT_EQ(std::string(t_FileName), std::string(TEST_DATA_DIR) + "template.ins");
}

}  // namespace

// Settings made in TOKA's dialogs survive Save and a reopen of the scene:
// each row opens alpha-quartz (Si and O: a two-letter and a one-letter
// element), makes its settings through the dialogs as a user would, and
// compares the model and the picture of "Graphics" before the Save, after
// it (the window shows the scene it read back) and after the saved scene is
// opened again.
#include <unistd.h>

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "define_vector_dialog.h"
#include "dialog_gui_support.h"
#include "model_globals.h"
#include "mouse_tools.h"
#include "palette_window.h"
#include "polyhedral_style_window.h"
#include "scene_settings.h"
#include "toka_file_commands.h"
#include "toka_shell.h"
#include "view_state.h"

namespace {

using namespace glui_test;

const std::string kQuartz = std::string(TEST_FIXTURES_DIR) + "cif/quartz.cif";

std::string fixed(double v, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

std::string bounded(const char *field, std::size_t cap)
{
    std::size_t n = 0;
    while (n < cap && field[n] != '\0') ++n;
    return std::string(field, n);
}

// The element words of the SBOND rows of the scene file `path`, A1 and A2 of
// each row in turn.
std::vector<std::string> sbond_element_words(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line) && line.rfind("SBOND", 0) != 0) {
    }
    std::vector<std::string> words;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        int number = 0;
        std::string a1, a2;
        if (!(row >> number) || number == 0) break;
        row >> a1 >> a2;
        words.push_back(a1);
        words.push_back(a2);
    }
    return words;
}

// The element texts of the model's bond specifications, A1 and A2 in turn.
std::vector<std::string> bond_elements()
{
    std::vector<std::string> texts;
    for (int j = 0; j < bond_sNum; ++j) {
        texts.push_back(bounded(bini[j].A1, sizeof bini[j].A1));
        texts.push_back(bounded(bini[j].A2, sizeof bini[j].A2));
    }
    return texts;
}

// The model as the window builds it from the scene, one line per item, at
// the precision the scene file keeps: the structure's types and bond
// specifications (their element texts as the model holds them), the
// displayed atoms with their state and spin, the bonds, the polyhedra, and
// the settings that decide what is drawn.
std::string model_text()
{
    std::ostringstream s;
    s << "types " << tAtom << "\n";
    for (int i = 0; i < tAtom; ++i) {
        const atomkindtag &t = AtomT[i];
        s << " type " << bounded(t.element, sizeof t.element) << " r " << fixed(t.radius, 4) << " c "
          << fixed(t.color[0], 4) << " " << fixed(t.color[1], 4) << " " << fixed(t.color[2], 4) << "\n";
    }
    for (int i = 0; i < nAtom; ++i) {
        const atomtypetag &a = lAtom[i];
        s << " site " << bounded(a.element, sizeof a.element) << " r " << fixed(a.radius, 4) << " c "
          << fixed(a.color[0], 4) << " " << fixed(a.color[1], 4) << " " << fixed(a.color[2], 4) << " p "
          << fixed(a.pcolor[0], 4) << " " << fixed(a.pcolor[1], 4) << " " << fixed(a.pcolor[2], 4) << "\n";
    }
    s << "specifications " << bond_sNum << "\n";
    for (int j = 0; j < bond_sNum; ++j) {
        const bondsinitag &b = bini[j];
        s << " bond '" << bounded(b.A1, sizeof b.A1) << "' '" << bounded(b.A2, sizeof b.A2) << "' "
          << fixed(b.min, 4) << "-" << fixed(b.max, 4) << " mode " << b.mode << " beyond " << b.beyond << " poly "
          << b.show_poly << "\n";
    }
    s << "range";
    for (float r : range) s << " " << fixed(r, 3);
    s << "\nstyle " << MODL << " poly_type " << poly_type << " poly_trans " << fixed(poly_trans, 3)
      << " outline " << poly_outline << "\n";
    s << "plane " << hkl[0] << " " << hkl[1] << " " << hkl[2] << " shown " << show_hkl << " colour "
      << fixed(hkl_rgb[0], 4) << " " << fixed(hkl_rgb[1], 4) << " " << fixed(hkl_rgb[2], 4) << " opacity "
      << fixed(hkl_trans, 3) << " outline " << show_hkl_out << "\n";
    s << "cell shown " << SHCL << " type " << ucell_type << " width " << fixed(ucell_width, 3) << " colour "
      << fixed(ucell_color[0], 4) << " " << fixed(ucell_color[1], 4) << " " << fixed(ucell_color[2], 4) << "\n";
    s << "bond style " << bonds_type << " radii " << fixed(bRadii[0], 3) << " " << fixed(bRadii[1], 3) << " slices "
      << bonds_slice << " stacks " << bonds_stack << " colour " << fixed(BNCL[0], 4) << " " << fixed(BNCL[1], 4)
      << " " << fixed(BNCL[2], 4) << "\n";
    s << "projection " << projection_type << " accentuation " << fixed(perspective, 3) << " compass " << show_axis
      << " radii " << radii_type << " depth " << fixed(fog, 3) << " background " << fixed(BKCL[0], 4) << " "
      << fixed(BKCL[1], 4) << " " << fixed(BKCL[2], 4) << "\n";
    s << "atom tessellation " << atoms_stack << " " << atoms_slice << "\n";
    s << "atoms " << nXYZ << "\n";
    for (int i = 0; i < nXYZ; ++i) {
        const atomtag &a = m[i];
        s << " " << a.site << " " << fixed(a.x, 4) << " " << fixed(a.y, 4) << " " << fixed(a.z, 4) << " "
          << a.state;
        if (a.has_spin == 1)
            s << " spin " << fixed(a.spin[0], 2) << " " << fixed(a.spin[1], 2) << " " << fixed(a.spin[2], 2);
        s << "\n";
    }
    s << "bonds " << nBonds << "\n";
    for (int j = 0; j < nBonds; ++j)
        s << " " << bAtom[j].a1 << "-" << bAtom[j].a2 << " " << bAtom[j].state << " " << bAtom[j].kind << "\n";
    s << "polyhedra " << nPoly << "\n";
    for (int k = 0; k < nPoly; ++k) s << " " << poly_list[k] << " " << tp[k].state << "\n";
    s << "spins " << num_Spin << " length " << fixed(spin_H, 3) << "\n";
    return s.str();
}

// "" when the two models agree, else their first line that differs.
std::string model_difference(const std::string &shown, const std::string &now)
{
    std::istringstream a(shown), b(now);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool more_a = static_cast<bool>(std::getline(a, la));
        const bool more_b = static_cast<bool>(std::getline(b, lb));
        if (!more_a && !more_b) return "";
        if (!more_a) la = "(end)";
        if (!more_b) lb = "(end)";
        if (la != lb) return "line " + std::to_string(line) + ": shown '" + la + "', now '" + lb + "'";
    }
}

struct Picture {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
};

Picture picture()
{
    Picture p;
    EXPECT_TRUE(read_graphics_pixels(p.rgb, p.w, p.h));
    return p;
}

// Pixels whose colour differs by more than 8 of 255 in a channel.
long differing_pixels(const Picture &a, const Picture &b)
{
    if (a.w != b.w || a.h != b.h || a.rgb.size() != b.rgb.size()) return -1;
    long n = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > 8) {
                ++n;
                break;
            }
    return n;
}

void pick_cyan_in_palette()
{
    ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 2000));
    glutSetWindow(glutGetWindow());
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 115, 1);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 115, 1);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 245, 115);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 245, 115);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 210);
    ASSERT_TRUE(pump_until([] { return color_dialog_ID == 0; }, 2000));
}

GLUI *open_dialog(int command, const char *title)
{
    qarvel_control(command);
    return wait_for_window(title);
}

// A dialog hands each change to TOKA's timer as one code, which the next
// change would overwrite: each step waits for the timer's pass, as a user's
// pace does.
void enter(GLUI *w, const char *label, const char *text)
{
    type_into(w, label, text);
    ASSERT_TRUE(wait_for_timer_pass());
}

void click_on(GLUI *w, const char *label)
{
    press(w, label);
    ASSERT_TRUE(wait_for_timer_pass());
}

void pick(GLUI *w, const char *label, const char *item)
{
    ASSERT_TRUE(choose_item(control(w, label), item)) << item;
    ASSERT_TRUE(wait_for_timer_pass());
}

// Search Bonds: one specification added from the lists (mode 0: A1 and A2,
// 1: A1 and any element, 2: any pair), then OK.
void add_bond(int mode, const char *a1, const char *a2, const char *max, bool beyond = false)
{
    GLUI *w = open_dialog(6, "Search Bonds");
    ASSERT_NE(w, nullptr);
    static const char *const modes[] = {"Search A2 bonded to A1 ", "Search atoms bonded to A1", "Search molecules"};
    press(w, modes[mode]);
    if (mode < 2) {
        ASSERT_TRUE(choose_item(find(w, "A1: "), a1)) << a1;
    }
    if (mode == 0) {
        ASSERT_TRUE(choose_item(find(w, "A2: "), a2)) << a2;
    }
    if (beyond && mode == 0) press(w, "Search beyond the boundary");
    type_into(w, "Max. distance: ", max);
    press(w, "Add");
    press(w, "OK");
    ASSERT_TRUE(pump_until([] { return bonds_dialog_ID == 0; }, 10000));
    // The list shows " O" for oxygen; the model gets the symbol alone.
    auto symbol = [](const char *item) {
        std::string s = item != nullptr ? item : "XX";
        s.erase(0, s.find_first_not_of(' '));
        return s;
    };
    ASSERT_GT(bond_sNum, 0);
    const bondsinitag &added = bini[bond_sNum - 1];
    EXPECT_EQ(bounded(added.A1, sizeof added.A1), mode == 2 ? "XX" : symbol(a1)) << "A1 as OK handed it over";
    EXPECT_EQ(bounded(added.A2, sizeof added.A2), mode == 0 ? symbol(a2) : "XX") << "A2 as OK handed it over";
}

// The dialog's last change handled by the timer (a code the next one would
// overwrite), then its button.
void close_with(GLUI *w, const char *button, const int &flag)
{
    ASSERT_TRUE(wait_for_timer_pass());
    press(w, button);
    ASSERT_TRUE(pump_until([&] { return flag == 0; }, 5000)) << button;
}

// Select tool: the first object of the kind `first`..`last` (pick names)
// found under a grid of points of "Graphics" is clicked, then DEL hides the
// selection.
void hide_picked(int first_name, int last_name)
{
    qarvel_control(35);  // the Select tool
    ASSERT_EQ(tools_mode, 5);
    glutSetWindow(main_window);
    const int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    int px = -1, py = -1;
    for (int y = h / 8; y < h && px < 0; y += 4)
        for (int x = w / 8; x < w; x += 4) {
            const int name = pick_name_at(x, y);
            if (name >= first_name && name <= last_name) {
                px = x;
                py = y;
                break;
            }
        }
    ASSERT_GE(px, 0) << "no object " << first_name << ".." << last_name << " under the grid";
    qarvel_Mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, px, py);
    qarvel_Mouse(GLUT_LEFT_BUTTON, GLUT_UP, px, py);
    ASSERT_GT(objNum, 0);
    qarvel_Keyboard(127, px, py);
    qarvel_control(30);  // back to Rotate
    pump(50);
}

struct Row {
    const char *name;
    std::function<void()> make;
    // Run after each read of the scene, for what the scene does not keep.
    std::function<void()> again = [] {};
};

void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

// TOKA started once for the program, and a private folder for the scenes,
// removed when the tests end.
std::string scene_dir;

class RemoveSceneDir : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (!scene_dir.empty()) std::filesystem::remove_all(scene_dir);
    }
};
::testing::Environment *const remove_scene_dir = ::testing::AddGlobalTestEnvironment(new RemoveSceneDir);

const std::string &start_once()
{
    if (scene_dir.empty()) {
        start_toka_on("cif/quartz.cif");
        char tmpl[] = "/tmp/scene_round_trip_XXXXXX";
        if (mkdtemp(tmpl) != nullptr) scene_dir = tmpl;
    }
    return scene_dir;
}

class SceneRoundTrip : public ::testing::TestWithParam<Row> {
protected:
    static void SetUpTestSuite() { dir_ = start_once(); }
    static std::string dir_;
};
std::string SceneRoundTrip::dir_;

class SceneOfAnEarlierBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_once(); }
};

TEST_P(SceneRoundTrip, SaveAndReopenKeepTheModelAndThePicture)
{
    const Row &row = GetParam();
    ASSERT_EQ(open_chosen_file(3, kQuartz.c_str()), 0);
    pump(50);
    row.make();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for_timer_pass());
    pump(50);
    const std::string shown = model_text();
    const Picture before = picture();
    ASSERT_FALSE(HasFailure()) << "the settings were not made";

    const std::vector<std::string> elements = bond_elements();
    const std::string scene = dir_ + "/" + row.name + ".tko";
    ASSERT_EQ(save_scene_and_reload(scene.c_str()), 0);
    EXPECT_EQ(sbond_element_words(scene), elements) << "the SBOND rows name the elements as the model holds them";
    ASSERT_TRUE(wait_for_timer_pass());
    row.again();
    EXPECT_EQ(model_difference(shown, model_text()), "") << "after the Save";
    EXPECT_EQ(differing_pixels(before, picture()), 0) << "after the Save";

    // Another structure shown in between, so that the scene's read alone
    // gives back what it shows.
    ASSERT_EQ(open_chosen_file(3, kQuartz.c_str()), 0);
    ASSERT_EQ(open_chosen_file(0, scene.c_str()), 0);
    ASSERT_TRUE(wait_for_timer_pass());
    row.again();
    EXPECT_EQ(model_difference(shown, model_text()), "") << "after opening " << scene;
    const Picture reopened = picture();
    EXPECT_EQ(differing_pixels(before, reopened), 0) << "after opening " << scene;
    // A picture in the build tree to look at.
    if (HasFailure()) write_graphics_png((std::string(row.name) + "-reopened.png").c_str());
}

const Row kRows[] = {
    {"nothing_changed", [] {}},
    // Bond specifications from the lists: an element of one letter shows as
    // " O" there.
    {"si_o_from_the_lists", [] { add_bond(0, "Si", " O", "2.0"); }},
    {"o_si_from_the_lists", [] { add_bond(0, " O", "Si", "2.0"); }},
    {"si_o_beyond_the_boundary", [] { add_bond(0, "Si", " O", "2.0", true); }},
    {"o_with_any_element", [] { add_bond(1, " O", nullptr, "2.0"); }},
    {"si_with_any_element", [] { add_bond(1, "Si", nullptr, "2.0"); }},
    {"any_pair", [] { add_bond(2, nullptr, nullptr, "1.7"); }},
    {"o_o_and_si_o",
     [] {
         add_bond(0, " O", " O", "2.7");
         add_bond(0, "Si", " O", "1.7");
     }},
    // Polyhedra of Si-O: style, opacity, outlines and the face colour of the
    // central atom.
    {"polyhedra",
     [] {
         add_bond(0, "Si", " O", "2.0");
         ASSERT_GT(nPoly, 0);
         GLUI *w = open_dialog(13, "Polyhedra");
         ASSERT_NE(w, nullptr);
         enter(w, "Opacity (%): ", "60");
         click_on(w, "Show outlines");
         enter(w, "Red (%): ", "10");
         enter(w, "Green (%): ", "70");
         enter(w, "Blue (%): ", "30");
         click_on(w, "Polyhedral style");
         ASSERT_TRUE(pump_until([] { return polygon_window_open(); }, 2000));
         glutSetWindow(glutGetWindow());
         polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 370, 20);  // style 2
         polygon_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 190, 280);
         ASSERT_TRUE(pump_until([] { return poly_type_dialog_ID == 0; }, 2000));
         close_with(w, "OK", poly_prop_dialog_ID);
     }},
    // Atoms: the radius and colour of each element, one by the palette.
    {"atom_radii_and_colours",
     [] {
         GLUI *w = open_dialog(11, "Atoms");
         ASSERT_NE(w, nullptr);
         pick(w, "Symbol: ", "Si");
         enter(w, "Radius:", "0.9");
         enter(w, "Red (%): ", "20");
         enter(w, "Green (%): ", "30");
         enter(w, "Blue (%): ", "90");
         pick(w, "Symbol: ", " O");
         enter(w, "Radius:", "0.35");
         enter(w, "Stacks: ", "6");
         enter(w, "Slices: ", "7");
         click_on(w, "Palette");
         pick_cyan_in_palette();
         close_with(w, "OK", atoms_prop_dialog_ID);
     }},
    // Hidden objects: an atom (with its bonds) and a bond, with the Select
    // tool and DEL.
    {"hidden_atom",
     [] {
         add_bond(0, "Si", " O", "1.7");
         hide_picked(1, nXYZ);
         ASSERT_EQ(del_Object[0][0], 1);
     }},
    {"hidden_bond",
     [] {
         add_bond(0, "Si", " O", "1.7");
         ASSERT_GT(nBonds, 0);
         hide_picked(nXYZ + 1, nXYZ + nBonds);
         ASSERT_EQ(del_Object[1][0], 1);
     }},
    // Boundary: two cells along x, half a cell less along z.
    {"boundary",
     [] {
         GLUI *w = open_dialog(37, "Boundary");
         ASSERT_NE(w, nullptr);
         enter(w, "x (max): ", "2");
         enter(w, "z (min): ", "0.25");
         close_with(w, "OK", plot_range_dialog_ID);
     }},
    // Lattice plane (1 0 1), red, half opaque, without its outline. Every
    // rebuild of the crystal hides the plane, a read of the scene too: it is
    // shown again after each read, and must come back as it was.
    {"lattice_plane",
     [] {
         GLUI *w = open_dialog(9, "Lattice Plane");
         ASSERT_NE(w, nullptr);
         click_on(w, "Show lattice plane");
         enter(w, "h: ", "1");
         enter(w, "k: ", "0");
         enter(w, "l: ", "1");
         click_on(w, "Apply");
         enter(w, "Red (%): ", "100");
         enter(w, "Green (%): ", "0");
         enter(w, "Blue (%): ", "0");
         enter(w, "Opacity (%): ", "50");
         click_on(w, "Show outlines");
         close_with(w, "OK", hkl_prop_dialog_ID);
         ASSERT_EQ(show_hkl, 1);
     },
     [] {
         ASSERT_EQ(show_hkl, 0);
         GLUI *w = open_dialog(9, "Lattice Plane");
         ASSERT_NE(w, nullptr);
         click_on(w, "Show lattice plane");
         close_with(w, "OK", hkl_prop_dialog_ID);
         ASSERT_TRUE(wait_for_timer_pass());
     }},
    // Spins: vectors on two atoms through Define Vector.
    {"spins",
     [] {
         for (int atom : {1, 4}) {
             set_spin_for_atom(atom);
             GLUI *w = wait_for_window("Define Vector");
             ASSERT_NE(w, nullptr);
             click_on(w, "Show vector");
             enter(w, "u: ", atom == 1 ? "1" : "0");
             enter(w, "v: ", "0");
             enter(w, "w: ", atom == 1 ? "0" : "1");
             enter(w, "Length: ", "1.5");
             click_on(w, "Apply");
             ASSERT_TRUE(wait_for_timer_pass());
             close_with(w, "OK", spin_dialog_ID);
         }
         ASSERT_EQ(num_Spin, 2);
     }},
    // Unit cell: dashed edges, 3 pixels wide, blue.
    {"unit_cell",
     [] {
         GLUI *w = open_dialog(14, "Unit Cell");
         ASSERT_NE(w, nullptr);
         if (SHCL == 0) click_on(w, "Show unit cell edges");
         click_on(w, "Dashed lines");
         enter(w, "Width: ", "3");
         enter(w, "Red (%): ", "0");
         enter(w, "Green (%): ", "0");
         enter(w, "Blue (%): ", "100");
         close_with(w, "OK", ucell_prop_dialog_ID);
         ASSERT_EQ(SHCL, 1);
         ASSERT_EQ(ucell_type, 2);
         ASSERT_FLOAT_EQ(ucell_width, 3.0f);
     }},
    // Bonds: bicolour cylinders of another radius and slices.
    {"bond_style",
     [] {
         add_bond(0, "Si", " O", "2.0");
         GLUI *w = open_dialog(12, "Bonds");
         ASSERT_NE(w, nullptr);
         click_on(w, "Bicolor cylinder");
         enter(w, "Radius (B&S, c.p.): ", "0.2");
         enter(w, "Slices: ", "5");
         close_with(w, "OK", bonds_prop_dialog_ID);
         ASSERT_EQ(bonds_type, 1);
         ASSERT_FLOAT_EQ(bRadii[0], 0.2f);
     }},
    // General: parallel projection without the compass, ionic radii, more
    // depth cueing.
    {"general",
     [] {
         GLUI *w = open_dialog(10, "General");
         ASSERT_NE(w, nullptr);
         click_on(w, "Parallel");
         click_on(w, "Show compass");
         pick(w, "Radii: ", "Ionic");
         enter(w, "Depth-cueing (%): ", "60");
         close_with(w, "OK", general_prop_dialog_ID);
         ASSERT_EQ(projection_type, 1);
         ASSERT_EQ(radii_type, 1);
     }},
    // General: a perspective view with a stronger accentuation.
    {"perspective",
     [] {
         GLUI *w = open_dialog(10, "General");
         ASSERT_NE(w, nullptr);
         click_on(w, "Perspective");
         enter(w, "Accentuation: ", "2.5");
         close_with(w, "OK", general_prop_dialog_ID);
         ASSERT_EQ(projection_type, 0);
         ASSERT_FLOAT_EQ(perspective, 2.5f);
     }},
    // The Polyhedral model of Si-O from the control window.
    {"polyhedral_model",
     [] {
         add_bond(0, "Si", " O", "2.0", true);
         press(glui, "Polyhedral");
         ASSERT_TRUE(wait_for_timer_pass());
         ASSERT_EQ(MODL, 3);
     }},
};

// A scene that an earlier build wrote with the blank of " O" as '_'
// ("_O") reads as the bond specification the window had shown.
TEST_F(SceneOfAnEarlierBuild, AnUnderscoreBeforeABondElementStoodForItsBlank)
{
    const std::string &dir = start_once();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(open_chosen_file(3, kQuartz.c_str()), 0);
    add_bond(0, "Si", " O", "2.0");
    ASSERT_EQ(nBonds, 18);
    const std::string shown = model_text();
    const std::string scene = dir + "/saved.tko", earlier = dir + "/earlier.tko";
    ASSERT_EQ(save_scene_and_reload(scene.c_str()), 0);
    std::ifstream in(scene);
    std::ostringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    // This build writes the symbol itself ("O", right-justified by the
    // row's layout); the earlier one wrote "_O".
    const std::size_t at = content.find("\n  1 Si  O    2.00000");
    ASSERT_NE(at, std::string::npos) << content;
    content[at + 8] = '_';
    std::ofstream(earlier) << content;
    ASSERT_EQ(open_chosen_file(0, earlier.c_str()), 0);
    EXPECT_EQ(bond_sNum, 1);
    EXPECT_STREQ(bini[0].A2, "O");
    EXPECT_EQ(model_difference(shown, model_text()), "");
    EXPECT_EQ(nBonds, 18);
}

// The unit-cell row of an earlier build ends after the colour: the edges
// keep the line type of the preferences, the rest of the row is read.
TEST_F(SceneOfAnEarlierBuild, AUnitCellRowWithoutTheLineType)
{
    const std::string &dir = start_once();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(open_chosen_file(3, kQuartz.c_str()), 0);
    SHCL = 1;
    ucell_type = 2;
    ucell_width = 3.0f;
    ucell_color[0] = ucell_color[1] = 0.0f;
    ucell_color[2] = 1.0f;
    BKCL[0] = 0.25f;  // the block after UCOLP
    const std::string scene = dir + "/cell.tko", earlier = dir + "/cell_earlier.tko";
    ASSERT_EQ(save_scene_and_reload(scene.c_str()), 0);
    EXPECT_EQ(ucell_type, 2);
    std::ifstream in(scene);
    std::ostringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    const std::string row = "\nUCOLP\n  1  3.000 0.0000 0.0000 1.0000 2\n";
    const std::size_t at = content.find(row);
    ASSERT_NE(at, std::string::npos) << content;
    content.replace(at, row.size(), "\nUCOLP\n  1  3.000 0.0000 0.0000 1.0000\n");
    std::ofstream(earlier) << content;
    ASSERT_EQ(open_chosen_file(0, earlier.c_str()), 0);
    EXPECT_EQ(ucell_type, def_ucel_type);
    EXPECT_EQ(SHCL, 1);
    EXPECT_FLOAT_EQ(ucell_width, 3.0f);
    EXPECT_FLOAT_EQ(ucell_color[2], 1.0f);
    EXPECT_FLOAT_EQ(BKCL[0], 0.25f) << "the next block is read";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, SceneRoundTrip, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &i) { return std::string(i.param.name); });

}  // namespace

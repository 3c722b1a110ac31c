// RUMA's General, Unit Cell and Model dialogs under the X server, operated
// through the toolkit's test interface, and the palette colour routing that
// brings a picked colour back to each of them. Each test starts its own RUMA.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "density_grid.h"
#include "density_lists.h"
#include "density_settings.h"
#include "glui_test.h"
#include "model_overlay.h"
#include "palette_window.h"
#include "percent_colour_rows.h"
#include "ruma_general_dialog.h"
#include "ruma_model_dialog.h"
#include "ruma_shell.h"
#include "ruma_window_support.h"
#include "unit_cell_dialog.h"
#include "view_handlers.h"

using namespace glui_test;

namespace {

const std::string kShots = WINDOW_SHOT_DIR;

// Opens a property dialog from the "Properties" rollout of "Dialog".
GLUI *open_property(const char *button, const char *title)
{
    GLUI_Control *b = control(glui, button);
    if (b == nullptr) return nullptr;
    if (!b->get_parent()->enabled() || !click(b)) {
        click(control(glui, "Properties"));  // the rollout starts collapsed
        pump(30);
        click(b);
    }
    pump_until([&] { return window(title) != nullptr; }, 5000);
    GLUI *w = window(title);
    EXPECT_NE(w, nullptr) << title;
    if (w != nullptr) {
        pump(50);
        int width = 0, height = 0;
        std::vector<unsigned char> rgb = screenshot(w, &width, &height);
        std::string name = title;
        for (char &c : name)
            if (c == ' ') c = '_';
        EXPECT_TRUE(write_ppm(kShots + "/" + name + ".ppm", rgb, width, height));
    }
    return w;
}

int spin(GLUI *w, const char *label, int nth = 0)
{
    GLUI_Control *c = control(w, label, nth);
    return c ? c->get_int_val() : -1;
}

bool enabled(GLUI *w, const char *label, int nth = 0)
{
    GLUI_Control *c = control(w, label, nth);
    return c != nullptr && c->enabled();
}

// The palette window's size as the X server has it.
bool palette_size(int &width, int &height)
{
    FILE *p = popen("xwininfo -name Palette 2>/dev/null", "r");
    if (p == nullptr) return false;
    char line[256];
    width = height = -1;
    while (std::fgets(line, sizeof line, p)) {
        std::sscanf(line, " Width: %d", &width);
        std::sscanf(line, " Height: %d", &height);
    }
    return pclose(p) == 0 && width > 0 && height > 0;
}

// Waits for the palette window, presses its colour field at (x, y), keeps
// the colour it shows and confirms it with "OK".
void pick_in_palette(int x, int y, float *picked)
{
    ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 5000));
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    GetPaletteRGB(picked);
    palette_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 230 - 20);
    ASSERT_FALSE(palette_window_open());
    ASSERT_EQ(get_palette_ID(), 0);
}

// Loads the rock-salt model of the example's cell (two atom types) as the
// "TOKA" command does once its file is chosen.
void load_model()
{
    ASSERT_EQ(readModelfile(TEST_FIXTURES_DIR "scene/rock_salt_model.tko"), 0);
    ASSERT_TRUE(model_cell_matches());
    make_orto_matrix();
    start_TOKA = 1;
    create_Atom_list();
    ASSERT_EQ(start_TOKA, 1);
    ASSERT_TRUE(Mbtn->enabled());
}

}  // namespace

TEST(RumaPropertyDialogs, GeneralActsAtOnceAndTakesAPickedBackground)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    // The dialog shows copies taken when it opens: a 2-D map background of
    // its own, set before, to see it shown.
    BKCL2D[1] = 0.29f;
    GLUI *g = open_property("General", "General");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(general_dialog_ID, -1);
    // The labels as the dialog has them.
    for (const char *label : {"Ambient (%):", "Diffuse (%):", "Red (%):", "Green (%):", "Blue (%):",
                              "Accentuation: ", "Light direction"})
        EXPECT_STREQ(control(g, label)->get_name(), label);

    // The light: a diffuse of 70 per cent, the fourth component kept.
    ASSERT_TRUE(type_text(control(g, "Diffuse (%):"), "70"));
    ASSERT_TRUE(pump_until([] { return general_dialog_ID == -1; }, 2000));
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(l_diffuse[c], 0.7f) << c;
    EXPECT_FLOAT_EQ(l_diffuse[3], 1.0f);

    // The projection: parallel at the start, so the accentuation waits for
    // "Perspective"; "Parallel" disables it, "Perspective" enables it with
    // its value kept.
    ASSERT_EQ(projection_type, 1);
    EXPECT_FALSE(enabled(g, "Accentuation: "));
    ASSERT_TRUE(click(control(g, "Perspective")));
    EXPECT_EQ(projection_type, 0);
    ASSERT_TRUE(type_text(control(g, "Accentuation: "), "2.5"));
    EXPECT_FLOAT_EQ(perspective, 2.5f);
    ASSERT_TRUE(click(control(g, "Parallel")));
    EXPECT_EQ(projection_type, 1);
    EXPECT_FALSE(enabled(g, "Accentuation: "));
    ASSERT_TRUE(click(control(g, "Perspective")));
    EXPECT_EQ(projection_type, 0);
    EXPECT_TRUE(enabled(g, "Accentuation: "));
    EXPECT_FLOAT_EQ(perspective, 2.5f);

    // The compass: off, then on without labels.
    ASSERT_EQ(show_axis, 1);
    ASSERT_TRUE(click(control(g, "Show compass")));
    EXPECT_EQ(show_axis, 0);
    EXPECT_FALSE(enabled(g, "Show axis labels"));
    ASSERT_TRUE(click(control(g, "Show compass")));
    ASSERT_TRUE(click(control(g, "Show axis labels")));
    EXPECT_EQ(show_axis, 2);

    // The 2-D map's background: shown without a change, then only it changes.
    const float graphics[3] = {BKCL[0], BKCL[1], BKCL[2]}, bird[3] = {BKCL3D[0], BKCL3D[1], BKCL3D[2]};
    GLUI_Control *radio = control(g, "2D Map Window");
    ASSERT_TRUE(click(radio));
    EXPECT_EQ(spin(g, "Red (%):"), 100);
    EXPECT_EQ(spin(g, "Green (%):"), 29);
    EXPECT_FLOAT_EQ(BKCL[0], graphics[0]);
    ASSERT_TRUE(type_text(control(g, "Red (%):"), "50"));
    EXPECT_FLOAT_EQ(BKCL2D[0], 0.5f);
    EXPECT_FLOAT_EQ(BKCL2D[1], 0.29f);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(BKCL[c], graphics[c]) << c;
        EXPECT_FLOAT_EQ(BKCL3D[c], bird[c]) << c;
    }

    // "Palette": the window opens with TOKA's size at the dialog's place,
    // "Palette", "OK" and the window choice wait for the pick.
    ASSERT_TRUE(click(control(g, "Palette")));
    ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 5000));
    EXPECT_EQ(color_dialog_ID, 101);
    EXPECT_FALSE(enabled(g, "Palette"));
    EXPECT_FALSE(enabled(g, "OK"));
    EXPECT_FALSE(enabled(g, "Graphics Window"));
    int width = 0, height = 0;
    ASSERT_TRUE(palette_size(width, height));
    EXPECT_EQ(width, 390);
    EXPECT_EQ(height, 230);
    pump(100);
    EXPECT_EQ(color_dialog_ID, 101) << "nothing is routed while the user picks";
    float picked[3];
    pick_in_palette(115, 1, picked);
    ASSERT_TRUE(pump_until([] { return color_dialog_ID == 0; }, 2000));
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(BKCL2D[c], picked[c]) << c;
        EXPECT_FLOAT_EQ(BKCL[c], graphics[c]) << c;
    }
    EXPECT_EQ(spin(g, "Red (%):"), colour_to_percent(picked[0]));
    EXPECT_EQ(spin(g, "Blue (%):"), colour_to_percent(picked[2]));
    EXPECT_TRUE(enabled(g, "Palette"));
    EXPECT_TRUE(enabled(g, "OK"));
    EXPECT_TRUE(enabled(g, "Graphics Window"));

    // An unknown target with a finished pick is cleared without effect.
    const float before[3] = {BKCL2D[0], BKCL2D[1], BKCL2D[2]};
    color_dialog_ID = 150;
    ASSERT_TRUE(pump_until([] { return color_dialog_ID == 0; }, 2000));
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(BKCL2D[c], before[c]);

    ASSERT_TRUE(click(control(g, "OK")));
    ASSERT_TRUE(pump_until([] { return general_dialog_ID == 0; }, 2000));
    EXPECT_EQ(window("General"), nullptr);
}

TEST(RumaPropertyDialogs, UnitCellActsAtOnceAndTakesAPickedColour)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    GLUI *u = open_property("Unit cell", "Unit Cell");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(unitcell_dialog_ID, -1);
    ASSERT_TRUE(click(control(u, "Dashed lines")));
    ASSERT_TRUE(pump_until([] { return unitcell_dialog_ID == -1; }, 2000));
    EXPECT_EQ(unit_cell_type, 2);
    const char *channels[3] = {"Red (%): ", "Green (%): ", "Blue (%): "};
    const char *values[3] = {"100", "50", "0"};
    for (int c = 0; c < 3; ++c) ASSERT_TRUE(type_text(control(u, channels[c]), values[c]));
    ASSERT_TRUE(pump_until([] { return unitcell_dialog_ID == -1; }, 2000));
    EXPECT_FLOAT_EQ(unit_cell_color[0], 1.0f);
    EXPECT_FLOAT_EQ(unit_cell_color[1], 0.5f);
    EXPECT_FLOAT_EQ(unit_cell_color[2], 0.0f);
    ASSERT_EQ(unit_cell_show, 1);
    ASSERT_TRUE(click(control(u, "Show unit cell edges")));
    ASSERT_TRUE(pump_until([] { return unitcell_dialog_ID == -1 && unit_cell_show == 0; }, 2000));

    // With the palette open, OK waits for the pick.
    ASSERT_TRUE(click(control(u, "Palette")));
    ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 5000));
    EXPECT_EQ(color_dialog_ID, 103);
    EXPECT_FALSE(enabled(u, "OK"));
    EXPECT_FALSE(click(control(u, "OK")) && unitcell_dialog_ID == 1);
    float picked[3];
    pick_in_palette(60, 100, picked);
    ASSERT_TRUE(pump_until([] { return color_dialog_ID == 0; }, 2000));
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(unit_cell_color[c], picked[c]) << c;
    EXPECT_EQ(spin(u, "Green (%): "), colour_to_percent(picked[1]));
    EXPECT_TRUE(enabled(u, "OK"));
    EXPECT_TRUE(enabled(u, "Palette"));
    ASSERT_TRUE(click(control(u, "OK")));
    ASSERT_TRUE(pump_until([] { return unitcell_dialog_ID == 0; }, 2000));
    EXPECT_EQ(window("Unit Cell"), nullptr);
}

TEST(RumaPropertyDialogs, ModelEditsItsOwnCopyUntilOK)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    load_model();
    ASSERT_EQ(ruma::tAtom, 2);
    ASSERT_EQ(model_type, 0);
    const std::vector<ruma::modeltypetag> types(ruma::AtomT, ruma::AtomT + 2);
    const float bond[3] = {BNCL[0], BNCL[1], BNCL[2]};

    // Radius and colour of both types and the bond colour edited, then Cancel:
    // nothing reaches the settings.
    GLUI *m = open_property("Model", "Model");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(control(m, "Ball-and-stick")->get_parent()->get_int_val(), 0);
    EXPECT_EQ(spin(m, "Red (%): "), 100);
    ASSERT_TRUE(type_text(control(m, "Radius:"), "2.5"));
    ASSERT_TRUE(type_text(control(m, "Green (%): "), "40"));
    ASSERT_TRUE(choose_item(control(m, "Symbol: "), "Cl"));
    EXPECT_FLOAT_EQ(control(m, "Radius:")->get_float_val(), 1.5f);
    EXPECT_EQ(spin(m, "Green (%): "), 100);
    ASSERT_TRUE(type_text(control(m, "Radius:"), "0.75"));
    ASSERT_TRUE(type_text(control(m, "Red (%): ", 1), "10"));
    pump(50);
    EXPECT_FLOAT_EQ(BNCL[0], bond[0]) << "the bond colour waits for OK";
    EXPECT_FLOAT_EQ(ruma::AtomT[0].radius, types[0].radius);
    ASSERT_TRUE(click(control(m, "Cancel")));
    ASSERT_TRUE(pump_until([] { return model_proper_dialog_ID == 0; }, 2000));
    EXPECT_EQ(std::memcmp(ruma::AtomT, types.data(), 2 * sizeof(ruma::modeltypetag)), 0);
    EXPECT_FLOAT_EQ(BNCL[0], bond[0]);

    // The same edits with OK: every type written, no symbol changed.
    m = open_property("Model", "Model");
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(control(m, "Radius:")->get_float_val(), 1.0f) << "the copy is taken again at opening";
    ASSERT_TRUE(type_text(control(m, "Radius:"), "2.5"));
    ASSERT_TRUE(type_text(control(m, "Green (%): "), "40"));
    ASSERT_TRUE(choose_item(control(m, "Symbol: "), "Cl"));
    ASSERT_TRUE(type_text(control(m, "Radius:"), "0.75"));
    ASSERT_TRUE(type_text(control(m, "Red (%): ", 1), "10"));
    ASSERT_TRUE(type_text(control(m, "Radius (stick): "), "0.3"));
    ASSERT_TRUE(click(control(m, "Bicolor cylinder")));
    ASSERT_TRUE(click(control(m, "OK")));
    ASSERT_TRUE(pump_until([] { return model_proper_dialog_ID == 0; }, 2000));
    EXPECT_FLOAT_EQ(ruma::AtomT[0].radius, 2.5f);
    EXPECT_FLOAT_EQ(ruma::AtomT[0].green, 0.4f);
    EXPECT_FLOAT_EQ(ruma::AtomT[1].radius, 0.75f);
    EXPECT_STREQ(ruma::AtomT[0].symbol, "Na");
    EXPECT_STREQ(ruma::AtomT[1].symbol, "Cl");
    EXPECT_FLOAT_EQ(BNCL[0], 0.1f);
    EXPECT_FLOAT_EQ(bRadii[1], 0.3f);
    EXPECT_EQ(bonds_type, 1);
    EXPECT_EQ(model_type, 0);
    EXPECT_FLOAT_EQ(ruma::lAtom[0].radius, 2.5f) << "the atoms take their types' new radii";

    // "Stick" gives model type 4; a pending pick keeps OK and Cancel disabled
    // and the picked colour is the selected type's on OK.
    m = open_property("Model", "Model");
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(click(control(m, "Stick")));
    ASSERT_TRUE(choose_item(control(m, "Symbol: "), "Cl"));
    ASSERT_TRUE(click(control(m, "Palette")));
    ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 5000));
    EXPECT_EQ(color_dialog_ID, 104);
    for (const char *label : {"OK", "Cancel"}) EXPECT_FALSE(enabled(m, label)) << label;
    EXPECT_FALSE(enabled(m, "Palette", 1));
    float picked[3];
    pick_in_palette(200, 50, picked);
    ASSERT_TRUE(pump_until([] { return color_dialog_ID == 0; }, 2000));
    for (const char *label : {"OK", "Cancel"}) EXPECT_TRUE(enabled(m, label)) << label;
    EXPECT_EQ(spin(m, "Blue (%): "), colour_to_percent(picked[2]));
    ASSERT_TRUE(click(control(m, "OK")));
    ASSERT_TRUE(pump_until([] { return model_proper_dialog_ID == 0; }, 2000));
    EXPECT_EQ(model_type, 4);
    EXPECT_FLOAT_EQ(ruma::AtomT[1].red, picked[0]);
    EXPECT_FLOAT_EQ(ruma::AtomT[1].blue, picked[2]);
    EXPECT_FLOAT_EQ(ruma::AtomT[0].radius, 2.5f);
}

// A new data set closes every dialog while the palette window may still be
// open: the pick that follows keeps the colour for the dialog and touches
// neither its controls nor the new data set's settings.
TEST(RumaPropertyDialogs, APickForADialogClosedByANewDataSetTouchesNoControl)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    struct Case {
        const char *button, *title, *palette;
        int nth, target;
    } cases[] = {
        {"General", "General", "Palette", 0, 101},
        {"Unit cell", "Unit Cell", "Palette", 0, 103},
        {"Model", "Model", "Palette", 0, 104},
        {"Model", "Model", "Palette", 1, 105},
    };
    bool two_sign = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        load_model();
        GLUI *w = open_property(c.button, c.title);
        ASSERT_NE(w, nullptr);
        GLUI_Control *red = control(w, c.target == 101 ? "Red (%):" : "Red (%): ");
        ASSERT_TRUE(click(control(w, c.palette, c.nth)));
        ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 5000));
        ASSERT_EQ(color_dialog_ID, c.target);
        const int shown = red->get_int_val();

        open_through_dialog(example(two_sign));
        two_sign = !two_sign;
        ASSERT_TRUE(pump_until([&] { return window(c.title) == nullptr; }, 20000));
        ASSERT_TRUE(palette_window_open());
        const float bk[3][3] = {{BKCL[0], BKCL[1], BKCL[2]}, {BKCL2D[0], BKCL2D[1], BKCL2D[2]},
                                {BKCL3D[0], BKCL3D[1], BKCL3D[2]}};
        const float cell[3] = {unit_cell_color[0], unit_cell_color[1], unit_cell_color[2]};
        const float bond[3] = {BNCL[0], BNCL[1], BNCL[2]};
        const std::vector<ruma::modeltypetag> types(ruma::AtomT, ruma::AtomT + ruma::MODEL_MAX_TYPES);
        const int type_count = ruma::tAtom;

        float picked[3];
        pick_in_palette(30, 30, picked);
        ASSERT_TRUE(pump_until([] { return color_dialog_ID == 0; }, 2000));
        pump(30);
        EXPECT_EQ(red->get_int_val(), shown) << "no control of the closed dialog changes";
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(BKCL[k], bk[0][k]);
            EXPECT_FLOAT_EQ(BKCL2D[k], bk[1][k]);
            EXPECT_FLOAT_EQ(BKCL3D[k], bk[2][k]);
            EXPECT_FLOAT_EQ(unit_cell_color[k], cell[k]);
            EXPECT_FLOAT_EQ(BNCL[k], bond[k]);
        }
        EXPECT_EQ(std::memcmp(ruma::AtomT, types.data(), sizeof ruma::AtomT), 0);
        EXPECT_EQ(ruma::tAtom, type_count);
        float kept[3];
        if (c.target == 101) {
            float bk2d[3], bk3d[3];
            get_general_backgrounds(kept, bk2d, bk3d);
        } else if (c.target == 103) {
            get_ucell_colors(kept);
        } else if (c.target == 104) {
            get_model_atom_colors(kept);
        } else {
            get_model_bond_colors(kept);
        }
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(kept[k], picked[k]) << "the dialog keeps the colour";
    }
}

namespace {

// Opens `name` through the Open dialog and waits until it is on show.
void open_next(const std::string &name)
{
    open_through_dialog(name);
    ASSERT_TRUE(pump_until([&] { return name == FileName && start_RUMA == 1; }, 20000)) << name;
    pump(50);
}

}  // namespace

TEST(RumaPropertyDialogs, ANewDataSetIsDrawnInParallelProjection)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    GLUI *g = open_property("General", "General");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(click(control(g, "Perspective")));
    ASSERT_TRUE(type_text(control(g, "Accentuation: "), "2.5"));
    ASSERT_EQ(projection_type, 0);
    ASSERT_TRUE(click(control(g, "OK")));
    ASSERT_TRUE(pump_until([] { return general_dialog_ID == 0; }, 2000));

    open_next(example(true));
    EXPECT_EQ(projection_type, 1);
    EXPECT_FLOAT_EQ(perspective, 1.0f);
    g = open_property("General", "General");
    ASSERT_NE(g, nullptr);
    GLUI_Control *parallel = control(g, "Parallel");
    ASSERT_NE(parallel, nullptr);
    EXPECT_EQ(static_cast<GLUI_RadioButton *>(parallel)->group()->get_int_val(), 1) << "General shows Parallel";
    EXPECT_FALSE(enabled(g, "Accentuation: "));
    ASSERT_TRUE(click(control(g, "OK")));
    ASSERT_TRUE(pump_until([] { return general_dialog_ID == 0; }, 2000));
}

TEST(RumaPropertyDialogs, ANewDataSetForgetsTheAcceptedModel)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    load_model();
    ASSERT_TRUE(show_model_check->enabled());

    open_next(example(true));
    EXPECT_EQ(start_TOKA, 0);
    EXPECT_FALSE(Mbtn->enabled());
    EXPECT_FALSE(show_model_check->enabled());
    // The next rebuild of the surfaces builds no model and leaves its
    // controls off.
    GLUI *w = open_property("Isosurfaces", "Isosurfaces");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(click(control(w, "Apply")));
    ASSERT_TRUE(pump_until([] { return isosurface_dialog_ID == -1; }, 5000));
    pump(50);
    EXPECT_EQ(start_TOKA, 0);
    EXPECT_FALSE(Mbtn->enabled()) << "the Model button";
    EXPECT_FALSE(show_model_check->enabled()) << "Show model";
    EXPECT_EQ(show_model, 0);
    ASSERT_TRUE(click(control(w, "OK")));
    ASSERT_TRUE(pump_until([] { return isosurface_dialog_ID == 0; }, 2000));
}

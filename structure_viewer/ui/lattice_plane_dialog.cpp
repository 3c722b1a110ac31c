/*
 * Edits the lattice plane on a working copy and applies it to the scene from the timer.
 * hkl_prop_control() copies the controls into the working values and posts a code in
 * hkl_prop_dialog_ID; lattice_plane_dialog_idle() consumes it and updates settings, plane geometry
 * and display list as far as the change needs. With Preview on, changes reach the scene at once,
 * apart from typed indices, which wait for Apply or another full update. OK applies everything
 * whatever Preview says, and Cancel restores the copy of the scene that lattice_plane_command()
 * took before opening.
 */
#include "lattice_plane_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "dialog_support.h"
#include "model_globals.h"
#include "scene_settings.h"
#include "settings_copy.h"
#include "toka_shell.h"
#include "toka_view_calls.h"
#include "lattice_plane.h"

namespace {

constexpr int kSlot = 2;

// The twelve values the dialog edits.
struct PlaneValues {
    // Flags are 0 or 1. For origin, 0 is "Fixed" and 1 "Movable", as in the radio group; inv
    // stands for the opposite plane and out for the outlines.
    int show, origin, inv, out;
    int hkl[3];
    float rgb[3];
    float trans, width;
};

// work follows the controls; opening keeps the values from the start so that Cancel can reset
// work.
PlaneValues work, opening;
// a, b, c, then alpha, beta, gamma in degrees, the order lattice_plane_spacing() expects.
float cell_copy[6];
int preview = 1;
char d_text[64];

// The scene's plane as the dialog found it: its settings and its geometry,
// given back by Cancel.
SettingsCopy &plane_copy()
{
    // The list of variables is set up once, on the first call, and take() is called at each
    // opening. A scene variable this dialog changes has to be listed here, or Cancel would leave
    // it changed.
    static SettingsCopy copy = [] {
        SettingsCopy c;
        c.add(show_hkl).add(origin_hkl).add(show_hkl_inv).add(show_hkl_out).add(hkl).add(hkl_rgb).add(hkl_trans)
            .add(hkl_out_width).add(hkl_o_axis).add(Normal).add(cPlane1).add(cPlane2).add(cPNum);
        return c;
    }();
    return copy;
}

GLUI *dialog = nullptr;
GLUI_Checkbox *show_box, *inv_box, *out_box;
GLUI_EditText *index_box[3], *width_box;
GLUI_StaticText *hkl_d_label;
GLUI_RadioGroup *location_radio;
GLUI_Spinner *colour_spin[3], *opacity_spin;
GLUI_Button *palette_btn, *ok_btn, *cancel_btn;

bool is_open() { return dialog != nullptr && !dialog->is_closed() && hkl_prop_dialog_ID != 0; }

void read_indices()
{
    for (int i = 0; i < 3; ++i) work.hkl[i] = index_box[i]->get_int_val();
}

// The opposite plane can be chosen only for a fixed plane. Its tick stays in work.inv while the
// box is disabled.
void enable_opposite()
{
    if (work.origin == 1)
        inv_box->disable();
    else
        inv_box->enable();
}

// Palette, OK and Cancel go off together while the palette is open, so the dialog cannot be ended
// by a button before the colour comes back.
void enable_buttons(bool on)
{
    for (GLUI_Button *b : {palette_btn, ok_btn, cancel_btn}) {
        if (on)
            b->enable();
        else
            b->disable();
    }
}

bool zero_indices(const int *v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

// Rule L6: list 6 compiled anew from the scene's plane.
void rebuild_plane_list()
{
    // Display lists belong to an OpenGL context, so the main window must be current before the
    // list is compiled.
    glutSetWindow(main_window);
    create_HKL_list();
}

// The indices into the scene and the plane recomputed; (0 0 0) names no
// plane and changes nothing.
void apply_indices()
{
    if (zero_indices(work.hkl)) return;
    std::memcpy(hkl, work.hkl, sizeof hkl);
    makeHKLplane(origin_hkl);
}

// Colour and opacity leave the geometry alone, so the plane need not be recomputed after this.
void apply_colours()
{
    std::memcpy(hkl_rgb, work.rgb, sizeof hkl_rgb);
    hkl_trans = work.trans;
}

// Order matters: origin and indices go in before makeHKLplane(), and the list comes last because
// it is built from the result. Indices (0 0 0) are skipped and the scene keeps its former ones,
// while the other values still apply.
void apply_all()
{
    show_hkl = work.show;
    origin_hkl = work.origin;
    show_hkl_inv = work.inv;
    show_hkl_out = work.out;
    hkl_out_width = work.width;
    apply_colours();
    if (!zero_indices(work.hkl)) std::memcpy(hkl, work.hkl, sizeof hkl);
    makeHKLplane(origin_hkl);
    rebuild_plane_list();
}

}  // namespace

// Spacing d for a general triclinic cell, from 1/d² = (S + 2T) / D. For a cubic cell with a = 4
// and plane (1 1 0), S is 1/16 + 1/16 = 0.125, T is about 0 and D about 1, so d is about 2.828.
double lattice_plane_spacing(const float cell[6], int h, int k, int l)
{
    const double rad = 3.14159 / 180.0;
    const double a = cell[0], b = cell[1], c = cell[2];
    const double ca = std::cos(cell[3] * rad), cb = std::cos(cell[4] * rad), cg = std::cos(cell[5] * rad);
    // Taking the positive root is right because cell angles lie between 0 and 180 degrees.
    const double sa = std::sqrt(1.0 - ca * ca), sb = std::sqrt(1.0 - cb * cb), sg = std::sqrt(1.0 - cg * cg);
    const double S = (h * sa / a) * (h * sa / a) + (k * sb / b) * (k * sb / b) + (l * sg / c) * (l * sg / c);
    const double T = h * k * (ca * cb - cg) / (a * b) + h * l * (ca * cg - cb) / (a * c) + k * l * (cb * cg - ca) / (b * c);
    // The squared cell volume divided by (abc)²; it is 1 for a right-angled cell and shrinks as
    // the cell gets flatter.
    const double D = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    const double inv_d2 = (S + 2.0 * T) / D;
    // Indices (0 0 0) give 0 and end up here. The negated test also catches NaN, which a plain "<=
    // 0" would let through.
    if (!(inv_d2 > 0.0)) return std::numeric_limits<double>::infinity();
    return 1.0 / std::sqrt(inv_d2);
}

const char *hkl_d_text() { return d_text; }

// Uses the indices in work, not those of the scene, so the text follows typing before Apply. The
// text is stored even when there is no window to show it.
void calc_Dhkl()
{
    std::snprintf(d_text, sizeof d_text, "d = %8.5f Angstrom",
                  lattice_plane_spacing(cell_copy, work.hkl[0], work.hkl[1], work.hkl[2]));
    if (is_open()) hkl_d_label->set_text(d_text);
}

// Must run before the window is opened, because the controls are filled from work.
void set_hkl_prop_dialog(int show, int origin, int inv, int out, const int *h, const float *rgb, float trans,
                         float width)
{
    work.show = show;
    work.origin = origin;
    work.inv = inv;
    work.out = out;
    std::memcpy(work.hkl, h, sizeof work.hkl);
    std::memcpy(work.rgb, rgb, sizeof work.rgb);
    work.trans = trans;
    work.width = width;
    opening = work;
}

void set_cell_param(const float *cell) { std::memcpy(cell_copy, cell, sizeof cell_copy); }

// The controls have no live variables apart from Preview, so their values are set one by one here.
// They must all have been created.
void init_hkl_prop_dialog()
{
    show_box->set_int_val(work.show);
    inv_box->set_int_val(work.inv);
    out_box->set_int_val(work.out);
    location_radio->set_int_val(work.origin);
    width_box->set_float_val(work.width);
    for (int i = 0; i < 3; ++i) {
        index_box[i]->set_int_val(work.hkl[i]);
        colour_spin[i]->set_int_val(percent_of(work.rgb[i]));
    }
    opacity_spin->set_int_val(percent_of(work.trans));
    enable_opposite();
    calc_Dhkl();
}

// Controls that need the same kind of update share an id: 600 for the flags and outline width, 602
// for colour and opacity, 603 for the indices.
void open_hkl_prop_dialog(int window, int x, int y)
{
    hkl_prop_dialog_ID = -1;
    preview = 1;
    dialog = create_dialog_window("Lattice Plane", kSlot, window, x, y);
    dialog->set_main_gfx_window(-1);  // no graphics window is attached
    show_box = dialog->add_checkbox("Show lattice plane", nullptr, 600, hkl_prop_control);
    GLUI_Panel *raised = dialog->add_panel("", GLUI_PANEL_RAISED);
    GLUI_Panel *miller = dialog->add_panel_to_panel(raised, "Miller indices");
    const char *labels[3] = {"h: ", "k: ", "l: "};
    for (int i = 0; i < 3; ++i)
        index_box[i] = dialog->add_edittext_to_panel(miller, labels[i], GLUI_EDITTEXT_INT, nullptr, 603, hkl_prop_control);
    dialog->add_separator_to_panel(miller);
    hkl_d_label = dialog->add_statictext_to_panel(miller, "");
    hkl_d_label->set_alignment(GLUI_ALIGN_CENTER);
    dialog->add_separator_to_panel(miller);
    dialog->add_button_to_panel(miller, "Apply", 601, hkl_prop_control);
    GLUI_Panel *location = dialog->add_panel_to_panel(raised, "Location");
    location->set_alignment(GLUI_ALIGN_LEFT);
    location_radio = dialog->add_radiogroup_to_panel(location, nullptr, 604, hkl_prop_control);
    dialog->add_radiobutton_to_group(location_radio, "Fixed");
    dialog->add_radiobutton_to_group(location_radio, "Movable");
    dialog->add_separator_to_panel(raised);
    // Bound directly to preview and without a callback, so toggling it does not update the scene;
    // it takes effect with the next change.
    dialog->add_checkbox_to_panel(raised, "Preview", &preview);
    dialog->add_column_to_panel(raised, false);
    GLUI_Panel *colour = dialog->add_panel_to_panel(raised, "Color");
    const char *channels[3] = {"Red (%): ", "Green (%): ", "Blue (%): "};
    for (int i = 0; i < 3; ++i) {
        colour_spin[i] = dialog->add_spinner_to_panel(colour, channels[i], GLUI_SPINNER_INT, nullptr, 602, hkl_prop_control);
        colour_spin[i]->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
    }
    dialog->add_separator_to_panel(colour);
    palette_btn = dialog->add_button_to_panel(colour, "Palette", 700, hkl_prop_control);
    opacity_spin = dialog->add_spinner_to_panel(raised, "Opacity (%): ", GLUI_SPINNER_INT, nullptr, 602, hkl_prop_control);
    opacity_spin->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
    opacity_spin->set_alignment(GLUI_ALIGN_RIGHT);
    width_box = dialog->add_edittext_to_panel(raised, "Outline width: ", GLUI_EDITTEXT_FLOAT, nullptr, 600, hkl_prop_control);
    width_box->set_alignment(GLUI_ALIGN_RIGHT);
    dialog->add_separator_to_panel(raised);
    inv_box = dialog->add_checkbox_to_panel(raised, "Show (-h -k -l) plane", nullptr, 600, hkl_prop_control);
    out_box = dialog->add_checkbox_to_panel(raised, "Show outlines", nullptr, 600, hkl_prop_control);
    GLUI_Panel *bottom = dialog->add_panel("", GLUI_PANEL_NONE);
    ok_btn = dialog->add_button_to_panel(bottom, "OK", 1, hkl_prop_control);
    dialog->add_column_to_panel(bottom, false);
    cancel_btn = dialog->add_button_to_panel(bottom, "Cancel", 2, hkl_prop_control);
    init_hkl_prop_dialog();
}

void hkl_prop_control(int id)
{
    if (!is_open()) return;
    switch (id) {
    case 600:
        work.show = show_box->get_int_val();
        work.inv = inv_box->get_int_val();
        work.out = out_box->get_int_val();
        work.width = width_box->get_float_val();
        hkl_prop_dialog_ID = 600;
        break;
    case 601:
        read_indices();
        hkl_prop_dialog_ID = 601;
        break;
    case 602:
        for (int i = 0; i < 3; ++i) work.rgb[i] = colour_spin[i]->get_int_val() * 0.01f;
        work.trans = opacity_spin->get_int_val() * 0.01f;
        hkl_prop_dialog_ID = 602;
        break;
    // Typing an index refreshes the spacing only. The new indices are already in work, though, so
    // OK or a previewed change of another setting applies them without Apply.
    case 603:
        hkl_prop_dialog_ID = -1;
        read_indices();
        calc_Dhkl();
        break;
    case 604:
        work.origin = location_radio->get_int_val();
        enable_opposite();
        hkl_prop_dialog_ID = 604;
        break;
    // The buttons are enabled again by set_hkl_colors(), or by the idle routine if the palette
    // does not open.
    case 700:
        hkl_prop_dialog_ID = 700;
        enable_buttons(false);
        save_dialog_pos(dialog, kSlot);
        break;
    case 1:
        finish_dialog(kSlot, hkl_prop_dialog_ID, 1);
        break;
    case 2:
        // Resets the working values only; the scene itself is restored when the idle routine sees
        // code 2.
        work = opening;
        finish_dialog(kSlot, hkl_prop_dialog_ID, 2);
        break;
    default: break;
    }
}

void get_hkl_prop_main_param(int &show, int &origin, int &inv, int &out, float &width)
{
    show = work.show;
    origin = work.origin;
    inv = work.inv;
    out = work.out;
    width = work.width;
}

void get_hkl_prop_index(int &h, int &k, int &l)
{
    h = work.hkl[0];
    k = work.hkl[1];
    l = work.hkl[2];
}

void get_hkl_prop_colors(float &r, float &g, float &b, float &opacity)
{
    r = work.rgb[0];
    g = work.rgb[1];
    b = work.rgb[2];
    opacity = work.trans;
}

int get_hkl_prop_preview_id() { return preview; }

// Reads the spinners while the dialog is open, and otherwise returns the last working colour.
void get_hkl_colors(float rgb[3])
{
    if (is_open())
        for (int i = 0; i < 3; ++i) work.rgb[i] = colour_spin[i]->get_int_val() * 0.01f;
    // The size is taken from work.rgb because the parameter rgb is really a pointer, and its
    // sizeof would be that of a pointer.
    std::memcpy(rgb, work.rgb, sizeof work.rgb);
}

// Takes the palette's colour into work and the spinners, without changing hkl_rgb. work keeps the
// exact value until a spinner change replaces it with whole percentages.
void set_hkl_colors(const float rgb[3])
{
    if (!is_open()) return;
    std::memcpy(work.rgb, rgb, sizeof work.rgb);
    for (int i = 0; i < 3; ++i) colour_spin[i]->set_int_val(percent_of(rgb[i]));
    enable_buttons(true);
}

void lattice_plane_command()
{
    if (!dialog_may_open(hkl_prop_dialog_ID)) return;
    hkl_prop_dialog_ID = -1;
    // Taken before anything can be previewed, so that it holds the untouched plane.
    plane_copy().take();
    set_hkl_prop_dialog(show_hkl, origin_hkl, show_hkl_inv, show_hkl_out, hkl, hkl_rgb, hkl_trans, hkl_out_width);
    const float cell[6] = {cCellX.a, cCellX.b, cCellX.c, cCellX.alpha, cCellX.beta, cCellX.gamma};
    set_cell_param(cell);
    open_hkl_prop_dialog(main_window, dwp[kSlot], dwp[NUM_DIALOG_SLOTS + kSlot]);
}

bool lattice_plane_dialog_idle()
{
    const int code = hkl_prop_dialog_ID;
    switch (code) {
    case 0: return false;
    case 1:
        // State 0 marks the dialog as ended, so is_open() rejects further callbacks.
        hkl_prop_dialog_ID = 0;
        apply_all();
        return true;
    case 2:
        // Cancel gives back the plane of the opening, also after previews.
        hkl_prop_dialog_ID = 0;
        // The geometry is restored along with the settings, so only the list has to be rebuilt and
        // not the plane.
        plane_copy().restore();
        rebuild_plane_list();
        return true;
    case 600:
    case 604:
        // With Preview off the change stays in work until OK or a later previewed change.
        if (preview == 1) apply_all();
        hkl_prop_dialog_ID = -1;
        return true;
    case 601:
        if (preview == 1) {
            // With (0 0 0) the scene's plane is unchanged, and the list is rebuilt from the old
            // one.
            apply_indices();
            rebuild_plane_list();
        }
        hkl_prop_dialog_ID = -1;
        return true;
    case 602:
        if (preview == 1) {
            apply_colours();
            rebuild_plane_list();
        }
        hkl_prop_dialog_ID = -1;
        return true;
    case 700: {
        hkl_prop_dialog_ID = -1;
        float rgb[3];
        get_hkl_colors(rgb);
        // A palette that does not open sends no colour back, so the buttons are released here.
        if (!open_palette_for(106, kSlot, rgb)) enable_buttons(true);
        return true;
    }
    default: return false;  // open and idle, or a code left waiting
    }
}

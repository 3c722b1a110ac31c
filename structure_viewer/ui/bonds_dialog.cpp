/*
 * Runs the Bonds dialog: callbacks record a code in bonds_prop_dialog_ID, and
 * bonds_prop_dialog_idle acts on it at the next timer pass. The command copies the scene settings
 * into a working and a saved set before the window is built. Changed controls reach the scene
 * through apply_controls, after which CreatBondList rebuilds the bonds, while Cancel writes the
 * saved set back. A palette request leaves through the timer and its colour returns through
 * deliver_colour. The flag is 0 when closed, -1 when open and idle, otherwise a code still to be
 * handled.
 */
#include "bonds_dialog.h"

#include "control_states.h"
#include "dialog_positions.h"
#include "dialog_support.h"
#include "display_lists.h"
#include "model_globals.h"
#include "percent_colour_rows.h"
#include "pick_windows.h"
#include "scene_settings.h"
#include "toka_shell.h"

int bond_preview = 1;

namespace {

constexpr int kSlot = 14;

struct BondValues {
    int type = 0, htype = 0, stacks = 1, slices = 3;
    float line_width = 1.0f, radius_bs = 0.1f, radius_stick = 0.1f;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
};

// bprop_work is only partly live: the radio groups write type and htype into it and the radius
// getters refresh the radii, but stacks, slices, width and colour are current only in the
// controls.
BondValues bprop_work, bprop_saved;
int bprop_model = 1;
GLUI *dialog;
GLUI_RadioGroup *style_group, *hstyle_group;
GLUI_Panel *style_panel, *colour_panel;
GLUI_Spinner *stacks_spin, *slices_spin, *radius_bs_spin, *radius_stick_spin, *width_spin;
PercentColourRows colour_rows;
GLUI_Button *palette_btn, *ok_btn, *cancel_btn;

// A pending code still counts as open. OK and Cancel null the pointer first, so a late callback
// stops here before is_closed() is reached.
bool dialog_open() { return dialog != nullptr && !dialog->is_closed() && bonds_prop_dialog_ID != 0; }

// Wire-frame draws gradient lines only; the stick model draws cylinders.
void model_rule()
{
    // Only the working style is corrected, so the saved one survives for Cancel. With model 4 and
    // bonds_type 0 the dialog shows style 3; OK then stores 3, Cancel stores 0.
    if (bprop_model == 4)
        bprop_work.type = 3;
    else if (bprop_model == 5 && (bprop_work.type == 2 || bprop_work.type == 3))
        bprop_work.type = 0;
    style_group->set_int_val(bprop_work.type);
}

void style_rule()
{
    // The numbers follow the order of the radio buttons. Style 1, for example, enables the
    // tessellation and radius spinners but neither the line width nor the colour panel.
    const bool cylinders = bprop_work.type == 0 || bprop_work.type == 1;
    const bool one_colour = bprop_work.type == 0 || bprop_work.type == 2;
    enable_controls({stacks_spin, slices_spin, radius_bs_spin, radius_stick_spin}, cylinders);
    enable_control(width_spin, !cylinders);
    enable_control(colour_panel, one_colour);
}

void show_values(const BondValues &v)
{
    style_group->set_int_val(v.type);
    hstyle_group->set_int_val(v.htype);
    stacks_spin->set_int_val(v.stacks);
    slices_spin->set_int_val(v.slices);
    radius_bs_spin->set_float_val(v.radius_bs);
    radius_stick_spin->set_float_val(v.radius_stick);
    width_spin->set_float_val(v.line_width);
    show_percent_colour(colour_rows, v.rgb);
}

// The controls into the scene settings.
void apply_controls()
{
    // The getter writes straight into the globals through its reference parameters, and changes
    // nothing once `dialog` is null, so this must run before the pointer is cleared.
    get_bond_main_prop_params(bonds_type, bonds_stack, bonds_slice, bonds_line_width, hbond_line_type);
    bRadii[0] = get_bond_prop_radius_B_S();
    bRadii[1] = get_bond_prop_radius_Stick();
    get_bond_colors(BNCL);
}

// The values taken at opening, exactly (the colour as it was, not as its
// truncated percentages).
void apply_saved()
{
    bonds_type = bprop_saved.type;
    hbond_line_type = bprop_saved.htype;
    bonds_stack = bprop_saved.stacks;
    bonds_slice = bprop_saved.slices;
    bonds_line_width = bprop_saved.line_width;
    bRadii[0] = bprop_saved.radius_bs;
    bRadii[1] = bprop_saved.radius_stick;
    for (int k = 0; k < 3; ++k) BNCL[k] = bprop_saved.rgb[k];
}

// Locking the style as well keeps style_rule from disabling the colour panel while a colour is
// being picked.
void set_waiting(bool waiting)
{
    enable_controls({palette_btn, ok_btn, cancel_btn, style_panel}, !waiting);
}

// The picked colour: into the dialog and the scene, and the bonds redrawn.
void deliver_colour(float *rgb)
{
    if (!dialog_open()) return;
    // The scene gets the exact colour; the spinners get whole percentages. The bonds are rebuilt
    // here even when Preview is off.
    for (int k = 0; k < 3; ++k) BNCL[k] = rgb[k];
    set_bond_colors(BNCL);
    CreatBondList();
}

void closed_by_window_manager(int)
{
    // This path still cancels while the Cancel button is disabled for the palette.
    if (!dialog_open()) return;
    bonds_prop_control(2);
}

}  // namespace

void set_bond_prop_params(int type, int stacks, int slices, float *radii, float line_width, float *rgb, int model,
                          int hbond_type)
{
    BondValues v;
    v.type = type;
    v.htype = hbond_type;
    v.stacks = stacks;
    v.slices = slices;
    v.line_width = line_width;
    v.radius_bs = radii[0];
    v.radius_stick = radii[1];
    for (int k = 0; k < 3; ++k) v.rgb[k] = rgb[k];
    // Both sets start equal and hold copies, so later changes to the scene arrays cannot alter
    // what Cancel restores.
    bprop_work = bprop_saved = v;
    bprop_model = model;
}

void open_bonds_prop_dialog(int gfx_window, int x, int y)
{
    bonds_prop_dialog_ID = -1;
    bond_preview = 1;
    dialog = create_dialog_window("Bonds", kSlot, gfx_window, x, y);
    dialog->set_close_callback(closed_by_window_manager, 2);
    GLUI_Panel *panel = dialog->add_panel("", GLUI_PANEL_RAISED);
    panel->set_alignment(GLUI_ALIGN_LEFT);
    style_panel = dialog->add_panel_to_panel(panel, "Bond style");
    // Binding to bprop_work.type lets GLUI store the new style before the callback runs, which
    // model_rule and style_rule depend on.
    style_group = dialog->add_radiogroup_to_panel(style_panel, &bprop_work.type, 300, bonds_prop_control);
    for (const char *label : {"Unicolor cylinder", "Bicolor cylinder", "Color line", "Gradient line"})
        dialog->add_radiobutton_to_group(style_group, label);
    GLUI_Panel *hpanel = dialog->add_panel_to_panel(panel, "Hydrogen bond style");
    hstyle_group = dialog->add_radiogroup_to_panel(hpanel, &bprop_work.htype, 500, bonds_prop_control);
    for (const char *label : {"Solid lines", "Dotted lines", "Dashed lines"})
        dialog->add_radiobutton_to_group(hstyle_group, label);
    // No callback is attached, so ticking Preview applies nothing by itself; the next changed
    // control does.
    dialog->add_checkbox_to_panel(panel, "Preview", &bond_preview);

    dialog->add_column_to_panel(panel, false);
    GLUI_Panel *params = dialog->add_panel_to_panel(panel, "Parameters");
    // Limits come in as integers for both kinds of spinner and are converted for the float ones.
    // No variable is bound, so values must be read back from the controls.
    auto spinner = [params](const char *label, int type, int low_i, int high_i) {
        GLUI_Spinner *s = dialog->add_spinner_to_panel(params, label, type, nullptr, 301, bonds_prop_control);
        if (type == GLUI_SPINNER_INT)
            s->set_int_limits(low_i, high_i, GLUI_LIMIT_CLAMP);
        else
            s->set_float_limits(static_cast<float>(low_i), static_cast<float>(high_i), GLUI_LIMIT_CLAMP);
        s->set_alignment(GLUI_ALIGN_RIGHT);
        return s;
    };
    stacks_spin = spinner("Stacks: ", GLUI_SPINNER_INT, 1, 50);
    // Three sides are the fewest that can enclose a tube.
    slices_spin = spinner("Slices: ", GLUI_SPINNER_INT, 3, 50);
    radius_bs_spin = spinner("Radius (B&S, c.p.): ", GLUI_SPINNER_FLOAT, 0, 10);
    radius_bs_spin->set_speed(0.1f);
    radius_stick_spin = spinner("Radius (Stick): ", GLUI_SPINNER_FLOAT, 0, 10);
    radius_stick_spin->set_speed(0.1f);
    dialog->add_separator_to_panel(params);
    width_spin = spinner("Line width: ", GLUI_SPINNER_FLOAT, 0, 10);
    width_spin->set_speed(10.0f);

    dialog->add_column_to_panel(panel, false);
    colour_panel = dialog->add_panel_to_panel(panel, "Color");
    colour_rows = add_percent_colour_rows_with_palette(dialog, colour_panel, 301, bonds_prop_control, 400,
                                                       bonds_prop_control);
    palette_btn = colour_rows.palette;

    GLUI_Panel *buttons = dialog->add_panel("", GLUI_PANEL_NONE);
    ok_btn = dialog->add_button_to_panel(buttons, "OK", 1, bonds_prop_control);
    dialog->add_column_to_panel(buttons, false);
    cancel_btn = dialog->add_button_to_panel(buttons, "Cancel", 2, bonds_prop_control);

    set_colour_receiver(103, deliver_colour);
    show_values(bprop_work);
    init_bonds_prop_dialog();
}

void init_bonds_prop_dialog()
{
    hstyle_group->set_int_val(bprop_work.htype);
    model_rule();
    style_rule();
}

void bonds_prop_control(int id)
{
    if (!dialog_open()) return;
    switch (id) {
    case 300:
        // The rules run before the code is set, so the timer applies a style the model allows.
        model_rule();
        style_rule();
        bonds_prop_dialog_ID = 300;
        break;
    case 301:
    // Both share code 300 with the style group, since the timer treats them alike; several changes
    // between two passes cost one rebuild.
    case 500: bonds_prop_dialog_ID = 300; break;
    case 400:
        bonds_prop_dialog_ID = 400;
        set_waiting(true);
        // The palette opens at this dialog's remembered place, so the place is recorded before the
        // timer asks for it.
        save_dialog_pos(dialog, kSlot);
        break;
    case 1:
        apply_controls();
        dialog = nullptr;
        finish_dialog(kSlot, bonds_prop_dialog_ID, 1);
        break;
    case 2:
        // The controls are reset while they still exist; the scene is then restored from
        // bprop_saved, not read back from them.
        show_values(bprop_saved);
        bprop_work = bprop_saved;
        apply_saved();
        dialog = nullptr;
        finish_dialog(kSlot, bonds_prop_dialog_ID, 2);
        break;
    default: break;
    }
}

void get_bond_main_prop_params(int &type, int &stacks, int &slices, float &line_width, int &hbond_type)
{
    if (!dialog) return;
    type = style_group->get_int_val();
    stacks = stacks_spin->get_int_val();
    slices = slices_spin->get_int_val();
    line_width = width_spin->get_float_val();
    hbond_type = hstyle_group->get_int_val();
}

float get_bond_prop_radius_B_S()
{
    // The value is also kept in bprop_work, so it can still be returned after the dialog has
    // closed.
    if (dialog) bprop_work.radius_bs = radius_bs_spin->get_float_val();
    return bprop_work.radius_bs;
}

float get_bond_prop_radius_Stick()
{
    if (dialog) bprop_work.radius_stick = radius_stick_spin->get_float_val();
    return bprop_work.radius_stick;
}

void get_bond_colors(float *rgb)
{
    if (dialog)
        read_percent_colour(colour_rows, rgb);
    else
        for (int k = 0; k < 3; ++k) rgb[k] = percent_to_colour(colour_to_percent(bprop_work.rgb[k]));
}

void set_bond_colors(float *rgb)
{
    if (!dialog_open()) return;
    show_percent_colour(colour_rows, rgb);
    set_waiting(false);
}

int get_bond_prop_preview_id() { return bond_preview; }

void open_bonds_prop_command()
{
    if (!dialog_may_open(bonds_prop_dialog_ID)) return;
    bonds_prop_dialog_ID = -1;
    // The working values must be filled before the window is built, because opening copies them
    // into the controls.
    set_bond_prop_params(bonds_type, bonds_stack, bonds_slice, bRadii, bonds_line_width, BNCL, MODL,
                         hbond_line_type);
    open_bonds_prop_dialog(main_window, dialog_x(kSlot), dialog_y(kSlot));
}

bool bonds_prop_dialog_idle()
{
    switch (bonds_prop_dialog_ID) {
    case 0: return false;
    case 1:
    case 2:
        // Until this reset the nonzero flag makes dialog_may_open refuse a second dialog, even
        // though the window is already gone.
        bonds_prop_dialog_ID = 0;
        glutSetWindow(main_window);
        CreatBondList();
        break;
    case 300:
        // Reset before the work, so the same change is not applied again at the next pass.
        bonds_prop_dialog_ID = -1;
        if (bond_preview == 1 && dialog_open()) {
            apply_controls();
            CreatBondList();
        }
        break;
    case 400: {
        bonds_prop_dialog_ID = -1;
        float rgb[3];
        get_bond_colors(rgb);
        // When the palette is refused no colour will be delivered, so handing back the current one
        // is what enables the buttons again.
        if (!open_palette_for(103, kSlot, rgb)) set_bond_colors(rgb);
        break;
    }
    default: return false;  // open and idle, or a code left waiting
    }
    return true;
}

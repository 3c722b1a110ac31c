/*
 * Edits the look of the atoms and bonds on private copies and writes them to the live settings
 * when OK is pressed. Opening the dialog refreshes the copies, builds the controls and then fills
 * them. The controls report to model_control, which updates a copy or leaves a code in
 * model_proper_dialog_ID for the timer: 1 for OK, 2 for Cancel, 15 and 20 for an atom or bond
 * palette, with -1 meaning open and idle. While a palette is in use the closing buttons are
 * disabled, until the colour setters store the pick and enable them again.
 */
#include "ruma_model_dialog.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>

#include "control_states.h"
#include "dialog_positions.h"
#include "model_overlay.h"
#include "percent_colour_rows.h"
#include "ruma_shell.h"
#include "ruma_dialog_window.h"

namespace {

// The dialog's state, kept for the whole run.
ruma::modeltypetag types[ruma::MODEL_MAX_TYPES];
// Number of entries of types in use, kept between 0 and MODEL_MAX_TYPES by set_model_prop_params.
int type_count = 0;
// Index of the atom type whose radius and colour the "Atoms" controls show and change.
int selected = 0;
int sphere_stacks = 10, sphere_slices = 10, cylinder_stacks = 1, cylinder_slices = 10;
float radius_bs = 0.1f, radius_stick = 0.1f;
float bond_rgb[3];
int model_choice = 0;  // 0 ball-and-stick, 1 stick
int bond_style = 0;

// Null whenever no dialog is up. The control pointers below belong to this window and are not
// cleared when it closes, so test the window before using them.
GLUI *dialog = nullptr;
GLUI_Listbox *symbol_list;
GLUI_Spinner *radius_spin, *atom_stacks_spin, *atom_slices_spin;
GLUI_Spinner *bs_spin, *stick_spin, *bond_stacks_spin, *bond_slices_spin;
PercentColourRows atom_rows, bond_rows;
GLUI_RadioGroup *model_radio_group, *style_radio;
GLUI_Button *ok_btn, *cancel_btn;

// The flag counts as well as the window: 0 means the timer has finished with the dialog. Codes
// such as 15 and 20 still count as open.
bool is_open() { return dialog != nullptr && !dialog->is_closed() && model_proper_dialog_ID != 0; }

// Returns a reference, so callers change the stored type directly. An index out of range falls
// back to entry 0, which exists even when no type is loaded.
ruma::modeltypetag &selected_type()
{
    return types[selected >= 0 && selected < ruma::MODEL_MAX_TYPES ? selected : 0];
}

void show_selected_type()
{
    const ruma::modeltypetag &t = selected_type();
    radius_spin->set_float_val(t.radius);
    const float rgb[3] = {t.red, t.green, t.blue};
    show_percent_colour(atom_rows, rgb);
}

// The two palette buttons are switched together with OK and Cancel, so a second pick cannot be
// started from here while one is pending.
void enable_closing(bool on)
{
    enable_controls({atom_rows.palette, bond_rows.palette, cancel_btn, ok_btn}, on);
}

// A negative id gives a spinner without a callback; its value is fetched only when OK reads the
// controls. The atom radius has id 11 because it must be stored before another type is chosen.
GLUI_Spinner *spinner(GLUI_Panel *panel, const char *label, int type, int id)
{
    GLUI_Spinner *s = dialog->add_spinner_to_panel(panel, label, type, nullptr, id, id < 0 ? nullptr : model_control);
    s->set_alignment(GLUI_ALIGN_RIGHT);
    return s;
}

// Each chained assignment fills the dialog's copy and the live setting together, so the two agree
// after OK. The controls must still exist, so this runs before finish.
void read_controls_into_settings()
{
    sphere_stacks = atoms_stack = atom_stacks_spin->get_int_val();
    sphere_slices = atoms_slice = atom_slices_spin->get_int_val();
    cylinder_stacks = bonds_stack = bond_stacks_spin->get_int_val();
    cylinder_slices = bonds_slice = bond_slices_spin->get_int_val();
    radius_bs = bRadii[0] = bs_spin->get_float_val();
    radius_stick = bRadii[1] = stick_spin->get_float_val();
    read_percent_colour(bond_rows, bond_rgb);
    // The length copied is that of BNCL, so it must not grow beyond the three floats of bond_rgb.
    std::memcpy(BNCL, bond_rgb, sizeof BNCL);
    model_choice = model_radio_group->get_int_val();
    // The radio button's 0 or 1 becomes model_type 0 or 4; set_model_prop_params does the reverse.
    model_type = model_choice == 1 ? 4 : 0;
    bond_style = bonds_type = style_radio->get_int_val();
    // Both limits apply, so neither the dialog's list nor the live one is overrun if their lengths
    // differ. Symbols are not written back, as the dialog cannot change them.
    for (int i = 0; i < type_count && i < ruma::tAtom; ++i) {
        ruma::AtomT[i].red = types[i].red;
        ruma::AtomT[i].green = types[i].green;
        ruma::AtomT[i].blue = types[i].blue;
        ruma::AtomT[i].radius = types[i].radius;
    }
}

// Leaves the code for the timer and takes the window down. The position is saved before the close,
// and the null pointer makes is_open false at once, so later callbacks do nothing.
void finish(int code)
{
    model_proper_dialog_ID = code;
    save_dialog_pos(dialog, SLOT_MODEL);
    dialog->close();
    dialog = nullptr;
    dialog_window[SLOT_MODEL] = nullptr;
}

// A window-manager close is the dialog's Cancel, also while a palette pick
// keeps "Cancel" disabled.
void closed_by_window_manager(int)
{
    // The test keeps a dialog that has already finished from being closed and reported twice.
    if (is_open()) finish(2);
}

}  // namespace

void set_model_prop_params(int type, int a_stack, int a_slice, int b_stack, int b_slice, float *rgb, float bs,
                           float stick, int count, int style)
{
    // Only type 4 selects "Stick"; every other value shows as "Ball-and-stick".
    model_choice = type == 4 ? 1 : 0;
    sphere_stacks = a_stack;
    sphere_slices = a_slice;
    cylinder_stacks = b_stack;
    cylinder_slices = b_slice;
    for (int c = 0; c < 3; ++c) bond_rgb[c] = rgb[c];
    radius_bs = bs;
    radius_stick = stick;
    // The count is forced into the size of types: -1 becomes 0, and anything above MODEL_MAX_TYPES
    // becomes MODEL_MAX_TYPES.
    type_count = count < 0 ? 0 : (count > ruma::MODEL_MAX_TYPES ? ruma::MODEL_MAX_TYPES : count);
    bond_style = style;
}

void set_model_atom_params(int index, const char *symbol, const float *rgb, float radius)
{
    if (index < 0 || index >= ruma::MODEL_MAX_TYPES) return;
    ruma::modeltypetag &t = types[index];
    // At most three characters of the symbol are kept, so "ABCD" would be stored as "ABC".
    std::snprintf(t.symbol, sizeof t.symbol, "%.3s", symbol);
    t.red = rgb[0];
    t.green = rgb[1];
    t.blue = rgb[2];
    t.radius = radius;
}

void open_model_prop_dialog(int gfx_window, int x, int y)
{
    // The copies are loaded afresh at each opening, which drops the edits of a dialog that was
    // cancelled.
    set_model_prop_params(model_type, atoms_stack, atoms_slice, bonds_stack, bonds_slice, BNCL, bRadii[0], bRadii[1],
                          ruma::tAtom, bonds_type);
    // type_count is already limited by the call above, so the loop stays inside types even when
    // tAtom is larger.
    for (int i = 0; i < type_count; ++i) {
        const ruma::modeltypetag &t = ruma::AtomT[i];
        const float rgb[3] = {t.red, t.green, t.blue};
        set_model_atom_params(i, t.symbol, rgb, t.radius);
    }
    // The flag must be non-zero before any control can report, because model_control ignores
    // events while is_open is false.
    model_proper_dialog_ID = -1;
    dialog = open_dialog_window("Model", SLOT_MODEL, gfx_window, x, y);
    dialog->set_close_callback(closed_by_window_manager, 2);

    GLUI_Panel *raised = dialog->add_panel("", GLUI_PANEL_RAISED);
    raised->set_alignment(GLUI_ALIGN_LEFT);
    GLUI_Panel *atoms = dialog->add_panel_to_panel(raised, "Atoms");
    symbol_list = dialog->add_listbox_to_panel(atoms, "Symbol: ", nullptr, 10, model_control);
    symbol_list->set_alignment(GLUI_ALIGN_RIGHT);
    dialog->add_separator_to_panel(atoms);
    radius_spin = spinner(atoms, "Radius:", GLUI_SPINNER_FLOAT, 11);
    radius_spin->set_float_limits(0.0f, 10.0f, GLUI_LIMIT_CLAMP);
    atom_stacks_spin = spinner(atoms, "Stacks: ", GLUI_SPINNER_INT, -1);
    atom_stacks_spin->set_int_limits(1, 50, GLUI_LIMIT_CLAMP);
    atom_slices_spin = spinner(atoms, "Slices: ", GLUI_SPINNER_INT, -1);
    // A round body needs at least three slices around it, while a single stack along it is enough.
    atom_slices_spin->set_int_limits(3, 50, GLUI_LIMIT_CLAMP);
    GLUI_Panel *atom_colour = dialog->add_panel_to_panel(atoms, "Color");
    // A typed value reports as 12 and the palette button as 500.
    atom_rows = add_percent_colour_rows_with_palette(dialog, atom_colour, 12, model_control, 500, model_control);

    GLUI_Panel *model = dialog->add_panel_to_panel(raised, "Model");
    model_radio_group = dialog->add_radiogroup_to_panel(model, nullptr);
    dialog->add_radiobutton_to_group(model_radio_group, "Ball-and-stick");
    dialog->add_radiobutton_to_group(model_radio_group, "Stick");
    dialog->add_column_to_panel(raised, false);

    GLUI_Panel *bonds = dialog->add_panel_to_panel(raised, "Bonds");
    bs_spin = spinner(bonds, "Radius (B&S): ", GLUI_SPINNER_FLOAT, -1);
    stick_spin = spinner(bonds, "Radius (stick): ", GLUI_SPINNER_FLOAT, -1);
    for (GLUI_Spinner *s : {bs_spin, stick_spin}) s->set_float_limits(0.0f, 10.0f, GLUI_LIMIT_CLAMP);
    bond_stacks_spin = spinner(bonds, "Stacks: ", GLUI_SPINNER_INT, -1);
    bond_stacks_spin->set_int_limits(1, 50, GLUI_LIMIT_CLAMP);
    bond_slices_spin = spinner(bonds, "Slices: ", GLUI_SPINNER_INT, -1);
    bond_slices_spin->set_int_limits(3, 50, GLUI_LIMIT_CLAMP);
    GLUI_Panel *bond_colour = dialog->add_panel_to_panel(bonds, "Color");
    // Typed bond colours have no callback: there is just one bond colour, and it is read from the
    // rows when OK or the palette needs it.
    bond_rows = add_percent_colour_rows_with_palette(dialog, bond_colour, -1, nullptr, 501, model_control);
    GLUI_Panel *style = dialog->add_panel_to_panel(bonds, "Bond style");
    style_radio = dialog->add_radiogroup_to_panel(style, nullptr, 30, model_control);
    dialog->add_radiobutton_to_group(style_radio, "Unicolor cylinder");
    dialog->add_radiobutton_to_group(style_radio, "Bicolor cylinder");

    GLUI_Panel *buttons = dialog->add_panel("", GLUI_PANEL_NONE);
    ok_btn = dialog->add_button_to_panel(buttons, "OK", 1, model_control);
    dialog->add_column_to_panel(buttons, false);
    cancel_btn = dialog->add_button_to_panel(buttons, "Cancel", 2, model_control);
    // Filling comes last because it touches every control made above.
    init_model_dialog();
}

// Meant to run once for each window built: add_item appends, so a second call would list the
// symbols again.
void init_model_dialog()
{
    if (dialog == nullptr || dialog->is_closed()) return;
    selected = 0;
    for (int i = 0; i < type_count; ++i) symbol_list->add_item(i, types[i].symbol);
    symbol_list->set_int_val(0);
    show_selected_type();
    atom_stacks_spin->set_int_val(sphere_stacks);
    atom_slices_spin->set_int_val(sphere_slices);
    bs_spin->set_float_val(radius_bs);
    stick_spin->set_float_val(radius_stick);
    bond_stacks_spin->set_int_val(cylinder_stacks);
    bond_slices_spin->set_int_val(cylinder_slices);
    show_percent_colour(bond_rows, bond_rgb);
    style_radio->set_int_val(bond_style);
    model_radio_group->set_int_val(model_choice);
}

namespace {

// The colour spinners' values become the chosen atom type's colour.
void take_typed_atom_colour()
{
    // The rows are read into a plain array first, since the type keeps its colour in three
    // separate members.
    float rgb[3];
    read_percent_colour(atom_rows, rgb);
    ruma::modeltypetag &t = selected_type();
    t.red = rgb[0];
    t.green = rgb[1];
    t.blue = rgb[2];
}

}  // namespace

void model_control(int id)
{
    if (!is_open()) return;
    switch (id) {
    case 1:
        // The controls have to be read before finish closes the window they live in.
        read_controls_into_settings();
        finish(1);
        break;
    case 2: finish(2); break;
    case 10:
        // Nothing needs saving for the type being left: its radius and colour were stored by cases
        // 11 and 12 as they were changed.
        selected = symbol_list->get_int_val();
        show_selected_type();
        break;
    case 11:
        selected_type().radius = radius_spin->get_float_val();
        model_proper_dialog_ID = -1;
        break;
    case 12:
        take_typed_atom_colour();
        model_proper_dialog_ID = -1;
        break;
    case 500:
        // The shown colour is stored first, so that get_model_atom_colors hands the palette what
        // the user sees.
        take_typed_atom_colour();
        enable_closing(false);
        save_dialog_pos(dialog, SLOT_MODEL);
        model_proper_dialog_ID = 15;
        break;
    case 501:
        // No colour is stored here, because get_model_bond_colors reads the rows itself.
        enable_closing(false);
        save_dialog_pos(dialog, SLOT_MODEL);
        model_proper_dialog_ID = 20;
        break;
    default: break;
    }
}

int get_model_proper_dialog_id() { return model_proper_dialog_ID; }
void set_model_proper_dialog_id(int id) { model_proper_dialog_ID = id; }

void get_model_atom_colors(float *rgb)
{
    const ruma::modeltypetag &t = selected_type();
    rgb[0] = t.red;
    rgb[1] = t.green;
    rgb[2] = t.blue;
}

// With the window up, the rows are read again so that typed values count; without it, the last
// colour kept is returned.
void get_model_bond_colors(float *rgb)
{
    if (dialog != nullptr && !dialog->is_closed()) read_percent_colour(bond_rows, bond_rgb);
    for (int c = 0; c < 3; ++c) rgb[c] = bond_rgb[c];
}

// The colour is stored even when the dialog is closed. An open one also shows it and gets its
// closing and palette buttons back, so a pick must end in this call or its bond counterpart.
void set_model_atom_colors(float *rgb)
{
    ruma::modeltypetag &t = selected_type();
    t.red = rgb[0];
    t.green = rgb[1];
    t.blue = rgb[2];
    if (!is_open()) return;
    show_percent_colour(atom_rows, rgb);
    enable_closing(true);
}

void set_model_bond_colors(float *rgb)
{
    for (int c = 0; c < 3; ++c) bond_rgb[c] = rgb[c];
    if (!is_open()) return;
    show_percent_colour(bond_rows, rgb);
    enable_closing(true);
}

// Gives null as soon as finish has run, so callers do not receive a window that is already closed.
GLUI *model_prop_window() { return is_open() ? dialog : nullptr; }

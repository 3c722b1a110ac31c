/*
 * Runs the Atoms dialog, in which radii, colours and drawing settings of the atom types are
 * edited, and carries the result into the scene. Opening copies the globals into private rows and
 * parameters, and a second set of copies is kept for Cancel. The control callback changes the
 * private values and leaves a code in atoms_prop_dialog_ID; the idle function acts on that code
 * later and rebuilds the display lists. The code is 0 while no dialog is in use, -1 while it is
 * open with nothing to do, and otherwise names the pending action. The setters must run before the
 * window is built.
 */
#include "atoms_dialog.h"

#include <cstdio>
#include <cstring>

#include "atom_kinds.h"
#include "dialog_support.h"
#include "model_globals.h"
#include "scene_settings.h"
#include "toka_shell.h"
#include "toka_view_calls.h"

namespace {

// Selects this dialog's stored window position: x in dwp[kSlot], y in dwp[NUM_DIALOG_SLOTS +
// kSlot].
constexpr int kSlot = 1;

struct TypeRow {
    // Room for three characters and the terminator; set_atom_prop_params cuts longer symbols.
    char symbol[4];
    float radius;
    float rgb[3];
};
struct Parameters {
    int stacks, slices, drawing, ellipses, probability;
    float width;
};

// Row k stands for AtomT[k]. The saved rows hold the values from the opening of the dialog.
TypeRow rows[MAX_ATOM_TYPES], saved_rows[MAX_ATOM_TYPES];
int row_count = 0;
Parameters work, saved;
int aniso = 0;
int selected = 0;
// Tied to its checkbox as a live variable, so GLUI changes it without a call to
// atoms_prop_control.
int preview = 1;

GLUI *dialog = nullptr;
GLUI_Listbox *symbol_list;
GLUI_Spinner *radius_spin, *colour_spin[3], *stacks_spin, *slices_spin, *probability_spin;
GLUI_RadioGroup *drawing_radio;
GLUI_Checkbox *ellipses_box;
GLUI_EditText *width_box;
GLUI_Button *palette_btn, *ok_btn, *cancel_btn;

bool is_open() { return dialog != nullptr && !dialog->is_closed() && atoms_prop_dialog_ID != 0; }
// The probability table starts at 1 %.
int sound_probability(int p) { return p < 1 ? 1 : (p > 100 ? 100 : p); }

// With ellipsoids chosen, enable_controls leaves the radius open for these rows and locks the
// probability.
bool hydrogen_row(int k) { return std::strcmp(rows[k].symbol, "H") == 0 || std::strcmp(rows[k].symbol, "D") == 0; }

void set_enabled(GLUI_Control *c, bool on)
{
    if (on)
        c->enable();
    else
        c->disable();
}

void enable_controls()
{
    // Without anisotropic values there is no choice of ellipsoids, so the drawing mode is forced
    // to balls. This keeps an earlier 1 in work.drawing from reaching atom_type.
    if (aniso == 0) {
        work.drawing = 0;
        drawing_radio->set_int_val(0);
        drawing_radio->disable();
        probability_spin->disable();
        ellipses_box->disable();
        radius_spin->enable();
    } else {
        const bool ellipsoids = work.drawing == 1;
        // The count is tested first because an empty table has no selected row to look at.
        const bool sphere_row = row_count > 0 && hydrogen_row(selected);
        set_enabled(radius_spin, !ellipsoids || sphere_row);
        set_enabled(probability_spin, ellipsoids && !sphere_row);
    }
    set_enabled(width_box, work.ellipses != 0);
}

void show_row()
{
    if (row_count == 0) return;
    radius_spin->set_float_val(rows[selected].radius);
    for (int c = 0; c < 3; ++c) colour_spin[c]->set_int_val(percent_of(rows[selected].rgb[c]));
}

void read_colour()
{
    if (row_count == 0) return;
    // Percent back to the range 0 to 1: 50 gives 0.5. A finer component, such as 0.333, comes back
    // as a whole percent.
    for (int c = 0; c < 3; ++c) rows[selected].rgb[c] = colour_spin[c]->get_int_val() * 0.01f;
}

// The drawing mode is not read here; the handlers for the symbol list and the radio group take it.
void read_parameters()
{
    work.stacks = stacks_spin->get_int_val();
    work.slices = slices_spin->get_int_val();
    work.probability = sound_probability(probability_spin->get_int_val());
    work.ellipses = ellipses_box->get_int_val();
    work.width = width_box->get_float_val();
}

// Locks the buttons while a palette is open. They are released by set_atom_colors, or by the idle
// function when the palette did not open.
void enable_buttons(bool on)
{
    for (GLUI_Button *b : {palette_btn, ok_btn, cancel_btn}) set_enabled(b, on);
}

}  // namespace

void set_atom_prop_main_params(int types, int stacks, int slices, int drawing, int ellipses, int probability,
                               int anisotropic)
{
    row_count = types < 0 ? 0 : (types > MAX_ATOM_TYPES ? MAX_ATOM_TYPES : types);
    // The line width comes straight from its global, as no argument carries it.
    work = {stacks, slices, drawing, ellipses, sound_probability(probability), TEOLw};
    saved = work;
    aniso = anisotropic > 0 ? 1 : 0;
}

void set_atom_prop_params(int k, const char *symbol, float radius, const float *rgb)
{
    if (k < 0 || k >= MAX_ATOM_TYPES) return;
    TypeRow &r = rows[k];
    std::snprintf(r.symbol, sizeof r.symbol, "%s", symbol);
    r.radius = radius;
    std::memcpy(r.rgb, rgb, sizeof r.rgb);
    // The Cancel copy is written together with the row, so a call during editing would also move
    // the state that Cancel returns to.
    saved_rows[k] = r;
}

// Builds the window from the rows and parameters already set. The numbers given to the controls
// are the cases of atoms_prop_control, so the two must change together.
void open_atoms_prop_dialog(int window, int x, int y)
{
    atoms_prop_dialog_ID = -1;
    selected = 0;
    preview = 1;
    dialog = create_dialog_window("Atoms", kSlot, window, x, y);
    GLUI_Panel *raised = dialog->add_panel("", GLUI_PANEL_RAISED);
    GLUI_Panel *types = dialog->add_panel_to_panel(raised, "");
    symbol_list = dialog->add_listbox_to_panel(types, "Symbol: ", nullptr, 10, atoms_prop_control);
    // The row index is the item's value, which lets the callback use the list's value directly as
    // an index.
    for (int k = 0; k < row_count; ++k) {
        // Symbols right-justified in two characters, as in every list.
        char shown[8];
        std::snprintf(shown, sizeof shown, "%2s", rows[k].symbol);
        symbol_list->add_item(k, shown);
    }
    dialog->add_separator_to_panel(types);
    radius_spin = dialog->add_spinner_to_panel(types, "Radius:", GLUI_SPINNER_FLOAT, nullptr, 201, atoms_prop_control);
    radius_spin->set_float_limits(0.0f, 10.0f, GLUI_LIMIT_CLAMP);
    radius_spin->set_speed(0.1f);
    GLUI_Panel *colour = dialog->add_panel_to_panel(types, "Color");
    const char *channels[3] = {"Red (%): ", "Green (%): ", "Blue (%): "};
    for (int c = 0; c < 3; ++c) {
        colour_spin[c] = dialog->add_spinner_to_panel(colour, channels[c], GLUI_SPINNER_INT, nullptr, 202, atoms_prop_control);
        colour_spin[c]->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
    }
    dialog->add_separator_to_panel(types);
    palette_btn = dialog->add_button_to_panel(types, "Palette", 300, atoms_prop_control);
    dialog->add_checkbox_to_panel(raised, "Preview", &preview);
    dialog->add_column_to_panel(raised, true);
    GLUI_Panel *params = dialog->add_panel_to_panel(raised, "Parameters");
    stacks_spin = dialog->add_spinner_to_panel(params, "Stacks: ", GLUI_SPINNER_INT, nullptr, 200, atoms_prop_control);
    stacks_spin->set_int_limits(1, 50, GLUI_LIMIT_CLAMP);
    slices_spin = dialog->add_spinner_to_panel(params, "Slices: ", GLUI_SPINNER_INT, nullptr, 200, atoms_prop_control);
    slices_spin->set_int_limits(3, 50, GLUI_LIMIT_CLAMP);
    probability_spin = dialog->add_spinner_to_panel(params, "Probability (%): ", GLUI_SPINNER_INT, nullptr, 200,
                                                    atoms_prop_control);
    probability_spin->set_int_limits(1, 100, GLUI_LIMIT_CLAMP);
    probability_spin->set_speed(0.1f);
    drawing_radio = dialog->add_radiogroup_to_panel(raised, nullptr, 203, atoms_prop_control);
    dialog->add_radiobutton_to_group(drawing_radio, "Show as balls");
    dialog->add_radiobutton_to_group(drawing_radio, "Show as thermal ellipsoids");
    dialog->add_separator_to_panel(raised);
    ellipses_box = dialog->add_checkbox_to_panel(raised, "Show principal ellipses", nullptr, 200, atoms_prop_control);
    width_box = dialog->add_edittext_to_panel(raised, "Line width: ", GLUI_EDITTEXT_FLOAT, nullptr, 204, atoms_prop_control);
    GLUI_Panel *bottom = dialog->add_panel("", GLUI_PANEL_NONE);
    ok_btn = dialog->add_button_to_panel(bottom, "OK", 1, atoms_prop_control);
    dialog->add_column_to_panel(bottom, false);
    cancel_btn = dialog->add_button_to_panel(bottom, "Cancel", 2, atoms_prop_control);

    // init: the first row and the parameters
    symbol_list->set_int_val(0);
    show_row();
    stacks_spin->set_int_val(work.stacks);
    slices_spin->set_int_val(work.slices);
    probability_spin->set_int_val(work.probability);
    drawing_radio->set_int_val(work.drawing);
    ellipses_box->set_int_val(work.ellipses);
    width_box->set_float_val(work.width);
    // Comes after the values are set, because it can switch the radio group back to balls and
    // locks controls according to the selected row.
    enable_controls();
}

// Does no drawing itself: it updates the working values and leaves a code for atoms_dialog_idle.
// Calls that arrive when the dialog is not open are ignored.
void atoms_prop_control(int id)
{
    if (!is_open()) return;
    switch (id) {
    case 10:
        selected = symbol_list->get_int_val();
        // Falls back to the first row for a value outside the table, which also covers an empty
        // list.
        if (selected < 0 || selected >= row_count) selected = 0;
        show_row();
        work.drawing = drawing_radio->get_int_val();
        enable_controls();
        // Choosing another row changes no atom, so no redraw is requested.
        atoms_prop_dialog_ID = -1;
        break;
    case 200:
        read_parameters();
        enable_controls();
        // With Preview on, the parameters reach the globals here, and the idle step has only to
        // rebuild the list from them.
        if (preview == 1) get_atom_main_prop_params();
        atoms_prop_dialog_ID = 200;
        break;
    case 201:
        // Radii and colours stay in the rows for now; the idle step copies them to AtomT through
        // apply_atom_types.
        if (row_count > 0) rows[selected].radius = radius_spin->get_float_val();
        atoms_prop_dialog_ID = 201;
        break;
    case 202:
        read_colour();
        atoms_prop_dialog_ID = 202;
        break;
    case 203:
        work.drawing = drawing_radio->get_int_val();
        enable_controls();
        if (preview == 1) get_atom_main_prop_params();
        atoms_prop_dialog_ID = 203;
        break;
    // Leaves no code: with Preview on the width goes to TEOLw, but no list rebuild is requested.
    case 204:
        work.width = width_box->get_float_val();
        if (preview == 1) get_atom_main_prop_params();
        break;
    case 300:
        // Read first, so that the palette starts from the colour the spinners show.
        read_colour();
        enable_buttons(false);
        save_dialog_pos(dialog, kSlot);
        atoms_prop_dialog_ID = 300;
        break;
    case 1:
        // Takes the parameters from the controls once more; radius and colour are already in the
        // rows.
        read_parameters();
        get_atom_main_prop_params();
        finish_dialog(kSlot, atoms_prop_dialog_ID, 1);
        break;
    case 2:
        // Preview may have changed the scene already, so restoring the private copies is not
        // enough. The parameters go back to the globals at once, and the old radii and colours
        // follow when the idle function handles code 2.
        std::memcpy(rows, saved_rows, sizeof rows);
        work = saved;
        get_atom_main_prop_params();
        finish_dialog(kSlot, atoms_prop_dialog_ID, 2);
        break;
    default: break;
    }
}

void get_atom_main_prop_params()
{
    atoms_stack = work.stacks;
    atoms_slice = work.slices;
    Probability = sound_probability(work.probability);
    TEOL = work.ellipses;
    TEOLw = work.width;
    atom_type = work.drawing;
}

// For an index outside the table the outputs keep their values.
void get_type_R_RGB(int k, float &radius, float *rgb)
{
    if (k < 0 || k >= row_count) return;
    radius = rows[k].radius;
    std::memcpy(rgb, rows[k].rgb, sizeof rows[k].rgb);
}

void get_atom_colors(float *rgb)
{
    if (row_count == 0) return;
    std::memcpy(rgb, rows[selected].rgb, sizeof rows[selected].rgb);
}

// Puts a new colour into the selected row, shows it in the spinners and unlocks the buttons. It
// leaves no code in atoms_prop_dialog_ID.
void set_atom_colors(const float *rgb)
{
    if (!is_open() || row_count == 0) return;
    std::memcpy(rows[selected].rgb, rgb, sizeof rows[selected].rgb);
    show_row();
    enable_buttons(true);
}

int get_atom_prop_preview_id() { return preview; }

void apply_atom_types()
{
    // Bounded by both counts, because row_count is limited to MAX_ATOM_TYPES and was fixed when
    // the dialog was filled.
    for (int k = 0; k < tAtom && k < row_count; ++k) get_type_R_RGB(k, AtomT[k].radius, AtomT[k].color);
    get_atom_R_and_colors();
}

void atoms_command()
{
    if (!dialog_may_open(atoms_prop_dialog_ID)) return;
    atoms_prop_dialog_ID = -1;
    // Must come before the loop, which runs over the row_count set here.
    set_atom_prop_main_params(tAtom, atoms_stack, atoms_slice, atom_type, TEOL, Probability, use_aniso);
    for (int k = 0; k < row_count; ++k) set_atom_prop_params(k, AtomT[k].element, AtomT[k].radius, AtomT[k].color);
    open_atoms_prop_dialog(main_window, dwp[kSlot], dwp[NUM_DIALOG_SLOTS + kSlot]);
}

// Handles at most one pending code per call and returns true when it acted on one.
bool atoms_dialog_idle()
{
    switch (atoms_prop_dialog_ID) {
    case 0: return false;
    case 1:
    case 2:
        // Both OK and Cancel end here: the rows hold either the edited or the restored values, so
        // the same steps apply or undo the changes.
        atoms_prop_dialog_ID = 0;
        // Display lists belong to the OpenGL context of the current window, and a dialog window
        // may be the current one.
        glutSetWindow(main_window);
        apply_atom_types();
        set_display_List();
        return true;
    case 200:
    case 203:
        if (preview == 1) {
            // Reset before the rebuild so that one change is drawn once.
            atoms_prop_dialog_ID = -1;
            glutSetWindow(main_window);
            CreatAtomList();
        }
        return preview == 1;  // with Preview off the code waits in the flag
    case 201:
    case 202:
        if (preview == 1) {
            atoms_prop_dialog_ID = -1;
            glutSetWindow(main_window);
            // The rows must be copied to the atoms before the list is built from them.
            apply_atom_types();
            CreatAtomList();
        }
        return preview == 1;  // with Preview off the code waits in the flag
    case 300: {
        atoms_prop_dialog_ID = -1;
        float rgb[3] = {0, 0, 0};
        get_atom_colors(rgb);
        // The buttons were locked when the palette was requested, so a palette that does not open
        // has to release them here.
        if (!open_palette_for(102, kSlot, rgb)) enable_buttons(true);
        return true;
    }
    default: return false;  // open and idle, or a code left waiting
    }
}

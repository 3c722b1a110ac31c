/*
 * Lets the user edit how polyhedra are drawn, on working values kept apart from the scene. The
 * command copies the scene's settings and one colour per central element into a working and a
 * saved set and opens the window. Callbacks change the working set and leave a code in
 * poly_prop_dialog_ID; the timer function turns it into copies to the scene and rebuilt display
 * lists, or into a request for a pick window, whose answer returns through deliver_colour or
 * deliver_style. Cancel restores the saved set and then takes the same path as OK.
 */
#include "polyhedra_dialog.h"

#include <cstdio>
#include <cstring>

#include "atom_kinds.h"
#include "control_states.h"
#include "dialog_positions.h"
#include "dialog_support.h"
#include "display_lists.h"
#include "model_globals.h"
#include "percent_colour_rows.h"
#include "pick_windows.h"
#include "scene_settings.h"
#include "toka_shell.h"

// While this is 1 the timer applies changes of the settings and spinners as they are made;
// otherwise they wait for OK. Opening the dialog sets it to 1.
int poly_preview = 1;

namespace {

constexpr int kSlot = 6;

struct PolyValues {
    int style = 1;
    float opacity = 1.0f, width = 1.0f;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    int outline = 0;
};

// One entry stands for a whole element: atom is the index in lAtom of the first site found, and
// element keeps at most three characters and the terminator.
struct CentralAtom {
    int atom = 0;
    char element[4] = "";
    float rgb[3] = {0.0f, 0.0f, 0.0f};
};

PolyValues pprop_work, pprop_saved;
CentralAtom poly_atom_list[MAX_ATOM_TYPES], poly_atom_list_saved[MAX_ATOM_TYPES];
int poly_atom_num = 0;
// 0 edits the planes of the chosen central atom, 1 the outlines; the radio group writes it.
int poly_color_target = 0;
int poly_atom_choice = 0;

GLUI *dialog;
GLUI_Panel *settings_panel, *colour_panel;
GLUI_Spinner *opacity_spin;
GLUI_EditText *width_box;
GLUI_Checkbox *outline_check;
GLUI_RadioGroup *target_group;
GLUI_Listbox *atom_list_box;
PercentColourRows colour_rows;
GLUI_Button *palette_btn, *ok_btn, *cancel_btn;

// Tests all three because OK and Cancel clear the pointer, GLUI can mark the window closed, and
// the timer sets the code to 0.
bool dialog_open() { return dialog != nullptr && !dialog->is_closed() && poly_prop_dialog_ID != 0; }

bool same_element(const char *a, int a_cap, const char *b, int b_cap)
{
    // The fields may fill their arrays with no terminator, so the lengths are bounded by the
    // capacities. Equal lengths are required first: "C" and "Ca" have 1 and 2 and differ.
    return strnlen(a, a_cap) == strnlen(b, b_cap) && std::strncmp(a, b, a_cap < b_cap ? a_cap : b_cap) == 0;
}

// The colour the spinners edit: the outlines, or the chosen central atom.
float *target_colour()
{
    // With no central atom the outline colour is the only one to edit, whatever the radio says. A
    // choice outside the list falls back to the first entry.
    if (poly_color_target == 1 || poly_atom_num == 0) return pprop_work.rgb;
    const int k = poly_atom_choice >= 0 && poly_atom_choice < poly_atom_num ? poly_atom_choice : 0;
    return poly_atom_list[k].rgb;
}

void set_waiting(bool waiting)
{
    enable_controls({ok_btn, cancel_btn, palette_btn, settings_panel}, !waiting);
}

// Each central-atom colour to every atom of its element.
void rule_p()
{
    const int atoms = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    for (int e = 0; e < poly_atom_num; ++e) {
        int atom;
        float rgb[3];
        get_poly_plane_colors(e, atom, rgb);
        if (atom < 0 || atom >= atoms) continue;
        // If an entry's atom is index 2 and atoms 2 and 5 are both Si, both get the entry's colour
        // in pcolor; atoms of elements that are no centre keep theirs.
        for (int i = 0; i < atoms; ++i)
            if (i == atom ||
                same_element(lAtom[i].element, sizeof lAtom[i].element, lAtom[atom].element,
                             sizeof lAtom[atom].element))
                std::memcpy(lAtom[i].pcolor, rgb, sizeof rgb);
    }
}

void take_working_settings()
{
    get_poly_prop_main_param(poly_type, poly_trans, poly_outline_width, poly_outline);
}

void take_outline_colour() { std::memcpy(poly_line_color, pprop_work.rgb, sizeof poly_line_color); }

// Called by the palette's timer row. set_poly_colors must come first, as it puts the pick into the
// working colour that the next two calls copy to the scene; which of them matters depends on the
// target, so both run.
void deliver_colour(float *rgb)
{
    if (!dialog_open()) return;
    set_poly_colors(rgb);
    take_outline_colour();
    rule_p();
    CreatePolyList();
}

void deliver_style(int style)
{
    if (!dialog_open()) return;
    set_poly_type(style);
    take_working_settings();
    set_display_List();
}

void closed_by_window_manager(int)
{
    // Closing by the window frame counts as Cancel. After OK or Cancel the pointer is null and
    // this does nothing.
    if (dialog_open()) poly_prop_control(2);
}

}  // namespace

void set_poly_prop(int type, float opacity, float outline_width, float *outline_rgb, int outline)
{
    PolyValues v;
    v.style = type;
    v.opacity = opacity;
    v.width = outline_width;
    for (int k = 0; k < 3; ++k) v.rgb[k] = outline_rgb[k];
    v.outline = outline;
    // Both sets start equal, so Cancel has the opening values to return to. Emptying the atom list
    // means set_poly_plane_colors must be called after this.
    pprop_work = pprop_saved = v;
    poly_atom_num = 0;
}

void set_poly_plane_colors(int atom, const char *element, float r, float g, float b)
{
    const char *e = element ? element : "";
    // The first site of an element supplies the colour; later ones are skipped, as are new
    // elements once the list is full.
    for (int k = 0; k < poly_atom_num; ++k)
        if (std::strcmp(poly_atom_list[k].element, e) == 0) return;
    if (poly_atom_num >= MAX_ATOM_TYPES) return;
    CentralAtom &c = poly_atom_list[poly_atom_num];
    c.atom = atom;
    std::snprintf(c.element, sizeof c.element, "%s", e);
    c.rgb[0] = r;
    c.rgb[1] = g;
    c.rgb[2] = b;
    poly_atom_list_saved[poly_atom_num] = c;
    ++poly_atom_num;
}

void open_poly_prop_dialog(int gfx_window, int x, int y)
{
    poly_prop_dialog_ID = -1;
    poly_preview = 1;
    dialog = create_dialog_window("Polyhedra", kSlot, gfx_window, x, y);
    dialog->set_close_callback(closed_by_window_manager, 2);
    GLUI_Panel *panel = dialog->add_panel("", GLUI_PANEL_RAISED);
    panel->set_alignment(GLUI_ALIGN_LEFT);
    settings_panel = dialog->add_panel_to_panel(panel, "Settings");
    dialog->add_button_to_panel(settings_panel, "Polyhedral style", 600, poly_prop_control);
    dialog->add_separator_to_panel(settings_panel);
    opacity_spin = dialog->add_spinner_to_panel(settings_panel, "Opacity (%): ", GLUI_SPINNER_INT, nullptr, 402,
                                                poly_prop_control);
    opacity_spin->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
    opacity_spin->set_alignment(GLUI_ALIGN_LEFT);
    width_box = dialog->add_edittext_to_panel(settings_panel, "Outline width: ", GLUI_EDITTEXT_FLOAT, nullptr, 403,
                                              poly_prop_control);
    width_box->set_alignment(GLUI_ALIGN_LEFT);
    dialog->add_separator_to_panel(settings_panel);
    outline_check = dialog->add_checkbox_to_panel(settings_panel, "Show outlines", nullptr, 404, poly_prop_control);
    dialog->add_checkbox_to_panel(panel, "Preview", &poly_preview);

    dialog->add_column_to_panel(panel, false);
    colour_panel = dialog->add_panel_to_panel(panel, "Color");
    target_group = dialog->add_radiogroup_to_panel(colour_panel, &poly_color_target, 700, poly_prop_control);
    dialog->add_radiobutton_to_group(target_group, "Planes");
    dialog->add_radiobutton_to_group(target_group, "Outlines");
    atom_list_box =
        dialog->add_listbox_to_panel(colour_panel, "Central atom: ", &poly_atom_choice, 701, poly_prop_control);
    atom_list_box->set_alignment(GLUI_ALIGN_RIGHT);
    dialog->add_separator_to_panel(colour_panel);
    colour_rows = add_percent_colour_rows_with_palette(dialog, colour_panel, 405, poly_prop_control, 500,
                                                       poly_prop_control);
    palette_btn = colour_rows.palette;

    GLUI_Panel *buttons = dialog->add_panel("", GLUI_PANEL_NONE);
    ok_btn = dialog->add_button_to_panel(buttons, "OK", 1, poly_prop_control);
    dialog->add_column_to_panel(buttons, false);
    cancel_btn = dialog->add_button_to_panel(buttons, "Cancel", 2, poly_prop_control);

    set_colour_receiver(104, deliver_colour);
    init_poly_prop_dialog();
}

namespace {

// The "Color" panel is grey for the styles that draw no polyhedra. Inside
// it the target radio and the central-atom list are usable only when there
// are central atoms, and the list only for "Planes". Enabling the panel
// enables everything it holds, so those two are set after it.
void show_colour_panel_state()
{
    enable_control(colour_panel, pprop_work.style != 0 && pprop_work.style != 5);
    if (poly_atom_num == 0) target_group->disable();
    if (poly_atom_num == 0 || poly_color_target == 1) atom_list_box->disable();
}

}  // namespace

void init_poly_prop_dialog()
{
    poly_color_target = 0;
    poly_atom_choice = 0;
    opacity_spin->set_int_val(colour_to_percent(pprop_work.opacity));
    outline_check->set_int_val(pprop_work.outline);
    width_box->set_float_val(pprop_work.width);
    target_group->set_int_val(0);
    if (poly_atom_num > 0) {
        for (int k = 0; k < poly_atom_num; ++k) atom_list_box->add_item(k, poly_atom_list[k].element);
        atom_list_box->set_int_val(0);
        show_percent_colour(colour_rows, poly_atom_list[0].rgb);
    } else {
        poly_color_target = 1;
        target_group->set_int_val(1);
        show_percent_colour(colour_rows, pprop_work.rgb);
    }
    show_colour_panel_state();
}

// Only stores values and leaves a code; drawing is left to the timer. Codes 402 to 404 lead to the
// same copy of all settings, so one replacing another before the next tick loses nothing.
void poly_prop_control(int id)
{
    if (!dialog_open()) return;
    switch (id) {
    case 402:
        poly_prop_dialog_ID = 402;
        pprop_work.opacity = percent_to_colour(opacity_spin->get_int_val());
        break;
    case 403:
        poly_prop_dialog_ID = 403;
        pprop_work.width = width_box->get_float_val();
        break;
    case 404:
        poly_prop_dialog_ID = 404;
        pprop_work.outline = outline_check->get_int_val();
        break;
    case 405:
        poly_prop_dialog_ID = 405;
        read_percent_colour(colour_rows, target_colour());
        break;
    case 700:
        poly_prop_dialog_ID = -1;
        // poly_color_target already holds the new radio value; the spinners must then show the
        // other colour before the user edits it.
        enable_control(atom_list_box, poly_color_target == 0);
        show_percent_colour(colour_rows, target_colour());
        break;
    case 701:
        poly_prop_dialog_ID = -1;
        show_percent_colour(colour_rows, target_colour());
        break;
    case 500:
    case 600:
        poly_prop_dialog_ID = id;
        // Buttons and settings stay grey until the pick arrives or the request is refused, so OK
        // and Cancel cannot be pressed with a pick outstanding. The position is saved because the
        // pick window opens there.
        set_waiting(true);
        save_dialog_pos(dialog, kSlot);
        break;
    case 1:
        // Cleared before the window closes, so that a callback caused by closing fails
        // dialog_open.
        dialog = nullptr;
        finish_dialog(kSlot, poly_prop_dialog_ID, 1);
        break;
    case 2:
        // The restored values reach the scene through the timer, which treats code 2 like 1 and so
        // undoes any preview.
        pprop_work = pprop_saved;
        for (int k = 0; k < poly_atom_num; ++k) poly_atom_list[k] = poly_atom_list_saved[k];
        dialog = nullptr;
        finish_dialog(kSlot, poly_prop_dialog_ID, 2);
        break;
    default: break;
    }
}

// Also used with the present style when the request was refused, since it ends the waiting state.
void set_poly_type(int type)
{
    if (!dialog_open()) return;
    pprop_work.style = type;
    show_colour_panel_state();
    set_waiting(false);
}

void get_poly_prop_main_param(int &type, float &opacity, float &outline_width, int &outline)
{
    type = pprop_work.style;
    opacity = pprop_work.opacity;
    outline_width = pprop_work.width;
    outline = pprop_work.outline;
}

void get_poly_plane_colors(int k, int &atom, float *rgb)
{
    if (k < 0 || k >= poly_atom_num) return;
    atom = poly_atom_list[k].atom;
    std::memcpy(rgb, poly_atom_list[k].rgb, sizeof poly_atom_list[k].rgb);
}

void get_poly_colors(float *rgb)
{
    float *target = target_colour();
    if (dialog_open()) read_percent_colour(colour_rows, target);
    std::memcpy(rgb, target, 3 * sizeof(float));
}

void set_poly_colors(float *rgb)
{
    if (!dialog_open()) return;
    std::memcpy(target_colour(), rgb, 3 * sizeof(float));
    show_percent_colour(colour_rows, rgb);
    set_waiting(false);
}

int get_poly_atom_num() { return poly_atom_num; }
int get_poly_type() { return pprop_work.style; }

void open_poly_prop_command()
{
    if (!dialog_may_open(poly_prop_dialog_ID)) return;
    poly_prop_dialog_ID = -1;
    set_poly_prop(poly_type, poly_trans, poly_outline_width, poly_line_color, poly_outline);
    // One longer than the field, because an element that fills it has no terminator; the precision
    // in the format stops the read at the field's end.
    char element[sizeof lAtom[0].element + 1];
    for (int j = 0; j < nPoly && j < MAX_POLYHEDRA; ++j) {
        // poly_list gives the atom in m, whose site gives the entry in lAtom; an index out of
        // range at either step skips that polyhedron.
        const int centre = poly_list[j];
        if (centre < 0 || centre >= nXYZ || centre >= MAX_NUM_OF_ATOMS) continue;
        const int s = m[centre].site;
        if (s < 0 || s >= nAtom || s >= MAX_ATOMS_IN_ASYMM) continue;
        std::snprintf(element, sizeof element, "%.*s", static_cast<int>(sizeof lAtom[s].element), lAtom[s].element);
        set_poly_plane_colors(s, element, lAtom[s].pcolor[0], lAtom[s].pcolor[1], lAtom[s].pcolor[2]);
    }
    open_poly_prop_dialog(main_window, dialog_x(kSlot), dialog_y(kSlot));
}

bool poly_prop_dialog_idle()
{
    switch (poly_prop_dialog_ID) {
    case 0: return false;
    case 1:
    case 2:
        poly_prop_dialog_ID = 0;
        glutSetWindow(main_window);
        take_working_settings();
        take_outline_colour();
        rule_p();
        setAtomT();
        set_display_List();
        break;
    case 402:
    case 403:
    case 404:
        if (poly_preview == 1) {
            take_working_settings();
            CreatePolyList();
        }
        poly_prop_dialog_ID = -1;
        break;
    case 405:
        if (poly_preview == 1) {
            take_outline_colour();
            CreatePolyList();
        }
        poly_prop_dialog_ID = -1;
        break;
    case 500: {
        // Set before the request, so it is made once. A refusal hands the same colour back to
        // set_poly_colors, which enables the buttons again.
        poly_prop_dialog_ID = -1;
        float rgb[3];
        get_poly_colors(rgb);
        if (!open_palette_for(104, kSlot, rgb)) set_poly_colors(rgb);
        break;
    }
    case 600:
        poly_prop_dialog_ID = -1;
        if (!open_style_window_for(kSlot, pprop_work.style, deliver_style)) set_poly_type(pprop_work.style);
        break;
    default: return false;  // open and idle, or a code left waiting
    }
    return true;
}

/*
 * Edits two copies of the program's settings, the defaults and the current ones, through one set
 * of controls that shows one copy at a time. set_preferences_params loads the copies from the
 * settings variables, preferences_control writes changed fields into the copy on show, and the
 * get_ functions store a copy back. Settings without a default counterpart sit in single variables
 * tied to their controls. preferences_dialog_ID carries the state: 0 closed, -1 open, and 1, 2 or
 * 3 for OK, Save or a window close, which preferences_dialog_idle handles on its next run.
 */
#include "preferences_dialog.h"

#include <cstdio>
#include <cstring>

#include "dialog_support.h"
#include "file_chooser.h"
#include "preferences_file.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "toka_shell.h"
#include "toka_view_calls.h"

namespace {

// Index of this dialog in dwp: x at 7, y at NUM_DIALOG_SLOTS + 7.
constexpr int kSlot = 7;

PreferenceSlot pref[2];  // [0] defaults, [1] current
int pref_column = 1;     // the slot the controls show
int pref_object = 0;     // 0 background, 1 unit cell, 2 polyhedra, 3 lattice plane, 4 bonds

// The settings that exist once, as live variables of their controls.
float step_value, distance_value;
int search_value, extension_value, save_positions, save_dialog_positions;
char template_text[512];

GLUI *dialog = nullptr;
GLUI_EditText *tess_box[8], *width_box, *radius_box[2];
GLUI_Spinner *opacity_spin, *colour_spin[3];
GLUI_Checkbox *compass_box, *labels_box;
GLUI_RadioGroup *column_radio, *object_radio;
GLUI_Panel *colour_panel, *radius_panel;
GLUI_Button *restore_btn, *save_default_btn;

const char *const extension_items[23] = {"tko", "amc", "cc1, cc2", "cif", "cmt", "cry", "cssr, css", "fdt, csd",
                                         "inp", "cube, cub", "ics", "mol", "min", "mld", "pdb", "ins", "vasp",
                                         "struct", "xsf", "xyz", "asse", "(f01)", "(file07.dat)"};

bool is_open() { return dialog != nullptr && !dialog->is_closed() && preferences_dialog_ID != 0; }

void set_enabled(GLUI_Control *c, bool on)
{
    if (on)
        c->enable();
    else
        c->disable();
}

// Which width and opacity belong to an object: -1 for none.
int width_of(int object) { return object >= 1 && object <= 4 ? object - 1 : -1; }
// The object number is not the array index: the lattice plane, object 3, uses width[2] and
// opacity[1], while the background has neither.
int opacity_of(int object) { return object == 2 ? 0 : (object == 3 ? 1 : -1); }

// Puts the part of the shown slot that depends on the chosen object into the controls. The radii
// are the same for every object and merely become editable for bonds.
void show_object()
{
    const PreferenceSlot &p = pref[pref_column];
    const int wi = width_of(pref_object), oi = opacity_of(pref_object);
    // Without a width or opacity of its own the disabled fields show the
    // polyhedron values.
    width_box->set_float_val(p.width[wi >= 0 ? wi : 1]);
    opacity_spin->set_int_val(percent_of(p.opacity[oi >= 0 ? oi : 0]));
    // A disabled field has no place in the slot to go to; preferences_control makes the same test
    // for ids 30 and 40.
    set_enabled(width_box, wi >= 0);
    set_enabled(opacity_spin, oi >= 0);
    for (int i = 0; i < 3; ++i) colour_spin[i]->set_int_val(percent_of(p.colour[pref_object][i]));
    colour_panel->set_name(pref_object == 2 ? "Color (outline)" : "Color");
    for (int i = 0; i < 2; ++i) radius_box[i]->set_float_val(p.radius[i]);
    set_enabled(radius_panel, pref_object == 4);
}

void show_column()
{
    const PreferenceSlot &p = pref[pref_column];
    for (int i = 0; i < 8; ++i) tess_box[i]->set_int_val(p.tess[i]);
    compass_box->set_int_val(p.compass);
    labels_box->set_int_val(p.labels);
    set_enabled(labels_box, p.compass != 0);
    show_object();
}

void show_buttons()
{
    // Restore copies the defaults over the current slot, so it is offered only while that slot is
    // on show.
    set_enabled(restore_btn, pref_column == 1);
    set_enabled(save_default_btn, true);
    save_default_btn->set_name(pref_column == 1 ? "Save as default" : "Save");
}

void fill_slot(PreferenceSlot &p, const int *tess, const float *widths, const float *opacities,
               const float *const colours[5], const float *radii, int mode)
{
    std::memcpy(p.tess, tess, sizeof p.tess);
    std::memcpy(p.width, widths, sizeof p.width);
    std::memcpy(p.opacity, opacities, sizeof p.opacity);
    for (int c = 0; c < 5; ++c) std::memcpy(p.colour[c], colours[c], sizeof p.colour[c]);
    std::memcpy(p.radius, radii, sizeof p.radius);
    // One mode number holds both flags; store_slot joins them again with compass_mode.
    compass_flags(mode, p.compass, p.labels);
}

// The slot into the variables it came from.
void store_slot(const PreferenceSlot &p, int *const tess[8], float *const widths[4], float *const opacities[2],
                float *const colours[5], float *radii, int &mode)
{
    // The pointer tables must list the variables in the same order as the value tables given to
    // fill_slot, or settings would change places.
    for (int i = 0; i < 8; ++i) *tess[i] = p.tess[i];
    for (int i = 0; i < 4; ++i) *widths[i] = p.width[i];
    for (int i = 0; i < 2; ++i) *opacities[i] = p.opacity[i];
    for (int c = 0; c < 5; ++c) std::memcpy(colours[c], p.colour[c], sizeof p.colour[c]);
    std::memcpy(radii, p.radius, sizeof p.radius);
    mode = compass_mode(p.compass, p.labels);
}

// The single settings as the controls hold them.
void store_single_settings()
{
    if (is_open()) dialog->sync_live();
    // These settings have no default and current versions, so both get_ functions write the same
    // values, whichever slot they store.
    stepw_angle = step_value;
    def_mol_bond = distance_value;
    def_search_bond = search_value;
    def_file_format_ID = extension_value;
    std::snprintf(t_FileName, sizeof t_FileName, "%s", template_text);
    save_pos_ID = save_positions;
    save_dpos_ID = save_dialog_positions;
}

GLUI_EditText *number_box(GLUI_Panel *panel, const char *label, int type, int id, int width, int align)
{
    // No live variable is attached, because one box serves both slots and, for the width, several
    // objects; the value is fetched in preferences_control instead. A negative id gives a box
    // without a callback.
    GLUI_EditText *b = dialog->add_edittext_to_panel(panel, label, type, nullptr, id, id >= 0 ? preferences_control : nullptr);
    if (width > 0) b->set_w(width);
    b->set_alignment(align);
    return b;
}

// A window-manager close is a Cancel: nothing of the dialog is applied.
void closed_by_window_manager(int) { finish_dialog(kSlot, preferences_dialog_ID, 3); }

}  // namespace

const PreferenceSlot &preferences_slot(int column) { return pref[column == 0 ? 0 : 1]; }

// Takes a snapshot of both sets of settings. From here on the dialog works on the copies, so a
// window close can drop the changes by storing nothing.
void set_preferences_params()
{
    {
        // Even positions are stacks, odd ones slices; 0..3 are atoms, 4..7 bonds, and within each
        // four the screen pair precedes the one for graphics files.
        const int tess[8] = {def_atom_s_stick, def_atom_s_slice, def_atom_o_stick, def_atom_o_slice,
                             def_bond_s_stick, def_bond_s_slice, def_bond_o_stick, def_bond_o_slice};
        const float widths[4] = {def_ucel_line_width, def_poly_line_width, def_hkl_line_width, def_bond_line_width};
        const float opacities[2] = {def_poly_tran, def_hkl_tran};
        const float *const colours[5] = {def_bkgr_color, def_ucel_color, def_poly_color, def_hkl_color, def_bond_color};
        fill_slot(pref[0], tess, widths, opacities, colours, def_bond_rad, def_show_axis);
    }
    {
        const int tess[8] = {atoms_stack, atoms_slice, out_atoms_stack, out_atoms_slice,
                             bonds_stack, bonds_slice, out_bonds_stack, out_bonds_slice};
        const float widths[4] = {ucell_width, poly_outline_width, hkl_out_width, bonds_line_width};
        const float opacities[2] = {poly_trans, hkl_trans};
        const float *const colours[5] = {BKCL, ucell_color, poly_line_color, hkl_rgb, BNCL};
        fill_slot(pref[1], tess, widths, opacities, colours, bRadii, show_axis);
    }
    step_value = stepw_angle;
    distance_value = def_mol_bond;
    search_value = def_search_bond;
    // The list box has items 0..22; a number outside them falls back to 0, the first entry.
    extension_value = def_file_format_ID >= 0 && def_file_format_ID <= 22 ? def_file_format_ID : 0;
    std::snprintf(template_text, sizeof template_text, "%s", t_FileName);
    save_positions = save_pos_ID;
    save_dialog_positions = save_dpos_ID;
}

// Stores the current slot, whichever column is on show, along with the single settings. The
// addresses follow the order of the values in set_preferences_params.
void get_preferences_cur_param()
{
    int *const tess[8] = {&atoms_stack, &atoms_slice, &out_atoms_stack, &out_atoms_slice,
                          &bonds_stack, &bonds_slice, &out_bonds_stack, &out_bonds_slice};
    float *const widths[4] = {&ucell_width, &poly_outline_width, &hkl_out_width, &bonds_line_width};
    float *const opacities[2] = {&poly_trans, &hkl_trans};
    float *const colours[5] = {BKCL, ucell_color, poly_line_color, hkl_rgb, BNCL};
    store_slot(pref[1], tess, widths, opacities, colours, bRadii, show_axis);
    store_single_settings();
}

// The counterpart for the default slot; the single settings go with it here too, so they are
// stored whichever of the two functions runs.
void get_preferences_def_param()
{
    int *const tess[8] = {&def_atom_s_stick, &def_atom_s_slice, &def_atom_o_stick, &def_atom_o_slice,
                          &def_bond_s_stick, &def_bond_s_slice, &def_bond_o_stick, &def_bond_o_slice};
    float *const widths[4] = {&def_ucel_line_width, &def_poly_line_width, &def_hkl_line_width, &def_bond_line_width};
    float *const opacities[2] = {&def_poly_tran, &def_hkl_tran};
    float *const colours[5] = {def_bkgr_color, def_ucel_color, def_poly_color, def_hkl_color, def_bond_color};
    store_slot(pref[0], tess, widths, opacities, colours, def_bond_rad, def_show_axis);
    store_single_settings();
}

// Needs all controls to exist and the slots to be filled. Starts each opening on the current
// settings and the background, whatever was chosen before.
void init_preferences_dialog()
{
    pref_column = 1;
    pref_object = 0;
    column_radio->set_int_val(pref_column);
    object_radio->set_int_val(pref_object);
    show_column();
    show_buttons();
}

// Builds two kinds of controls: those given the address of a variable change it directly, while
// those with an id report to preferences_control, which for the fields stores into the slot on
// show.
void open_preferences_dialog(int window, int x, int y)
{
    preferences_dialog_ID = -1;
    dialog = create_dialog_window("Preferences", kSlot, window, x, y);
    dialog->set_close_callback(closed_by_window_manager, 0);
    GLUI_Panel *raised = dialog->add_panel("", GLUI_PANEL_RAISED);
    raised->set_alignment(GLUI_ALIGN_LEFT);

    GLUI_Panel *templ = dialog->add_panel_to_panel(raised, "Template file for *.ins");
    dialog->add_edittext_to_panel(templ, "File:", GLUI_EDITTEXT_TEXT, template_text)->set_w(260);
    dialog->add_button_to_panel(templ, "Browse", 90, preferences_control);

    GLUI_Panel *resolution = dialog->add_panel_to_panel(raised, "Object resolution");
    const char *tess_labels[4] = {"Atom stacks:", "Atom slices:", "Bond stacks:", "Bond slices:"};
    for (int part = 0; part < 2; ++part) {
        if (part == 1) dialog->add_column_to_panel(resolution, false);
        GLUI_Panel *sub = dialog->add_panel_to_panel(resolution, part == 0 ? "Screen" : "Graphics files");
        for (int i = 0; i < 4; ++i) {
            if (i == 2) dialog->add_separator_to_panel(sub);
            // tess order: atom stacks, slices (screen), atom stacks, slices
            // (pictures), then the same of bonds
            const int k = (i < 2 ? 0 : 4) + 2 * part + (i % 2);
            // For the bond slices of graphics files, part = 1 and i = 3, the index is 4 + 2 + 1 =
            // 7; for the atom stacks there it is 0 + 2 + 0 = 2.
            tess_box[k] = number_box(sub, tess_labels[i], GLUI_EDITTEXT_INT, 70, 70, GLUI_ALIGN_RIGHT);
            // The limits the preferences file is held to: a sphere or
            // cylinder needs a stack and three slices.
            tess_box[k]->set_int_limits(k % 2 == 0 ? 1 : 3, 50, GLUI_LIMIT_CLAMP);
        }
    }
    column_radio = dialog->add_radiogroup_to_panel(raised, nullptr, 10, preferences_control);
    dialog->add_radiobutton_to_group(column_radio, "Show default settings");
    dialog->add_radiobutton_to_group(column_radio, "Show current settings");

    dialog->add_column_to_panel(raised, false);
    GLUI_Panel *other = dialog->add_panel_to_panel(raised, "Other settings");
    other->set_alignment(GLUI_ALIGN_LEFT);
    // The order of these labels is the value of pref_object and the index into colour; width_of
    // and opacity_of depend on it too.
    object_radio = dialog->add_radiogroup_to_panel(other, nullptr, 20, preferences_control);
    for (const char *label : {"Background", "Unit cell", "Polyhedra", "Lattice plane", "Bonds"})
        dialog->add_radiobutton_to_group(object_radio, label);
    dialog->add_separator_to_panel(other);
    compass_box = dialog->add_checkbox_to_panel(other, "Show compass", nullptr, 80, preferences_control);
    labels_box = dialog->add_checkbox_to_panel(other, "Show axis labels", nullptr, 80, preferences_control);
    dialog->add_separator_to_panel(other);
    dialog->add_checkbox_to_panel(other, "Start-up search for bonds", &search_value);
    GLUI_EditText *distance = dialog->add_edittext_to_panel(other, "Max. distance: ", GLUI_EDITTEXT_FLOAT, &distance_value);
    distance->set_w(80);
    distance->set_float_limits(0.0f, 100.0f, GLUI_LIMIT_CLAMP);
    distance->set_alignment(GLUI_ALIGN_RIGHT);
    dialog->add_separator_to_panel(other);
    GLUI_EditText *step = dialog->add_edittext_to_panel(other, "Rotation step: ", GLUI_EDITTEXT_FLOAT, &step_value);
    step->set_w(80);
    step->set_float_limits(-180.0f, 180.0f, GLUI_LIMIT_CLAMP);
    step->set_alignment(GLUI_ALIGN_RIGHT);
    dialog->add_separator_to_panel(other);
    GLUI_Listbox *ext = dialog->add_listbox_to_panel(other, "Default ext.: ", &extension_value);
    // The item number is the value stored as def_file_format_ID, so the entries must keep their
    // places.
    for (int i = 0; i < 23; ++i) ext->add_item(i, extension_items[i]);
    ext->set_alignment(GLUI_ALIGN_RIGHT);

    dialog->add_column_to_panel(raised, true);
    width_box = number_box(raised, "Line width: ", GLUI_EDITTEXT_FLOAT, 30, 0, GLUI_ALIGN_LEFT);
    width_box->set_float_limits(0.0f, 10.0f, GLUI_LIMIT_CLAMP);
    opacity_spin = dialog->add_spinner_to_panel(raised, "Opacity (%): ", GLUI_SPINNER_INT, nullptr, 40, preferences_control);
    opacity_spin->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
    opacity_spin->set_alignment(GLUI_ALIGN_LEFT);
    colour_panel = dialog->add_panel_to_panel(raised, "Color");
    const char *channels[3] = {"Red (%): ", " Green (%): ", " Blue (%): "};
    for (int i = 0; i < 3; ++i) {
        colour_spin[i] = dialog->add_spinner_to_panel(colour_panel, channels[i], GLUI_SPINNER_INT, nullptr, 50, preferences_control);
        colour_spin[i]->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
        colour_spin[i]->set_alignment(GLUI_ALIGN_LEFT);
    }
    radius_panel = dialog->add_panel_to_panel(raised, "Bond radius");
    radius_box[0] = number_box(radius_panel, "B&S, c.p.: ", GLUI_EDITTEXT_FLOAT, 60, 70, GLUI_ALIGN_RIGHT);
    radius_box[1] = number_box(radius_panel, "Stick: ", GLUI_EDITTEXT_FLOAT, 60, 70, GLUI_ALIGN_RIGHT);
    for (GLUI_EditText *r : radius_box) r->set_float_limits(0.0f, 10.0f, GLUI_LIMIT_CLAMP);
    dialog->add_separator_to_panel(raised);
    dialog->add_checkbox_to_panel(raised, "Save bar/window positions", &save_positions);
    dialog->add_checkbox_to_panel(raised, "Save dialog bar positions", &save_dialog_positions);

    GLUI_Panel *bottom = dialog->add_panel("", GLUI_PANEL_NONE);
    restore_btn = dialog->add_button_to_panel(bottom, "Restore default settings", 1, preferences_control);
    restore_btn->set_w(150);
    dialog->add_column_to_panel(bottom, false);
    save_default_btn = dialog->add_button_to_panel(bottom, "Save as default", 2, preferences_control);
    save_default_btn->set_w(150);
    dialog->add_column_to_panel(bottom, true);
    dialog->add_button_to_panel(bottom, "OK", 0, preferences_control);
    init_preferences_dialog();
}

void preferences_control(int id)
{
    if (!is_open()) return;
    // Touching any other control marks the dialog as open and idle. Ids 0 and 2 lead to a code of
    // their own, and 90 leaves the code as it is.
    if (id != 0 && id != 2 && id != 90) preferences_dialog_ID = -1;
    PreferenceSlot &p = pref[pref_column];
    switch (id) {
    case 0:
        // OK stores the current slot even when the defaults are on show; edits to the defaults
        // reach their variables only through id 2.
        get_preferences_cur_param();
        finish_dialog(kSlot, preferences_dialog_ID, 1);
        break;
    case 1:
        // Only the copy changes; the settings variables follow with OK or Save.
        pref[1] = pref[0];
        if (pref_column == 1) show_column();
        break;
    case 2:
        // The storing is left to preferences_dialog_idle, and the dialog stays open.
        preferences_dialog_ID = 2;
        // With the current settings on show the button reads "Save as default", so they become the
        // defaults first; with the defaults on show pref[0] already holds the edits.
        if (pref_column == 1) pref[0] = pref[1];
        break;
    case 10:
        pref_column = column_radio->get_int_val() == 0 ? 0 : 1;
        show_buttons();
        show_column();
        break;
    case 20:
        pref_object = object_radio->get_int_val();
        if (pref_object < 0 || pref_object > 4) pref_object = 0;
        show_object();
        break;
    case 30:
        if (width_of(pref_object) >= 0) p.width[width_of(pref_object)] = width_box->get_float_val();
        break;
    case 40:
        if (opacity_of(pref_object) >= 0) p.opacity[opacity_of(pref_object)] = opacity_spin->get_int_val() * 0.01f;
        break;
    case 50:
        // All three channels are rewritten from whole percents, 35 becoming 0.35, so changing one
        // can also round the other two.
        for (int i = 0; i < 3; ++i) p.colour[pref_object][i] = colour_spin[i]->get_int_val() * 0.01f;
        break;
    case 60:
        for (int i = 0; i < 2; ++i) p.radius[i] = radius_box[i]->get_float_val();
        break;
    case 70:
        // The eight boxes share one id, so all are read again instead of finding the one that
        // changed.
        for (int i = 0; i < 8; ++i) p.tess[i] = tess_box[i]->get_int_val();
        break;
    case 80:
        p.compass = compass_box->get_int_val();
        p.labels = labels_box->get_int_val();
        set_enabled(labels_box, p.compass != 0);
        break;
    case 90: {
        char path[CHOOSER_PATH_SIZE];
        // The chooser works on a copy; with a result other than 1 the template name stays as it
        // was.
        std::snprintf(path, sizeof path, "%s", template_text);
        if (open_templ_dialog(1, path) == 1) {
            std::snprintf(template_text, sizeof template_text, "%s", path);
            dialog->sync_live();
        }
        break;
    }
    default: break;
    }
}

void preferences_command()
{
    if (!dialog_may_open(preferences_dialog_ID)) return;
    preferences_dialog_ID = -1;
    // Must precede the opening, which fills the controls from the slots.
    set_preferences_params();
    open_preferences_dialog(main_window, dwp[kSlot], dwp[NUM_DIALOG_SLOTS + kSlot]);
}

// Acts on the code left in preferences_dialog_ID. Codes 1, 2 and 3 are first replaced by 0 or -1,
// so that each request is handled once.
bool preferences_dialog_idle()
{
    switch (preferences_dialog_ID) {
    case 0: return false;
    case 1:
        preferences_dialog_ID = 0;
        glutSetWindow(main_window);
        // The settings were already stored by preferences_control; the fog takes over the new
        // background colour.
        fog_color[0] = BKCL[0];
        fog_color[1] = BKCL[1];
        fog_color[2] = BKCL[2];
        fog_color[3] = 0.0f;
        save_pos_ID = 0;
        save_dpos_ID = 0;
        set_display_List();
        return true;
    case 2: {
        preferences_dialog_ID = -1;
        // Both slots get stored, so saving also applies the current settings. This call has to
        // come before the fog colour is copied, because it writes BKCL.
        get_preferences_cur_param();
        fog_color[0] = BKCL[0];
        fog_color[1] = BKCL[1];
        fog_color[2] = BKCL[2];
        fog_color[3] = 0.0f;
        get_preferences_def_param();
        // glutGet reports on the current window, so each window is made current in turn and the
        // earlier one restored afterwards.
        const int current = glutGetWindow();
        if (save_pos_ID == 1) {
            glutSetWindow(main_window);
            graph_x = glutGet(GLUT_WINDOW_X);
            graph_y = glutGet(GLUT_WINDOW_Y);
            graph_w = glutGet(GLUT_WINDOW_WIDTH);
            graph_h = glutGet(GLUT_WINDOW_HEIGHT);
            if (menu_glui != nullptr) {
                glutSetWindow(menu_glui->get_glut_window_id());
                menu_x = glutGet(GLUT_WINDOW_X);
                menu_y = glutGet(GLUT_WINDOW_Y);
            }
            if (glui != nullptr) {
                glutSetWindow(glui->get_glut_window_id());
                tools_x = glutGet(GLUT_WINDOW_X);
                tools_y = glutGet(GLUT_WINDOW_Y);
            }
            if (current > 0) glutSetWindow(current);
        }
        if (save_dpos_ID == 1) std::memcpy(cdwp, dwp, sizeof cdwp);
        // Has to follow the assignments above: it takes no arguments, so new values can reach it
        // only through the variables.
        save_default_pref();
        glutSetWindow(main_window);
        set_display_List();
        return true;
    }
    case 3:
        // Nothing is stored; preferences_command loads the copies afresh at the next opening.
        preferences_dialog_ID = 0;
        return true;
    default: return false;  // open and idle, or a code left waiting
    }
}

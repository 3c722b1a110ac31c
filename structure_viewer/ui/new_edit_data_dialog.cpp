// The structure editor's windows. The controls show the working copy; the
// callback runs the working-copy routines and shows the result again.
#include "new_edit_data_dialog.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>

#include "dialog_positions.h"
#include "display_lists.h"
#include "editor_atom_table.h"
#include "editor_working_copy.h"
#include "glui.h"
#include "model_globals.h"
#include "preferences_file.h"
#include "reader_helpers.h"
#include "setting_transforms.h"
#include "shell_services.h"
#include "toka_shell.h"
#include "view_state.h"

namespace {

// Slot numbers index dwp, which keeps the x of a window at the slot and its y NUM_DIALOG_SLOTS
// further on. Slot 3 is also the editor's place in dialog_window and the owner of the Origin
// Choice window.
constexpr int kEditorSlot = 3;
constexpr int kOriginSlot = 5;

GLUI *editor;
GLUI_EditText *title_box, *system_box, *symbol_box, *count_box, *biso_box;
GLUI_EditText *cell_box[6], *su_box[6], *uij_box[6];
GLUI_Spinner *group_spin, *setting_spin, *atom_spin;
GLUI_Listbox *group_list, *type_list;
GLUI_Button *origin_btn, *nav_btn[NAV_ACTIONS];
GLUI_Checkbox *update_check, *aniso_check, *useb_check;
GLUI_Panel *aniso_panel;
GLUI_StaticText *table_note;
// The number the atom spinner shows, counted from 1, while edit_cur_atom counts from 0; it is 0
// when the structure has no atoms.
int atom_number;

// The controls show the working copy: values, limits, enabled states and
// labels.
void show_working_copy()
{
    if (!editor) return;
    static const char *const u_labels[6] = {"U11 = ", "U22 = ", "U33 = ", "U12 = ", "U13 = ", "U23 = "};
    static const char *const b_labels[6] = {"beta11 = ", "beta22 = ", "beta33 = ",
                                            "beta12 = ", "beta13 = ", "beta23 = "};
    // List entries count from 0 and group numbers from 1, so group 62 selects entry 61.
    edit_group_index = edit_group - 1;
    atom_number = edit_cur_atom + 1;
    // The controls take the working copy's values first: a new limit clamps
    // the value a control holds and writes it back to its variable, so a
    // control left with its old value would undo what the working copy did
    // (the atom number after Delete or a navigator step, the setting after
    // a new group).
    editor->sync_live();
    const int settings = edit_setting_count();
    setting_spin->set_int_limits(1, settings);
    const int sys = edit_system >= 0 && edit_system < 8 ? edit_system : 0;
    system_box->set_text(edit_system_names[sys]);
    symbol_box->set_text(edit_setting_name());
    for (int k = 0; k < 6; ++k) {
        if (edit_cell_on[k]) {
            cell_box[k]->enable();
            su_box[k]->enable();
        } else {
            cell_box[k]->disable();
            su_box[k]->disable();
        }
        // The same six boxes hold either kind of value, so the labels follow the type list: 0
        // gives U11, 1 gives beta11.
        uij_box[k]->set_name(edit_btype[0] == 0 ? u_labels[k] : b_labels[k]);
    }
    // A locked group is disabled here and no branch enables these three controls again, so they
    // stay grey for the life of this window.
    if (edit_group_locked) {
        group_spin->disable();
        group_list->disable();
        setting_spin->disable();
    }
    // The origin button needs both Edit mode and the working copy's flag. The callback clears that
    // flag when the button is pressed, so the refresh after it greys the button.
    if (edit_origin_button && edit_mode == 1)
        origin_btn->enable();
    else
        origin_btn->disable();
    if (edit_aniso) {
        type_list->enable();
        aniso_panel->enable();
    } else {
        type_list->disable();
        aniso_panel->disable();
    }
    biso_box->set_name(edit_use_iso == 1 ? "U = " : "B = ");
    for (int a = 0; a < NAV_ACTIONS; ++a) {
        if (navigator_button_enabled(a))
            nav_btn[a]->enable();
        else
            nav_btn[a]->disable();
    }
    // The limits go in before the value, because a new range clamps what the spinner holds. With 5
    // atoms and edit_cur_atom 4 the range is 1 to 5 and the number 5; with none, range and number
    // are 0 and the spinner is grey.
    if (edit_atom_count > 0) {
        atom_spin->set_int_limits(1, edit_atom_count);
        atom_spin->enable();
    } else {
        atom_spin->set_int_limits(0, 0);
        atom_spin->disable();
    }
    count_box->set_int_val(edit_atom_count);
    atom_number = edit_atom_count > 0 ? edit_cur_atom + 1 : 0;
    editor->sync_live();
    atom_spin->set_int_val(atom_number);
}

// The title box into the working copy (bounded by edit_title).
void take_title() { copy_field(edit_title, sizeof edit_title, title_box->get_text()); }

// Ends the window with the code the timer will act on: 1 builds the new structure, 0 does nothing.
// The title and the position are read while the controls still exist, and the pointer is cleared
// before the close, so a callback arriving during it returns at its first test.
void close_editor(int code)
{
    take_title();
    int &x = dwp[kEditorSlot], &y = dwp[NUM_DIALOG_SLOTS + kEditorSlot];
    get_dialog_pos(editor, x, y);
    new_edit_dialog_ID = code;
    editor = nullptr;
    close_new_edit_file_dialog();
}

// Makes a box bound to var, so typing changes the working copy directly. A negative id means no
// callback: the value is stored but nothing else is recomputed.
GLUI_EditText *float_box(GLUI_Panel *p, const char *label, float *var, int id)
{
    GLUI_EditText *b = editor->add_edittext_to_panel(p, label, GLUI_EDITTEXT_FLOAT, var, id,
                                                     id >= 0 ? new_edit_file_control_cb : nullptr);
    b->set_w(140);
    b->set_alignment(GLUI_ALIGN_RIGHT);
    return b;
}

// ---- Origin Choice ----
GLUI *origin_window;
int orig_group_number;
// The choice as the spinner shows it, 1 or 2. set_ortho_origin_dialog and get_ortho_origin_dialog
// convert from and to the origin counted from 0.
int orig_choice = 1;
char orig_info[300];
GLUI_EditText *info_box;
GLUI_Spinner *origin_spin;

// Looks up the description of the present group and choice under the key 10 * group + choice:
// group 48 with choice 2 gives 482. A pair that is not in the table leaves the text empty.
void update_info()
{
    static const struct {
        int key;
        const char *text;
    } texts[] = {
        {481, "Origin at 222, at 1/4,1/4,1/4 from -1"},
        {482, "Origin at -1, at -1/4,-1/4,-1/4 from 222"},
        {501, "Origin at 222/n, at 1/4,1/4,0 from -1"},
        {502, "Origin at -1, at -1/4,-1/4,0 from 222"},
        {591, "Origin at mm2/n, at 1/4,1/4,0 from -1"},
        {592, "Origin at 2(1)2(1)n, at -1/4,-1/4,0 from mm2"},
        {681, "Origin at 222 at 2/n2/n2, at 0,1/4,1/4 from -1"},
        {682, "Origin at nca, at 0,-1/4,-1/4 from 222"},
        {701, "Origin at 222, at -1/8,-1/8,-1/8 from -1"},
        {702, "Origin at -1 at ddd, at 1/8,1/8,1/8 from 222"},
    };
    orig_info[0] = '\0';
    for (const auto &t : texts)
        if (t.key == 10 * orig_group_number + orig_choice) copy_field(orig_info, sizeof orig_info, t.text);
    if (info_box) info_box->set_text(orig_info);
}

}  // namespace

GLUI *new_edit_file_window() { return editor; }

// Builds the window first and fills it last: the controls are bound to working-copy variables or
// written by show_working_copy, which needs all of them to exist. Callback ids set here must match
// the cases of new_edit_file_control_cb.
void open_new_edit_file_dialog(int window, int mode, int x, int y)
{
    // -1 stands for open with nothing to do; the timer acts only on 1, 3 and 10.
    new_edit_dialog_ID = -1;
    edit_main_window = window;
    edit_mode = mode;
    editor = GLUI_Master.create_glui(mode == 0 ? "New Data" : "Edit Data", 0, x, y);
    editor->set_main_gfx_window(window);
    dialog_window[kEditorSlot] = editor;

    // Has no variable of its own, so the text reaches edit_title only through take_title, on OK,
    // Apply or closing.
    title_box = editor->add_edittext("Title: ", GLUI_EDITTEXT_TEXT, nullptr, -1, nullptr);
    title_box->set_w(350);
    title_box->set_alignment(GLUI_ALIGN_LEFT);
    // Holds everything between the title and the bottom buttons, so that one disable greys it all
    // when the space-group table is not there.
    GLUI_Panel *top = editor->add_panel("", GLUI_PANEL_RAISED);
    GLUI_Panel *upper = editor->add_panel_to_panel(top, "", GLUI_PANEL_NONE);
    GLUI_Panel *sg = editor->add_panel_to_panel(upper, "Space group symmetry");
    sg->set_alignment(GLUI_ALIGN_LEFT);
    group_spin = editor->add_spinner_to_panel(sg, "Number: ", GLUI_SPINNER_INT, &edit_group, 5,
                                              new_edit_file_control_cb);
    group_spin->set_int_limits(1, 230);
    group_spin->set_speed(0.01f);
    group_spin->set_w(200);
    group_spin->set_alignment(GLUI_ALIGN_RIGHT);
    group_list = editor->add_listbox_to_panel(sg, "Std. symbol: ", &edit_group_index, 10, new_edit_file_control_cb);
    group_list->set_w(200);
    group_list->set_alignment(GLUI_ALIGN_RIGHT);
    setting_spin = editor->add_spinner_to_panel(sg, "Setting: ", GLUI_SPINNER_INT, &edit_setting, 15,
                                                new_edit_file_control_cb);
    setting_spin->set_int_limits(1, 6);
    setting_spin->set_w(200);
    setting_spin->set_alignment(GLUI_ALIGN_RIGHT);
    system_box = editor->add_edittext_to_panel(sg, "System: ", GLUI_EDITTEXT_TEXT, nullptr, -1, nullptr);
    system_box->set_w(180);
    system_box->set_alignment(GLUI_ALIGN_RIGHT);
    system_box->disable();
    symbol_box = editor->add_edittext_to_panel(sg, "Symbol: ", GLUI_EDITTEXT_TEXT, nullptr, -1, nullptr);
    symbol_box->set_w(180);
    symbol_box->set_alignment(GLUI_ALIGN_RIGHT);
    symbol_box->disable();
    origin_btn = editor->add_button_to_panel(sg, "Origin choice", 70, new_edit_file_control_cb);
    table_note = editor->add_statictext_to_panel(sg, "");
    editor->add_column_to_panel(upper, true);
    GLUI_Panel *lp = editor->add_panel_to_panel(upper, "Lattice parameters");
    lp->set_alignment(GLUI_ALIGN_LEFT);
    static const char *const cell_labels[6] = {"a = ", "b = ", "c = ", "alpha = ", "beta = ", "gamma = "};
    static const char *const su_labels[6] = {"esd(a) = ",     "esd(b) = ",    "esd(c) = ",
                                             "esd(alpha) = ", "esd(beta) = ", "esd(gamma) ="};
    for (int k = 0; k < 6; ++k) {
        // a, alpha and their s.u. report changes: the constraints follow them
        const int id = (k == 0 || k == 3) ? 20 : -1;
        cell_box[k] = float_box(lp, cell_labels[k], &edit_cell[k], id);
        if (k < 3)
            cell_box[k]->set_float_limits(EDIT_MIN_LENGTH, EDIT_MAX_LENGTH);
        else
            cell_box[k]->set_float_limits(EDIT_MIN_ANGLE, EDIT_MAX_ANGLE);
    }
    for (int k = 0; k < 6; ++k) su_box[k] = float_box(lp, su_labels[k], &edit_cell_su[k], (k == 0 || k == 3) ? 20 : -1);
    update_check = editor->add_checkbox_to_panel(upper, "Update parameters with current settings",
                                                 &edit_update_params, -1, nullptr);

    GLUI_Panel *thermal = editor->add_panel_to_panel(top, "");
    thermal->set_alignment(GLUI_ALIGN_LEFT);
    GLUI_Panel *ap = editor->add_panel_to_panel(thermal, "", GLUI_PANEL_RAISED);
    aniso_check = editor->add_checkbox_to_panel(ap, "Use anisotropic atomic displacement parameters", &edit_aniso,
                                                61, new_edit_file_control_cb);
    editor->add_column_to_panel(ap, false);
    type_list = editor->add_listbox_to_panel(ap, "Type: ", &edit_btype[0], 60, new_edit_file_control_cb);
    type_list->add_item(0, "U");
    type_list->add_item(1, "beta");
    editor->add_column_to_panel(thermal, false);
    editor->add_statictext_to_panel(thermal, "")->set_w(72);
    useb_check = editor->add_checkbox_to_panel(thermal, "Use B", &edit_use_b, 62, new_edit_file_control_cb);

    GLUI_Panel *sp = editor->add_panel_to_panel(top, "Structure parameters");
    sp->set_alignment(GLUI_ALIGN_LEFT);
    GLUI_Panel *fields = editor->add_panel_to_panel(sp, "", GLUI_PANEL_NONE);
    count_box = editor->add_edittext_to_panel(fields, "No. of atoms: ", GLUI_EDITTEXT_INT, nullptr, -1, nullptr);
    count_box->disable();
    atom_spin = editor->add_spinner_to_panel(fields, "Atom No.: ", GLUI_SPINNER_INT, &atom_number, 40,
                                             new_edit_file_control_cb);
    atom_spin->set_int_limits(0, 0);
    editor->add_edittext_to_panel(fields, "Label: ", GLUI_EDITTEXT_TEXT, edit_label);
    editor->add_edittext_to_panel(fields, "Symbol: ", GLUI_EDITTEXT_TEXT, edit_symbol);
    editor->add_column_to_panel(fields, false);
    static const char *const xyz_labels[3] = {"x = ", "y = ", "z = "};
    static const char *const sxyz_labels[3] = {"esd(x) = ", "esd(y) = ", "esd(z) = "};
    for (int k = 0; k < 3; ++k)
        editor->add_edittext_to_panel(fields, xyz_labels[k], GLUI_EDITTEXT_FLOAT, &edit_xyz[k], -1, nullptr);
    editor->add_edittext_to_panel(fields, "g = ", GLUI_EDITTEXT_FLOAT, &edit_occ, -1, nullptr);
    editor->add_column_to_panel(fields, false);
    for (int k = 0; k < 3; ++k)
        editor->add_edittext_to_panel(fields, sxyz_labels[k], GLUI_EDITTEXT_FLOAT, &edit_xyz_su[k], -1, nullptr);
    biso_box = editor->add_edittext_to_panel(fields, "B = ", GLUI_EDITTEXT_FLOAT, &edit_biso, -1, nullptr);
    aniso_panel = editor->add_panel_to_panel(sp, "", GLUI_PANEL_RAISED);
    static const int order[6] = {0, 3, 1, 4, 2, 5};  // U11 over U12, U22 over U13, U33 over U23
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        uij_box[k] = editor->add_edittext_to_panel(aniso_panel, "U11 = ", GLUI_EDITTEXT_FLOAT, &edit_uij[k], -1,
                                                   nullptr);
        // A new column after every second box but the last pair: breaks at i = 1 and 3 give three
        // columns of two.
        if (i % 2 == 1 && i < 5) editor->add_column_to_panel(aniso_panel, false);
    }
    editor->add_column_to_panel(sp, true);
    GLUI_Panel *nav = editor->add_panel_to_panel(sp, "", GLUI_PANEL_NONE);
    static const char *const nav_labels[NAV_ACTIONS] = {"Add", ">>", ">", "<", "<<", "Update", "Delete"};
    for (int a = 0; a < NAV_ACTIONS; ++a) {
        // The callback gets the action back as id - 50. It lists ids 50 to 56, one for each of the
        // seven labels, so a further action also needs a case there.
        nav_btn[a] = editor->add_button_to_panel(nav, nav_labels[a], 50 + a, new_edit_file_control_cb);
        nav_btn[a]->set_w(60);
    }
    GLUI_Panel *bottom = editor->add_panel("", GLUI_PANEL_NONE);
    // Ids 1 and 2 serve both modes; the callback looks at edit_mode to tell OK, which closes, from
    // Apply, which leaves the window open.
    editor->add_button_to_panel(bottom, mode == 1 ? "Apply" : "OK", 1, new_edit_file_control_cb);
    editor->add_column_to_panel(bottom, false);
    editor->add_button_to_panel(bottom, mode == 1 ? "Close" : "Cancel", 2, new_edit_file_control_cb);

    // init_new_edit_file_dialog
    title_box->set_text(edit_title);
    if (!init_working_copy_for_dialog()) {
        // No space-group table: say so and leave only Cancel/Close working.
        table_note->set_name("The space-group table (spgra.dat) was not found");
        top->disable();
        return;
    }
    for (int i = 0; i < edit_spgr_count; ++i) group_list->add_item(i, edit_spgr_table[i].symbol);
    group_spin->set_int_limits(1, edit_spgr_count < 230 ? edit_spgr_count : 230);
    show_working_copy();
}

// GLUI has already written the new value into a bound variable when it calls this. The switch runs
// the routine that follows from the change, and the refresh at the end shows whatever else it
// altered. The paths that close the window return early instead.
void new_edit_file_control_cb(int id)
{
    if (!editor) return;
    switch (id) {
    case 1:
        take_title();
        if (edit_mode == 0) {
            // The callback can run with a dialog window current, and display lists belong to a GL
            // context, so the main window is selected before they are cleared.
            glutSetWindow(main_window);
            clear_display_list();
            // The model takes the data here, while the build waits for the timer, which finds code
            // 1 left by close_editor.
            edit_copy_into_model(true);
            close_editor(1);
            return;
        }
        new_edit_dialog_ID = 3;
        break;
    case 2:
        close_editor(0);
        return;
    // Spinner and list both choose the group; the flag tells the routine that the list was used,
    // so edit_group_index and not edit_group holds the new choice.
    case 5:
    case 10:
        edit_change_group(id == 10);
        break;
    case 15:
        edit_change_setting();
        break;
    case 20:
        make_lattice_constrains();
        break;
    case 40:
        edit_select_atom(atom_number);
        break;
    case 50: case 51: case 52: case 53: case 54: case 55: case 56:
        get_navigator_selection(id - 50);
        break;
    case 60:
        update_thermal_mode();
        break;
    case 62:
        switch_iso_kind(edit_use_b);
        break;
    case 70:
        // The window is opened from the timer, not from inside the button's callback. Clearing the
        // flag makes the refresh below grey the button.
        new_edit_dialog_ID = 10;
        edit_origin_button = 0;
        break;
    // Id 61, the anisotropic check box, ends here: edit_aniso is already set and the refresh
    // enables or greys the type list and the panel.
    default:
        break;
    }
    show_working_copy();
}

// Each code is reset before its work, so a request runs once. Code 1 resets to 0 because the
// editor has closed, 3 and 10 to -1 because it is still open.
bool new_edit_dialog_idle()
{
    bool redraw = false;
    if (new_edit_dialog_ID == 1) {
        new_edit_dialog_ID = 0;
        new_TOKA = 0;
        FileName[0] = '\0';
        glutSetWindow(main_window);
        edit_build_model(0);
        start_TOKA = 1;
        redraw = true;
    } else if (new_edit_dialog_ID == 3) {
        new_edit_dialog_ID = -1;
        glutSetWindow(main_window);
        edit_copy_into_model(false);
        edit_build_model(1);
        start_TOKA = 1;
        if (fileID == 0) new_TOKA = 1;
        redraw = true;
    } else if (new_edit_dialog_ID == 10) {
        new_edit_dialog_ID = -1;
        // Nonzero while an Origin Choice window is open or its result is waiting, so a second one
        // is not opened.
        if (orig_dialog_ID == 0) {
            int group = 0, origin = 0;
            get_cur_origin(group, origin);
            set_ortho_origin_dialog(group, origin);
            glutSetWindow(main_window);
            open_ortho_origin_dialog(main_window, dwp[kOriginSlot], dwp[NUM_DIALOG_SLOTS + kOriginSlot]);
        }
    }
    if (orig_dialog_ID == 1) {
        orig_dialog_ID = 0;
        glutSetWindow(main_window);
        // Only while the editor that asked is open: it closes the window
        // with itself, so a result never reaches a closed editor.
        if (editor) {
            set_cur_origin(get_ortho_origin_dialog());
            show_working_copy();
        }
    }
    return redraw;
}

// ---- Origin Choice ----

void set_ortho_origin_dialog(int number, int origin)
{
    orig_info[0] = '\0';
    orig_group_number = number;
    orig_choice = origin + 1;
}

void close_ortho_origin_dialog()
{
    // After OK the pointer is already null; then only a result still waiting for the timer is
    // dropped.
    if (origin_window) origin_window->close();
    origin_window = nullptr;
    info_box = nullptr;
    orig_dialog_ID = 0;
}

void open_ortho_origin_dialog(int window, int x, int y)
{
    orig_dialog_ID = -1;
    origin_window = GLUI_Master.create_glui("Origin Choice", 0, x, y);
    origin_window->set_main_gfx_window(window);
    // Makes the editor the owner, so closing the editor also calls close_ortho_origin_dialog.
    own_window(kEditorSlot, close_ortho_origin_dialog);
    GLUI_Panel *p = origin_window->add_panel("", GLUI_PANEL_RAISED);
    GLUI_EditText *n =
        origin_window->add_edittext_to_panel(p, "Space group number: ", GLUI_EDITTEXT_INT, &orig_group_number);
    n->disable();
    origin_window->add_separator_to_panel(p);
    origin_spin = origin_window->add_spinner_to_panel(p, "Origin: ", GLUI_SPINNER_INT, nullptr, 10,
                                                      ortho_origin_control_cb);
    origin_spin->set_int_limits(1, 2);
    origin_spin->set_int_val(orig_choice);
    info_box = origin_window->add_edittext_to_panel(p, "Info: ", GLUI_EDITTEXT_TEXT, orig_info);
    info_box->set_w(400);
    origin_window->add_button("OK", 1, ortho_origin_control_cb);
    update_info();
}

void ortho_origin_control_cb(int id)
{
    if (!origin_window) return;
    // OK posts the result and closes. The position is read while the window exists, and both
    // pointers are cleared before close, so nothing uses the dying controls. orig_choice needs no
    // update, as id 10 has kept it current.
    if (id == 1) {
        orig_dialog_ID = 1;
        get_dialog_pos(origin_window, dwp[kOriginSlot], dwp[NUM_DIALOG_SLOTS + kOriginSlot]);
        GLUI *w = origin_window;
        origin_window = nullptr;
        info_box = nullptr;
        w->close();
    } else if (id == 10) {
        orig_dialog_ID = -1;
        orig_choice = origin_spin->get_int_val();
        update_info();
    }
}

int get_ortho_origin_dialog() { return orig_choice - 1; }

/*
 * Edits a working list of bond records in a GLUI window and passes the result to the model in two
 * stages. open_bonds_command sets the counts, copies atoms and records in, then builds the window,
 * whose last steps fill the element lists and show the first record. From then on the button and
 * radio callbacks go through bonds_control, which changes the working list and ends by setting
 * which buttons are usable. OK takes a snapshot of the list and leaves a code in bonds_dialog_ID;
 * the timer row later copies the snapshot into bini and rebuilds. Cancel leaves the model's bond
 * list as it was.
 */
#include "search_bonds_dialog.h"

#include <cstdio>
#include <cstring>

#include "control_states.h"
#include "dialog_positions.h"
#include "dialog_support.h"
#include "display_lists.h"
#include "hidden_objects.h"
#include "model_globals.h"
#include "shell_services.h"
#include "toka_shell.h"

namespace {

// Index of this dialog in the shared dialog services: its stored position, its creation and its
// closing must use the same number.
constexpr int kSlot = 10;
// Element texts hold up to three characters ("%2s" of an element symbol).
constexpr int kElementText = 4;

// In mode 0 both elements are named; in mode 1 A2 is "XX", and in mode 2 both are "XX". The
// element texts are stored right-justified to two characters, so oxygen is held as " O".
struct BondSpec {
    int mode = 0, show_poly = 1, beyond = 0;
    char A1[kElementText] = "", A2[kElementText] = "";
    float max = 0.0f, min = 0.0f;
};

// The first sbond_num entries are the list. sbond_cur indexes the record on show and is kept at 0
// when the list is empty.
BondSpec sbond_spec[MAX_BONDS_SPEC];
int sbond_num = 0;
int sbond_cur = 0;
char sbond_atoms[MAX_ATOMS_IN_ASYMM][kElementText];
int sbond_atoms_num = 0;
int sbond_hbond = 0;
float sbond_max_dist = 0.0f;
int sbond_mode = 0;

// What OK hands to the timer.
BondSpec accepted_spec[MAX_BONDS_SPEC];
// Kept apart from the working list, so refilling that list after OK does not alter what the timer
// will take.
int accepted_num = 0;
int accepted_hbond = 0;

// The control pointers are set by open_bonds_dialog and are to be used only while dialog_open()
// holds; closing resets just this one.
GLUI *dialog;
GLUI_StaticText *count_text;
GLUI_Listbox *a1_list, *a2_list, *poly_list_box, *beyond_list_box;
GLUI_EditText *new_min_box, *new_max_box, *cur_a1_box, *cur_a2_box, *cur_min_box, *cur_max_box;
GLUI_Checkbox *beyond_check, *hbond_check;
GLUI_Button *next_btn, *prev_btn, *update_btn, *delete_btn;
// Handed to GLUI as the live variables of the A1 and A2 boxes, so they must outlive the window.
char cur_a1_text[kElementText], cur_a2_text[kElementText];
// An item's number in the element lists is also its index in element_item_text; chosen_element
// relies on that.
int element_items = 0;
char element_item_text[MAX_ATOMS_IN_ASYMM][kElementText];

// bonds_dialog_ID is 0 when no dialog exists, -1 while one is open, and 1 or 2 when OK or Cancel
// waits for the timer.
bool dialog_open() { return dialog != nullptr && !dialog->is_closed() && bonds_dialog_ID != 0; }

// "%2s" of `text`, bounded by the element field.
void element_text(char (&out)[kElementText], const char *text) { std::snprintf(out, sizeof out, "%2s", text); }

// The symbol without the blanks that right-justify it in the lists.
const char *bare_symbol(const char *text)
{
    while (*text == ' ') ++text;
    // This points into the caller's text, so it lasts only as long as that text; a text of blanks
    // gives "".
    return text;
}

void show_count()
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "Number of bond specifications = %i", sbond_num);
    count_text->set_text(buf);
}

// Mode 2 has no choice of polyhedra, and only mode 0 leaves the boundary search open: a mode 1
// record has the first list enabled and the second disabled.
void enable_record_lists(int mode)
{
    enable_control(poly_list_box, mode != 2);
    enable_control(beyond_list_box, mode == 0);
}

// Displays record k without moving sbond_cur; the callers keep the two in step, because Update and
// Delete act on sbond_cur.
void show_record(int k)
{
    const BondSpec &b = sbond_spec[k];
    element_text(cur_a1_text, b.A1);
    element_text(cur_a2_text, b.A2);
    cur_a1_box->set_text(cur_a1_text);
    cur_a2_box->set_text(cur_a2_text);
    cur_max_box->set_float_val(b.max);
    cur_min_box->set_float_val(b.min);
    beyond_list_box->set_int_val(b.beyond);
    poly_list_box->set_int_val(b.show_poly);
    enable_record_lists(b.mode);
}

void clear_record()
{
    cur_a1_text[0] = cur_a2_text[0] = '\0';
    cur_a1_box->set_text("");
    cur_a2_box->set_text("");
    cur_max_box->set_float_val(0.0f);
    cur_min_box->set_float_val(0.0f);
    beyond_list_box->set_int_val(0);
    poly_list_box->set_int_val(0);
    enable_control(beyond_list_box, true);
    enable_control(poly_list_box, true);
}

// With three records and sbond_cur = 2, ">" is off and "<" is on; an empty list turns all four
// buttons off.
void button_rule()
{
    enable_control(next_btn, sbond_num > 0 && sbond_cur != sbond_num - 1);
    enable_control(prev_btn, sbond_cur != 0 && sbond_num > 0);
    enable_control(update_btn, sbond_num > 0);
    enable_control(delete_btn, sbond_num > 0);
}

// The text of the chosen item of an element list ("" when it has none).
const char *chosen_element(GLUI_Listbox *list)
{
    // The list may hold no items, so the number is checked before it is used as an index.
    const int k = list->get_int_val();
    return k >= 0 && k < element_items ? element_item_text[k] : "";
}

// The search mode decides which elements can be chosen. Modes 1 and 2 force the boundary search on
// and lock its box, and returning to mode 0 clears it again, so an earlier tick is not restored.
void mode_changed()
{
    switch (sbond_mode) {
    case 0:
        a1_list->enable();
        a2_list->enable();
        beyond_check->set_int_val(0);
        beyond_check->enable();
        break;
    case 1:
        a1_list->enable();
        a2_list->disable();
        beyond_check->set_int_val(1);
        beyond_check->disable();
        break;
    default:
        a1_list->disable();
        a2_list->disable();
        beyond_check->set_int_val(1);
        beyond_check->disable();
        break;
    }
}

void add_record()
{
    // A full list ignores Add without a message.
    if (sbond_num + 1 > MAX_BONDS_SPEC) return;
    const char *a1 = sbond_mode == 2 ? "XX" : chosen_element(a1_list);
    const char *a2 = sbond_mode == 0 ? chosen_element(a2_list) : "XX";
    // The bond table keeps two characters per element.
    for (const char *e : {a1, a2})
        if (std::strlen(bare_symbol(e)) > sizeof bini[0].A1 - 1) {
            // Both symbols are tested before the record or the count is touched, so a refusal
            // leaves the list as it was.
            std::printf("The element symbol (%s) is longer than %i characters: the bond specification was not "
                        "added\n",
                        e, static_cast<int>(sizeof bini[0].A1 - 1));
            return;
        }
    const int k = sbond_num;
    // The new record becomes the current one, so the boxes on the right show what was just added.
    sbond_cur = k;
    BondSpec &b = sbond_spec[k];
    b.mode = sbond_mode;
    element_text(b.A1, a1);
    element_text(b.A2, a2);
    b.max = new_max_box->get_float_val();
    b.min = new_min_box->get_float_val();
    b.beyond = beyond_check->get_int_val();
    b.show_poly = sbond_mode == 2 ? 0 : 1;
    show_record(k);
    ++sbond_num;
    show_count();
}

// Later records move down one place and the index stays: deleting record 1 of 0..2 shows the
// former record 2 as number 1. Deleting the last one, index 2, moves the index back to 1.
void delete_record()
{
    if (sbond_num <= 0 || sbond_cur < 0 || sbond_cur >= sbond_num) return;
    for (int k = sbond_cur; k + 1 < sbond_num; ++k) sbond_spec[k] = sbond_spec[k + 1];
    --sbond_num;
    if (sbond_num == 0) {
        sbond_cur = 0;
        clear_record();
    } else {
        if (sbond_cur >= sbond_num) sbond_cur = sbond_num - 1;
        show_record(sbond_cur);
    }
    show_count();
}

// Takes only what is stored in the list. Distances typed for the current record but not confirmed
// with Update are not included. The hydrogen-bond box has no callback, so it is read here.
void accept()
{
    sbond_hbond = hbond_check->get_int_val();
    accepted_hbond = sbond_hbond;
    accepted_num = sbond_num;
    for (int k = 0; k < sbond_num; ++k) accepted_spec[k] = sbond_spec[k];
}

// The accepted list into the model (run by the timer, inside the rebuild
// that may give the previous state back).
void take_accepted()
{
    reset_all_deleted_objects();
    hydrogen_bonds_id = accepted_hbond;
    bond_sNum = accepted_num;
    for (int k = 0; k < accepted_num; ++k) {
        const BondSpec &s = accepted_spec[k];
        bondsinitag &b = bini[k];
        // The model gets the symbols themselves, not the dialog's
        // right-justified texts: a blank that pads " O" would reach the
        // scene file. Add let no longer symbol in, so nothing is cut here.
        std::snprintf(b.A1, sizeof b.A1, "%.*s", static_cast<int>(sizeof b.A1 - 1), bare_symbol(s.A1));
        std::snprintf(b.A2, sizeof b.A2, "%.*s", static_cast<int>(sizeof b.A2 - 1), bare_symbol(s.A2));
        b.max = s.max;
        b.min = s.min;
        b.mode = s.mode;
        b.beyond = s.beyond;
        b.show_poly = s.show_poly;
    }
}

// OK and Cancel set dialog to null before closing, so a close callback that follows them finds no
// open dialog and does not turn into a second Cancel.
void closed_by_window_manager(int)
{
    if (dialog_open()) bonds_control(2);
}

}  // namespace

// Sets counts and start values only; the atoms and records come through the two setters below, and
// all of it must be in place before open_bonds_dialog reads it.
void init_bonds_dialog(float max_dist, int atom_count, int spec_count, int hbonds)
{
    sbond_max_dist = max_dist;
    // The counts are later used as loop limits over fixed arrays, so they are held between 0 and
    // the capacity.
    sbond_atoms_num = atom_count < 0 ? 0 : (atom_count > MAX_ATOMS_IN_ASYMM ? MAX_ATOMS_IN_ASYMM : atom_count);
    sbond_num = spec_count < 0 ? 0 : (spec_count > MAX_BONDS_SPEC ? MAX_BONDS_SPEC : spec_count);
    sbond_hbond = hbonds;
    sbond_cur = 0;
    sbond_mode = 0;
}

// An index outside the array is ignored, and a null element becomes two blanks.
void set_atoms_to_bonds_dialog(int i, const char *element)
{
    if (i < 0 || i >= MAX_ATOMS_IN_ASYMM) return;
    element_text(sbond_atoms[i], element ? element : "");
}

void set_bonds_to_bonds_dialog(int i, const char *A1, const char *A2, float max, float min, int mode, int beyond,
                               int show_poly)
{
    if (i < 0 || i >= MAX_BONDS_SPEC) return;
    BondSpec &b = sbond_spec[i];
    element_text(b.A1, A1 ? A1 : "");
    element_text(b.A2, A2 ? A2 : "");
    b.max = max;
    b.min = min;
    b.mode = mode;
    b.beyond = beyond;
    b.show_poly = show_poly;
}

void open_bonds_dialog(int gfx_window, int x, int y)
{
    // Must be nonzero before a callback can arrive, since bonds_control does nothing while
    // dialog_open() is false.
    bonds_dialog_ID = -1;
    dialog = create_dialog_window("Search Bonds", kSlot, gfx_window, x, y);
    dialog->set_close_callback(closed_by_window_manager, 2);
    count_text = dialog->add_statictext("");
    GLUI_Panel *panel = dialog->add_panel("", GLUI_PANEL_RAISED);

    GLUI_Panel *add_panel = dialog->add_panel_to_panel(panel, "Add new bonds");
    GLUI_Panel *mode_panel = dialog->add_panel_to_panel(add_panel, "Search mode");
    mode_panel->set_alignment(GLUI_ALIGN_LEFT);
    // GLUI writes the chosen button's number, 0 to 2, into sbond_mode and then calls
    // bonds_control(20), which adapts the other controls.
    GLUI_RadioGroup *modes = dialog->add_radiogroup_to_panel(mode_panel, &sbond_mode, 20, bonds_control);
    for (const char *label : {"Search A2 bonded to A1 ", "Search atoms bonded to A1", "Search molecules"})
        dialog->add_radiobutton_to_group(modes, label);
    a1_list = dialog->add_listbox_to_panel(add_panel, "A1: ");
    a1_list->set_alignment(GLUI_ALIGN_RIGHT);
    a2_list = dialog->add_listbox_to_panel(add_panel, "A2: ");
    a2_list->set_alignment(GLUI_ALIGN_RIGHT);
    new_min_box = dialog->add_edittext_to_panel(add_panel, "Min. distance: ", GLUI_EDITTEXT_FLOAT);
    new_min_box->set_w(160);
    new_min_box->set_alignment(GLUI_ALIGN_RIGHT);
    new_max_box = dialog->add_edittext_to_panel(add_panel, "Max. distance: ", GLUI_EDITTEXT_FLOAT);
    new_max_box->set_w(162);
    new_max_box->set_alignment(GLUI_ALIGN_RIGHT);
    dialog->add_separator_to_panel(add_panel);
    beyond_check = dialog->add_checkbox_to_panel(add_panel, "Search beyond the boundary");
    beyond_check->set_alignment(GLUI_ALIGN_LEFT);
    dialog->add_separator_to_panel(add_panel);
    dialog->add_button_to_panel(add_panel, "Add", 10, bonds_control);

    dialog->add_column_to_panel(panel, false);
    GLUI_Panel *list_panel = dialog->add_panel_to_panel(panel, "Search list");
    next_btn = dialog->add_button_to_panel(list_panel, ">", 11, bonds_control);
    prev_btn = dialog->add_button_to_panel(list_panel, "<", 12, bonds_control);
    update_btn = dialog->add_button_to_panel(list_panel, "Update", 13, bonds_control);
    delete_btn = dialog->add_button_to_panel(list_panel, "Delete", 14, bonds_control);
    for (GLUI_Button *b : {next_btn, prev_btn, update_btn, delete_btn}) {
        b->set_w(55);
        b->disable();
    }
    dialog->add_column_to_panel(list_panel, true);
    cur_a1_box = dialog->add_edittext_to_panel(list_panel, "A1: ", GLUI_EDITTEXT_TEXT, cur_a1_text);
    cur_a2_box = dialog->add_edittext_to_panel(list_panel, "A2: ", GLUI_EDITTEXT_TEXT, cur_a2_text);
    // The elements of a stored record are display only; changing them means deleting the record
    // and adding another.
    for (GLUI_EditText *e : {cur_a1_box, cur_a2_box}) {
        e->set_w(125);
        e->set_alignment(GLUI_ALIGN_RIGHT);
        e->disable();
    }
    cur_min_box = dialog->add_edittext_to_panel(list_panel, " Min. distance: ", GLUI_EDITTEXT_FLOAT);
    cur_max_box = dialog->add_edittext_to_panel(list_panel, " Max. distance: ", GLUI_EDITTEXT_FLOAT);
    for (GLUI_EditText *e : {cur_min_box, cur_max_box}) {
        e->set_w(160);
        e->set_alignment(GLUI_ALIGN_RIGHT);
    }
    poly_list_box = dialog->add_listbox_to_panel(list_panel, " Show polyhedra: ");
    beyond_list_box = dialog->add_listbox_to_panel(list_panel, " Beyond the boundary: ");
    // The item numbers 0 and 1 are the very values kept in show_poly and beyond, so no conversion
    // is needed either way.
    for (GLUI_Listbox *l : {poly_list_box, beyond_list_box}) {
        l->add_item(0, "No");
        l->add_item(1, "Yes");
        l->set_alignment(GLUI_ALIGN_RIGHT);
    }
    hbond_check = dialog->add_checkbox_to_panel(panel, "Show hydrogen bonds");
    hbond_check->set_int_val(sbond_hbond);
    hbond_check->disable();
    dialog->add_separator_to_panel(panel);
    dialog->add_button_to_panel(panel, "OK", 1, bonds_control);
    dialog->add_button_to_panel(panel, "Cancel", 2, bonds_control);

    // Both calls touch controls made above, so they must come after the last one has been created.
    mode_changed();
    set_atoms_list();
}

void set_atoms_list()
{
    bool hydrogen = false;
    element_items = 0;
    for (int i = 0; i < sbond_atoms_num; ++i) {
        const char *e = sbond_atoms[i];
        if (std::strcmp(bare_symbol(e), "H") == 0) hydrogen = true;
        bool seen = false;
        // The padding keeps short symbols apart from longer ones: " C" does not occur in "Ca",
        // although "C" would. Repeated atoms of one element thus give a single list item.
        for (int k = 0; k < element_items && !seen; ++k) seen = std::strstr(e, element_item_text[k]) != nullptr;
        if (seen) continue;
        std::snprintf(element_item_text[element_items], kElementText, "%s", e);
        a1_list->add_item(element_items, e);
        a2_list->add_item(element_items, e);
        ++element_items;
    }
    // Without a hydrogen atom the switch is forced to 0, so OK then also turns hydrogen bonds off
    // in the model.
    if (hydrogen) {
        hbond_check->set_int_val(sbond_hbond);
        hbond_check->enable();
    } else {
        sbond_hbond = 0;
        hbond_check->set_int_val(0);
        hbond_check->disable();
    }
    a1_list->set_int_val(0);
    a2_list->set_int_val(0);
    show_count();
    if (sbond_num > 0) show_record(0);
    new_max_box->set_float_val(sbond_max_dist);
    if (sbond_num == 0) {
        enable_control(poly_list_box, true);
        enable_control(beyond_list_box, true);
    }
    button_rule();
}

// The ids are those given to the controls: 20 mode, 10 Add, 11 and 12 next and previous, 13
// Update, 14 Delete, 1 OK, 2 Cancel. Everything but OK and Cancel ends in button_rule, as the list
// or the index may have changed.
void bonds_control(int id)
{
    if (!dialog_open()) return;
    switch (id) {
    case 20: mode_changed(); break;
    case 10: add_record(); break;
    case 11:
        if (sbond_cur + 1 < sbond_num) show_record(++sbond_cur);
        break;
    case 12:
        if (sbond_cur > 0) show_record(--sbond_cur);
        break;
    case 13:
        // The mode and the elements stay as they are; distances and the two yes/no values are
        // replaced.
        if (sbond_num > 0) {
            BondSpec &b = sbond_spec[sbond_cur];
            b.min = cur_min_box->get_float_val();
            b.max = cur_max_box->get_float_val();
            b.show_poly = poly_list_box->get_int_val();
            b.beyond = beyond_list_box->get_int_val();
        }
        break;
    case 14: delete_record(); break;
    case 1:
        accept();
        // From here on callbacks are ignored. The early return also keeps button_rule away from
        // the controls of a closing window.
        dialog = nullptr;
        finish_dialog(kSlot, bonds_dialog_ID, 1);
        return;
    case 2:
        dialog = nullptr;
        finish_dialog(kSlot, bonds_dialog_ID, 2);
        return;
    default: break;
    }
    button_rule();
}

// While the dialog is open the box is the newest source; afterwards the last value read from it is
// returned.
int get_h_bond_id()
{
    if (dialog_open()) sbond_hbond = hbond_check->get_int_val();
    return sbond_hbond;
}

int get_new_number_bond_spec() { return sbond_num; }

void get_new_bond_spec(int i, char *A1, char *A2, int text_size, float &max, float &min, int &mode, int &beyond,
                       int &show_poly)
{
    // The index is checked against the capacity, not against sbond_num, and a refused call leaves
    // the outputs unchanged.
    if (i < 0 || i >= MAX_BONDS_SPEC || text_size <= 0) return;
    const BondSpec &b = sbond_spec[i];
    std::snprintf(A1, static_cast<std::size_t>(text_size), "%s", b.A1);
    std::snprintf(A2, static_cast<std::size_t>(text_size), "%s", b.A2);
    max = b.max;
    min = b.min;
    mode = b.mode;
    beyond = b.beyond;
    show_poly = b.show_poly;
}

void open_bonds_command()
{
    if (!dialog_may_open(bonds_dialog_ID)) return;
    bonds_dialog_ID = -1;
    init_bonds_dialog(def_mol_bond, nAtom, bond_sNum, hydrogen_bonds_id);
    const int atoms = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    // One character longer than the model's field, and the precision limits the read, so a field
    // filled to its end without a terminator is still copied correctly.
    char element[sizeof lAtom[0].element + 1];
    for (int i = 0; i < atoms; ++i) {
        std::snprintf(element, sizeof element, "%.*s", static_cast<int>(sizeof lAtom[i].element), lAtom[i].element);
        set_atoms_to_bonds_dialog(i, element);
    }
    char a1[sizeof bini[0].A1 + 1], a2[sizeof bini[0].A2 + 1];
    for (int i = 0; i < bond_sNum && i < MAX_BONDS_SPEC; ++i) {
        const bondsinitag &b = bini[i];
        std::snprintf(a1, sizeof a1, "%.*s", static_cast<int>(sizeof b.A1), b.A1);
        std::snprintf(a2, sizeof a2, "%.*s", static_cast<int>(sizeof b.A2), b.A2);
        set_bonds_to_bonds_dialog(i, a1, a2, b.max, b.min, b.mode, b.beyond, b.show_poly);
    }
    open_bonds_dialog(main_window, dialog_x(kSlot), dialog_y(kSlot));
}

bool bonds_dialog_idle()
{
    switch (bonds_dialog_ID) {
    case 0: return false;
    case 1:
        // The display lists belong to a window's OpenGL context, so the main window must be
        // current before they are made.
        glutSetWindow(main_window);
        // Cleared before the rebuild, so one OK is handled once.
        bonds_dialog_ID = 0;
        // A list that would pass a capacity is reported and the previous
        // list kept (the rebuild is then made from it).
        rebuild_within_limits(take_accepted);
        CreatBondList();
        break;
    case 2:
        bonds_dialog_ID = 0;
        glutSetWindow(main_window);
        break;
    default: return false;  // open and idle, or a code left waiting
    }
    return true;
}

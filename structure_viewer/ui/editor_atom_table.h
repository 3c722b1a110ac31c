// The structure editor's atom table: rows of the asymmetric unit in the
// working copy, the current-atom fields, the navigator that adds, steps
// through, updates and deletes rows, and the switches between B and U and
// between U and beta. GUI-free: the dialog shows the results.
#pragma once

// Navigator actions (the buttons "Add", ">>", ">", "<", "<<", "Update",
// "Delete" report callback ids 50 + action).
enum NavigatorAction {
    NAV_ADD = 0,
    NAV_LAST = 1,
    NAV_NEXT = 2,
    NAV_PREVIOUS = 3,
    NAV_FIRST = 4,
    NAV_UPDATE = 5,
    NAV_DELETE = 6,
    NAV_ACTIONS = 7
};

// Runs a navigator action on the rows and loads the current-atom fields.
// Add with every row in use is refused (false, with the named-limit message);
// so are Update and Delete without rows.
bool get_navigator_selection(int action);
// True when the navigator button of `action` is enabled for the rows.
bool navigator_button_enabled(int action);
// "Atom No.: " chose row number - 1.
void edit_select_atom(int number);
// With rows, loads every current-atom field from row edit_cur_atom.
void update_structure_param();
// With rows, loads the coordinates, their s.u. and the six anisotropic
// values of row edit_cur_atom into the current fields (after a setting
// change or an origin shift rewrote the rows).
void edit_show_current_row();
// The "Type: " list box: converts every row's anisotropic values to the kind
// edit_btype[0] with the U-to-beta factors of the current working cell. A
// cell without volume refuses the conversion: edit_btype[0] goes back to the
// kind of the rows and the result is false.
bool update_thermal_mode();
// "Use B" checked (1) or not: converts the rows' isotropic values (B = 8 pi^2
// U) when the kind changes, records it in edit_use_iso and shows the current
// row's value.
void switch_iso_kind(int use_b);

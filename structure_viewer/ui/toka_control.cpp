// The command dispatcher of the menu and control windows, and the closing of
// dialogs.
#include <cstdio>
#include <cstring>

#include "atoms_dialog.h"
#include "bonds_dialog.h"
#include "boundary_dialog.h"
#include "editor_working_copy.h"
#include "general_dialog.h"
#include "lattice_plane_dialog.h"
#include "model_globals.h"
#include "new_edit_data_dialog.h"
#include "orientation_dialog_toka.h"
#include "polyhedra_dialog.h"
#include "preferences_dialog.h"
#include "preferences_file.h"
#include "search_bonds_dialog.h"
#include "shell_services.h"
#include "stepwise_dialog_toka.h"
#include "toka_file_commands.h"
#include "toka_shell.h"
#include "toka_view_calls.h"
#include "unit_cell_settings.h"

GLUI *dialog_window[NUM_DIALOG_SLOTS];
// A negative owner_slot marks a free entry. Zero would not do, because slot 0 is the About dialog.
OwnedWindow owned_window[MAX_OWNED_WINDOWS] = {{-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}};

namespace {

// The "structure" gate: a structure is shown.
bool structure_shown() { return start_TOKA == 1; }

// Ids 30 to 35 become tools_mode 0 to 5, so id 32 selects mode 2. The old selection is cleared
// before the display lists are rebuilt, and the rotation panel is enabled for mode 0 alone.
void select_tool(int id)
{
    clear_selection();
    set_display_List();
    std::snprintf(infotext, 55, "%s", " ");
    if (statusbarinfo != nullptr) statusbarinfo->set_text(infotext);
    tools_mode = id - 30;
    if (rotation_panel == nullptr) return;
    if (tools_mode == 0)
        rotation_panel->enable();
    else
        rotation_panel->disable();
}

// MODL is the one-based counterpart of model_mode. Modes 1 and 2 disable the dot surface checkbox
// but leave dot_surf_ID as it is, so the box still shows the stored choice.
void model_style_changed()
{
    MODL = model_mode + 1;
    if (dot_surf_check != nullptr) {
        if (model_mode == 1 || model_mode == 2)
            dot_surf_check->disable();
        else
            dot_surf_check->enable();
        dot_surf_check->set_int_val(dot_surf_ID);
    }
    set_display_List();
}

}  // namespace

// Registers a window to be closed together with the dialog in the given slot, using the first free
// entry. close_dialog_slot later calls the callback once and frees the entry.
void own_window(int slot, void (*close)())
{
    for (OwnedWindow &w : owned_window)
        if (w.owner_slot < 0) {
            w.owner_slot = slot;
            w.close = close;
            return;
        }
}

// Shared by all the close functions below. A slot without a window is accepted, so it does no harm
// to call this after a dialog has closed itself and cleared its slot, as the About dialog does.
void close_dialog_slot(int slot)
{
    if (slot < 0 || slot >= NUM_DIALOG_SLOTS) return;
    // Pick windows go with the dialog that asked for them, so none of them
    // can later write into a dialog that is gone.
    for (OwnedWindow &w : owned_window)
        if (w.owner_slot == slot) {
            // The entry is released before the callback runs, so a callback that comes back here
            // or registers another window finds it free and is not called a second time.
            void (*close)() = w.close;
            w.owner_slot = -1;
            w.close = nullptr;
            if (close != nullptr) close();
        }
    if (dialog_window[slot] != nullptr) dialog_window[slot]->close();
    dialog_window[slot] = nullptr;
}

void close_about_dialog() { close_dialog_slot(0); }
void close_atoms_prop_dialog() { close_dialog_slot(1); }
void close_hkl_prop_dialog() { close_dialog_slot(2); }
void close_new_edit_file_dialog() { close_dialog_slot(3); }
void close_orient_prop_dialog()
{
    close_dialog_slot(4);
    orientation = 0;
}
void close_poly_prop_dialog() { close_dialog_slot(6); }
void close_preferences_dialog() { close_dialog_slot(7); }
void close_plot_range_dialog() { close_dialog_slot(8); }
void close_rendering_dialog() { close_dialog_slot(9); }
void close_bonds_dialog() { close_dialog_slot(10); }
void close_spin_dialog()
{
    close_dialog_slot(11);
    spin_dialog_ID = 0;
}
void close_stepwise_dialog()
{
    close_dialog_slot(12);
    // The rotation the dialog started ends with it.
    end_stepwise_rotation();
}
void close_ucell_prop_dialog() { close_dialog_slot(13); }
void close_bonds_prop_dialog() { close_dialog_slot(14); }

// Closes every listed dialog whose flag is nonzero. That includes -1, the value set on opening, so
// this also closes dialogs still in use and not just those that have reported an end code.
void check_Dialog_ID()
{
    struct Entry {
        int *flag;
        void (*close)();
    };
    // The table pairs flags with close functions because the slot order differs from the order
    // here: bonds_prop_dialog_ID, for instance, comes third but belongs to slot 14.
    static const Entry order[] = {
        {&about_dialog_ID, close_about_dialog},           {&atoms_prop_dialog_ID, close_atoms_prop_dialog},
        {&bonds_prop_dialog_ID, close_bonds_prop_dialog}, {&hkl_prop_dialog_ID, close_hkl_prop_dialog},
        {&new_edit_dialog_ID, close_new_edit_file_dialog}, {&orient_dialog_ID, close_orient_prop_dialog},
        {&poly_prop_dialog_ID, close_poly_prop_dialog},   {&preferences_dialog_ID, close_preferences_dialog},
        {&plot_range_dialog_ID, close_plot_range_dialog}, {&general_prop_dialog_ID, close_rendering_dialog},
        {&bonds_dialog_ID, close_bonds_dialog},           {&spin_dialog_ID, close_spin_dialog},
        {&stepwise_dialog_ID, close_stepwise_dialog},     {&ucell_prop_dialog_ID, close_ucell_prop_dialog},
    };
    for (const Entry &e : order) {
        if (*e.flag == 0) continue;
        *e.flag = 0;
        // The flag is already 0 here, so a close function that leads back into this sweep skips
        // its own dialog.
        e.close();
    }
}

// Carries out one command id from the menus or control windows. Ids that need a structure do
// nothing without one, and an unknown id still refreshes the status bar and the picture.
void qarvel_control(int id)
{
    // The controls call back with their own window current; what the
    // commands rebuild (display lists) belongs to the graphics window.
    if (main_window != 0) glutSetWindow(main_window);
    switch (id) {
    case 1:  // New: a structure typed in
        if (new_edit_dialog_ID == 0) {
            // New and Edit share this flag and slot 3, so while either is open both commands are
            // ignored. Setting -1 before the window is built marks it as taken.
            new_edit_dialog_ID = -1;
            initial_new_edit_file_settings(progvar);
            open_new_edit_file_dialog(main_window, 0, dwp[3], dwp[NUM_DIALOG_SLOTS + 3]);
        }
        break;
    case 2: open_command(); break;
    case 5:  // Edit: the structure on show
        if (start_TOKA == 1 && new_edit_dialog_ID == 0) {
            new_edit_dialog_ID = -1;
            // The working copy is filled before the dialog opens, here from the model on show,
            // whereas New starts from initial settings. The second argument below, 1 against 0,
            // tells the two apart.
            fill_working_copy_from_model();
            open_new_edit_file_dialog(main_window, 1, dwp[3], dwp[NUM_DIALOG_SLOTS + 3]);
        }
        break;
    case 3:
        if (structure_shown()) save_command();
        break;
    case 4:
        if (structure_shown()) export_command();
        break;
    case 6: open_bonds_command(); break;
    case 12: open_bonds_prop_command(); break;
    case 13: open_poly_prop_command(); break;
    case 14: open_ucell_prop_command(); break;
    case 301:
        if (structure_shown() && image_dialog_ID == 0) image_command();
        break;
    case 7:
        if (about_dialog_ID == 0) {
            about_dialog_ID = -1;
            open_about_dialog(main_window, dwp[0], dwp[15]);
        }
        break;
    case 20: model_style_changed(); break;
    case 21:
        if (dot_surf_check != nullptr) dot_surf_ID = dot_surf_check->get_int_val();
        set_display_List();
        break;
    case 30: case 31: case 32: case 33: case 34: case 35: select_tool(id); break;
    // Animation is switched on for rotation_type 1 and off for any other value.
    case 40: tbAnimate(rotation_type == 1); break;
    // Ids 50 to 53 become rotation_mode 0 to 3.
    case 50: case 51: case 52: case 53: rotation_mode = id - 50; break;
    case 9: lattice_plane_command(); break;
    case 10: general_command(); break;
    case 11: atoms_command(); break;
    case 91: preferences_command(); break;
    case 36: orientation_command(); break;
    case 37: boundary_command(); break;
    case 41: stepwise_command(); break;
    // New, Edit, the property dialogs, Search Bonds, Orientation, Boundary,
    // Lattice plane, Stepwise and Preferences open their dialogs once those
    // exist; until then they only refresh the status bar.
    default: break;
    }
    updateStatusBar();
    // A command may have left a new dialog window current, and glutPostRedisplay marks whichever
    // window is current, so the graphics window is selected again first.
    glutSetWindow(main_window);
    glutPostRedisplay();
}

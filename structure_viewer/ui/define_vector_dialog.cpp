/*
 * Edits the vector of one atom, with the length and colour shared by all vectors.
 * set_spin_for_atom loads the atom's values into spin_dlg and opens the window; the buttons leave
 * a code in spin_dialog_ID for spin_dialog_idle. Apply copies the controls into the atom and the
 * shared settings, and rebuilds the atom list. A palette colour goes only into the dialog and
 * waits for Apply.
 */
#include "define_vector_dialog.h"

#include <cstring>

#include "control_states.h"
#include "dialog_positions.h"
#include "dialog_support.h"
#include "display_lists.h"
#include "model_globals.h"
#include "percent_colour_rows.h"
#include "pick_windows.h"
#include "toka_shell.h"

namespace {

constexpr int kSlot = 11;

struct SpinValues {
    int atom = 0;
    int show = 0;
    float length = 1.0f;
    float dir[3] = {0.0f, 0.0f, 1.0f};
    float rgb[3] = {0.0f, 0.0f, 0.0f};
};

// The direction boxes write into this as they are edited; length, colour and the check box are
// gathered when Apply or a palette request reads them.
SpinValues spin_dlg;
GLUI *dialog;
GLUI_EditText *dir_box[3];
GLUI_Spinner *length_spin;
PercentColourRows colour_rows;
GLUI_Checkbox *show_check;
GLUI_Button *palette_btn, *apply_btn, *ok_btn;

bool dialog_open() { return dialog != nullptr && !dialog->is_closed() && spin_dialog_ID != 0; }

void set_waiting(bool waiting)
{
    enable_controls({palette_btn, apply_btn, ok_btn}, !waiting);
}

void deliver_colour(float *rgb) { set_spin_color(rgb); }

void closed_by_window_manager(int)
{
    // Closing acts as OK, which applies nothing, so there is nothing to undo.
    if (dialog_open()) spin_control(1);
}

}  // namespace

void set_spin_dialog_param(int atom, short show, float length, float *dir, float *rgb)
{
    spin_dlg.atom = atom;
    spin_dlg.show = show != 0 ? 1 : 0;
    spin_dlg.length = length;
    std::memcpy(spin_dlg.dir, dir, sizeof spin_dlg.dir);
    std::memcpy(spin_dlg.rgb, rgb, sizeof spin_dlg.rgb);
}

void set_spin_for_atom(int pick)
{
    // Pick names start at 1 and atoms at 0: pick 1 is atom 0, and pick 0 becomes -1 and is
    // refused.
    const int atom = pick - 1;
    if (atom < 0 || atom >= nXYZ || atom >= MAX_NUM_OF_ATOMS || spin_dialog_ID != 0) return;
    spin_dialog_ID = -1;
    set_spin_dialog_param(atom, m[atom].has_spin, spin_H, m[atom].spin, spin_RGB);
    open_spin_dialog(main_window, dialog_x(kSlot), dialog_y(kSlot));
}

void open_spin_dialog(int gfx_window, int x, int y)
{
    spin_dialog_ID = -1;
    dialog = create_dialog_window("Define Vector", kSlot, gfx_window, x, y);
    dialog->set_close_callback(closed_by_window_manager, 1);
    GLUI_Panel *panel = dialog->add_panel("", GLUI_PANEL_RAISED);
    GLUI_Panel *direction = dialog->add_panel_to_panel(panel, "Direction");
    const char *const labels[3] = {"u: ", "v: ", "w: "};
    for (int k = 0; k < 3; ++k)
        dir_box[k] = dialog->add_edittext_to_panel(direction, labels[k], GLUI_EDITTEXT_FLOAT, &spin_dlg.dir[k]);
    length_spin = dialog->add_spinner_to_panel(panel, "Length: ", GLUI_SPINNER_FLOAT);
    // Lengths are held within 0 to 2, so a longer spin_H is shown as 2 and Apply stores that.
    length_spin->set_float_limits(0.0f, 2.0f, GLUI_LIMIT_CLAMP);
    dialog->add_column_to_panel(panel, false);
    GLUI_Panel *colour = dialog->add_panel_to_panel(panel, "Color");
    // The colour spinners have no callback; only the Palette button, code 20, reports.
    colour_rows = add_percent_colour_rows_with_palette(dialog, colour, -1, nullptr, 20, spin_control);
    palette_btn = colour_rows.palette;
    dialog->add_column_to_panel(panel, true);
    show_check = dialog->add_checkbox_to_panel(panel, "Show vector");
    dialog->add_separator_to_panel(panel);
    apply_btn = dialog->add_button_to_panel(panel, "Apply", 10, spin_control);
    ok_btn = dialog->add_button("OK", 1, spin_control);
    set_colour_receiver(107, deliver_colour);
    init_spin_dialog();
}

void init_spin_dialog()
{
    if (!dialog) return;
    show_check->set_int_val(spin_dlg.show);
    for (int k = 0; k < 3; ++k) dir_box[k]->set_float_val(spin_dlg.dir[k]);
    show_percent_colour(colour_rows, spin_dlg.rgb);
    length_spin->set_float_val(spin_dlg.length);
}

void spin_control(int id)
{
    if (!dialog_open()) return;
    switch (id) {
    case 10: spin_dialog_ID = 10; break;
    case 20:
        spin_dialog_ID = 20;
        read_percent_colour(colour_rows, spin_dlg.rgb);
        set_waiting(true);
        save_dialog_pos(dialog, kSlot);
        break;
    case 1:
        // Cleared before the window closes, so a close callback arriving during finish_dialog
        // finds no open dialog.
        dialog = nullptr;
        finish_dialog(kSlot, spin_dialog_ID, 1);
        break;
    default: break;
    }
}

void get_spin_dialog_param(short &show, float &length, float *dir, float *rgb)
{
    // Once closed, the last working values are returned instead of reading controls that may be
    // gone.
    if (dialog_open()) {
        spin_dlg.show = show_check->get_int_val();
        spin_dlg.length = length_spin->get_float_val();
        read_percent_colour(colour_rows, spin_dlg.rgb);
        for (int k = 0; k < 3; ++k) spin_dlg.dir[k] = dir_box[k]->get_float_val();
    }
    show = static_cast<short>(spin_dlg.show);
    length = spin_dlg.length;
    std::memcpy(dir, spin_dlg.dir, sizeof spin_dlg.dir);
    std::memcpy(rgb, spin_dlg.rgb, sizeof spin_dlg.rgb);
}

void get_spin_color(float *rgb)
{
    if (dialog_open())
        read_percent_colour(colour_rows, rgb);
    else
        std::memcpy(rgb, spin_dlg.rgb, sizeof spin_dlg.rgb);
}

void set_spin_color(float *rgb)
{
    if (!dialog_open()) return;
    std::memcpy(spin_dlg.rgb, rgb, sizeof spin_dlg.rgb);
    // The spinners show whole percentages and Apply reads them back, so a picked 0.555 is shown as
    // 55 and applied as 0.55.
    show_percent_colour(colour_rows, rgb);
    set_waiting(false);
}

int get_spin_atom_num() { return spin_dlg.atom; }

bool spin_dialog_idle()
{
    switch (spin_dialog_ID) {
    case 0: return false;
    case 1:
        spin_dialog_ID = 0;
        glutSetWindow(main_window);
        break;
    case 10: {
        spin_dialog_ID = -1;
        const int a = spin_dlg.atom;
        // The atom is checked again because a rebuild may have left fewer atoms since the dialog
        // opened.
        if (a < 0 || a >= nXYZ || a >= MAX_NUM_OF_ATOMS) break;
        // Taken before has_spin is overwritten, so num_Spin moves only when the state changes:
        // showing a hidden vector adds one, and applying again with it shown adds none.
        const int before = m[a].has_spin != 0 ? 1 : 0;
        short show;
        // Writes directly into the shared length and colour and this atom's direction, so one
        // Apply can alter the look of every vector.
        get_spin_dialog_param(show, spin_H, m[a].spin, spin_RGB);
        m[a].has_spin = show != 0 ? 1 : 0;
        if (before == 0 && m[a].has_spin) ++num_Spin;
        if (before == 1 && !m[a].has_spin) --num_Spin;
        CreatAtomList();
        break;
    }
    case 20: {
        spin_dialog_ID = -1;
        float rgb[3];
        get_spin_color(rgb);
        // A refused palette delivers nothing, so the current colour is set again to enable
        // Palette, Apply and OK.
        if (!open_palette_for(107, kSlot, rgb)) set_spin_color(rgb);
        break;
    }
    default: return false;  // open and idle, or a code left waiting
    }
    return true;
}

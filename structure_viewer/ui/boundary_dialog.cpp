/*
 * Edits a copy of the drawing range and has the timer apply it. The command fills range_copy, the
 * edit boxes write into it, and OK only leaves code 1 in plot_range_dialog_ID.
 * boundary_dialog_idle then rebuilds the crystal through take_new_range, so `range` stays
 * untouched until that moment.
 */
#include "boundary_dialog.h"

#include <cstring>

#include "dialog_support.h"
#include "hidden_objects.h"
#include "model_globals.h"
#include "toka_shell.h"

namespace {

constexpr int kSlot = 8;
float range_copy[6];

// OK's change: the new range, every hidden object shown again.
void take_new_range()
{
    // Called by rebuild_within_limits after its snapshot, so a range that passes the limits is
    // undone together with the unhiding.
    std::memcpy(range, range_copy, sizeof range);
    reset_all_deleted_objects();
}

// A window-manager close is the Cancel the window lacks.
void closed_by_window_manager(int) { finish_dialog(kSlot, plot_range_dialog_ID, 2); }

}  // namespace

// The size is taken from range_copy because an array parameter is only a pointer.
void set_plot_range_param(const float r[6]) { std::memcpy(range_copy, r, sizeof range_copy); }

void open_plot_range_dialog(int window, int x, int y)
{
    plot_range_dialog_ID = -1;
    GLUI *w = create_dialog_window("Boundary", kSlot, window, x, y);
    w->set_close_callback(closed_by_window_manager, 0);
    GLUI_Panel *outer = w->add_panel("Ranges of fractional coordinates");
    outer->set_alignment(GLUI_ALIGN_LEFT);
    GLUI_Panel *inner = w->add_panel_to_panel(outer, "", GLUI_PANEL_NONE);
    const char *labels[6] = {"x (min): ", "x (max): ", "y (min): ", "y (max): ", "z (min): ", "z (max): "};
    for (int column = 0; column < 2; ++column) {
        if (column == 1) w->add_column_to_panel(inner, false);
        for (int axis = 0; axis < 3; ++axis) {
            if (axis > 0) w->add_separator_to_panel(inner);
            // Minima fill the first column and maxima the second, while the array keeps pairs per
            // axis: axis 1 in column 1 gives k = 3, y (max).
            const int k = 2 * axis + column;
            w->add_edittext_to_panel(inner, labels[k], GLUI_EDITTEXT_FLOAT, &range_copy[k]);
        }
    }
    w->add_button("OK", 1, plot_range_control);
}

void plot_range_control(int id)
{
    if (id == 1 && plot_range_dialog_ID != 0) finish_dialog(kSlot, plot_range_dialog_ID, 1);
}

void boundary_command()
{
    if (!dialog_may_open(plot_range_dialog_ID)) return;
    plot_range_dialog_ID = -1;
    set_plot_range_param(range);
    open_plot_range_dialog(main_window, dwp[kSlot], dwp[NUM_DIALOG_SLOTS + kSlot]);
}

bool boundary_dialog_idle()
{
    switch (plot_range_dialog_ID) {
    case 0: return false;
    case 1:
        plot_range_dialog_ID = 0;
        glutSetWindow(main_window);
        // The result is not needed: a refused range has already been rolled back and reported, and
        // the picture is redrawn either way.
        rebuild_within_limits(take_new_range);
        return true;
    case 2:
        plot_range_dialog_ID = 0;
        return true;
    default: return false;  // open and idle, or a code left waiting
    }
}

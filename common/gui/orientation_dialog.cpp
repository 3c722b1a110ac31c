/*
 * Runs the "Orientation" window, in which the user gives a projection direction and an upward
 * direction as integer indices. Every control reports to orient_prop_control, which relabels
 * fields, applies the indices through calc_orient_view or closes the window. The outcome is left
 * in orient_dialog_ID: -1 while nothing new is applied, 20 after an Apply, 1 after OK and 2 after
 * Cancel. The widget pointers are shared by all functions and belong to the open window, so the
 * entry points check that it is open before using them.
 */
#include "orientation_dialog.h"

#include <cmath>
#include <cstdio>

#include "dialog_positions.h"
#include "glui.h"
#include "view_orientation.h"

namespace {

GLUI *window_ = nullptr;
GLUI_RadioGroup *projection_radio = nullptr, *upward_radio = nullptr;
GLUI_StaticText *rows_text[3] = {nullptr, nullptr, nullptr};
GLUI_EditText *first_box[3] = {nullptr, nullptr, nullptr};
GLUI_EditText *second_box[3] = {nullptr, nullptr, nullptr};
// The indices of the last Apply, shown again at the next opening.
float first_kept[3] = {0.0f, 0.0f, 1.0f};
// With the defaults the view is along [001] with the normal to (010) upward; 0*0 + 0*1 + 1*0 = 0,
// so the two are perpendicular.
float second_kept[3] = {0.0f, 1.0f, 0.0f};

const char *const uvw_labels[3] = {"u: ", "v: ", "w: "};
const char *const hkl_labels[3] = {"h: ", "k: ", "l: "};

bool open_() { return window_ != nullptr && !window_->is_closed(); }

// The two groups use opposite kinds of index: projecting along [uvw] takes the upward direction as
// hkl, and projecting along the normal to (hkl) takes it as uvw.
void label_fields(int projection)
{
    for (int i = 0; i < 3; ++i) {
        first_box[i]->set_name(projection == 0 ? uvw_labels[i] : hkl_labels[i]);
        second_box[i]->set_name(projection == 0 ? hkl_labels[i] : uvw_labels[i]);
    }
}

void enable_second_group(bool on)
{
    for (GLUI_EditText *b : second_box) {
        if (on)
            b->enable();
        else
            b->disable();
    }
}

void apply()
{
    int f[3], g[3];
    for (int i = 0; i < 3; ++i) {
        f[i] = first_box[i]->get_int_val();
        g[i] = second_box[i]->get_int_val();
    }
    const int manual = upward_radio->get_int_val();
    const bool f_zero = f[0] == 0 && f[1] == 0 && f[2] == 0;
    const bool g_zero = g[0] == 0 && g[1] == 0 && g[2] == 0;
    // Three zeros give no direction. The upward indices matter only in manual mode, so 0 0 0 there
    // is accepted with the automatic selection. A refusal keeps the window open and the kept
    // indices unchanged.
    if (f_zero || (manual == 1 && g_zero)) {
        orient_dialog_ID = -1;
        return;
    }
    // Kept before the calculation, so the next opening shows these indices even when the upward
    // direction is replaced.
    for (int i = 0; i < 3; ++i) {
        first_kept[i] = static_cast<float>(f[i]);
        second_kept[i] = static_cast<float>(g[i]);
    }
    if (!calc_orient_view(f, g, projection_radio->get_int_val(), manual)) {
        // The upward direction is not perpendicular enough: the automatic
        // choice was taken.
        upward_radio->set_int_val(0);
        enable_second_group(false);
    }
    // Also reached after the fallback to automatic selection, since a view was applied in that
    // case too.
    orient_dialog_ID = 20;
}

void close_window(int code)
{
    orient_dialog_ID = code;
    // The position has to be taken while the window still exists, hence before the close.
    save_dialog_pos(window_, orient_dialog_slot);
    window_->close();
    window_ = nullptr;
}

}  // namespace

void show_orient_matrix()
{
    // Lets set_orient_param be called without the window: the rows are computed and only the
    // display is skipped.
    if (!open_()) return;
    const double(*rows)[3] = projection_radio->get_int_val() == 0 ? orient_axes_uvw : orient_axes_hkl;
    const char axis[3] = {'X', 'Y', 'Z'};
    for (int i = 0; i < 3; ++i) {
        // Rounding residue of a zero component shows as +0.0000, not -0.0000.
        double c[3];
        // The limit is half of the last printed digit: -0.00003 is shown as +0.0000, while
        // -0.00006 still shows as -0.0001.
        for (int k = 0; k < 3; ++k) c[k] = std::fabs(rows[i][k]) < 5e-5 ? 0.0 : rows[i][k];
        char line[80];
        std::snprintf(line, sizeof line, "%c: %+10.4f %+10.4f %+10.4f", axis[i], c[0], c[1], c[2]);
        rows_text[i]->set_text(line);
    }
}

void set_orient_param(const float view[16])
{
    calc_orient_rows(view);
    show_orient_matrix();
}

void open_orient_prop_dialog(int window, int x, int y)
{
    orient_dialog_ID = -1;
    window_ = GLUI_Master.create_glui("Orientation", 0, x, y);
    window_->set_main_gfx_window(window);
    GLUI_Panel *panel = window_->add_panel("", GLUI_PANEL_RAISED);
    projection_radio = window_->add_radiogroup_to_panel(panel, nullptr, 10, orient_prop_control);
    window_->add_radiobutton_to_group(projection_radio, "Project along [uvw]");
    window_->add_radiobutton_to_group(projection_radio, "Project along the normal to (hkl)");
    window_->add_separator_to_panel(panel);
    GLUI_Panel *current = window_->add_panel_to_panel(panel, "Current orientation");
    current->set_alignment(GLUI_ALIGN_LEFT);
    for (GLUI_StaticText *&t : rows_text) t = window_->add_statictext_to_panel(current, "");
    window_->add_separator_to_panel(panel);
    GLUI_Panel *upward = window_->add_panel_to_panel(panel, "Upward direction");
    upward->set_alignment(GLUI_ALIGN_CENTER);
    upward_radio = window_->add_radiogroup_to_panel(upward, nullptr, 15, orient_prop_control);
    window_->add_radiobutton_to_group(upward_radio, "Automatic selection");
    window_->add_radiobutton_to_group(upward_radio, "Manual selection");
    // Each opening starts with manual selection, which agrees with the upward fields being created
    // enabled.
    upward_radio->set_int_val(1);
    window_->add_column_to_panel(panel, false);
    GLUI_Panel *view = window_->add_panel_to_panel(panel, "View direction");
    view->set_alignment(GLUI_ALIGN_LEFT);
    window_->add_statictext_to_panel(view, "Direction of projection");
    // The labels start as uvw here and hkl below, matching the first projection choice;
    // label_fields swaps them when the choice changes.
    for (int i = 0; i < 3; ++i) first_box[i] = window_->add_edittext_to_panel(view, uvw_labels[i], GLUI_EDITTEXT_INT);
    window_->add_separator_to_panel(view);
    window_->add_statictext_to_panel(view, "Upward direction on the screen");
    for (int i = 0; i < 3; ++i) second_box[i] = window_->add_edittext_to_panel(view, hkl_labels[i], GLUI_EDITTEXT_INT);
    window_->add_separator_to_panel(view);
    window_->add_button_to_panel(view, "Apply", 20, orient_prop_control);
    GLUI_Panel *bottom = window_->add_panel("", GLUI_PANEL_RAISED);
    window_->add_button_to_panel(bottom, "OK", 1, orient_prop_control);
    window_->add_column_to_panel(bottom, false);
    window_->add_button_to_panel(bottom, "Cancel", 2, orient_prop_control);

    // Needs the projection radio group and the three text rows, so it runs after they are created.
    show_orient_matrix();
    for (int i = 0; i < 3; ++i) {
        first_box[i]->set_int_val(static_cast<int>(first_kept[i]));
        second_box[i]->set_int_val(static_cast<int>(second_kept[i]));
    }
}

void orient_prop_control(int id)
{
    if (!open_()) return;
    switch (id) {
    case 10:
        // Takes back a 20 left by an earlier Apply, because the changed choice has not been
        // applied yet.
        orient_dialog_ID = -1;
        show_orient_matrix();
        label_fields(projection_radio->get_int_val());
        break;
    case 15:
        orient_dialog_ID = -1;
        enable_second_group(upward_radio->get_int_val() == 1);
        break;
    case 20: apply(); break;
    // OK does not call apply(): indices typed since the last Apply are neither used nor kept.
    case 1: close_window(1); break;
    case 2:
        // The starting view is put back before the code becomes 2, so it is in place for whoever
        // reacts to that code. The kept indices are not rolled back.
        for (int i = 0; i < 16; ++i) orient_new_view[i] = orient_start_view[i];
        close_window(2);
        break;
    default: break;
    }
}

GLUI *orient_prop_window() { return open_() ? window_ : nullptr; }

/*
 * Edits two sets of preferences in one group of controls and moves them to and from the program's
 * settings. Opening fills sets[0] from the def_ values and sets[1] from the live ones; the
 * callback writes each colour, width or compass edit into the set on show, leaving the settings
 * alone until OK or Save. Those two copy the sets out and leave a code in preferences_dialog_ID,
 * which set_preference_properties acts on at a timer tick. The rotation step, default format and
 * position flags belong to neither set and sit in variables bound to their controls.
 */
#include "ruma_preferences_dialog.h"

#include <GL/freeglut.h>

#include <cstring>
#include <string>
#include <tuple>

#include "compass_boxes.h"
#include "control_states.h"
#include "density_lists.h"
#include "density_settings.h"
#include "dialog_positions.h"
#include "percent_colour_rows.h"
#include "ruma_shell.h"
#include "ruma_dialog_window.h"

namespace {

RumaPreferenceSet sets[2];  // [0] default, [1] current
int shown_set = 1;          // the set the controls show
int shown_background = 0;   // 0 graphics, 1 2-D map, 2 bird's-eye view

// The values that exist once, as live variables of their controls.
float step_value;
int format_value, save_positions, save_dialog_positions;

GLUI *dialog = nullptr;
GLUI_RadioGroup *background_radio, *set_radio;
PercentColourRows background_rows, cell_rows;
GLUI_EditText *width_box;
GLUI_Checkbox *compass_box, *labels_box;
GLUI_Button *restore_btn, *save_default_btn;

// The index is the format number, in the same order as the format list of the "Open" dialog.
const char *const format_items[11] = {"dlt", "den", "cube", "mmp", "scat", "vasp", "*ed", "rho", "xsf", "eb", "rmq"};

// OK closes the window without clearing the pointer, so a non-null pointer alone does not mean an
// open dialog; the window's own state and the ID are asked too.
bool is_open() { return dialog != nullptr && !dialog->is_closed() && preferences_dialog_ID != 0; }

// Copies the values, so later edits of the set do not reach the arrays it came from. The single
// axis mode is split into two flags here and joined again by store_set.
void fill_set(RumaPreferenceSet &s, const float *graphics, const float *map2d, const float *bird,
              const float *cell, float width, int axis)
{
    std::memcpy(s.background[0], graphics, sizeof s.background[0]);
    std::memcpy(s.background[1], map2d, sizeof s.background[1]);
    std::memcpy(s.background[2], bird, sizeof s.background[2]);
    std::memcpy(s.cell_colour, cell, sizeof s.cell_colour);
    s.cell_width = width;
    compass_flags(axis, s.compass, s.labels);
}

// The set into the variables it stands for.
void store_set(const RumaPreferenceSet &s, float *graphics, float *map2d, float *bird, float *cell, float &width,
               int &axis)
{
    std::memcpy(graphics, s.background[0], sizeof s.background[0]);
    std::memcpy(map2d, s.background[1], sizeof s.background[1]);
    std::memcpy(bird, s.background[2], sizeof s.background[2]);
    std::memcpy(cell, s.cell_colour, sizeof s.cell_colour);
    width = s.cell_width;
    axis = compass_mode(s.compass, s.labels);
}

// The colours, the width and the compass boxes of one set; "Restore" and
// "Save" as the defaults copy them: every value but the compass.
void copy_colours_and_width(const RumaPreferenceSet &from, RumaPreferenceSet &to)
{
    std::memcpy(to.background, from.background, sizeof to.background);
    std::memcpy(to.cell_colour, from.cell_colour, sizeof to.cell_colour);
    to.cell_width = from.cell_width;
}

void show_background()
{
    show_percent_colour(background_rows, sets[shown_set].background[shown_background]);
}

// Reads shown_set and shown_background, so both must be up to date before the call. The labels box
// can be used only while the compass is on.
void show_set()
{
    const RumaPreferenceSet &s = sets[shown_set];
    show_background();
    show_percent_colour(cell_rows, s.cell_colour);
    width_box->set_float_val(s.cell_width);
    compass_box->set_int_val(s.compass);
    labels_box->set_int_val(s.labels);
    enable_control(labels_box, s.compass != 0);
}

// Restoring copies the defaults into the current set, so the button works only with the current
// set on show.
void show_buttons()
{
    enable_control(restore_btn, shown_set == 1);
    save_default_btn->set_name(shown_set == 1 ? "Save as default" : "Save");
}

// OK and Save: the current set on show, and the single values as their
// controls hold them.
void apply_current_and_single_values()
{
    dialog->sync_live();
    float width = unit_cell_width;
    store_set(sets[1], BKCL, BKCL2D, BKCL3D, unit_cell_color, width, show_axis);
    unit_cell_width = width;
    stepw_angle = step_value;
    def_file_format_ID = format_value;
    save_pos_ID = save_positions;
    save_dpos_ID = save_dialog_positions;
}

// Window sizes and positions are queried from GLUT's current window, so each window is made
// current in turn and the earlier one is put back at the end. glutGetWindow gives 0 when there was
// none.
void store_window_positions()
{
    const int current = glutGetWindow();
    glutSetWindow(main_window);
    graph_w = glutGet(GLUT_WINDOW_WIDTH);
    graph_h = glutGet(GLUT_WINDOW_HEIGHT);
    graph_x = glutGet(GLUT_WINDOW_X);
    graph_y = glutGet(GLUT_WINDOW_Y);
    for (auto [window, x, y] : {std::tuple<GLUI *, int *, int *>{menu_glui, &menu_x, &menu_y},
                                std::tuple<GLUI *, int *, int *>{glui, &tools_x, &tools_y}}) {
        // A bar that does not exist keeps its stored position.
        if (window == nullptr) continue;
        glutSetWindow(window->get_glut_window_id());
        *x = glutGet(GLUT_WINDOW_X);
        *y = glutGet(GLUT_WINDOW_Y);
    }
    if (current > 0) glutSetWindow(current);
}

}  // namespace

const RumaPreferenceSet &preferences_set(int which) { return sets[which == 0 ? 0 : 1]; }

void open_preferences_dialog(int window, int x, int y)
{
    fill_set(sets[0], def_BKCL, def_BKCL2D, def_BKCL3D, def_unit_cell_color, def_unit_cell_width, def_show_axis);
    fill_set(sets[1], BKCL, BKCL2D, BKCL3D, unit_cell_color, unit_cell_width, show_axis);
    shown_set = 1;
    shown_background = 0;
    step_value = stepw_angle;
    // A number outside the 11 list items shows as item 0, and OK or Save then stores that 0 as the
    // default format.
    format_value = def_file_format_ID >= 0 && def_file_format_ID <= 10 ? def_file_format_ID : 0;
    save_positions = save_pos_ID;
    save_dialog_positions = save_dpos_ID;
    // -1 stands for an open dialog with nothing for the timer to do; with 0 the callback would
    // ignore its controls.
    preferences_dialog_ID = -1;

    dialog = open_dialog_window("Preferences", SLOT_PREFERENCES, window, x, y);
    GLUI_Panel *outer = dialog->add_panel("", GLUI_PANEL_RAISED);
    outer->set_alignment(GLUI_ALIGN_LEFT);

    GLUI_Panel *background = dialog->add_panel_to_panel(outer, "Background color");
    background->set_alignment(GLUI_ALIGN_LEFT);
    background_radio = dialog->add_radiogroup_to_panel(background, nullptr, 10, preferences_control);
    for (const char *label : {"Graphics Window", "2D Map Window", "Bird's-Eye View Window"})
        dialog->add_radiobutton_to_group(background_radio, label);
    dialog->add_column_to_panel(background, true);
    background_rows = add_percent_colour_rows(dialog, background, 20, preferences_control);

    GLUI_Panel *cell = dialog->add_panel_to_panel(outer, "Unit cell");
    cell->set_alignment(GLUI_ALIGN_LEFT);
    width_box = dialog->add_edittext_to_panel(cell, "Width:", GLUI_EDITTEXT_FLOAT, nullptr, 30, preferences_control);
    width_box->set_w(120);
    // The widths a line can be drawn with.
    width_box->set_float_limits(0.0f, 10.0f, GLUI_LIMIT_CLAMP);
    dialog->add_column_to_panel(cell, true);
    cell_rows = add_percent_colour_rows(dialog, cell, 40, preferences_control);

    GLUI_Panel *other = dialog->add_panel_to_panel(outer, "Other settings");
    other->set_alignment(GLUI_ALIGN_LEFT);
    // This box, the format list and the two position checkboxes have a bound variable and no
    // callback, so their values reach the settings only through apply_current_and_single_values.
    GLUI_EditText *step = dialog->add_edittext_to_panel(other, "Rotation step: ", GLUI_EDITTEXT_FLOAT, &step_value);
    step->set_w(150);
    step->set_alignment(GLUI_ALIGN_RIGHT);
    GLUI_Listbox *format = dialog->add_listbox_to_panel(other, "Default ext.: ", &format_value);
    for (int i = 0; i < 11; ++i) format->add_item(i, format_items[i]);
    format->set_alignment(GLUI_ALIGN_RIGHT);
    dialog->add_column_to_panel(other, true);
    compass_box = dialog->add_checkbox_to_panel(other, "Show compass", nullptr, 50, preferences_control);
    labels_box = dialog->add_checkbox_to_panel(other, "Show axis labels", nullptr, 50, preferences_control);

    dialog->add_column_to_panel(outer, true);
    dialog->add_separator_to_panel(outer);
    dialog->add_checkbox_to_panel(outer, "Save bar/window positions", &save_positions);
    dialog->add_checkbox_to_panel(outer, "Save dialog box positions", &save_dialog_positions);
    dialog->add_separator_to_panel(outer);
    // The order of the two buttons gives the radio values, 0 default and 1 current, which are also
    // the indices into sets.
    set_radio = dialog->add_radiogroup_to_panel(outer, nullptr, 1, preferences_control);
    dialog->add_radiobutton_to_group(set_radio, "Show default settings");
    dialog->add_radiobutton_to_group(set_radio, "Show current settings");
    dialog->add_separator_to_panel(outer);
    restore_btn = dialog->add_button_to_panel(outer, "Restore default settings", 2, preferences_control);
    restore_btn->set_w(150);
    save_default_btn = dialog->add_button_to_panel(outer, "Save as default", 3, preferences_control);
    save_default_btn->set_w(150);
    dialog->add_separator_to_panel(outer);
    dialog->add_button_to_panel(outer, "OK", 0, preferences_control);

    // The controls are filled last because show_set and show_buttons write to boxes and buttons
    // that must already exist.
    background_radio->set_int_val(shown_background);
    set_radio->set_int_val(shown_set);
    show_set();
    show_buttons();
}

void preferences_control(int id)
{
    if (!is_open()) return;
    if (id != 0 && id != 3) preferences_dialog_ID = -1;
    RumaPreferenceSet &s = sets[shown_set];
    switch (id) {
    case 10:
        shown_background = background_radio->get_int_val();
        // The value indexes the three background colours, so anything outside 0 to 2 falls back to
        // the graphics window.
        if (shown_background < 0 || shown_background > 2) shown_background = 0;
        show_background();
        break;
    case 20: read_percent_colour(background_rows, s.background[shown_background]); break;
    case 30: s.cell_width = width_box->get_float_val(); break;
    case 40: read_percent_colour(cell_rows, s.cell_colour); break;
    // Switching the compass off disables the labels box, but its tick stays in the set and is
    // there when the compass comes back.
    case 50:
        s.compass = compass_box->get_int_val();
        s.labels = labels_box->get_int_val();
        enable_control(labels_box, s.compass != 0);
        break;
    case 1:
        // shown_set changes before the two calls because both read it. Edits were stored in their
        // own set as they were made, so switching back and forth keeps them.
        shown_set = set_radio->get_int_val() == 0 ? 0 : 1;
        show_buttons();
        show_set();
        break;
    case 2:
        // The compass flags of the current set stay as they are, and the live settings change only
        // with a later OK or Save.
        copy_colours_and_width(sets[0], sets[1]);
        if (shown_set == 1) show_set();
        break;
    // Example: default width 1.0, current width 2.5. With the current set on show, 2.5 is copied
    // over the default and both end at 2.5; with the default set on show, 1.0 is stored as the
    // default and 2.5 is applied. The compass defaults come from the default set in both cases.
    // The dialog stays open.
    case 3: {
        preferences_dialog_ID = 3;
        if (shown_set == 1) copy_colours_and_width(sets[1], sets[0]);
        float width = def_unit_cell_width;
        store_set(sets[0], def_BKCL, def_BKCL2D, def_BKCL3D, def_unit_cell_color, width, def_show_axis);
        def_unit_cell_width = width;
        apply_current_and_single_values();
        break;
    }
    // Applies the current set only, so unsaved edits of the default set are lost when the next
    // opening refills it. The position is read before the window closes.
    case 0:
        preferences_dialog_ID = 1;
        get_dialog_pos(dialog, dwp[SLOT_PREFERENCES], dwp[NUM_DIALOG_SLOTS + SLOT_PREFERENCES]);
        apply_current_and_single_values();
        dialog->close();
        dialog_window[SLOT_PREFERENCES] = nullptr;
        break;
    default: break;
    }
}

// Runs the work that a button left behind, and changes the code first so that it is done once.
// Codes other than 1 and 3 do nothing.
void set_preference_properties()
{
    switch (preferences_dialog_ID) {
    case 1:
        preferences_dialog_ID = 0;
        glutSetWindow(main_window);
        // The position flags matter to Save only; OK copied them from the checkboxes, and clearing
        // them keeps the ticks from carrying over to the next dialog.
        save_pos_ID = save_dpos_ID = 0;
        set_display_list();
        break;
    case 3: {
        // Back to -1 and not 0, because the dialog is still open and its controls must go on
        // working.
        preferences_dialog_ID = -1;
        if (save_pos_ID == 1) store_window_positions();
        // The size is that of cdwp, so dwp must hold at least as many bytes.
        if (save_dpos_ID == 1) std::memcpy(cdwp, dwp, sizeof cdwp);
        // A file that cannot be written is left as it was, and said so.
        if (save_preferency() != 0)
            open_message_dialog(main_window, 3, (std::string(progvar) + "preferences_RUMA.ini").c_str());
        break;
    }
    default: break;
    }
}

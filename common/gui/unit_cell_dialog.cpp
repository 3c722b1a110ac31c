/*
 * Shows the unit cell settings in a GLUI window and tells the viewer about each event through an
 * integer the viewer owns. The viewer binds its flag, stores the opening values and opens the
 * window; from then on the controls themselves hold the settings, and get_ucell_prop reads them
 * back. Callbacks only write a code into the flag, so the viewer has to look at it and act. A
 * palette request is a round trip: code 600 locks two buttons until set_ucell_colors brings a
 * colour back.
 */
#include "unit_cell_dialog.h"

#include "percent_colour_rows.h"

namespace {

// Copied into the controls at opening and not updated by later edits, so a reopening without a
// fresh set_ucell_prop_dialog shows the old values again.
struct UnitCellValues {
    int show = 1;
    float width = 1.0f;
    int type = 0;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
};

UnitCellValues ucell_dlg;
int unbound_flag;
// Kept non-null by pointing at a private integer until a viewer binds its own, which lets the
// other functions write through it unchecked.
int *flag = &unbound_flag;
void (*save_position)(GLUI *) = nullptr;

void save_place(GLUI *window)
{
    if (save_position != nullptr) save_position(window);
}
float ucell_pal_rgb[3];
GLUI *dialog;
GLUI_Checkbox *show_box;
GLUI_RadioGroup *type_group;
GLUI_EditText *width_box;
PercentColourRows colour_rows;
GLUI_Button *palette_btn, *ok_btn;

// The flag counts as well as the window: once the viewer sets it to 0, control events are ignored
// even if the window still exists.
bool dialog_open() { return dialog != nullptr && !dialog->is_closed() && *flag != 0; }

// A window-manager close is the dialog's OK, even while "OK" waits for the
// palette.
void closed_by_window_manager(int)
{
    if (!dialog_open()) return;
    *flag = 1;
    // The place is recorded while the window still exists, so this must come before close().
    save_place(dialog);
    dialog->close();
    dialog = nullptr;
}

}  // namespace

void bind_ucell_prop_dialog(int *viewer_flag, void (*viewer_save_position)(GLUI *))
{
    flag = viewer_flag != nullptr ? viewer_flag : &unbound_flag;
    save_position = viewer_save_position;
}

void set_ucell_prop_dialog(int show, float width, float *rgb, int type)
{
    ucell_dlg.show = show;
    ucell_dlg.width = width;
    ucell_dlg.type = type;
    for (int k = 0; k < 3; ++k) ucell_dlg.rgb[k] = rgb[k];
}

void open_ucell_prop_dialog(int gfx_window, int x, int y)
{
    *flag = -1;
    dialog = GLUI_Master.create_glui("Unit Cell", 0, x, y);
    dialog->set_main_gfx_window(gfx_window);
    dialog->set_close_callback(closed_by_window_manager, 1);
    GLUI_Panel *panel = dialog->add_panel("", GLUI_PANEL_RAISED);
    panel->set_alignment(GLUI_ALIGN_LEFT);
    // The setting controls share id 500, so the flag tells only that something changed; no live
    // variables are attached, and the viewer fetches all values together.
    show_box = dialog->add_checkbox_to_panel(panel, "Show unit cell edges", nullptr, 500, ucell_prop_control);
    GLUI_Panel *line = dialog->add_panel_to_panel(panel, "Line type");
    type_group = dialog->add_radiogroup_to_panel(line, nullptr, 500, ucell_prop_control);
    dialog->add_radiobutton_to_group(type_group, "Solid lines");
    dialog->add_radiobutton_to_group(type_group, "Dotted lines");
    dialog->add_radiobutton_to_group(type_group, "Dashed lines");
    width_box = dialog->add_edittext_to_panel(panel, "Width: ", GLUI_EDITTEXT_FLOAT, nullptr, 500,
                                              ucell_prop_control);
    dialog->add_column_to_panel(panel, false);
    GLUI_Panel *colour = dialog->add_panel_to_panel(panel, "Color");
    colour_rows = add_percent_colour_rows_with_palette(dialog, colour, 500, ucell_prop_control, 600,
                                                       ucell_prop_control);
    palette_btn = colour_rows.palette;
    ok_btn = dialog->add_button("OK", 1, ucell_prop_control);

    show_box->set_int_val(ucell_dlg.show);
    type_group->set_int_val(ucell_dlg.type);
    width_box->set_float_val(ucell_dlg.width);
    show_percent_colour(colour_rows, ucell_dlg.rgb);
}

void ucell_prop_control(int id)
{
    if (!dialog_open()) return;
    switch (id) {
    case 500: *flag = 500; break;
    case 600:
        *flag = 600;
        // Captures the spinner colour at the moment of the request, then blocks a second request
        // and "OK" until a colour is returned.
        read_percent_colour(colour_rows, ucell_pal_rgb);
        palette_btn->disable();
        ok_btn->disable();
        save_place(dialog);
        break;
    case 1:
        *flag = 1;
        save_place(dialog);
        dialog->close();
        dialog = nullptr;
        break;
    default: break;
    }
}

void get_ucell_prop(int &show, float &width, float &r, float &g, float &b, int &type)
{
    // Without a window the arguments stay untouched, so callers must initialise them. After "OK"
    // the controls are gone and the last edits can no longer be read here.
    if (!dialog || dialog->is_closed()) return;
    show = show_box->get_int_val();
    width = width_box->get_float_val();
    float rgb[3];
    read_percent_colour(colour_rows, rgb);
    r = rgb[0];
    g = rgb[1];
    b = rgb[2];
    type = type_group->get_int_val();
}

void get_ucell_colors(float *rgb)
{
    for (int k = 0; k < 3; ++k) rgb[k] = ucell_pal_rgb[k];
}

void set_ucell_colors(float *rgb)
{
    for (int k = 0; k < 3; ++k) ucell_pal_rgb[k] = rgb[k];
    if (!dialog_open()) return;
    show_percent_colour(colour_rows, rgb);
    palette_btn->enable();
    ok_btn->enable();
}

GLUI *ucell_prop_window() { return dialog_open() ? dialog : nullptr; }

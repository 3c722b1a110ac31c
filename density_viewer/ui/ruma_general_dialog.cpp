/*
 * Runs the General dialog in two stages. general_control copies the widgets' values into working
 * copies and, for most controls, on to the shared settings, then leaves a code in
 * general_dialog_ID. set_general_properties later takes that code, does the drawing work with the
 * main window current, and sets the flag to -1 (open) or 0 (closed). A palette pick goes further
 * round: code 50 sends the request, and set_general_colors brings the colour back.
 */
#include "ruma_general_dialog.h"

#include <GL/freeglut.h>

#include <cstring>

#include "control_states.h"
#include "density_lists.h"
#include "density_settings.h"
#include "dialog_positions.h"
#include "density_services.h"
#include "percent_colour_rows.h"
#include "ruma_shell.h"
#include "view_handlers.h"
#include "ruma_dialog_window.h"

namespace {

// The dialog's copies; they outlive its window (the palette routing reads
// them after a pick).
float ambient = 0.2f, diffuse = 0.8f;
float light_matrix[16];
float backgrounds[3][3];  // graphics, 2-D map, bird's-eye
// The row of `backgrounds` that the colour fields show and edit.
int chosen = 0;
// Together these two boxes stand for show_axis: 0 is no compass, 1 compass with labels, 2 compass
// without labels.
int compass = 1, labels = 1;
// The index of the radio button: 0 perspective, 1 parallel.
int projection = 1;
float accentuation = 1.0f;
// The colour handed to the palette as its starting value, kept apart from `backgrounds` until a
// pick comes back.
float palette_rgb[3];

GLUI *dialog = nullptr;
GLUI_Spinner *ambient_spin, *diffuse_spin, *accent_spin;
GLUI_Rotation *light_ball;
GLUI_RadioGroup *window_radio;
GLUI_Checkbox *labels_box;
PercentColourRows colour_rows;
GLUI_Button *ok_btn;

// The pointer alone is not enough: check_Dialog_ID closes the window through its slot and zeroes
// the flag, but cannot clear this pointer.
bool is_open() { return dialog != nullptr && !dialog->is_closed() && general_dialog_ID != 0; }

// Keeps the index within the three rows; anything else means the graphics window.
int chosen_window() { return chosen >= 0 && chosen < 3 ? chosen : 0; }

// Labels need the compass, and accentuation applies to perspective only.
void enable_dependants()
{
    enable_control(labels_box, compass != 0);
    enable_control(accent_spin, projection == 0);
}

// The place is saved before the window goes. Emptying the slot keeps close_slot from closing the
// window again, and code 1 is turned into 0 by set_general_properties.
void close_as_ok()
{
    general_dialog_ID = 1;
    save_dialog_pos(dialog, SLOT_GENERAL);
    dialog->close();
    dialog = nullptr;
    dialog_window[SLOT_GENERAL] = nullptr;
}

// A window-manager close is the dialog's OK, also while "OK" waits for the
// palette.
void closed_by_window_manager(int)
{
    if (is_open()) close_as_ok();
}

// -1 means that the map window is not open. The main window is made current again, as the callers'
// later drawing calls expect.
void redisplay_map_window(int window)
{
    if (window == -1) return;
    glutSetWindow(window);
    glutPostRedisplay();
    glutSetWindow(main_window);
}

}  // namespace

// Loads the working copies without touching any widget. `light` must hold 16 floats and each
// colour three. An axis value of 2 gives compass 1 and labels 0; 0 clears both.
void set_general_param(float *amb, float *dif, float *light, float *bk, float *bk2d, float *bk3d, int axis,
                       int proj, float accent)
{
    ambient = amb[0];
    diffuse = dif[0];
    std::memcpy(light_matrix, light, sizeof light_matrix);
    const float *from[3] = {bk, bk2d, bk3d};
    for (int w = 0; w < 3; ++w)
        for (int c = 0; c < 3; ++c) backgrounds[w][c] = from[w][c];
    chosen = 0;
    compass = axis == 0 ? 0 : 1;
    labels = axis == 1 ? 1 : 0;
    projection = proj;
    accentuation = accent;
}

void open_general_dialog(int window, int x, int y)
{
    // Must come before the widgets are made: the light ball starts from light_matrix, and the
    // projection controls are bound to the variables filled here.
    set_general_param(l_ambient, l_diffuse, l_direction, BKCL, BKCL2D, BKCL3D, show_axis, projection_type,
                      perspective);
    general_dialog_ID = -1;
    dialog = open_dialog_window("General", SLOT_GENERAL, window, x, y);
    dialog->set_close_callback(closed_by_window_manager, 1);
    GLUI_Panel *raised = dialog->add_panel("", GLUI_PANEL_RAISED);

    GLUI_Panel *light = dialog->add_panel_to_panel(raised, "Light");
    light->set_alignment(GLUI_ALIGN_LEFT);
    ambient_spin = dialog->add_spinner_to_panel(light, "Ambient (%):", GLUI_SPINNER_INT, nullptr, 10, general_control);
    diffuse_spin = dialog->add_spinner_to_panel(light, "Diffuse (%):", GLUI_SPINNER_INT, nullptr, 10, general_control);
    for (GLUI_Spinner *s : {ambient_spin, diffuse_spin}) {
        // Typed values are clamped, so the fractions derived from them stay within 0 to 1.
        s->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
        s->set_alignment(GLUI_ALIGN_RIGHT);
    }
    dialog->add_column_to_panel(light, true);
    light_ball = dialog->add_rotation_to_panel(light, "Light direction", light_matrix, 10, general_control);

    GLUI_Panel *background = dialog->add_panel_to_panel(raised, "Background");
    background->set_alignment(GLUI_ALIGN_LEFT);
    window_radio = dialog->add_radiogroup_to_panel(background, nullptr, 30, general_control);
    for (const char *label : {"Graphics Window", "2D Map Window", "Bird's-Eye View Window"})
        dialog->add_radiobutton_to_group(window_radio, label);
    dialog->add_column_to_panel(background, true);
    static const char *const colour_labels[3] = {"Red (%):", "Green (%):", "Blue (%):"};
    colour_rows = add_percent_colour_rows(dialog, background, 20, general_control, nullptr, GLUI_ALIGN_RIGHT,
                                          colour_labels);
    dialog->add_separator_to_panel(background);
    colour_rows.palette = dialog->add_button_to_panel(background, "Palette", 600, general_control);

    GLUI_Panel *proj = dialog->add_panel_to_panel(raised, "Projection");
    proj->set_alignment(GLUI_ALIGN_LEFT);
    GLUI_RadioGroup *proj_radio = dialog->add_radiogroup_to_panel(proj, &projection, 60, general_control);
    dialog->add_radiobutton_to_group(proj_radio, "Perspective");
    dialog->add_radiobutton_to_group(proj_radio, "Parallel");
    accent_spin = dialog->add_spinner_to_panel(proj, "Accentuation: ", GLUI_SPINNER_FLOAT, &accentuation, 60,
                                               general_control);
    accent_spin->set_float_limits(0.5f, 3.0f, GLUI_LIMIT_CLAMP);
    GLUI_Checkbox *compass_box = dialog->add_checkbox_to_panel(proj, "Show compass", &compass, 40, general_control);
    labels_box = dialog->add_checkbox_to_panel(proj, "Show axis labels", &labels, 40, general_control);
    compass_box->set_alignment(GLUI_ALIGN_LEFT);
    labels_box->set_alignment(GLUI_ALIGN_LEFT);
    ok_btn = dialog->add_button("OK", 1, general_control);

    // The settings are fractions and the fields whole percents: 0.2 shows as 20. The cast drops
    // any remainder.
    ambient_spin->set_int_val(static_cast<int>(ambient * 100.0f));
    diffuse_spin->set_int_val(static_cast<int>(diffuse * 100.0f));
    // Matches `chosen`, which set_general_param has reset to 0, and the colour row shown next.
    window_radio->set_int_val(0);
    show_percent_colour(colour_rows, backgrounds[0]);
    // Brings the bound variables into their widgets; the dependent controls are then enabled to
    // suit.
    dialog->sync_live();
    enable_dependants();
}

void general_control(int id)
{
    if (!is_open()) return;
    switch (id) {
    case 10:
        general_dialog_ID = 10;
        ambient = ambient_spin->get_int_val() * 0.01f;
        diffuse = diffuse_spin->get_int_val() * 0.01f;
        for (int c = 0; c < 3; ++c) {
            // Three components are set alike, giving a grey light; a fourth one, if present, is
            // not changed.
            l_ambient[c] = ambient;
            l_diffuse[c] = diffuse;
        }
        light_ball->get_float_array_val(light_matrix);
        std::memcpy(l_direction, light_matrix, sizeof l_direction);
        break;
    case 20:
        general_dialog_ID = 20;
        // Only the selected window's row is read from the fields, then all three rows are copied
        // to the shared colours.
        read_percent_colour(colour_rows, backgrounds[chosen_window()]);
        get_general_backgrounds(BKCL, BKCL2D, BKCL3D);
        break;
    case 30:
        // Choosing another window changes only what the fields show, so no work is left for
        // set_general_properties.
        general_dialog_ID = -1;
        chosen = window_radio->get_int_val();
        show_percent_colour(colour_rows, backgrounds[chosen_window()]);
        break;
    case 40:
        general_dialog_ID = 40;
        enable_dependants();
        // Compass on with labels off gives 2. With the compass off the result is 0, whatever the
        // disabled labels box holds.
        show_axis = compass == 0 ? 0 : (labels != 0 ? 1 : 2);
        break;
    case 60:
        general_dialog_ID = 60;
        enable_dependants();
        projection_type = projection;
        perspective = accentuation;
        break;
    case 600:
        // The code is 50, not the button's id 600; set_general_properties waits for 50.
        general_dialog_ID = 50;
        read_percent_colour(colour_rows, palette_rgb);
        // The window choice is locked along with the buttons, so the colour that comes back goes
        // to the row it was picked for. set_general_colors unlocks them.
        enable_controls({colour_rows.palette, ok_btn, window_radio}, false);
        save_dialog_pos(dialog, SLOT_GENERAL);
        break;
    case 1: close_as_ok(); break;
    default: break;
    }
}

// Each code is used up before its work starts, so one change is applied once. The values -1 and 0
// fall through and cost nothing.
void set_general_properties()
{
    switch (general_dialog_ID) {
    case 1:
        general_dialog_ID = 0;
        glutSetWindow(main_window);
        break;
    case 10:
        general_dialog_ID = -1;
        glutSetWindow(main_window);
        set_light_prop();
        break;
    case 20:
        general_dialog_ID = -1;
        glutSetWindow(main_window);
        create_Axis_List();
        // The map windows have their own backgrounds and must be told to redraw; those not open
        // are skipped.
        redisplay_map_window(window_2D_ID);
        redisplay_map_window(window_3D_ID);
        break;
    case 40:
        general_dialog_ID = -1;
        glutSetWindow(main_window);
        create_Axis_List();
        break;
    case 50:
        general_dialog_ID = -1;
        glutSetWindow(main_window);
        // 101 marks the request as this dialog's.
        request_palette(101, palette_rgb, SLOT_GENERAL);
        break;
    // general_control has already stored the projection and accentuation, so only the flag is
    // reset.
    case 60: general_dialog_ID = -1; break;
    default: break;
    }
}

void get_general_colors(float *rgb)
{
    for (int c = 0; c < 3; ++c) rgb[c] = palette_rgb[c];
}

// The colour is kept even when the dialog has closed meanwhile; only the widget updates are
// skipped. The shared background colours are not written here: get_general_backgrounds hands them
// out.
void set_general_colors(float *rgb)
{
    float *target = backgrounds[chosen_window()];
    for (int c = 0; c < 3; ++c) target[c] = rgb[c];
    if (!is_open()) return;
    show_percent_colour(colour_rows, target);
    enable_controls({colour_rows.palette, ok_btn, window_radio}, true);
}

void get_general_backgrounds(float *bk, float *bk2d, float *bk3d)
{
    float *to[3] = {bk, bk2d, bk3d};
    for (int w = 0; w < 3; ++w)
        for (int c = 0; c < 3; ++c) to[w][c] = backgrounds[w][c];
}

// Gives the working copies, which remain readable after the window has closed.
void get_projection_perspective(int &type, float &accent)
{
    type = projection;
    accent = accentuation;
}

// Null unless the dialog is really open, so a stale pointer is not handed out.
GLUI *general_window() { return is_open() ? dialog : nullptr; }

// Start-up of TOKA: the graphics window "Graphics" with its status bar, the
// menu window "TOKA: Menu" and the control window "Dialog".
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "dialog_positions.h"
#include "graphics_window.h"
#include "model_globals.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "toka_shell.h"
#include "toka_view_calls.h"
#include "viewer_startup.h"

namespace {

// Reads menu_glui, so that window must exist first. The menu buttons share the callback
// qarvel_control, which tells them apart by id alone.
GLUI_Button *menu_button(const char *label, int id, bool bar_before)
{
    return add_menu_button(menu_glui, label, id, qarvel_control, bar_before);
}

void create_menu_window()
{
    menu_glui = create_main_glui("TOKA: Menu", menu_x, menu_y, main_window);
    new_btn = menu_button("New", 1, true);
    open_btn = menu_button("Open", 2, false);
    save_btn = menu_button("Save", 3, false);
    exp_btn = menu_button("Export", 4, false);
    img_btn = menu_button("Image", 301, true);
    edit_btn = menu_button("Edit", 5, true);
    bonds_btn = menu_button("Bonds", 6, false);
    pref_btn = menu_button("Preferences", 91, true);
    about_btn = menu_button("About", 7, false);
    exit_btn = menu_button("Exit", 0, true);
}

// Needs glui to be set already. The ids passed here are the numbers qarvel_control receives, so an
// id changed here must change there too.
void create_control_window_controls()
{
    main_panel = glui->add_panel("", GLUI_PANEL_RAISED);
    rollout_prop = glui->add_rollout_to_panel(main_panel, "Properties", false);
    glui->add_separator_to_panel(rollout_prop);
    glui->add_button_to_panel(rollout_prop, "General", 10, qarvel_control);
    glui->add_separator_to_panel(rollout_prop);
    glui->add_button_to_panel(rollout_prop, "Atoms", 11, qarvel_control);
    glui->add_button_to_panel(rollout_prop, "Bonds", 12, qarvel_control);
    glui->add_button_to_panel(rollout_prop, "Polyhedra", 13, qarvel_control);
    glui->add_button_to_panel(rollout_prop, "Unit cell", 14, qarvel_control);
    glui->add_separator_to_panel(rollout_prop);

    model_panel = glui->add_panel_to_panel(main_panel, "Models", GLUI_PANEL_EMBOSSED);
    // GLUI writes the index of the chosen button into model_mode before it calls back with id 20.
    // The order of the labels below is thus the meaning of the value: Ball-and-stick is 0, Stick
    // is 4.
    model_radio = glui->add_radiogroup_to_panel(model_panel, &model_mode, 20, qarvel_control);
    for (const char *label : {"Ball-and-stick", "Space-filling", "Polyhedral", "Wire-frame", "Stick"})
        glui->add_radiobutton_to_group(model_radio, label);
    glui->add_separator_to_panel(model_panel);
    // No live variable is bound, so the tick does not follow dot_surf_ID by itself;
    // update_model_controls copies it over.
    dot_surf_check = glui->add_checkbox_to_panel(model_panel, "Show dot surface", nullptr, 21, qarvel_control);

    glui->add_button_to_panel(main_panel, "Boundary", 37, qarvel_control);
    bOrient = glui->add_button_to_panel(main_panel, "Orientation", 36, qarvel_control);
    hkl_btn = glui->add_button_to_panel(main_panel, "Lattice plane", 9, qarvel_control);
    glui->add_separator_to_panel(main_panel);

    tools_panel = glui->add_panel_to_panel(main_panel, "Manipulations", GLUI_PANEL_EMBOSSED);
    bR = glui->add_button_to_panel(tools_panel, "Rotate", 30, qarvel_control);
    bM = glui->add_button_to_panel(tools_panel, "Magnify", 31, qarvel_control);
    bT = glui->add_button_to_panel(tools_panel, "Translate", 32, qarvel_control);
    // Buttons added from here on go into a second column, which makes two columns of three; false
    // leaves out the dividing bar.
    glui->add_column_to_panel(tools_panel, false);
    bS = glui->add_button_to_panel(tools_panel, "Select", 35, qarvel_control);
    bD = glui->add_button_to_panel(tools_panel, "Distance", 33, qarvel_control);
    bA = glui->add_button_to_panel(tools_panel, "Angle", 34, qarvel_control);
    for (GLUI_Button *b : {bR, bM, bT, bS, bD, bA}) b->set_w(65);

    rotation_panel = glui->add_panel_to_panel(main_panel, "Rotation modes", GLUI_PANEL_EMBOSSED);
    stw_btn = glui->add_button_to_panel(rotation_panel, "Stepwise", 41, qarvel_control);
    glui->add_separator_to_panel(rotation_panel);
    // Bound to rotation_type in label order: Drag 0, Push 1, Click 2. qarvel_Idle relies on these
    // values, redrawing continually for 2, and for 1 while motion is 1, provided tools_mode is 0.
    rotation_tipe_radio = glui->add_radiogroup_to_panel(rotation_panel, &rotation_type, 40, qarvel_control);
    for (const char *label : {"Drag", "Push", "Click"}) glui->add_radiobutton_to_group(rotation_tipe_radio, label);
    // Done after the three buttons are added, so that the one for the current value exists and can
    // be selected.
    rotation_tipe_radio->set_int_val(rotation_type);
    glui->add_separator_to_panel(rotation_panel);
    bFree = glui->add_button_to_panel(rotation_panel, "Free", 50, qarvel_control);
    bX = glui->add_button_to_panel(rotation_panel, "X axis", 51, qarvel_control);
    bY = glui->add_button_to_panel(rotation_panel, "Y axis", 52, qarvel_control);
    bZ = glui->add_button_to_panel(rotation_panel, "Z axis", 53, qarvel_control);
}

}  // namespace

// Brings the controls into line with the model's globals. The null tests let it be called before
// the "Dialog" window has been filled.
void update_model_controls()
{
    if (model_radio != nullptr) model_radio->set_int_val(model_mode);
    if (dot_surf_check == nullptr) return;
    // Availability depends on MODL, while the radio group above shows model_mode. The tick is set
    // below in either case, so a disabled box still shows dot_surf_ID.
    if (MODL == 2 || MODL == 3)
        dot_surf_check->disable();
    else
        dot_surf_check->enable();
    dot_surf_check->set_int_val(dot_surf_ID);
}

void _update__window_title()
{
    // GLUT numbers windows from 1, so 0 means that there is no graphics window yet and the call
    // does nothing.
    if (main_window != 0) set_graphics_title(main_window, FileName);
}

void toka_start(int argc, char **argv)
{
    // The addresses of argc and argv are passed so that the toolkits can remove their own options;
    // take_command_line must therefore come later, to find the file as the first argument.
    start_viewer_toolkits(&argc, &argv);

    init_program_setting();
    take_command_line(argc, argv);

    // Has to precede the two GLUI windows, which are both created with main_window as an argument.
    open_graphics_window();

    create_menu_window();
    glui = create_main_glui("Dialog", tools_x, tools_y, main_window);
    // Registered before the controls exist, but GLUT runs timers only from its event loop, which
    // main enters after this function returns. The callback registers itself again at the end of
    // each tick, so one call here is enough.
    glutTimerFunc(10, qarvel_Idle, 0);
    create_control_window_controls();
    // Creating a window makes it GLUT's current one, so the graphics window is selected again
    // before the event loop starts.
    glutSetWindow(main_window);
}

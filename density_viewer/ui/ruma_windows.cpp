// Start-up of RUMA: the graphics window "Graphics" with its status bar, the
// menu window "RUMA: Menu" and the control window "Dialog".
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "density_grid.h"
#include "density_settings.h"
#include "viewer_startup.h"
#include "picture_writers.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"
#include "trackball.h"

namespace {

// Adds one button to menu_glui, which must therefore exist already. A press calls RUMA_control
// with the id given here.
GLUI_Button *menu_button(const char *label, int id, bool bar_before)
{
    return add_menu_button(menu_glui, label, id, RUMA_control, bar_before);
}

void create_menu_window()
{
    // Assigned before the first menu_button call, which adds to it. The ids below are command
    // numbers and not positions: "Info" is 4 although it stands sixth.
    menu_glui = create_main_glui("RUMA: Menu", menu_x, menu_y, main_window);
    open_btn = menu_button("Open", 1, true);
    save_btn = menu_button("Save", 2, false);
    exp_btn = menu_button("Image", 3, false);
    atom_btn = menu_button("TOKA", 5, true);
    proj_btn = menu_button("2D", 6, false);
    info_btn = menu_button("Info", 4, true);
    pref_btn = menu_button("Preferences", 7, false);
    about_btn = menu_button("About", 8, true);
    exit_btn = menu_button("Exit", 0, false);
    menu_glui->add_column(true);
}

// Builds the control window from top to bottom, since GLUI lays controls out in the order they are
// added. The variables passed by address (model_mode, show_iso, show_sls, show_model,
// rotation_type) are live: GLUI stores the new value in them before it calls RUMA_control.
void create_control_window()
{
    glui = create_main_glui("Dialog", tools_x, tools_y, main_window);
    main_panel = glui->add_panel("", GLUI_PANEL_RAISED);
    // The rollout starts collapsed.
    rollout_prop = glui->add_rollout_to_panel(main_panel, "Properties", false);
    glui->add_separator_to_panel(rollout_prop);
    glui->add_button_to_panel(rollout_prop, "General", 10, RUMA_control);
    glui->add_separator_to_panel(rollout_prop);
    glui->add_button_to_panel(rollout_prop, "Isosurfaces", 11, RUMA_control);
    glui->add_button_to_panel(rollout_prop, "Slices", 12, RUMA_control);
    glui->add_button_to_panel(rollout_prop, "Unit cell", 13, RUMA_control);
    glui->add_separator_to_panel(rollout_prop);
    // Starts greyed out, as does the "Show model" box further down.
    Mbtn = glui->add_button_to_panel(rollout_prop, "Model", 14, RUMA_control);
    Mbtn->disable();
    glui->add_separator_to_panel(rollout_prop);

    model_panel = glui->add_panel_to_panel(main_panel, "Surface type", GLUI_PANEL_EMBOSSED);
    // GLUI numbers the radio buttons in the order they are added, so model_mode is 0 for smooth
    // shading, 1 for wire-frame and 2 for the dot surface. Reordering the labels changes what a
    // value means.
    model_radio = glui->add_radiogroup_to_panel(model_panel, &model_mode, 20, RUMA_control);
    for (const char *label : {"Smooth shading", "Wire-frame", "Dot surface"})
        glui->add_radiobutton_to_group(model_radio, label);
    glui->add_separator_to_panel(main_panel);
    // This box and the next share id 21, so the callback cannot tell which one was clicked except
    // by the values of show_iso and show_sls.
    show_iso_check = glui->add_checkbox_to_panel(main_panel, "Show isosurfaces", &show_iso, 21, RUMA_control);
    show_sls_check = glui->add_checkbox_to_panel(main_panel, "Show sections", &show_sls, 21, RUMA_control);
    glui->add_separator_to_panel(main_panel);
    show_model_check = glui->add_checkbox_to_panel(main_panel, "Show model", &show_model, 22, RUMA_control);
    show_model_check->disable();
    glui->add_separator_to_panel(main_panel);
    bOrient = glui->add_button_to_panel(main_panel, "Orientation", 25, RUMA_control);
    glui->add_separator_to_panel(main_panel);

    tools_panel = glui->add_panel_to_panel(main_panel, "Manipulations", GLUI_PANEL_EMBOSSED);
    bR = glui->add_button_to_panel(tools_panel, "Rotate", 30, RUMA_control);
    bM = glui->add_button_to_panel(tools_panel, "Magnify", 31, RUMA_control);
    bT = glui->add_button_to_panel(tools_panel, "Translate", 32, RUMA_control);

    rotation_panel = glui->add_panel_to_panel(main_panel, "Rotation modes", GLUI_PANEL_EMBOSSED);
    stw_btn = glui->add_button_to_panel(rotation_panel, "Stepwise", 54, RUMA_control);
    glui->add_separator_to_panel(rotation_panel);
    rotation_type_radio = glui->add_radiogroup_to_panel(rotation_panel, &rotation_type, 40, RUMA_control);
    for (const char *label : {"Drag", "Push", "Click"}) glui->add_radiobutton_to_group(rotation_type_radio, label);
    // Done once the three buttons exist, so that the one for the starting rotation_type is
    // selected: 0 Drag, 1 Push, 2 Click.
    rotation_type_radio->set_int_val(rotation_type);
    glui->add_separator_to_panel(rotation_panel);
    bFree = glui->add_button_to_panel(rotation_panel, "Free", 50, RUMA_control);
    bX = glui->add_button_to_panel(rotation_panel, "X axis", 51, RUMA_control);
    bY = glui->add_button_to_panel(rotation_panel, "Y axis", 52, RUMA_control);
    bZ = glui->add_button_to_panel(rotation_panel, "Z axis", 53, RUMA_control);
}

}  // namespace

// Builds the whole interface and returns without entering the main loop. The order counts: the
// toolkits must be initialised before a window is made, and the settings and then the command line
// are taken before graph_x, graph_y, graph_w and graph_h are used for the graphics window.
void ruma_start(int argc, char **argv)
{
    // Reports appear line by line as they happen, also in a file or a pipe.
    start_viewer_toolkits(&argc, &argv);
    sgi_image_name = "RUMA RGB file";

    take_installation_directory();
    init_program_setting();
    take_command_line(argc, argv);

    main_window = create_graphics_window(graph_x, graph_y, graph_w, graph_h);
    glutDisplayFunc(RUMA_Display);
    // Reshape, keyboard and mouse handlers go through GLUI_Master because GLUI must see these
    // events first for the status bar inside this window. Display and motion are registered with
    // GLUT directly.
    GLUI_Master.set_glutReshapeFunc(RUMA_Reshape);
    GLUI_Master.set_glutKeyboardFunc(RUMA_Keyboard);
    GLUI_Master.set_glutMouseFunc(RUMA_Mouse);
    glutMotionFunc(RUMA_Mouse_Motion);
    glutSetCursor(GLUT_CURSOR_RIGHT_ARROW);
    tbReset(rotation);

    gluisub = GLUI_Master.create_glui_subwindow(main_window, GLUI_SUBWINDOW_BOTTOM);
    gluisub->set_main_gfx_window(main_window);
    statusbar = gluisub->add_statictext("");
    updateStatusBar();

    // OpenGL state belongs to the context of the current window, and the status bar is a window of
    // its own. Without this call the lighting and depth settings below could land in the wrong
    // context.
    glutSetWindow(main_window);
    print_video_configuration();
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHT0);
    set_light_prop();
    set_material_prop();
    // Lets a fragment of equal depth pass, so that something drawn later on the same surface still
    // shows; the OpenGL default, GL_LESS, would drop it.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);

    create_menu_window();
    create_control_window();
    // A GLUT timer fires once, here after 10 ms, so it goes on only if it is registered again.
    glutTimerFunc(10, RUMA_Idle, 0);
    glutSetWindow(main_window);
}

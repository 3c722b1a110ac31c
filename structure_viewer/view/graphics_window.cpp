// The graphics window "Graphics" with its status bar, as TOKA opens it at
// start-up (the shell adds its other windows; toka-driver draws pictures in
// it).
#include "graphics_window.h"

#include <GL/freeglut.h>

#include "frame_drawing.h"
#include "glui.h"
#include "mouse_tools.h"
#include "preferences_file.h"
#include "scene_settings.h"
#include "view_state.h"
#include "viewer_startup.h"
#include "viewer_windows.h"

GLUI* gluisub = nullptr;

int open_graphics_window()
{
    main_window = create_graphics_window(graph_x, graph_y, graph_w, graph_h);
    set_lights();

    glutDisplayFunc(qarvel_Display);
    GLUI_Master.set_glutReshapeFunc(qarvel_Reshape);
    GLUI_Master.set_glutKeyboardFunc(qarvel_Keyboard);
    GLUI_Master.set_glutMouseFunc(qarvel_Mouse);
    glutMotionFunc(qarvel_Mouse_Motion);
    glutSpecialFunc(qarvel_Special_Func);
    glutSetCursor(GLUT_CURSOR_RIGHT_ARROW);

    qarvel_TB_init();

    gluisub = GLUI_Master.create_glui_subwindow(main_window, GLUI_SUBWINDOW_BOTTOM);
    gluisub->set_main_gfx_window(main_window);
    statusbar = gluisub->add_statictext("");
    gluisub->add_column(true);
    statusbarinfo = gluisub->add_statictext("");
    updateStatusBar();

    glutSetWindow(main_window);
    print_video_configuration();
    init_view_gl_state();
    return main_window;
}

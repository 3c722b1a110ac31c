// What the display lists and their appliers ask of the shell's dialogs and
// controls.
#include <GL/freeglut.h>

#include <cstring>

#include "density_settings.h"
#include "ruma_dialog_colours.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"

void set_model_controls(int enabled)
{
    for (GLUI_Control *c : {static_cast<GLUI_Control *>(show_model_check), static_cast<GLUI_Control *>(Mbtn)}) {
        if (c == nullptr) continue;
        if (enabled) c->enable();
        else c->disable();
    }
    if (show_model_check != nullptr) show_model_check->set_int_val(show_model);
}

void rebuild_menu_window()
{
    // The toolkit's windows keep their contents across the chooser's nested
    // loop; the menu only needs drawing again.
    if (menu_glui == nullptr) return;
    const int current = glutGetWindow();
    glutSetWindow(menu_glui->get_glut_window_id());
    glutPostRedisplay();
    if (current != 0) glutSetWindow(current);
}

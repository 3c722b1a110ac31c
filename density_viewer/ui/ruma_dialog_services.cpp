// What the display lists and their appliers ask of the shell's dialogs and
// controls. The property dialogs that are not built yet (2D Projection,
// Contour Lines) answer with the values they open with.
#include <GL/freeglut.h>

#include <cstring>

#include "density_settings.h"
#include "ruma_dialog_colours.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"

void get_proj_colors(float *rgb) { rgb[0] = rgb[1] = rgb[2] = 1.0f; }
void enable_proj_buttons() {}
// Palette picks for the dialogs not built yet: nothing to show them in.
void set_isosurface_colors(float *) {}
void get_isosurface_material_param(float *, float *, float *, float *, float &) {}
void set_contour_colors(float *) {}
void set_proj_colors(float *) {}
void open_contour_dialog(int, int, int) {}
void register_2D_window_callbacks() {}
void register_3D_window_callbacks() {}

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

#include "dialog_positions.h"

#include <GL/freeglut.h>

#include "window_title.h"

void get_dialog_pos(GLUI *window, int &x, int &y)
{
    if (window == nullptr || window->is_closed()) return;
    glutSetWindow(window->get_glut_window_id());
    // GLUT reports the drawing area; a window is placed by its frame, so the
    // frame's extent is taken off (zero without a window manager).
    x = glutGet(GLUT_WINDOW_X) - glutGet(GLUT_WINDOW_BORDER_WIDTH);
    y = glutGet(GLUT_WINDOW_Y) - glutGet(GLUT_WINDOW_HEADER_HEIGHT);
}

void set_graphics_title(int window, const char *path)
{
    char title[300];
    graphics_window_title(path, title, sizeof title);
    glutSetWindow(window);
    glutSetWindowTitle(title);
}

/*
 * Creates and destroys a GLUT window together with its display lists, with a PickWindow recording
 * both; window 0 means closed.
 */
#include "pick_window.h"

void open_pick_window(PickWindow &p, const char *title, int x, int y, int w, int h, int lists)
{
    destroy_pick_window(p);
    glutInitWindowPosition(x, y);
    glutInitWindowSize(w, h);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    p.window = glutCreateWindow(title);
    p.list_count = lists;
    p.list_base = glGenLists(lists);
}

GLuint pick_list(const PickWindow &p, int k) { return p.list_base + static_cast<GLuint>(k) - 1; }

bool make_pick_window_current(const PickWindow &p)
{
    if (p.window == 0) return false;
    glutSetWindow(p.window);
    return true;
}

namespace {
void free_lists(PickWindow &p)
{
    if (p.list_base != 0) glDeleteLists(p.list_base, p.list_count);
    p.list_base = 0;
}
}  // namespace

void destroy_pick_window(PickWindow &p)
{
    if (p.window == 0) return;
    const int w = p.window, current = glutGetWindow();
    // The lists live in this window's context, so it must be current when they are deleted.
    glutSetWindow(w);
    free_lists(p);
    p.window = 0;
    // glutDestroyWindow can run the close callback; this flag and the cleared id make
    // pick_window_closed_by_user return false then.
    p.destroying = true;
    glutDestroyWindow(w);
    p.destroying = false;
    if (current != w && current != 0) glutSetWindow(current);
}

bool pick_window_closed_by_user(PickWindow &p)
{
    if (p.destroying || p.window == 0) return false;
    free_lists(p);
    p.window = 0;
    return true;
}

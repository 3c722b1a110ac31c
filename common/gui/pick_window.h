// A small plain GLUT window of its own (the colour palette, the polyhedral
// style window): one at a time each, drawn from display lists generated in
// its own context, destroyed by the program or closed by the window manager.
#pragma once

#include <GL/freeglut.h>

struct PickWindow {
    int window = 0;          // GLUT id; 0 while closed
    GLuint list_base = 0;    // first of its display lists
    int list_count = 0;
    bool destroying = false; // our own glutDestroyWindow is under way
};

// Opens a double-buffered RGB window with a depth buffer, `w` x `h` at
// (x, y), and generates `lists` display lists in its context (generated, so
// they never replace another window's lists where contexts share them).
// The new window is current.
void open_pick_window(PickWindow &p, const char *title, int x, int y, int w, int h, int lists);
// List k (1-based) of the window.
GLuint pick_list(const PickWindow &p, int k);
// Makes the window current; false while it is closed.
bool make_pick_window_current(const PickWindow &p);
// Destroys the window and its lists; the window that was current stays so.
void destroy_pick_window(PickWindow &p);
// For the window's close callback: true when the window manager (or anyone
// but destroy_pick_window) closed it; its lists are then freed and the
// window counts as closed.
bool pick_window_closed_by_user(PickWindow &p);

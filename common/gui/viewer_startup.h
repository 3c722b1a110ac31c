// Start-up steps both viewers share: the toolkits, the graphics window, the
// console report of the GL driver, and the menu and control windows whose
// closing (or "Exit") ends the viewer.
#pragma once

#include "glui.h"

// Before the GL library is started (and before any thread): the C
// library's heap kept to few arenas, and the room the GL library takes up to
// the first frame looked for in the address space. Where it cannot be had,
// the console names memory and the limit and the process ends with status 1,
// before any window is made.
void prepare_graphics_memory();
// Standard output line by line (reports reach a file or a pipe as they
// happen), the graphics memory prepared, GTK+ and GLUT initialised with the
// command line, and closing one window does not end the program.
void start_viewer_toolkits(int *argc, char ***argv);
// The graphics window "Graphics" at (x, y), w x h pixels, RGB, double-
// buffered with a depth buffer; its window-manager close ends the viewer.
// Returns its GLUT id.
int create_graphics_window(int x, int y, int w, int h);
// "Video configuration: ..." and the maximum viewport size on standard output.
void print_video_configuration();
// A main GLUI window (the menu or the control window) at (x, y) over the
// graphics window `main`; its window-manager close ends the viewer.
GLUI *create_main_glui(const char *title, int x, int y, int main);
// A 50-pixel menu button in a column of its own, with a bar before it when
// asked; id 0 is "Exit", which ends the viewer with status 0.
GLUI_Button *add_menu_button(GLUI *menu, const char *label, int id, GLUI_CB command, bool bar_before);
// Ends the viewer with status 0, saving nothing.
void exit_viewer(int);

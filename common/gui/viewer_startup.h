// Start-up steps both viewers share: the toolkits, the graphics window, the
// console report of the GL driver, and the menu and control windows whose
// closing (or "Exit") ends the viewer.
#pragma once

#include "glui.h"

// Standard output line by line (reports reach a file or a pipe as they
// happen), GTK+ and GLUT initialised with the command line, and closing one
// window does not end the program.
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

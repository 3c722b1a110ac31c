// The main windows every part of a viewer reaches: the graphics window and
// its status bar. Each viewer defines these under the same names.
#pragma once

#include "glui.h"

extern int main_window;                 // GLUT id of "Graphics"
extern GLUI *gluisub;                   // status-bar strip at the bottom of "Graphics"
extern GLUI_StaticText *statusbar;      // left text: tool and window size
extern GLUI_StaticText *statusbarinfo;  // right text: results

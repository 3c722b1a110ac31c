// Opens TOKA's graphics window.
#pragma once

// Creates "Graphics" at the preferences' position and size with the view's
// callbacks, the status-bar strip (gluisub, statusbar, statusbarinfo), the
// start orientation and the GL state of every frame. Returns main_window.
int open_graphics_window();

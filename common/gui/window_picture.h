// Pictures of a viewer's graphics window as the X server shows it, for runs
// without a person at the screen (the viewers' screenshot variables) and for
// the window tests.
#pragma once

#include <vector>

// Makes `window` current, draws one frame with `display` and reads the
// drawing area (above the status bar) as the X server shows it: RGB rows
// from the top. False when there is nothing to read.
bool read_window_pixels(int window, void (*draw_frame)(), std::vector<unsigned char> &rgb, int &width,
                        int &height);
// Writes that picture as a PNG file; false, with a console message, on
// failure.
bool write_window_png(int window, void (*draw_frame)(), const char *path);

// Pictures of a viewer's graphics window as the X server shows it, for runs
// without a person at the screen (the viewers' screenshot variables) and for
// the window tests.
#pragma once

#include <vector>

struct _XDisplay;  // Xlib's Display

// What the X server shows of the rectangle (x, y, w, h) of `drawable`, x and
// y from its top left corner: RGB rows from the top. False when it cannot
// be read.
bool read_x_pixels(_XDisplay *display, unsigned long drawable, int x, int y, int w, int h,
                   std::vector<unsigned char> &rgb);
// Writes RGB rows from the top (w x h) as a PNG file; false, with a console
// message, on failure.
bool write_rgb_png(const char *path, std::vector<unsigned char> &rgb, int w, int h);

// Makes `window` current, draws one frame with `display` and reads the
// drawing area (above the status bar) as the X server shows it: RGB rows
// from the top. False when there is nothing to read.
bool read_window_pixels(int window, void (*draw_frame)(), std::vector<unsigned char> &rgb, int &width,
                        int &height);
// Writes that picture as a PNG file; false, with a console message, on
// failure.
bool write_window_png(int window, void (*draw_frame)(), const char *path);

// The one picture of the graphics window that a run without a person at the
// screen asks for: the environment variable `path_variable` names the PNG
// file, and with `exit_variable` set to 1 the viewer ends after writing it
// (status 0 when the data was shown and the picture written, 1 otherwise).
struct OneShotPicture {
    const char *path_variable;
    const char *exit_variable;
    int ticks_waited = 0;
    bool done = false;
};
// Called on every timer tick: once the command-line file is no longer
// pending and a few ticks have let the window be mapped at its size, writes
// the picture of `window` (drawn with `draw_frame`) and, when asked, ends.
void take_one_shot_picture(OneShotPicture &shot, int window, void (*draw_frame)(), bool file_pending,
                           bool data_shown);

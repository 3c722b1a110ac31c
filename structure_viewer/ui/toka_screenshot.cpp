// A picture of "Graphics" once the command-line structure is shown, for runs
// without a screen: TOKA_SCREENSHOT names the PNG file, and with
// TOKA_SCREENSHOT_EXIT=1 TOKA ends after writing it (status 0 when the
// structure was shown and the picture written, 1 otherwise).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toka_shell.h"
#include "toka_view_calls.h"
#include "window_picture.h"

bool read_graphics_pixels(std::vector<unsigned char> &rgb, int &width, int &height)
{
    return read_window_pixels(main_window, qarvel_Display, rgb, width, height);
}

bool write_graphics_png(const char *path) { return write_window_png(main_window, qarvel_Display, path); }

void screenshot_after_first_structure()
{
    static int ticks_waited = 0;
    static bool done = false;
    if (done) return;
    const char *path = std::getenv("TOKA_SCREENSHOT");
    if (path == nullptr || path[0] == '\0') {
        done = true;
        return;
    }
    // Wait for the command-line file and a few ticks for the window to be
    // mapped at its size.
    if (arg_openfile_ID != 0 || ++ticks_waited < 20) return;
    done = true;
    const bool written = write_graphics_png(path);
    if (written) std::printf("Picture of the graphics window: %s\n", path);
    const char *leave = std::getenv("TOKA_SCREENSHOT_EXIT");
    if (leave != nullptr && std::strcmp(leave, "1") == 0) {
        // The status is the run's result; the window system's exit handlers
        // would replace it, so they are skipped.
        std::fflush(stdout);
        std::_Exit(written && start_TOKA == 1 ? 0 : 1);
    }
}

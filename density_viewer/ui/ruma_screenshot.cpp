// A picture of "Graphics" once the command-line data set is shown, for runs
// without a person at the screen: RUMA_SCREENSHOT names the PNG file, and
// with RUMA_SCREENSHOT_EXIT=1 RUMA ends after writing it (status 0 when the
// data set was shown and the picture written, 1 otherwise).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ruma_shell.h"
#include "window_picture.h"

void screenshot_after_first_data()
{
    static int ticks_waited = 0;
    static bool done = false;
    if (done) return;
    const char *path = std::getenv("RUMA_SCREENSHOT");
    if (path == nullptr || path[0] == '\0') {
        done = true;
        return;
    }
    // Wait for the command-line file and a few ticks for the window to be
    // mapped at its size.
    if (arg_openfile_ID != 0 || ++ticks_waited < 20) return;
    done = true;
    const bool written = write_window_png(main_window, RUMA_Display, path);
    if (written) std::printf("Picture of the graphics window: %s\n", path);
    const char *leave = std::getenv("RUMA_SCREENSHOT_EXIT");
    if (leave != nullptr && std::strcmp(leave, "1") == 0) {
        // The status is the run's result; the window system's exit handlers
        // would replace it, so they are skipped.
        std::fflush(stdout);
        std::_Exit(written && ruma_has_data() ? 0 : 1);
    }
}

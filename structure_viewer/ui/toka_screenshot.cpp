// A picture of "Graphics" once the command-line structure is shown, for runs
// without a screen: TOKA_SCREENSHOT names the PNG file, and with
// TOKA_SCREENSHOT_EXIT=1 TOKA ends after writing it (status 0 when the
// structure was shown and the picture written, 1 otherwise).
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
    static OneShotPicture shot{"TOKA_SCREENSHOT", "TOKA_SCREENSHOT_EXIT"};
    take_one_shot_picture(shot, main_window, qarvel_Display, arg_openfile_ID != 0, start_TOKA == 1);
}

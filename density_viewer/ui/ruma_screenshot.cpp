// A picture of "Graphics" once the command-line data set is shown, for runs
// without a person at the screen: RUMA_SCREENSHOT names the PNG file, and
// with RUMA_SCREENSHOT_EXIT=1 RUMA ends after writing it (status 0 when the
// data set was shown and the picture written, 1 otherwise).
#include "ruma_shell.h"
#include "window_picture.h"

void screenshot_after_first_data()
{
    static OneShotPicture shot{"RUMA_SCREENSHOT", "RUMA_SCREENSHOT_EXIT"};
    take_one_shot_picture(shot, main_window, RUMA_Display, arg_openfile_ID != 0, ruma_has_data());
}

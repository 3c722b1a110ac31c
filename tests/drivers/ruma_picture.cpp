// ruma-picture FILE LEVEL OUT TYPE [SCALE] (under an X server), run by
// `ruma-driver picture`: starts RUMA on FILE at the isosurface level LEVEL
// as its command line does, and once the data set is shown at the default
// view exports the graphics window to OUT through the Image command's path:
// the Export Graphics dialog for picture type TYPE (0 BMP .. 8 TIFF,
// 9 vector EPS) with Scale SCALE (1 to 10) and Save, the timer, the
// graphics window's display and the result box. Prints the drawing area and
// the result; exits 0 only when the file was written.
#include <GL/freeglut.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "density_grid.h"
#include "file_chooser.h"
#include "glui.h"
#include "glui_test.h"
#include "output_file.h"
#include "output_guard.h"
#include "picture_run.h"
#include "ruma_picture_export.h"
#include "ruma_shell.h"
#include "view_handlers.h"

int main(int argc, char **argv)
{
    int type = -1, scale = 1;
    char *end = nullptr;
    if (argc < 5 || argc > 6 || (std::strtod(argv[2], &end), end == argv[2] || *end != '\0') ||
        !number_in(argv[4], 0, 9, type) || (argc == 6 && !number_in(argv[5], 1, 10, scale))) {
        std::fprintf(stderr, "picture needs FILE LEVEL OUT TYPE [SCALE]: TYPE 0 to 9, SCALE 1 to 10\n");
        return 2;
    }
    if (std::strlen(argv[3]) >= sizeof img_fName) {
        std::fprintf(stderr, "the picture name is longer than %zu characters\n", sizeof img_fName - 1);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fortran_io::ignore_file_size_signal();

    // RUMA as its command line starts it: the file, then the level.
    std::string level = std::string("-l") + argv[2];
    std::vector<char *> args = {argv[0], argv[1], &level[0], nullptr};
    ruma_start(3, args.data());
    glui_test::pump_until([] { return start_RUMA != -1 && arg_openfile_ID == 0; }, 30000);
    if (!ruma_has_data()) {
        std::printf("%s was not shown\n", argv[1]);
        finish(1);
    }
    glui_test::pump(300);  // the first frames, as a user sees them
    std::printf("drawing area %d x %d\n", tw, th);

    // As the picture chooser leaves the name and the type, then the dialog.
    char path[CHOOSER_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s", argv[3]);
    check_file_ext_exist(type, path, 1);
    // The file shown; the window's read noted a scene's data file, the
    // preferences and the palette.
    note_input(argv[1]);
    if (output_refused(path)) finish(1);
    std::snprintf(img_fName, sizeof img_fName, "%s", path);
    img_format = type;
    open_export_dialog(main_window);
    GLUI *dialog = glui_test::window("Export Graphics");
    if (dialog == nullptr) {
        std::printf("Export Graphics did not open\n");
        finish(1);
    }
    if (type != 9 && !glui_test::click_arrow(glui_test::find(dialog, " Scale: "), true, scale - 1)) {
        std::printf("the Scale spinner could not be set\n");
        finish(1);
    }
    const auto saved = std::chrono::steady_clock::now();
    if (!glui_test::click(glui_test::find(dialog, "Save"))) {
        std::printf("Save could not be pressed\n");
        finish(1);
    }
    // The result as the display stores it, before the timer shows its box.
    int result = 0;
    glui_test::pump_until(
        [&result] {
            if (chk_image_ID <= -2) result = chk_image_ID;
            return result != 0;
        },
        600000);
    std::printf("export %.3f s from Save to the written file\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - saved).count());
    // Only looked at: a name refused as a named pipe is not opened.
    struct stat st {};
    const bool present = stat(img_fName, &st) == 0 && S_ISREG(st.st_mode);
    const bool written = result == -2 && present;
    std::printf("picture %s type %d scale %d: %s\n", img_fName, type, type == 9 ? 1 : img_scale,
                written ? "written" : "not written");
    finish(written ? 0 : 1);
}

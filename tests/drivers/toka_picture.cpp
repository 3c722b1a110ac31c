// toka-picture IN OUT TYPE [SCALE [SMOOTHING]] (under an X server), run by
// `toka-driver picture` with the same words: reads IN as the shell does, shows it in TOKA's graphics window at the
// default view and writes OUT through the export the Image command runs
// (TYPE: the picture type 0 BMP .. 8 TIFF, 9 vector EPS; SCALE tiles per
// side and SMOOTHING 1 to 10, as the Export Graphics dialog offers them).
// Exits 0 only when the picture was written.
#include <GL/freeglut.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "driver_commands.h"
#include "shell_services.h"
#include "frame_drawing.h"
#include "graphics_window.h"
#include "model_globals.h"
#include "mouse_tools.h"
#include "output_file.h"
#include "output_guard.h"
#include "picture_export.h"
#include "picture_run.h"
#include "rebuild_pipeline.h"
#include "view_state.h"
#include "viewer_startup.h"

namespace {

// Runs the window's events until `done` holds or about `ms` milliseconds
// have passed.
template <class F> bool pump_until(F done, int ms)
{
    for (int t = 0; t < ms; t += 5) {
        glutMainLoopEvent();
        if (done()) return true;
        glutMainLoopEvent();
        struct timespec nap = {0, 5000000};
        nanosleep(&nap, nullptr);
    }
    return done();
}

int picture_cmd(int argc, char **argv)
{
    int type = -1, scale = 1, smoothing = 1;
    if (argc < 4 || argc > 6 || !number_in(argv[3], 0, 9, type) ||
        (argc > 4 && !number_in(argv[4], 1, 10, scale)) || (argc > 5 && !number_in(argv[5], 1, 10, smoothing))) {
        std::fprintf(stderr, "picture needs IN OUT TYPE [SCALE [SMOOTHING]]: TYPE 0 to 9, SCALE and SMOOTHING 1 to 10\n");
        return 2;
    }
    if (std::strlen(argv[2]) >= sizeof img_fName) {
        std::fprintf(stderr, "the picture name is longer than %zu characters\n", sizeof img_fName - 1);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The input and the files read at the start, before the window opens;
    // the files the read opens, once it is done.
    note_input(argv[1]);
    if (output_refused(argv[2])) return 1;
    int glut_argc = 1;
    char *glut_argv[] = {argv[0], nullptr};
    prepare_graphics_memory();
    glutInit(&glut_argc, glut_argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    open_graphics_window();
    if (!pump_until([] { return tw > 0 && th > 0; }, 5000)) {
        std::printf("The graphics window was never shown\n");
        finish(1);
    }

    // As the shell shows a structure it has read.
    if (!open_structure(argv[1], nullptr)) finish(1);
    if (fileID == 0) new_TOKA = 1;
    glutSetWindow(main_window);
    start_TOKA = 1;
    qarvel_TB_init();
    load_data(2);
    set_lights();
    if (!structure_built(argv[1])) finish(1);
    pump_until([] { return false; }, 100);  // the first frames, as a user sees them

    // As Export Graphics' Save and the timer ask for it.
    if (output_refused(argv[2])) finish(1);
    std::snprintf(img_fName, sizeof img_fName, "%s", argv[2]);
    img_format = type;
    img_scale = scale;
    img_smoothing = smoothing;
    chk_image_ID = 0;
    run_img_export = 1;
    glutSetWindow(main_window);
    glutPostRedisplay();
    if (!pump_until([] { return run_img_export == 0; }, 600000)) {
        std::printf("The export did not run\n");
        finish(1);
    }
    // Only looked at: a name refused as a named pipe is not opened.
    struct stat st {};
    const bool present = stat(img_fName, &st) == 0 && S_ISREG(st.st_mode);
    std::printf("picture %s type %d scale %d smoothing %d: %s\n", img_fName, type, img_scale, img_smoothing,
                chk_image_ID == -2 && present ? "written" : "not written");
    finish(chk_image_ID == -2 && present ? 0 : 1);
}

}  // namespace

int main(int argc, char **argv)
{
    // As toka-driver starts.
    fortran_io::ignore_file_size_signal();
    init_program_setting();
    return picture_cmd(argc, argv);
}

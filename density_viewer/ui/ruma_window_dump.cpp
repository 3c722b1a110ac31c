// Raster pictures of RUMA's three windows by the tiled dump both viewers
// share, and the step of the graphics window's display that runs a pending
// export.
#include <GL/freeglut.h>

#include <cstdio>

#include "density_lists.h"
#include "density_settings.h"
#include "feedback_capture.h"
#include "raster_dump.h"
#include "ruma_picture_export.h"
#include "ruma_shell.h"
#include "view_handlers.h"

int img_scale = 1;
int img_smoothing = 1;

namespace {

// The picture's perspective reaches to 100, farther than the screen's 15;
// the parallel box is the screen's.
void picture_projection() { view_set_projection(100.0f); }

// Tiles of a map window: its drawing area is the whole window, its
// projection the one its reshape set.
int dump_map_window(int window, const float *background, void (*draw)())
{
    if (window == -1) {
        std::printf("The map window is closed: no picture was written\n");
        return -1;
    }
    glutSetWindow(window);
    int x = 0, y = 0, w = 0, h = 0;
    GLUI_Master.get_viewport_area(&x, &y, &w, &h);
    std::printf("\n");
    RasterDump job{0, 0, w, h, img_scale, img_smoothing, nullptr, draw,
                   {background[0], background[1], background[2]}};
    const int r = dump_raster_picture(job, img_format, img_fName);
    img_scale = job.scale;
    // The window shows its own scene again on its next display.
    glutPostRedisplay();
    glutSetWindow(main_window);
    run_img_export = 0;
    if (r == 0) std::printf("OK!!!\n");
    return r;
}

}  // namespace

int RUMA_window_dump()
{
    glutSetWindow(main_window);
    RasterDump job{tx, ty, tw, th, img_scale, img_smoothing, picture_projection, RUMA_RenderScene,
                   {BKCL[0], BKCL[1], BKCL[2]}};
    const int r = dump_raster_picture(job, img_format, img_fName);
    img_scale = job.scale;  // a scale the viewport could not hold stays lowered
    run_img_export = 0;
    if (r == 0) std::printf("OK!!!\n");
    return r;
}

int RUMA_2Dwindow_dump() { return dump_map_window(window_2D_ID, BKCL2D, D2D_RenderScene); }

int RUMA_3Dwindow_dump() { return dump_map_window(window_3D_ID, BKCL3D, D3D_RenderScene); }

int ruma_picture_export()
{
    int result = VECTOR_EPS_NOT_WRITTEN;
    if (img_format == 9) {
        result = out_EPS();
    } else if (img_format >= 0 && img_format <= 8) {
        int r = -1;
        switch (img_exp_from) {
        case 0: r = RUMA_window_dump(); break;
        case 1: r = RUMA_2Dwindow_dump(); break;
        case 2: r = RUMA_3Dwindow_dump(); break;
        default: std::printf("No window to export: nothing was written\n"); break;
        }
        // A dump that could not run (no temporary file) is not tried again
        // on every frame: the request ends and the box says it failed.
        result = r == 0 ? -2 : VECTOR_EPS_NOT_WRITTEN;
    } else {
        std::printf("No picture type for %s: nothing was written\n", img_fName);
    }
    run_img_export = 0;
    chk_image_ID = result;
    // The screen's projection again for the frame that follows.
    glutSetWindow(main_window);
    glViewport(tx, ty, tw, th);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view_set_projection(RUMA_FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    return result;
}

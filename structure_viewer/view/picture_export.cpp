// Raster and vector picture export of the graphics window.
#include "picture_export.h"

#include <GL/gl.h>

#include <cstdio>

#include "display_lists.h"
#include "frame_drawing.h"
#include "raster_dump.h"
#include "scene_settings.h"
#include "vector_eps.h"
#include "view_handlers.h"
#include "view_state.h"

// Runs a pending picture export, choosing by img_format between the vector writer and the tiled
// raster dump, both of which draw through picture_export_render. The raster path puts the export
// tessellation into the shared settings, rebuilds the display lists, dumps, then restores the
// settings and rebuilds again, so that the window's next frame uses its own tessellation.
int img_scale = 1;
int img_smoothing = 1;
void (*picture_export_render)() = qarvel_RenderScene;

int qarvel_window_dump1()
{
    const int keep[4] = {atoms_stack, atoms_slice, bonds_stack, bonds_slice};
    atoms_stack = out_atoms_stack;
    atoms_slice = out_atoms_slice;
    bonds_stack = out_bonds_stack;
    bonds_slice = out_bonds_slice;
    set_display_List();
    RasterDump job{tx, ty, tw, th, img_scale, img_smoothing, set_projection, picture_export_render,
                   {BKCL[0], BKCL[1], BKCL[2]}};
    const int r = dump_raster_picture(job, img_format, img_fName);
    img_scale = job.scale;  // a scale the viewport could not hold stays lowered
    atoms_stack = keep[0];
    atoms_slice = keep[1];
    bonds_stack = keep[2];
    bonds_slice = keep[3];
    set_display_List();
    run_img_export = 0;
    if (r == 0) std::printf("OK!!!\n");
    return r;
}

int qarvel_picture_export()
{
    int result = -4;
    if (img_format == 9) {
        result = vector_eps_export(picture_export_render);
    } else if (img_format >= 0 && img_format <= 8) {
        // Both failures of the dump, -1 and -2, become -4 here, because -2 means written in
        // chk_image_ID.
        result = qarvel_window_dump1() == 0 ? -2 : -4;
    } else {
        std::printf("No picture type for %s: nothing was written\n", img_fName);
    }
    run_img_export = 0;
    chk_image_ID = result;
    return result;
}

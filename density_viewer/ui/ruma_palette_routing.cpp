/*
 * Carries a colour between the palette window and the dialog that asked for it. request_palette
 * notes the target in color_dialog_ID and opens the palette; the timer calls set_colors_by_palette
 * until the palette has closed, and route_colour then hands the colour to that dialog and, for an
 * open dialog that edits settings live, on to the settings.
 */
#include "ruma_palette_routing.h"

#include <GL/freeglut.h>

#include "density_lists.h"
#include "density_services.h"
#include "density_settings.h"
#include "palette_window.h"
#include "ruma_dialog_colours.h"
#include "ruma_general_dialog.h"
#include "ruma_model_dialog.h"
#include "ruma_shell.h"
#include "unit_cell_dialog.h"

namespace {

// A window ID of -1 means the map window is not open. Posting works on the current window, so
// main_window is made current again afterwards.
void redisplay_map_window(int window)
{
    if (window == -1) return;
    glutSetWindow(window);
    glutPostRedisplay();
    glutSetWindow(main_window);
}

// Delivers a confirmed colour to its target.
void route_colour(int target, float *rgb)
{
    switch (target) {
    case 101:
        set_general_colors(rgb);
        if (general_dialog_ID == 0) break;
        get_general_backgrounds(BKCL, BKCL2D, BKCL3D);
        create_Axis_List();
        redisplay_map_window(window_2D_ID);
        redisplay_map_window(window_3D_ID);
        break;
    case 102:
        set_isosurface_colors(rgb);
        // The material takes the colour whether or not "Preview" is checked.
        if (isosurface_dialog_ID != 0)
            get_isosurface_material_param(mat_ambient, mat_diffuse, mat_specular, mat_emission, mat_shininess);
        break;
    case 103:
        set_ucell_colors(rgb);
        if (unitcell_dialog_ID == 0) break;
        get_ucell_colors(unit_cell_color);
        create_cell_list();
        break;
    case 104: set_model_atom_colors(rgb); break;
    case 105: set_model_bond_colors(rgb); break;
    case 106: set_contour_colors(rgb); break;
    case 107: set_proj_colors(rgb); break;
    default: break;
    }
}

}  // namespace

void set_colors_by_palette()
{
    if (get_palette_ID() != 0) return;
    float rgb[3];
    GetPaletteRGB(rgb);
    route_colour(color_dialog_ID, rgb);
    color_dialog_ID = 0;
}

void request_palette(int target, float *rgb, int slot)
{
    // With a palette already in use, the caller's own colour goes straight back to its target and
    // the pending request keeps color_dialog_ID.
    if (color_dialog_ID != 0 && palette_window_open()) {
        route_colour(target, rgb);
        return;
    }
    InitPaletteDialog(rgb);
    color_dialog_ID = target;
    glutSetWindow(main_window);
    OpenPaletteWindow(main_window, dwp[slot], dwp[NUM_DIALOG_SLOTS + slot]);
}

// RUMA's display lists and the appliers that rebuild them.
//
// How the window uses this (density_viewer/ui):
//  - after a successful read, open_file calls load_data(1): it recomputes
//    the geometry (surface_geometry.h), empties lists 1..12 and compiles
//    lists 12 (axes), 1 (box, through the shell's create_cell_list), 2
//    (surface) and 3..8 (cut faces); the graphics window must be current.
//    A surface that could not be built whole leaves every list as it was
//    and opens the message box (code 4) with the reason.
//  - the display callback only calls lists: 1..12 per repeated cell, 13 (the
//    model) in the first cell when show_model is 1.
//  - the "Surface type" radio and the preferences applier call
//    set_display_list(); a background change calls create_Axis_List().
//  - RUMA_Idle calls the appliers below on every tick while their flag is
//    not 0; they act on their own codes only.
//  - the 2-D map and bird's-eye windows: set_2D_projection_properties(show)
//    and set_3D_projection_properties(show) open, close and rebuild them;
//    their display callbacks (the shell's) call lists 1..5 and 1 of their
//    own contexts, placed with map_corner/map_centre/map_edge_* and
//    bird_centre/bird_scale of density_maps.h.
#pragma once

#include <cstddef>

#include "density_maps.h"
#include "model_overlay.h"
#include "surface_geometry.h"

// List numbers of the graphics window.
enum {
    LIST_BOX = 1, LIST_SURFACE = 2, LIST_FACE0 = 3, LIST_PLANE0 = 9, LIST_AXES = 12, LIST_MODEL = 13
};

// ---- graphics window ----
void load_data(int unused);
// Compiles lists 12, 1, 2 and 3..8 from the geometry shown, when the GL
// library can have the memory they take beside the lists it holds; else
// nothing is compiled and the message box (code 4) names memory.
void set_display_list();
// What the GL library may take to compile the lists numbered first..last
// that hold geometry (2 the surface, 3..8 the cut faces, 9..11 the slices),
// from the geometry they are compiled from, and to go on drawing them.
std::size_t display_lists_bytes(int first = LIST_SURFACE, int last = LIST_PLANE0 + 2);
// Whether the address space holds display_lists_bytes(first, last) beside
// all it holds now. Asked before those lists are compiled: a GL library
// short of memory while compiling ends the program. False prints the block
// naming memory (surface_failure_text): "display lists of the slice" when
// only slices are asked for, else "display lists of the surface".
bool display_lists_fit(int first = LIST_SURFACE, int last = LIST_PLANE0 + 2);
// Bytes those lists may take in the GL library (0: what the address space
// gives); more behaves as memory running out (lowered by the tests).
inline std::size_t display_list_memory_limit = 0;
void create_3D_list();
void create_slice_list(int face);
void create_plane_list(int s);
void create_Axis_List();
void create_Atom_list();
// Empties lists first..last (compiled empty).
void clear_lists(int first, int last);

// ---- appliers called by RUMA_Idle ----
void set_isosurface_properties();
void set_slice_properties();
void set_unitcell_properties();
void set_model_properties();
void set_model_structure_properties();
void set_projection_properties();
void set_contour_properties();
void set_proj_dialog_id(int code);

// ---- 2-D map and bird's-eye windows ----
extern int window_2D_ID, window_3D_ID;
extern int win2D_w, win2D_h, win3D_w, win3D_h;
extern short Pal2D[100][6], Pal3D[100][6];
void set_2D_projection_properties(int show);
void set_3D_projection_properties(int show);
int open2Dwindow(int parent);
int open3Dwindow(int parent);
void draw_H00_Cell(int plane, int cell_repeat, const float rgb[3], float width);
void D2D_fill_H00_Cell(int plane, int cell_repeat, int palette_mode, float scale);
void D2D_Color_Bar(int palette_mode, const float rgb[3], float width);
void D2D_fill_Grid(int plane, int cell_repeat, const float rgb[3]);
void map_H00_Contour(int plane, int cell_repeat, int mode, float step, const float cmax[2], const float cmin[2],
                     const int nstp[2], const float rgb[3], float width);
void D3D_fill_H00_Cell(int plane, int palette_mode, const float rgb[3], float height_scale, float range_scale,
                       float width);
void set_palette(const short src[600]);
void set_3Dpalette(const short src[600]);
// Colour of palette row r in a palette mode (0 rainbow, 1 inverse, 2 grey).
void palette_colour(const short pal[100][6], int row, int mode, float rgb[3]);

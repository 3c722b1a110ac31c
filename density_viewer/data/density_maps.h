// RUMA's 2-D maps: a plane of the density grid (a projection along a cell
// axis, or a general lattice plane sampled by trilinear interpolation), its
// contour levels and contour segments, and the bird's-eye map. No GL here:
// lists/density_lists.h draws them.
#pragma once

#include <functional>

// ---- settings of the 2D Projection and Contour Lines dialogs ----
extern int prj_plane;          // 0 (100), 1 (010), 2 (001), 3 general
extern int prj_hkl[3];
extern float prj_project[2];   // From, To along the summed axis (fractions 0..1)
extern int prj_show_2D, prj_show_3D, prj_cont_show, cont_show_only;
extern int cont_stype;         // 0 normal, 1 exponent
extern float conMAX[2], conMIN[2];
extern float cont_step;
extern int cont_NSTP[2];
extern int prj_cell, prj_pal, prj_grid;
extern float prj_RGB[3], prj_width, prj_seclev_scale, prj_3Dlev_scale;
extern float cont_RGB[3], cont_width;

// ---- the map (one instance) ----
struct PlaneMap {
    float *den = nullptr;      // (nx+1)*(ny+1) values, first axis fastest
    int nx = 0, ny = 0;        // cells along the two map axes
    float max = 0, min = 0;
    float scale = 0;           // drawing scale, Å
    float sec_X = 0, sec_Y = 0, sec_XY = 0, sec_max = 0, sec_cosphi = 0, sec_phi = 0;
    int sec_npix = 0;
    bool general = false;      // a general-plane section (else a face-parallel map)
    float O[3] = {0, 0, 0}, X[3] = {0, 0, 0}, Y[3] = {0, 0, 0};  // frame of a general plane
    ~PlaneMap();
    float at(int p, int q) const { return den[p + q * (nx + 1)]; }
};
extern PlaneMap map2D;     // the 2-D map window's map
extern PlaneMap map3D;     // the bird's-eye window's map
extern char map_range_text[128];
extern int old_hkl[3];

// Face-parallel map: the sum over the layers From..To of the summed axis,
// the periodic repeat of layer 0 not counted again. 0, or -1 when memory is
// short.
int map_H00_Cell(int plane, const float range[2], PlaneMap &map = map2D);
// General-plane map (may negate the indices in place); 0, -1 when memory is
// short, -2 when fewer than two indices are non-zero (no frame; the map is
// left as it was).
int map_HKL_Cell(int hkl[3], PlaneMap &map = map2D, bool report = true);
// The map of the selected plane kind.
int compute_selected_map(PlaneMap &map = map2D, bool report = true);
void set_contour_levels();

// Side lengths and angle of the map axes (Å, radians), and the map scale.
void map_frame(int plane, const PlaneMap &map, float &L1, float &L2, float &theta);
// Map frame position of map point (p, q) in Å.
void map_position(const PlaneMap &map, float L1, float L2, float theta, float p, float q, float &x, float &y);

// ---- contour tracing ----
extern float ContLine[4][4];
extern int nContLine;
int contour_sign(double d);
int conrec(const float z[4], const float xy[4][2], double level);
// Every segment of the contour levels of the current settings over a map,
// in the map's Å frame, with its drawn flag (negative levels are dashed:
// every second segment is drawn). Calls `emit(x1, y1, x2, y2, drawn)`.
using ContourEmit = std::function<void(float x1, float y1, float x2, float y2, bool drawn)>;
void trace_contours(const PlaneMap &map, int plane, int mode, float step, const float cmax[2],
                    const float cmin[2], const int nstp[2], const ContourEmit &emit);
// The levels the settings give (mode 0: min + k*step while <= max; mode 1:
// C*X^k), at most `cap` of them; their count.
int contour_levels(int mode, float step, const float cmax[2], const float cmin[2], const int nstp[2],
                   double *levels, int cap);

// ---- placement of the drawn map ----
extern int map_cells;
extern float map_corner[4][2];
extern float map_centre[2];
extern float map_edge_a[2], map_edge_b[2];
extern float bird_centre[3];
extern float bird_scale;
// Where the two 400 x 400 map windows open on a screen of screen_w x
// screen_h pixels: the 2-D map at (400, 50) and the bird's-eye view to its
// right, or, where the screen is too narrow, both moved left; on a screen
// too narrow for two the bird's-eye view goes below the map; each stays on
// the screen (on a screen too small for both, they must overlap). A size of
// 0 or less is taken as unknown, with room for the first layout.
void map_window_places(int screen_w, int screen_h, int map_xy[2], int bird_xy[2]);
// The drawing scale (Å) of a map of the plane kind: max_P for a
// face-parallel plane, the longer frame side of a general one (1 for an
// empty frame).
float map_drawing_scale(int plane, const PlaneMap &map);
// The outline corners and centre of the 2-D map for the cell repeat setting.
void set_map_frame(int plane, int cell_repeat);
// The bird's-eye surface's centre and scale for the map map3D: the middle of
// its samples in the plane, half the height scale up when no value is
// negative.
void set_bird_frame(int plane, float height_scale);
// Palette row of a bird's-eye value t in -1..1 (negative rows wrap to the top).
int bird_palette_row(double t);

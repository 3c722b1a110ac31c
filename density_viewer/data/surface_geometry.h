// RUMA's surface geometry: everything the density viewer derives from the
// loaded grid before anything is drawn. No GL here: the display lists
// (density_viewer/data/lists/) read these results, and headless programs
// and tests compute them without a display.
//
// Frame of every piece of geometry (surfaces, cut faces, slices, box, atom
// spheres): a grid position p along an axis of N divisions lies at the
// fraction p/N of the cell, so grid point 0 sits on the cell origin and grid
// point N on the far corner, where the atoms of the structure overlay sit
// too. `cell_matrix` takes fractions to Cartesian Å; the drawing divides by
// `max_P`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objvector.h"
#include "surface_array.h"

// ---- the isosurface ----
// An indexed triangle mesh: vertices are shared between the triangles of
// neighbouring grid cells (each grid edge is interpolated once).
struct IsoMesh {
    SurfaceArray<float> xyz;            // vertex positions, Cartesian Å, 3 per vertex
    SurfaceArray<float> t;              // colour value 0..1 per triangle (coloured surface), else 0
    SurfaceArray<std::uint32_t> tri;    // 3 vertex indices per triangle
    SurfaceArray<float> normal;         // unit normal per triangle, 3 per triangle
    SurfaceArray<char> sign;            // '+' or '-' per triangle (the surface it belongs to)

    std::size_t vertices() const { return xyz.size() / 3; }
    std::size_t triangles() const { return tri.size() / 3; }
    // Empties the mesh and keeps its memory for the next surface.
    void reset();
    // Returns the memory of arrays that hold much less than they could.
    void trim();
    // Empties the mesh and returns its memory.
    void clear();
};
extern IsoMesh ISO;

// Vertex count of the isosurface as three per triangle (0: no surface;
// -1: the rebuild failed, see rebuild_surface_geometry).
extern int TOTAL_T;
extern int TOTAL_S[6];             // polygons per cut face (0 after a failed rebuild)
extern int TOTAL_P[3];             // polygons per lattice-plane slice
extern float cell_matrix[3][3];    // fractions -> Cartesian Å, X = M f
// Why the last rebuild or slice failed, as its console block says it
// ("Number of triangle vertices out of range", "Insufficient memory for the
// cut faces"); "" when it did not fail. For the message box.
extern char surface_failure_text[128];

// Limit on the vertices of the triangle soup and on polygons per face.
constexpr long long MAX_SURFACE_ITEMS = 1073741823;
// The vertex limit the isosurface is built against (three per triangle):
// MAX_SURFACE_ITEMS, lowered by the tests to reach it on a small grid.
inline long long surface_vertex_limit = MAX_SURFACE_ITEMS;
// Bytes of polygon records one cut face or slice may hold (0: as many as
// memory gives): reaching it behaves as memory running out (lowered by the
// tests to reach that on a small grid).
inline std::size_t polygon_memory_limit = 0;

// Fills M from a, b, c, alpha, beta, gamma (degrees).
void make_cell_matrix(const float cell[6], float M[3][3]);

// The isosurface of `density` (dims NPIX+1) at +level (mode 0: of the
// absolute values, one surface whose triangles carry the sign of their
// cell; mode 1: two surfaces, +level of the positive values marked '+' and
// -level of the negative values marked '-'), over the cells x0..x1-1,
// y0..y1-1, z0..z1-1 shifted by the origin shift (fractions); indices wrap
// periodically for any shift. Sets cell_matrix from `cell`, replaces ISO,
// prints the triangle count and returns the soup vertex count (3 per
// triangle), or -1 after an overflow or when memory runs out (with the limit
// block on standard output).
int shape(const float *cell, const float *density, const float *origin, float level, const int *npix,
          int x0, int y0, int z0, int x1, int y1, int z1, int mode);

// The isosurface of the whole cell (the density's values as they are, one
// surface, every triangle '+') coloured by a second grid: `path` is read
// with the reader of its format (0 cube, 1 MacMolPlt, 2 DV-Xa, 3 VASP,
// 4 XSF, 5 *ed), its divisions must equal the density's, and every triangle
// of a cell takes the second grid's value at the cell's lower corner, turned
// into 0..1 by surface_colour over the range of the values at the cells that
// have triangles. -2 when the second grid cannot be read or does not match
// (the reason printed; ISO is left empty), else as shape.
int shape1(const float *cell, const float *density, const float *origin, float level, const int *npix,
           int format, const char *path, float scale);

// The colour value 0..1 of `value` on the coloured isosurface, whose colours
// run from `min` up to max * scale: (value - min) / (max * scale - min),
// 1 from 0.9999 up and 0 under 0.0001. So a scale below 1 saturates the
// upper part of the range, and where max * scale lies below the minimum
// every value gives 0. Where max * scale equals the minimum the quotient has
// no value and its limit is taken: 1 above the minimum, 0 at it. A value
// that is not a number gives 0.
float surface_colour(double value, double min, double max, float scale);

// Where `value` lies in a colour range from `min` to the scaled top
// min + scale * (max - min), as 0..1 (the fill of the 2-D map): the minimum
// gives 0, the top and anything above it 1, so a scale below 1 saturates the
// upper part of the range and one above 1 uses only its lower part. A scale
// of 0 counts as the smallest positive one (every value above the minimum
// saturates); a range of one value cannot be spread and gives 0.
float colour_fraction(double value, double min, double max, float scale);

// One grid cell handed to the triangulation: corner positions (grid units)
// and values, corners numbered as (dx, dy, dz) = (0,0,0) (1,0,0) (1,1,0)
// (0,1,0) (0,0,1) (1,0,1) (1,1,1) (0,1,1).
struct GridCell {
    float p[8][3];
    float val[8];
};
struct Triangle {
    float p[3][3];
};
constexpr int MAX_CELL_TRIANGLES = 10;
// Marching cubes of one cell; returns the triangles (at most
// MAX_CELL_TRIANGLES) in table order.
int polygonise_cube(const GridCell &cell, double level, Triangle *tris);
// The level crossing on the edge p1 (value v1) to p2 (value v2).
void interpolate_vertex(double level, const float p1[3], const float p2[3], float v1, float v2,
                        float out[3]);
// Triangle-table row of a case (bit k set when corner k is below the level):
// three edge numbers per triangle, ended by -1. Edges join corners 0-1, 1-2,
// 2-3, 3-0, 4-5, 5-6, 6-7, 7-4, 0-4, 1-5, 2-6, 3-7.
const signed char *marching_cube_triangles(int cubeindex);

// ---- cut faces and slices ----
// One filled polygon of a cut face or a slice.
struct MSLICES {
    short vertex_count;
    short palette_index[12];   // per vertex, palette row 0..99
    float vertex[12][3];       // per vertex, Cartesian Å
};
constexpr int MSLICES_MAX_VERTICES = 12;
extern objVector<MSLICES> slice[6];   // faces x0, y0, z0, x1, y1, z1
extern objVector<MSLICES> plane[3];   // lattice-plane slices 0..2

struct GridSquare {
    float p[4][3];
    float val[4];
};
struct SquarePolygons {
    int vertices_per_polygon = 0;
    short palette[2][5];
    float p[2][5][3];
};
// Marching squares of one square, filling the region at or above the level.
int polygonise_square(const GridSquare &sq, double level, float factor, float vmin, float vmax,
                      SquarePolygons &out);
// Palette row 0..99 of value v: 99*min(1, v/((vmax-vmin)*factor)); 0 when the
// range is empty or v is not a number.
int palette_row(double v, float factor, float vmin, float vmax);

// Face `face` (0..5) of the drawing range into slice[face]; polygon count or -1.
int section(int face, const float *density, const float *origin, float level, float factor, const int *npix,
            int x0, int y0, int z0, int x1, int y1, int z1, float vmin, float vmax, int sign_class);

// ---- cell frame (scene scale) ----
extern double ortho_M[3][3];
extern float ortho_cCell[3];
extern float max_P;
extern float uCell[8][3];
extern float uAxis[3][3];
extern float origin[3];
extern float uCello[8][3];     // corners of the drawn box, Cartesian Å
extern float uTranso[3][3];    // edge vectors of the drawn box, one per axis
void set_orthoMatrix();
void set_Ortho_ABC();
// origin[i] = -numBox[i]*ortho_cCell[i]/(2*max_P)
void set_isosurface_origin();

// ---- the rebuild ----
// Steps of the rebuild that need no display: frame, isosurface (plain or
// coloured, see textureID), cut faces, box corners and edges, origin. The GL
// rebuild load_data (lists/density_lists.h) calls it before it empties and
// compiles the lists. Returns TOTAL_T (0 for a surface of no triangles, whose
// faces, box and origin are built all the same): -1 when a part of the surface could
// not be built (the isosurface or any cut face, past a limit or out of
// memory; the reason in surface_failure_text). A failed rebuild keeps no
// part of the new surface (ISO and the faces are emptied, their memory given
// back, TOTAL_S all 0) and leaves the frame of the scene (ortho_M,
// ortho_cCell, max_P, uCell, uAxis, origin, uCello, uTranso) as it was, so
// that the picture shown before still fits it; the settings it was built from
// (OBJLEV, SECLEV, iso_pm_parm, ORIGIN, range, textureID, t_scale) go back to
// those of that picture too, when it is one of the data set loaded.
// `drawable` (null: none), asked once the geometry is built and before it is
// kept, says whether it can be drawn: false (the reason in
// surface_failure_text) fails the rebuild as above.
int rebuild_surface_geometry(bool (*drawable)() = nullptr);
// A new data set was read: the picture shown is not one of its surfaces, and
// a surface of it that fails keeps the settings it was asked with.
void forget_shown_surface();
// Whether the frame of the scene (cell box, edges, origin) is that of the
// grid loaded: false from the load of a grid until a rebuild of it
// succeeds, so after its first surface failed.
bool frame_is_of_this_grid();

// Colouring-grid settings of the rebuild.
extern int textureID;          // 1: colour the isosurface by the second grid
extern char tex_fName[512];    // its path
extern int tfileID;            // its format 0..5
extern float t_scale;          // scale of the colour range
extern int tstartID;           // 1 once a colouring file was chosen and opened

// ---- lattice-plane slices ----
extern short c_index_hkl[3];
extern float c_position_hkl;
extern int index_c_type;       // 0 (h00), 1 (0k0), 2 (00l), 3 general
extern int index_type[3];      // 0 general, 1 (h00), 2 (0k0), 3 (00l)
extern int hkl_mode;
extern float hkl_o_axis[3][3];
extern float Normal[3];
extern float Origin[3];
// Kind of a plane: 0, 1, 2 the axis of a face-parallel plane, 3 general.
int plane_axis_kind(const short hkl[3]);
// The slice of a general plane into plane[s]; polygon count, or -1 for
// (0 0 0), which has no plane (the slot is emptied).
int make_plane(int s, const short *hkl, const float *density, float level, float factor, float position,
               const int *npix, float vmin, float vmax);
// The slice of a plane parallel to a cell face; polygon count or -1 after an
// overflow (the slot is then emptied).
int make_shortcut_plane(int s, int axis, const float *density, const float *origin, float level, float factor,
                        float position, const int *npix, float vmin, float vmax);

// ---- measures (for reports and checks) ----
// Area (Å²) of the triangles of one sign ('+', '-', or 0 for all).
double mesh_area(const IsoMesh &mesh, char sign = 0);
// Volume (Å³) the triangles of one sign enclose, by the divergence theorem
// (normals point toward lower values, so a closed surface around a maximum
// gives a positive volume).
double mesh_volume(const IsoMesh &mesh, char sign);
// Summed area (Å²) of the polygons of a face or slice list.
double polygons_area(const objVector<MSLICES> &list, int count);

// The shared-vertex marching-cubes sweep behind shape and shape1 (internal
// to the surface code).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "worker_threads.h"

#include "surface_geometry.h"

// A vertex on a grid edge is put onto an end whose value lies within this
// tolerance of the level, or onto the first end when the two values lie
// within it of each other: kSnapTolerance times the larger magnitude of the
// edge's two values, relative to them so that a surface does not depend on
// the unit of the density.
constexpr double kSnapTolerance = 1e-5;
inline double snap_tolerance(double v1, double v2) { return kSnapTolerance * std::fmax(std::fabs(v1), std::fabs(v2)); }

// Grid index of position p along an axis of n divisions: p itself within
// 0..n, else reduced modulo n (periodic, any p).
long long wrap_index(long long p, int n);
// The limit block "Number of WHAT out of range" between two rule lines.
void print_limit_block(const char *what);
// The block of a part of the surface ("isosurface", "cut faces", "slice")
// whose memory ran out: "Insufficient memory for the PART".
void print_memory_block(const char *part);
// The limit block of an isosurface with more vertices than its numbers hold.
void print_vertex_limit_block();
// Grid steps of an origin shift (fraction of the cell) along an axis of n divisions.
int origin_steps(float shift, int n);

// Grid position (grid units) to Cartesian Å through cell_matrix (p/N per axis).
void grid_to_cartesian(const double g[3], const int *npix, float out[3]);
// Marching squares over the grid plane fixed_axis = fixed_pos, squares with
// lower corners lo..hi-1 on the two other axes (indices wrap), into `list`.
// value_rule: 0 |v|, 1 max(v, 0), 2 max(-v, 0). Polygon count, or -1 past
// the polygon limit or when memory runs out (the block printed, naming
// `part` for memory).
int march_squares(objVector<MSLICES> &list, int fixed_axis, long long fixed_pos, const long long lo[3],
                  const long long hi[3], const float *density, const int *npix, float level, float factor,
                  float vmin, float vmax, int value_rule, const char *part);
void print_polygon_limit_block();
// A new polygon record, held by `list`, for the caller to fill in;
// std::bad_alloc (nothing added) when memory runs out, the list would pass
// polygon_memory_limit, or its next block of records would take the address
// space kept in reserve (address_space.h).
MSLICES &add_polygon_record(objVector<MSLICES> &list);

// Runs the sweep into ISO (mode and colour as IsoBuilder::run): the triangle
// count the table gave, or -1 after the vertex limit or when memory ran out
// (the limit block printed). With `colour_range`, the build's colour_min and
// colour_max go there.
long long build_into_iso(const float *density, const int *npix, float level, const int start[3], const int count[3],
                         const int shift[3], int mode, const float *colour, float *colour_range = nullptr);

// The colour range of a coloured surface before any cell is taken in: the
// minimum starts above every value, the maximum below.
constexpr float kNoColour = std::numeric_limits<float>::infinity();

// The shared-vertex sweep over a drawing range. The range is cut into slabs
// of z layers that worker threads build at once; the mesh is the same for
// every thread count, one thread building the whole range as one slab.
class IsoBuilder {
public:
    // start: lower corner of the first cell, count: grid points per axis
    // (cells + 1), shift: origin shift in grid steps, M: cell_matrix.
    IsoBuilder(const float *density, const int *npix, float level, const int start[3], const int count[3],
               const int shift[3], const float M[3][3], IsoMesh &mesh);
    // Mode 0 one surface of |v|, 1 two signed surfaces, 3 one surface of
    // the values as they are. With `colour` (a grid of the density's
    // layout) every triangle of a cell takes the colour of the cell's lower
    // corner as it is (mesh.t, one per triangle). Replaces the mesh; 0, or
    // -1 after the vertex limit. A threaded build that runs out of memory is
    // done again on one thread; std::bad_alloc leaves only when that one
    // runs out too.
    int run(int mode, const float *colour, int threads);
    bool empty() const;
    long long triangle_count = 0;   // all triangles the table gave, degenerate ones included
    int slabs = 0;                  // slabs the last run built (1: the whole range on one thread)
    // With `colour`: the smallest and largest colour at the lower corners of
    // the cells the table gave triangles (dropped ones too); kNoColour and
    // -kNoColour when there are none.
    float colour_min = kNoColour, colour_max = -kNoColour;

private:
    // The build on `threads` threads (1: the whole range as one slab).
    int build(int mode, const float *colour, int threads);

    const float *density_;
    float level_;
    IsoMesh &mesh_;
    int npix_[3], start_[3], count_[3], shift_[3];
    float m_[3][3];
};

// Changing the resolution of the loaded density grid: refinement by a
// periodic cubic Catmull-Rom spline, one axis after the other, and
// coarsening that keeps every n-th point. Both replace DELC and NPIX
// (density_grid.h) in place, only once the new grid is complete; nothing
// derived from the grid is rebuilt here.
#pragma once

#include <cstddef>

// Doubling steps of the Isosurfaces dialog's "More" that are outstanding
// ("Less" takes one back). 0 at start and after every load.
extern int total_resolution_increase;
// Its value when the Isosurfaces dialog was opened; Cancel returns to it.
extern int old_total_resolution_increase;

// The Catmull-Rom cubic through p0..p3 at t in [0, 1] (p1 at t = 0, p2 at
// t = 1), evaluated in extended precision and rounded to float.
float catmull_rom(float p0, float p1, float p2, float p3, float t);

// Refines one periodic line in place: `line` holds n * f + 1 values whose
// nodes sit at the multiples of f below n * f; the last value becomes a copy
// of the first and the values between are interpolated through the nodes,
// the nodes wrapping around the period of n.
void refine_periodic_line(float *line, int n, int f);

// The grid `npix` (divisions; (npix+1) points per axis, x fastest) refined
// by f into `out`, which holds (f*npix[0]+1)(f*npix[1]+1)(f*npix[2]+1)
// values (console progress: one dot per axis). Every old point keeps its
// value at f times its indices, the last point of each axis too, so
// coarsening by f gives the grid back exactly, whether its last layers
// repeat the first or hold data of their own.
void refine_grid(const float *grid, const int npix[3], int f, float *out);
// The grid coarsened by f into `out` ((npix/f + 1) points per axis).
void coarsen_grid(const float *grid, const int npix[3], int f, float *out);

// Why a refinement of `npix` by f is refused with `memory_bytes` of memory
// at hand: the new grid's point count would pass what the surface code's
// 32-bit indices hold, or the new grid and its line buffer would not fit the
// memory. The text is written to `why` (a full line); false when it fits.
bool refinement_refused(const int npix[3], int f, std::size_t memory_bytes, char *why, std::size_t size);
// The memory the system can still give (MemAvailable), in bytes.
std::size_t available_memory_bytes();

// Refines DELC and NPIX by `factor` along every axis (console progress as
// the interpolation runs). False, with a console message and the grid left
// as it was, when the step is refused or memory runs short.
bool increase_resolution(int factor);
// The same with the memory limit given (tests, benchmarks).
bool increase_resolution_within(int factor, std::size_t memory_bytes);
// Coarsens DELC and NPIX by `factor`. False, with a console message and the
// grid left as it was, when a division is not a multiple of `factor` (the
// kept points would no longer close the period) or memory runs short.
bool decrease_resolution(int factor);
// True when every division is a multiple of `factor`, so that the grid can
// be coarsened by it.
bool grid_divisible_by(const int npix[3], int factor);

// Steps the text grid readers share: opening, header lines, the check that
// the file can hold the values its counts announce, reading a run of values
// into the grid in the file's order, and the value statistics.
#pragma once

#include <cstdio>

#include "density_grid.h"
#include "number_stream.h"

struct TextFile {
    FILE *f = nullptr;
    explicit TextFile(const char *path) : f(std::fopen(path, "r")) {}
    ~TextFile()
    {
        if (f) std::fclose(f);
    }
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;
};

// Reads one line (get_line semantics, capacity cap); false when the file
// has ended before the line.
bool next_line(FILE *f, char *buf, int cap);

// Copies a title line: its first 79 characters, the line end kept when the
// line is shorter.
void take_title(DensityGrid &g, const char *line);

// Refuses point counts beyond the grid limit, and counts that the rest of the
// file cannot hold: every value takes at least one character and a
// separator. `per_point` values follow per point.
int check_room(DensityGrid &g, FILE *f, long long n0, long long n1, long long n2, long long per_point = 1);

// Reads the n0*n1*n2 values of a stored grid in file order. With
// `first_fastest` the first index runs fastest (i, then j, then k), else the
// last (k, then j, then i). `per_point` values are read per point and the
// first is kept. Fails with a message naming the point where the file ends
// or holds something that is not a number.
int read_grid_values(DensityGrid &g, NumberStream &in, int n0, int n1, int n2, bool first_fastest,
                     long long per_point = 1);

// The whole value block of a grid of n[0] x n[1] x n[2] points from the
// current position: room check, allocation (one more point per axis with
// `periodic`, whose closing layers are then built), values in file order.
int read_stored_grid(DensityGrid &g, FILE *f, const long long n[3], bool first_fastest, bool periodic = false,
                     long long per_point = 1);

// Value range and sign class of the points (i, j, k) with i < n[0], j < n[1],
// k < n[2], set in the grid. With `cube_rule` the second sign flag is "below
// 1e-5" instead of "below 0".
ValueStats take_range(DensityGrid &g, const long long n[3], bool cube_rule = false);

// The level rule followed by the minimum raised to -1000.
void level_then_clamp(DensityGrid &g, const ValueStats &s);

// Parses the numbers of a header line into out (at least `need` of them);
// -1 with a message naming `what` otherwise.
int header_numbers(DensityGrid &g, const char *line, double *out, int need, const char *what);

// Checks that a count read as a real is a whole number in 1..2^31-1.
int header_count(DensityGrid &g, double v, const char *what, long long &out);

// The cell from three axis vectors: lengths and the angles between them.
void cell_from_vectors(const double a[3], const double b[3], const double c[3], float cell[6]);

// Turns the stored points of the grid round along `axis` over all its
// dim points: point m trades places with point dim - 1 - m. For a grid of
// the points of a closed box that is the mirror of the box; for a periodic
// grid with its closing layer (dim = N + 1) it is the mirror of the period,
// point i going to (N - i) mod N, the closing layer still a copy of layer 0.
void reverse_along(DensityGrid &g, int axis);

// The grid's frame from the three vectors of its cell (rows of v, the
// vectors the stored points span): refused when they span no volume; a
// left-handed frame is mirrored along the axis that axis_frame.h chooses
// (its points turned round, its vector negated in v, a console line); then
// the cell from the vectors. `what` names the vectors in the messages.
int frame_of_axes(DensityGrid &g, double v[3][3], const char *what);

// The minimum rule of the cube and text grids: the minimum is raised to
// -1000; a minimum within 1e-4 of zero becomes 0 with the non-negative class.
void clamp_minimum_near_zero(DensityGrid &g);

constexpr double BOHR = 0.52917701;

// Shared steps of the text grid readers.
#include "text_grid_reading.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "axis_frame.h"
#include "line_reader.h"

// Shared steps that take a text density file from its header to a filled grid. Header helpers
// check lines and counts; read_stored_grid then tests the size, allocates, reads the values in
// either axis order and closes the period where needed. Range and level steps follow on the filled
// grid, and frame_of_axes can turn a left-handed grid round. Failures are reported through the
// grid's error text and a negative result, which callers pass on.
bool next_line(FILE *f, char *buf, int cap) { return get_next_line(buf, cap, f); }

void take_title(DensityGrid &g, const char *line)
{
    std::snprintf(g.title, sizeof g.title, "%s", line);
}

int check_room(DensityGrid &g, FILE *f, long long n0, long long n1, long long n2, long long per_point)
{
    if (!g.fits(n0, n1, n2)) return -1;
    const double values = static_cast<double>(n0) * n1 * n2 * per_point;
    long long left = bytes_left(f);
    // A value takes at least one digit and one separator, and the last needs no separator: 1000
    // values need 1999 bytes or more. Testing this first keeps false counts from causing a huge
    // allocation. A negative byte count skips the test.
    if (left >= 0 && 2.0 * values - 1.0 > static_cast<double>(left))
        return g.fail("The file is too short for the %.0f values its counts announce (%lld bytes left).",
                      values, left);
    return 1;
}

// Keeps the first of per_point values at each point and skips the others. The bulk paths serve one
// value per point; the rest goes value by value through the lambda.
int read_grid_values(DensityGrid &g, NumberStream &in, int n0, int n1, int n2, bool first_fastest,
                     long long per_point)
{
    float *v = g.data();
    const std::size_t s1 = static_cast<std::size_t>(g.dim[0]);
    const std::size_t s2 = s1 * static_cast<std::size_t>(g.dim[1]);
    long long point = 0;
    auto value = [&](std::size_t at) -> bool {
        if (!in.next(v[at])) return false;
        if (per_point > 1 && !in.skip(static_cast<std::size_t>(per_point - 1))) return false;
        ++point;
        return true;
    };
    auto failed = [&]() {
        // point counts finished points, so the one at fault is point + 1. A malformed token and an
        // early end give different messages.
        if (in.bad())
            return g.fail("Value %lld of the grid is not a number (\"%s\").", point + 1, in.bad_token());
        return g.fail("The file ends after %lld of its %lld grid values.", point,
                      static_cast<long long>(n0) * n1 * n2);
    };
    if (first_fastest) {
        for (int k = 0; k < n2; ++k)
            for (int j = 0; j < n1; ++j) {
                float *row = v + s1 * j + s2 * k;
                if (per_point == 1) {
                    if (in.read(row, static_cast<std::size_t>(n0)) != static_cast<std::size_t>(n0)) {
                        return in.bad() ? g.fail("A value of the grid row %d, %d is not a number (\"%s\").",
                                                 j, k, in.bad_token())
                                        : g.fail("The file ends inside the grid row %d, %d of %d x %d.", j,
                                                 k, n1, n2);
                    }
                    point += n0;
                } else {
                    for (int i = 0; i < n0; ++i)
                        if (!value(static_cast<std::size_t>(i) + s1 * j + s2 * k)) return failed();
                }
            }
    } else if (per_point == 1) {
        // The file runs with k fastest, the grid with i fastest: a slab of a
        // few i is read in file order and copied out a cache line at a time,
        // instead of one store per value a whole plane apart.
        const std::size_t plane = static_cast<std::size_t>(n1) * n2;
        // The slab aims at 2^22 floats, within 1 to 16 planes: a 200 x 200 plane would allow 104
        // and gets 16, a 1000 x 1000 plane gets 4, and a 3000 x 3000 plane still gets 1. n1 and n2
        // must not be zero, as their product divides.
        std::size_t slab = (std::size_t(1) << 22) / plane;
        if (slab < 1) slab = 1;
        if (slab > 16) slab = 16;
        std::vector<float> tmp(slab * plane);
        for (int i0 = 0; i0 < n0; i0 += static_cast<int>(slab)) {
            // The last slab may be short: 50 planes in slabs of 16 end with 2.
            const int b = std::min<int>(static_cast<int>(slab), n0 - i0);
            const std::size_t want = static_cast<std::size_t>(b) * plane;
            const std::size_t got = in.read(tmp.data(), want);
            if (got != want)
                return in.bad() ? g.fail("Value %lld of the grid is not a number (\"%s\").",
                                         static_cast<long long>(i0 * plane + got + 1), in.bad_token())
                                : g.fail("The file ends after %lld of its %lld grid values.",
                                         static_cast<long long>(i0 * plane + got),
                                         static_cast<long long>(n0) * n1 * n2);
            for (int k = 0; k < n2; ++k)
                for (int j = 0; j < n1; ++j) {
                    float *dst = v + static_cast<std::size_t>(i0) + s1 * j + s2 * k;
                    // In the buffer, point (d, j, k) lies at d * plane + j * n2 + k, so stepping
                    // by one plane follows i.
                    const float *src = tmp.data() + static_cast<std::size_t>(j) * n2 + k;
                    for (int d = 0; d < b; ++d) dst[d] = src[static_cast<std::size_t>(d) * plane];
                }
        }
    } else {
        for (int i = 0; i < n0; ++i)
            for (int j = 0; j < n1; ++j)
                for (int k = 0; k < n2; ++k)
                    if (!value(static_cast<std::size_t>(i) + s1 * j + s2 * k)) return failed();
    }
    return 1;
}

int read_stored_grid(DensityGrid &g, FILE *f, const long long n[3], bool first_fastest, bool periodic,
                     long long per_point)
{
    // A grid whose last point closes the period needs two points per axis:
    // with one, the axis has no step and the cell no length along it.
    static const char *const axis[3] = {"first", "second", "third"};
    if (!periodic)
        for (int a = 0; a < 3; ++a)
            if (n[a] < 2) return g.fail("The grid has a single point along its %s axis; it needs two.", axis[a]);
    if (check_room(g, f, n[0], n[1], n[2], per_point) < 0) return -1;
    // A periodic file leaves out the closing point: 40 stored points need 41 in the grid, the last
    // filled by close_periodic_layers.
    const long long extra = periodic ? 1 : 0;
    if (!g.allocate(n[0] + extra, n[1] + extra, n[2] + extra)) return -1;
    // Reading starts at the file's current position, so a caller with a NumberStream of its own on
    // the header must first hand back what it read ahead, as read_text_grid does with give_back.
    NumberStream in(f);
    if (read_grid_values(g, in, static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                         first_fastest, per_point) < 0)
        return -1;
    if (periodic) close_periodic_layers(g);
    return 1;
}

// Covers the n stored points only, so the copies in closing layers do not count twice in the
// statistics.
ValueStats take_range(DensityGrid &g, const long long n[3], bool cube_rule)
{
    ValueStats s;
    const float *v = g.data();
    for (long long k = 0; k < n[2]; ++k)
        for (long long j = 0; j < n[1]; ++j) {
            const float *row = v + g.at(0, static_cast<std::size_t>(j), static_cast<std::size_t>(k));
            for (long long i = 0; i < n[0]; ++i) s.add(row[i]);
        }
    ValueStats::sign_class(s.nonneg, cube_rule ? s.below_tiny : s.neg, g);
    g.hmax = static_cast<float>(s.max);
    g.hmin = static_cast<float>(s.min);
    return s;
}

void level_then_clamp(DensityGrid &g, const ValueStats &s)
{
    // The level rule runs before the clamp and so still sees the true minimum.
    apply_level_rule(g, s);
    if (g.hmin < -1000) g.hmin = -1000;
}

int header_numbers(DensityGrid &g, const char *line, double *out, int need, const char *what)
{
    if (scan_numbers(line, out, need) < need)
        return g.fail("The %s line cannot be read: \"%.60s\".", what, line);
    return 1;
}

int header_count(DensityGrid &g, double v, const char *what, long long &out)
{
    // Written as a negated test so that NaN is refused too; 40.5 fails the whole-number part. The
    // upper limit lets callers narrow the count to int.
    if (!(v >= 1 && v <= 2147483647.0) || v != std::floor(v))
        return g.fail("The %s %g is not a positive whole number.", what, v);
    out = static_cast<long long>(v);
    return 1;
}

void cell_from_vectors(const double a[3], const double b[3], const double c[3], float cell[6])
{
    const double v[3][3] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}};
    double d[6];
    cell_of_axes(v, d);
    for (int k = 0; k < 6; ++k) cell[k] = static_cast<float>(d[k]);
}

void reverse_along(DensityGrid &g, int axis)
{
    const std::size_t stride[3] = {1, static_cast<std::size_t>(g.dim[0]),
                                   static_cast<std::size_t>(g.dim[0]) * static_cast<std::size_t>(g.dim[1])};
    const std::size_t n = static_cast<std::size_t>(g.dim[axis]), step = stride[axis];
    float *v = g.data();
    for (std::size_t p = 0; p < g.size(); ++p) {
        const std::size_t m = p / step % n;
        // Swapping from the lower half alone handles each pair once. With n = 5, index 0 trades
        // with 4 and 1 with 3, while 2 stays; a full pass would undo itself.
        if (2 * m + 1 < n) std::swap(v[p], v[p + (n - 1 - 2 * m) * step]);
    }
}

// Lengths and angles cannot express handedness, so the points are reversed and the axis vector
// negated together; doing just one would mirror the density. The caller's v is changed in place. A
// volume fraction that is tiny or NaN is refused.
int frame_of_axes(DensityGrid &g, double v[3][3], const char *what)
{
    if (!(axes_volume_fraction(v) > 1e-9)) return g.fail("The %s span no volume.", what);
    const int axis = mirrored_axis(v);
    if (axis >= 0) {
        reverse_along(g, axis);
        for (double &x : v[axis]) x = -x;
        std::printf("The %s make a left-handed frame: the grid is mirrored along its %s axis.\n", what,
                    axis == 0 ? "first" : (axis == 1 ? "second" : "third"));
    }
    cell_from_vectors(v[0], v[1], v[2], g.cell);
    return 1;
}

void clamp_minimum_near_zero(DensityGrid &g)
{
    if (g.hmin < -1000) g.hmin = -1000;
    // Small values of either sign count as zero: -0.00005 and 0.00005 both become 0, and the two
    // sign fields change along with the minimum.
    if (std::fabs(g.hmin) < 1e-4) {
        g.hmin = 0;
        g.iso_pm_parm = 1;
        g.delc_id = 0;
    }
}

// Cut faces of the drawing range by marching squares: on each face the
// region at or above the level, as polygons coloured by palette rows.
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "isosurface_builder.h"
#include "surface_geometry.h"

// One list per face, numbered as in section: 0 to 2 are the lower bounds of the three axes, 3 to 5
// the upper ones.
objVector<MSLICES> slice[6];
objVector<MSLICES> plane[3];
int TOTAL_S[6];
int TOTAL_P[3];

namespace {

// Point ids per case: corners 0..3, crossings 4 (edge 0-1), 5 (1-2), 6 (2-3), 7 (3-0).
struct SquareCase {
    // Where a case has two polygons, the ids of the second follow directly on those of the first:
    // in case 5, 1 5 4 is one triangle and 3 7 6 the other.
    signed char ids[6];
    signed char per_polygon, polygons;
};
// Indexed by a mask whose bit k is set when corner k is below the level, so entry 0 is the whole
// square and entry 15 is empty. Mask 1 has only corner 0 below: its polygon runs through corners
// 1, 2 and 3 and the crossings 7 and 4. In the diagonal cases 5 and 10 the two high corners stay
// separate triangles.
const SquareCase kSquareCases[16] = {
    {{0, 1, 2, 3}, 4, 1},       {{1, 2, 3, 7, 4}, 5, 1}, {{0, 4, 5, 2, 3}, 5, 1}, {{2, 3, 7, 5}, 4, 1},
    {{0, 1, 5, 6, 3}, 5, 1},    {{1, 5, 4, 3, 7, 6}, 3, 2}, {{0, 4, 6, 3}, 4, 1}, {{3, 7, 6}, 3, 1},
    {{0, 1, 2, 6, 7}, 5, 1},    {{1, 2, 6, 4}, 4, 1},    {{0, 4, 7, 2, 6, 5}, 3, 2}, {{2, 6, 5}, 3, 1},
    {{0, 1, 5, 7}, 4, 1},       {{1, 5, 4}, 3, 1},       {{0, 4, 7}, 3, 1},       {{0}, 0, 0},
};

}  // namespace

// Gives a row from 0 to 99 by the ratio of v to the scaled width of the range; vmin enters the
// width but is not subtracted from v. With factor 1 and a range of 0 to 50, v = 25 gives 49.5, cut
// to row 49.
int palette_row(double v, float factor, float vmin, float vmax)
{
    double den = (static_cast<double>(vmax) - vmin) * factor;
    // The negated comparison also sends a NaN width to row 0, not just one too small to divide by.
    if (!(std::fabs(den) > 1.19209e-07) || !std::isfinite(v)) return 0;
    double r = 99.0 * std::fmin(1.0, v / den);
    if (!(r > 0)) return 0;
    if (r >= 99) return 99;
    return static_cast<int>(r);
}

int polygonise_square(const GridSquare &sq, double level, float factor, float vmin, float vmax, SquarePolygons &out)
{
    int c = 0;
    // A corner exactly at the level is not below it and so belongs to the region.
    for (int k = 0; k < 4; ++k)
        if (sq.val[k] < level) c |= 1 << k;
    out.vertices_per_polygon = 0;
    if (c == 15) return 0;
    float pt[8][3];
    double val[8];
    for (int k = 0; k < 4; ++k) {
        for (int a = 0; a < 3; ++a) pt[k][a] = sq.p[k][a];
        val[k] = sq.val[k];
    }
    // All four crossings are computed, needed or not; the table then picks the ones its case uses.
    // Their value is the level itself, so they share one colour.
    for (int e = 0; e < 4; ++e) {
        int a = e, b = (e + 1) & 3;
        interpolate_vertex(level, sq.p[a], sq.p[b], sq.val[a], sq.val[b], pt[4 + e]);
        val[4 + e] = level;
    }
    const SquareCase &sc = kSquareCases[c];
    out.vertices_per_polygon = sc.per_polygon;
    for (int p = 0; p < sc.polygons; ++p)
        for (int k = 0; k < sc.per_polygon; ++k) {
            int id = sc.ids[p * sc.per_polygon + k];
            out.palette[p][k] = static_cast<short>(palette_row(val[id], factor, vmin, vmax));
            for (int a = 0; a < 3; ++a) out.p[p][k][a] = pt[id][a];
        }
    return sc.polygons;
}

// Grid position (grid units, any value) to Cartesian Å through cell_matrix.
void grid_to_cartesian(const double g[3], const int *npix, float out[3])
{
    double f[3];
    // An axis without steps adds nothing instead of dividing by zero. Positions are not wrapped:
    // 15 on an axis of 10 steps is 1.5 cell edges.
    for (int a = 0; a < 3; ++a) f[a] = npix[a] > 0 ? g[a] / npix[a] : 0.0;
    for (int r = 0; r < 3; ++r)
        out[r] = static_cast<float>(cell_matrix[r][0] * f[0] + cell_matrix[r][1] * f[1] + cell_matrix[r][2] * f[2]);
}

void print_polygon_limit_block() { print_limit_block("polygons"); }

MSLICES &add_polygon_record(objVector<MSLICES> &list)
{
    // A limit of 0 turns this check off. The size tested includes the record about to be added.
    if (polygon_memory_limit && (static_cast<std::size_t>(list.size()) + 1) * sizeof(MSLICES) > polygon_memory_limit)
        throw std::bad_alloc();
    // Every kRecordBlock records, whether the next block of them (and their
    // slots in the list) leaves the viewer's reserve free.
    constexpr std::size_t kRecordBlock = 4096;
    if (list.size() % kRecordBlock == 0 &&
        !address_space_keeps_reserve(kRecordBlock * (sizeof(MSLICES) + 2 * sizeof(MSLICES *))))
        throw std::bad_alloc();
    // (Owned here until the list holds it: its slot may be what memory lacks.)
    std::unique_ptr<MSLICES> rec(new MSLICES());
    list.add(rec.get());
    return *rec.release();
}

// Walks the squares of one grid plane and appends their polygons to the list. The upper bounds are
// exclusive for squares, and the bounds of the fixed axis are not used. Returns the number added,
// or -1 when the item limit or memory stops it; records added before that stay in the list.
int march_squares(objVector<MSLICES> &list, int fixed_axis, long long fixed_pos, const long long lo[3],
                  const long long hi[3], const float *density, const int *npix, float level, float factor,
                  float vmin, float vmax, int value_rule, const char *part)
{
    // In-plane axes: u inner, v outer.
    int u = fixed_axis == 0 ? 1 : 0;
    int v = fixed_axis == 2 ? 1 : 2;
    // The density holds npix + 1 points along each axis, so the strides are one more than the step
    // counts.
    const std::size_t d0 = static_cast<std::size_t>(npix[0]) + 1, d1 = static_cast<std::size_t>(npix[1]) + 1;
    // The corners go round the square, so that neighbours in this order share an edge, as the
    // numbering of the crossings requires.
    static const int off[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    long long count = 0;
    try {
        for (long long b = lo[v]; b < hi[v]; ++b)
            for (long long a = lo[u]; a < hi[u]; ++a) {
                GridSquare sq;
                for (int k = 0; k < 4; ++k) {
                    long long g[3];
                    g[fixed_axis] = fixed_pos;
                    g[u] = a + off[k][0];
                    g[v] = b + off[k][1];
                    // Only the lookup is wrapped into the cell. The corner keeps its unwrapped
                    // position, so a range beyond one cell is drawn where it lies.
                    std::size_t idx = static_cast<std::size_t>(wrap_index(g[0], npix[0])) +
                                      d0 * (static_cast<std::size_t>(wrap_index(g[1], npix[1])) +
                                            d1 * static_cast<std::size_t>(wrap_index(g[2], npix[2])));
                    float val = density[idx];
                    // The level is compared with a value that is never negative: the magnitude,
                    // the positive part, or the negative part with its sign turned. A density of
                    // -5 becomes 5, 0 and 5 in these three branches.
                    if (value_rule == 0 || value_rule == 3) val = std::fabs(val);
                    else if (value_rule == 1) val = val > 0 ? val : 0.0f;
                    else val = val > 0 ? 0.0f : -val;
                    sq.val[k] = val;
                    for (int c = 0; c < 3; ++c) sq.p[k][c] = static_cast<float>(g[c]);
                }
                SquarePolygons out;
                int n = polygonise_square(sq, level, factor, vmin, vmax, out);
                for (int p = 0; p < n; ++p) {
                    if (count + 1 > MAX_SURFACE_ITEMS) {
                        print_polygon_limit_block();
                        return -1;
                    }
                    MSLICES &rec = add_polygon_record(list);
                    rec.vertex_count = static_cast<short>(out.vertices_per_polygon);
                    for (int k = 0; k < out.vertices_per_polygon; ++k) {
                        rec.palette_index[k] = out.palette[p][k];
                        double g[3] = {out.p[p][k][0], out.p[p][k][1], out.p[p][k][2]};
                        grid_to_cartesian(g, npix, rec.vertex[k]);
                    }
                    ++count;
                }
            }
    } catch (const std::bad_alloc &) {
        print_memory_block(part);
        return -1;
    }
    return static_cast<int>(count);
}

int section(int face, const float *density, const float *origin_shift, float level, float factor, const int *npix,
            int x0, int y0, int z0, int x1, int y1, int z1, float vmin, float vmax, int sign_class)
{
    if (face < 0 || face > 5) return 0;
    // Cleared before the density is tested, so a call without a grid leaves the face empty and not
    // with its old polygons.
    slice[face].clear();
    if (!density) return 0;
    int shift[3];
    for (int a = 0; a < 3; ++a) shift[a] = origin_steps(origin_shift[a], npix[a]);
    int axis = face % 3;
    const int lower[3] = {x0, y0, z0}, upper[3] = {x1, y1, z1};
    // Face 4 has axis 1 and takes the upper bound. The origin shift, in whole grid steps, is added
    // in 64 bits so that the sum cannot overflow an int.
    long long fixed = (face < 3 ? lower[axis] : upper[axis]) + static_cast<long long>(shift[axis]);
    long long lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = static_cast<long long>(lower[a]) + shift[a];
        hi[a] = static_cast<long long>(upper[a]) + shift[a];
    }
    int n = march_squares(slice[face], axis, fixed, lo, hi, density, npix, level, factor, vmin, vmax,
                          sign_class == 1 ? 1 : sign_class == 2 ? 2 : 0, "cut faces");
    if (n >= 0) std::printf("Total number of polygons (slice) generated: %i\n", n);
    return n;
}

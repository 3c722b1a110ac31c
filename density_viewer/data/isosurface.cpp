// Marching cubes over the drawing range with shared vertices.
//
// The range is swept one z layer at a time, its rows read in place in the
// grid (or gathered through the periodic index tables where a range row is
// not a run of stored points, so that any origin shift and any range read
// inside the grid). Each layer's points are sorted by the level into bits,
// one per point and row word; the crossed edges of a row are the bits that
// differ from their neighbour's, the crossed cells those whose eight corner
// bits are not all alike, so a sweep counts vertices and triangles a word
// at a time and visits only the crossed cells. Every crossed grid edge has
// one vertex, numbered by the place of its edge, so that a count of the
// crossed edges before a layer gives the number of its first vertex, and a
// cell finds the vertices of its edges from running counts along its row.
// Every vertex and every triangle is written straight into its place. On one
// thread the whole range is one slab, and the mesh is given room before
// each layer for what the layer can add. On several threads the range is cut
// into slabs of layers, which the threads take in order as they become free:
// a slab is counted first, layer by layer with the triangles each layer
// drops, and its part of the mesh follows from the counts of the slabs
// below it; the mesh grows as the counts come in.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "isosurface_builder.h"
#include "surface_geometry.h"

IsoMesh ISO;
int TOTAL_T = 0;
float cell_matrix[3][3];

void IsoMesh::reset()
{
    xyz.reset();
    t.reset();
    tri.reset();
    normal.reset();
    sign.reset();
}

void IsoMesh::trim()
{
    xyz.trim();
    t.trim();
    tri.trim();
    normal.trim();
    sign.trim();
}

void IsoMesh::clear()
{
    xyz.release();
    t.release();
    tri.release();
    normal.release();
    sign.release();
}

void make_cell_matrix(const float cell[6], float M[3][3])
{
    const double rad = 3.1415927 * (1.0 / 180.0);
    double ca = std::cos(cell[3] * rad), cb = std::cos(cell[4] * rad), cg = std::cos(cell[5] * rad);
    double sb = std::sin(cell[4] * rad), sg = std::sin(cell[5] * rad);
    double den = sb * sg;
    double cas = std::fabs(den) > 1.19209e-07 ? (cb * cg - ca) / den : 0.0;
    double sas = std::sqrt(std::fmax(0.0, 1.0 - cas * cas));
    M[0][0] = cell[0];
    M[0][1] = static_cast<float>(cell[1] * cg);
    M[0][2] = static_cast<float>(cell[2] * cb);
    M[1][0] = 0;
    M[1][1] = static_cast<float>(cell[1] * sg);
    M[1][2] = static_cast<float>(-cell[2] * sb * cas);
    M[2][0] = 0;
    M[2][1] = 0;
    M[2][2] = static_cast<float>(cell[2] * sb * sas);
}

long long wrap_index(long long p, int n)
{
    if (n <= 0) return 0;
    // The stored points 0..n are read as they are (layer n closes the cell
    // and need not repeat layer 0 in formats that store a closed box);
    // positions outside are reduced by whole periods.
    if (p >= 0 && p <= n) return p;
    long long r = p % n;
    return r < 0 ? r + n : r;
}

char surface_failure_text[128] = "";

namespace {

// The reason between two rule lines, with the advice of a higher level
// (fewer triangles and polygons); the reason is kept for the message box.
void print_failure_block(const char *reason)
{
    std::snprintf(surface_failure_text, sizeof surface_failure_text, "%s", reason);
    std::printf("==================================================\n");
    std::printf("%s\n", reason);
    std::printf("Increase initial isosurface level.\n");
    std::printf("==================================================\n");
    std::fflush(stdout);
}

}  // namespace

void print_limit_block(const char *what)
{
    char reason[sizeof surface_failure_text];
    std::snprintf(reason, sizeof reason, "Number of %s out of range", what);
    print_failure_block(reason);
}

void print_memory_block(const char *part)
{
    char reason[sizeof surface_failure_text];
    std::snprintf(reason, sizeof reason, "Insufficient memory for the %s", part);
    print_failure_block(reason);
}

void print_vertex_limit_block() { print_limit_block("triangle vertices"); }

int origin_steps(float shift, int n)
{
    return static_cast<int>(std::floor(static_cast<double>(shift) * n + 1e-4));
}

namespace {

using Word = std::uint64_t;
constexpr int kWordBits = 64;

// Cell corners (dx, dy, dz), and each cell edge from its lower corner to its
// upper one with the axis it runs along.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
constexpr int kEdgeFrom[12] = {0, 1, 3, 0, 4, 5, 7, 4, 0, 1, 2, 3};
constexpr int kEdgeTo[12] = {1, 2, 2, 3, 5, 6, 6, 7, 4, 5, 6, 7};
constexpr int kEdgeAxis[12] = {0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2};

// Per case: the triangles the table gives and the edges it cuts.
struct CaseTables {
    unsigned char triangles[256];
    std::uint16_t cut[256];
    const signed char *rows[256];   // marching_cube_triangles
    unsigned char corners[256];     // corners in the case
    CaseTables()
    {
        for (int c = 0; c < 256; ++c) {
            corners[c] = 0;
            for (int k = 0; k < 8; ++k) corners[c] += c >> k & 1;
            int k = 0;
            rows[c] = marching_cube_triangles(c);
            for (const signed char *row = rows[c]; row[k] >= 0;) ++k;
            triangles[c] = static_cast<unsigned char>(k / 3);
            cut[c] = 0;
            for (int e = 0; e < 12; ++e)
                if (((c >> kEdgeFrom[e]) ^ (c >> kEdgeTo[e])) & 1) cut[c] |= 1u << e;
        }
    }
};

const CaseTables &case_tables()
{
    static const CaseTables t;
    return t;
}

inline int lowest_bit(Word w) { return __builtin_ctzll(w); }
inline int bit_count(Word w)
{
#if defined(__POPCNT__)
    return __builtin_popcountll(w);
#else
    // (Without the instruction the compiler's count is a call.)
    w = w - ((w >> 1) & 0x5555555555555555ull);
    w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
    w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<int>((w * 0x0101010101010101ull) >> 56);
#endif
}

// Bit x + 1 of a row of words at position x.
inline Word next_point(const Word *r, int w, int words)
{
    return (r[w] >> 1) | (w + 1 < words ? r[w + 1] << (kWordBits - 1) : 0);
}

// The crossed x and y edges of a layer's rows of bits (py rows of W words),
// and the crossed z edges between two layers (`words` words each), each
// crossing counted by `count` a word at a time.
template <class Count>
inline std::size_t crossed_xy(const Word *rows, int py, int W, const Word *edge_mask, const Word *point_mask,
                              Count count)
{
    std::size_t n = 0;
    for (int y = 0; y < py; ++y) {
        const Word *r = rows + static_cast<std::size_t>(y) * W;
        for (int w = 0; w < W; ++w) n += count((r[w] ^ next_point(r, w, W)) & edge_mask[w]);
        if (y + 1 == py) break;
        for (int w = 0; w < W; ++w) n += count((r[w] ^ r[w + W]) & point_mask[w]);
    }
    return n;
}

template <class Count>
inline std::size_t crossed_z(const Word *a, const Word *b, std::size_t words, Count count)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < words; ++i) n += count(a[i] ^ b[i]);
    return n;
}

// The two with the processor's population count where it has one (asked
// once), else with bit_count.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__POPCNT__)
#define ASK_POPCOUNT 1
__attribute__((target("popcnt"))) std::size_t crossed_xy_popcnt(const Word *rows, int py, int W,
                                                                const Word *edge_mask, const Word *point_mask)
{
    return crossed_xy(rows, py, W, edge_mask, point_mask, [](Word m) { return __builtin_popcountll(m); });
}

__attribute__((target("popcnt"))) std::size_t crossed_z_popcnt(const Word *a, const Word *b, std::size_t words)
{
    return crossed_z(a, b, words, [](Word m) { return __builtin_popcountll(m); });
}

// (Asked while the program starts: the processor's features are read first.)
const bool kHavePopcount = (__builtin_cpu_init(), __builtin_cpu_supports("popcnt"));
#endif

std::size_t count_crossed_xy(const Word *rows, int py, int W, const Word *edge_mask, const Word *point_mask)
{
#if defined(ASK_POPCOUNT)
    if (kHavePopcount) return crossed_xy_popcnt(rows, py, W, edge_mask, point_mask);
#endif
    return crossed_xy(rows, py, W, edge_mask, point_mask, bit_count);
}

std::size_t count_crossed_z(const Word *a, const Word *b, std::size_t words)
{
#if defined(ASK_POPCOUNT)
    if (kHavePopcount) return crossed_z_popcnt(a, b, words);
#endif
    return crossed_z(a, b, words, bit_count);
}

// The words of a cell row's four point rows (y and y + 1 of the lower and
// the upper layer) at word w, and the same rows' next points.
struct CellWords {
    Word a = 0, b = 0, c = 0, d = 0, a1 = 0, b1 = 0, c1 = 0, d1 = 0;
    CellWords() = default;
    CellWords(const Word *r0, const Word *r1, const Word *r2, const Word *r3, int w, int words)
        : a(r0[w]), b(r1[w]), c(r2[w]), d(r3[w]), a1(next_point(r0, w, words)), b1(next_point(r1, w, words)),
          c1(next_point(r2, w, words)), d1(next_point(r3, w, words))
    {
    }
};

// The bits of the eight corners of the cell at bit i, corner k at bit k.
inline unsigned corner_bits(const CellWords &r, int i)
{
    return static_cast<unsigned>((r.a >> i & 1) | (r.a1 >> i & 1) << 1 | (r.b1 >> i & 1) << 2 | (r.b >> i & 1) << 3 |
                                 (r.c >> i & 1) << 4 | (r.c1 >> i & 1) << 5 | (r.d1 >> i & 1) << 6 |
                                 (r.d >> i & 1) << 7);
}

// The triangles the table gives a cell are its cut edges less twice its
// polygons. So the cells of a word that hold one polygon each give the cut
// edges of them all less twice their number, and only the cells that can
// hold more than one look up their case: those with a face whose corners
// alternate, or two opposite corners whose neighbours all differ from them.
// The cut edges of the cells of a word (each word at a cell's lower x).
struct CellEdges {
    Word e[12];
    explicit CellEdges(const CellWords &r)
        : e{r.a ^ r.a1, r.a1 ^ r.b1, r.b ^ r.b1, r.a ^ r.b, r.c ^ r.c1, r.c1 ^ r.d1,
            r.d ^ r.d1, r.c ^ r.d, r.a ^ r.c, r.a1 ^ r.c1, r.b1 ^ r.d1, r.b ^ r.d}
    {
    }
};

// The cells of a word that may hold more than one polygon.
inline Word many_polygons(const CellWords &r, const CellEdges &c)
{
    const Word *e = c.e;
    // A face (p, q, r, s) in turn: p and q differ, p is r and q is s.
    const Word faces = (e[0] & ~((r.a ^ r.b1) | (r.a1 ^ r.b))) | (e[4] & ~((r.c ^ r.d1) | (r.c1 ^ r.d))) |
                       (e[0] & ~((r.a ^ r.c1) | (r.a1 ^ r.c))) | (e[2] & ~((r.b ^ r.d1) | (r.b1 ^ r.d))) |
                       (e[3] & ~((r.a ^ r.d) | (r.b ^ r.c))) | (e[1] & ~((r.a1 ^ r.d1) | (r.b1 ^ r.c1)));
    // Corners 0..7 whose three edges are all cut.
    const Word alone0 = e[0] & e[3] & e[8], alone1 = e[0] & e[1] & e[9], alone2 = e[1] & e[2] & e[10],
               alone3 = e[2] & e[3] & e[11], alone4 = e[4] & e[7] & e[8], alone5 = e[4] & e[5] & e[9],
               alone6 = e[5] & e[6] & e[10], alone7 = e[6] & e[7] & e[11];
    return faces | (alone0 & alone6) | (alone1 & alone7) | (alone2 & alone4) | (alone3 & alone5);
}

// The table's triangles of the cells `crossed` of a word (cells of the
// range that the level crosses), their set bits counted by `count`.
template <class Count>
inline long long word_triangles(const CellWords &r, Word crossed, const CaseTables &t, Count count)
{
    const CellEdges c(r);
    long long n = -2 * static_cast<long long>(count(crossed));
    for (const Word e : c.e) n += count(e & crossed);
    for (Word m = many_polygons(r, c) & crossed; m; m &= m - 1) {
        const unsigned ci = corner_bits(r, lowest_bit(m));
        n += t.triangles[ci] - (bit_count(t.cut[ci]) - 2);
    }
    return n;
}

// Whether every case the table gives more than one polygon is one that
// many_polygons finds (asked once of all 256).
bool polygons_found()
{
    static const bool found = [] {
        const CaseTables &t = case_tables();
        for (unsigned ci = 1; ci < 255; ++ci) {
            CellWords r;
            Word *corner[8] = {&r.a, &r.a1, &r.b1, &r.b, &r.c, &r.c1, &r.d1, &r.d};
            for (int k = 0; k < 8; ++k) *corner[k] = ci >> k & 1;
            if (t.triangles[ci] != bit_count(t.cut[ci]) - 2 && !(many_polygons(r, CellEdges(r)) & 1)) return false;
        }
        return true;
    }();
    return found;
}

// The table's triangles of a cell row's crossed cells (its four point rows
// r0..r3, W words each), from their cut edges where `edges` (with the
// processor's population count) or case by case; into near[w] the crossed
// cells with a corner marked near the level (n0, n2: the marks of rows r0
// and r2, their next rows after them), or all crossed cells without marks.
template <class Count>
inline long long row_triangles(const Word *r0, const Word *r1, const Word *r2, const Word *r3, const Word *n0,
                               const Word *n2, int W, const Word *edge_mask, bool edges, Word *near, Count count)
{
    const CaseTables &t = case_tables();
    long long n = 0;
    for (int w = 0; w < W; ++w) {
        const CellWords r(r0, r1, r2, r3, w, W);
        const Word crossed = ((r.a ^ r.b) | (r.a ^ r.c) | (r.a ^ r.d) | (r.a ^ r.a1) | (r.a1 ^ r.b1) |
                              (r.a1 ^ r.c1) | (r.a1 ^ r.d1)) &
                             edge_mask[w];
        near[w] = crossed;
        if (!crossed) continue;
        if (n0) {
            const CellWords m(n0, n0 + W, n2, n2 + W, w, W);
            near[w] &= m.a | m.a1 | m.b | m.b1 | m.c | m.c1 | m.d | m.d1;
        }
        if (edges) {
            n += word_triangles(r, crossed, t, count);
        } else {
            for (Word m = crossed; m; m &= m - 1) n += t.triangles[corner_bits(r, lowest_bit(m))];
        }
    }
    return n;
}

#if defined(ASK_POPCOUNT)
__attribute__((target("popcnt"))) long long row_triangles_popcnt(const Word *r0, const Word *r1, const Word *r2,
                                                                 const Word *r3, const Word *n0, const Word *n2,
                                                                 int W, const Word *edge_mask, Word *near)
{
    return row_triangles(r0, r1, r2, r3, n0, n2, W, edge_mask, true, near,
                         [](Word m) { return __builtin_popcountll(m); });
}
#endif

long long count_row_triangles(const Word *r0, const Word *r1, const Word *r2, const Word *r3, const Word *n0,
                              const Word *n2, int W, const Word *edge_mask, Word *near)
{
#if defined(ASK_POPCOUNT)
    if (kHavePopcount && polygons_found()) return row_triangles_popcnt(r0, r1, r2, r3, n0, n2, W, edge_mask, near);
    return row_triangles(r0, r1, r2, r3, n0, n2, W, edge_mask, false, near, bit_count);
#else
    return row_triangles(r0, r1, r2, r3, n0, n2, W, edge_mask, polygons_found(), near, bit_count);
#endif
}

#if !defined(__SSE2__)
// 64 flags of 0 or 1, one byte each, as the bits of a word (flag i at bit i).
inline Word pack_flags(const unsigned char *f)
{
    Word w = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint64_t eight;
        std::memcpy(&eight, f + 8 * i, 8);
        w |= ((eight * 0x0102040810204080ull) >> 56) << (8 * i);
    }
    return w;
}
#endif

// The value a pass's surface is drawn through.
template <int kMode>
inline float pass_value(float v)
{
    if (kMode == 0) return v > 0 ? v : -v;
    if (kMode == 1) return v >= 0 ? v : -1.0f;
    if (kMode == 2) return v > 0 ? -1.0f : -v;
    return v;
}

#if defined(__SSE2__)
// pass_value of four values (the sign of a value that is not a number may
// differ; it compares the same).
template <int kMode>
inline __m128 pass_values(__m128 v)
{
    const __m128 zero = _mm_setzero_ps(), sign = _mm_set1_ps(-0.0f), none = _mm_set1_ps(-1.0f);
    if (kMode == 0) return _mm_andnot_ps(sign, v);
    if (kMode == 1) {
        const __m128 m = _mm_cmpge_ps(v, zero);
        return _mm_or_ps(_mm_and_ps(m, v), _mm_andnot_ps(m, none));
    }
    if (kMode == 2) {
        const __m128 m = _mm_cmpgt_ps(v, zero);
        return _mm_or_ps(_mm_and_ps(m, none), _mm_andnot_ps(m, _mm_xor_ps(v, sign)));
    }
    return v;
}
#endif

inline float pass_value(int mode, float v)
{
    switch (mode) {
    case 0: return pass_value<0>(v);
    case 1: return pass_value<1>(v);
    case 2: return pass_value<2>(v);
    default: return pass_value<3>(v);
    }
}

// A loop of many values is compiled twice on x86-64, once for the AVX2
// units the processor may have (chosen when the program starts); the two
// give the same values.
#if defined(__x86_64__) && defined(__GNUC__)
#define WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_VECTORS
#endif

// The flag of the points whose value is 0 or less (next to the modes).
constexpr int kNonPositive = 4;

// The flags of a row's points as bits, 64 points (a word) at a time with the
// processor's AVX2 units where it has them (asked once), as the rest of a
// row is flagged: below the level (kFlag 0..3, pass_value of that mode) or
// not positive (kNonPositive); with classify_near_avx2 also the points
// within `within` of the level and the farthest of them all from it. They
// write whole words and return the points they flagged, a multiple of 64.
#if defined(__x86_64__) && defined(__GNUC__)
#define ROW_AVX2 1
const bool kHaveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

template <int kMode>
__attribute__((target("avx2"))) inline __m256 pass_values8(__m256 v)
{
    const __m256 zero = _mm256_setzero_ps(), sign = _mm256_set1_ps(-0.0f), none = _mm256_set1_ps(-1.0f);
    if (kMode == 0) return _mm256_andnot_ps(sign, v);
    if (kMode == 1) {
        const __m256 m = _mm256_cmp_ps(v, zero, _CMP_GE_OQ);
        return _mm256_or_ps(_mm256_and_ps(m, v), _mm256_andnot_ps(m, none));
    }
    if (kMode == 2) {
        const __m256 m = _mm256_cmp_ps(v, zero, _CMP_GT_OQ);
        return _mm256_or_ps(_mm256_and_ps(m, none), _mm256_andnot_ps(m, _mm256_xor_ps(v, sign)));
    }
    return v;
}

template <int kFlag>
__attribute__((target("avx2"))) int classify_avx2(const float *v, int px, float level, Word *out)
{
    const __m256 lev = _mm256_set1_ps(level), zero = _mm256_setzero_ps();
    int i = 0;
    for (; i + kWordBits <= px; i += kWordBits) {
        Word w = 0;
        for (int q = 0; q < 8; ++q) {
            const __m256 x = _mm256_loadu_ps(v + i + 8 * q);
            const __m256 m = kFlag == kNonPositive ? _mm256_cmp_ps(x, zero, _CMP_LE_OQ)
                                                   : _mm256_cmp_ps(pass_values8<kFlag>(x), lev, _CMP_LT_OQ);
            w |= Word(static_cast<unsigned>(_mm256_movemask_ps(m))) << (8 * q);
        }
        out[i / kWordBits] = w;
    }
    return i;
}

template <int kMode>
__attribute__((target("avx2"))) int classify_near_avx2(const float *v, int px, float level, float within,
                                                       Word *below, Word *near, float &farthest)
{
    const __m256 lev = _mm256_set1_ps(level), sign = _mm256_set1_ps(-0.0f), reach = _mm256_set1_ps(within);
    __m256 most = _mm256_setzero_ps();
    int i = 0;
    for (; i + kWordBits <= px; i += kWordBits) {
        Word b = 0, n = 0;
        for (int q = 0; q < 8; ++q) {
            const __m256 x = pass_values8<kMode>(_mm256_loadu_ps(v + i + 8 * q));
            const __m256 d = _mm256_andnot_ps(sign, _mm256_sub_ps(x, lev));
            // max gives its second operand where the first is not a number.
            most = _mm256_max_ps(d, most);
            b |= Word(static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(x, lev, _CMP_LT_OQ)))) << (8 * q);
            n |= Word(static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(d, reach, _CMP_LE_OQ)))) << (8 * q);
        }
        below[i / kWordBits] = b;
        near[i / kWordBits] = n;
    }
    float m[8];
    _mm256_storeu_ps(m, most);
    for (float x : m) farthest = std::max(farthest, x);
    return i;
}
#endif
// A corner whose value lies closer to the level than twice kSnapTolerance
// times |level| plus the farthest corner's distance from it (a bound on the
// values of its edges) may hold a dropped triangle, however far the others
// are (near_corner); with a margin over the rounding of floats.
constexpr float kSnapReach = 2e-5f * 1.0001f;

// Triangles a surface may have (three vertices each within the limit).
inline std::size_t triangle_limit() { return static_cast<std::size_t>(surface_vertex_limit / 3); }

// The drawing range as the sweep reads it.
struct SweepGrid {
    const float *density, *colour;
    float level;
    int mode, npass;
    int pass_mode[2];        // 0 |v|, 1 positive surface, 2 negative surface, 3 the values
    int nx, ny, nz;          // cells per axis
    int px, py;              // points per row, rows per layer
    int words;               // words of below-the-level bits per row
    std::size_t plane;       // stored points per z layer of the grid
    int row;                 // stored points per row of the grid
    std::vector<long long> ix, iy, iz;   // periodic index tables
    bool rows_in_order;      // ix runs through consecutive stored points (a row is read in place)
    std::vector<Word> point_mask, edge_mask;   // per word: the bits of the row's points, of its x edges
    double origin[3];        // start + shift per axis (grid units)
    double m[3][3];          // grid units -> Å
    // A cell can hold a triangle with an edge of 1e-4 Å or less (dropped)
    // only when the distance of a corner's value from the level is at most
    // near_ratio times that of another corner, or when it lies near enough
    // to be put onto its corner (see setup_grid).
    double near_ratio;
    float near_ratio_float;  // the same with a margin over the rounding of floats
    bool all_near;           // the cell's frame is too small for that bound: every cell is checked
};

// Place (Å) of the vertex on the grid edge from point (x, y, z) (grid units
// of the range) one step along `axis`, whose ends take the values wa and wb.
void place_vertex(const SweepGrid &g, int axis, int x, int y, int z, float wa, float wb, float out[3])
{
    const double level = g.level;
    float q[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    // interpolate_vertex on an edge of one step: the crossing, or an end
    // whose value lies near the level.
    const double tolerance = snap_tolerance(wa, wb);
    if (std::fabs(level - wa) < tolerance || std::fabs(static_cast<double>(wa) - wb) < tolerance) {
    } else if (std::fabs(level - wb) < tolerance) {
        q[axis] += 1;
    } else {
        const double mu = (level - wa) / (static_cast<double>(wb) - wa);
        const double across = mu * 0.0;   // 0, unless a value is not finite
        for (int a = 0; a < 3; ++a) q[a] = static_cast<float>(q[a] + (a == axis ? mu : across));
    }
    double p[3];
    for (int a = 0; a < 3; ++a) p[a] = g.origin[a] + q[a];
    for (int r = 0; r < 3; ++r) out[r] = static_cast<float>(g.m[r][0] * p[0] + g.m[r][1] * p[1] + g.m[r][2] * p[2]);
}

// Triangle U V W (places in Å, each coordinate of the three corners given):
// 0 when one of its edges is 1e-4 Å or shorter (the triangle is dropped),
// else 1; (U - V) x (V - W) in n. (Selects rather than a bool, so that the
// loop over many triangles is vectorised.)
inline double triangle_cross(double ux, double uy, double uz, double vx, double vy, double vz, double wx, double wy,
                             double wz, double &nx, double &ny, double &nz)
{
    const double uvx = ux - vx, uvy = uy - vy, uvz = uz - vz;
    const double vwx = vx - wx, vwy = vy - wy, vwz = vz - wz;
    const double uwx = ux - wx, uwy = uy - wy, uwz = uz - wz;
    // Compared squared.
    double kept = uvx * uvx + uvy * uvy + uvz * uvz <= 1e-8 ? 0.0 : 1.0;
    kept = vwx * vwx + vwy * vwy + vwz * vwz <= 1e-8 ? 0.0 : kept;
    kept = uwx * uwx + uwy * uwy + uwz * uwz <= 1e-8 ? 0.0 : kept;
    nx = uvy * vwz - uvz * vwy;
    ny = uvz * vwx - uvx * vwz;
    nz = uvx * vwy - uvy * vwx;
    return kept;
}

inline bool triangle_kept(const float *U, const float *V, const float *W)
{
    double n[3];
    return triangle_cross(U[0], U[1], U[2], V[0], V[1], V[2], W[0], W[1], W[2], n[0], n[1], n[2]) != 0;
}

// One z layer of the range as a sweep holds it: its rows (in the grid, or
// gathered where the range's rows are not runs of stored points), the
// below-the-level bits of each pass, and the first vertex of each row's x
// and y edges.
struct Layer {
    std::vector<const float *> row, crow;
    std::vector<float> gathered, cgathered;
    std::vector<Word> below[2];
    std::vector<Word> nonpositive;        // mode 0: the points whose value is 0 or less
    std::vector<std::uint32_t> xs[2], ys[2];
    // The count of the triangles kept: per pass the points whose value lies
    // within near_within[p] of the level, and the farthest of them all.
    std::vector<Word> near[2];
    float near_within[2] = {0, 0}, farthest[2] = {0, 0};
};

// The buffers of one worker thread, sized once per build and reused for
// every slab the thread sweeps.
struct alignas(64) Workspace {
    // Triangles waiting for their edge test and normal, in cell order: the
    // places of their corners (one array per coordinate of U, V and W),
    // their vertices and sign; then whether each is kept and its normal.
    static constexpr int kBatch = 256;
    float at[9][kBatch];
    std::uint32_t tv[kBatch][3];
    char sign[kBatch];
    float colour[kBatch];   // the colour of the cell's lower corner (a coloured surface)
    float keep[kBatch];
    float normal[3][kBatch];
    // The kept ones, as the mesh holds them, to be copied there at once.
    alignas(64) std::uint32_t kept_tri[3 * kBatch];
    alignas(64) float kept_normal[3 * kBatch];
    alignas(64) char kept_sign[kBatch];
    alignas(64) float kept_colour[kBatch];
    int waiting = 0;
    Layer layers[2];
    std::vector<std::uint32_t> zs[2];   // first vertex of each row's z edges between the two layers
    std::vector<unsigned char> flags;   // one row of below-the-level flags; the padding stays 0
    SurfaceArray<float, false> ghost;   // vertices of the slab's bottom layer (the slab below makes them)
    std::vector<Word> near_cells;       // the count: a row's crossed cells that may drop a triangle
    // The count's marks of points near the level, per pass: as wide as the
    // thread's last slab needed, so that every slab need not widen them
    // afresh.
    float near_within[2] = {0, 0};
    // Before the first slab of a build: the buffers sized for the range.
    void begin(const SweepGrid &g)
    {
        near_within[0] = near_within[1] = kSnapReach * std::fabs(g.level);
        prepare(g);
    }
    void prepare(const SweepGrid &g)
    {
        waiting = 0;
        const std::size_t bits = static_cast<std::size_t>(g.py) * g.words;
        for (Layer &l : layers) {
            l.row.resize(g.py);
            if (!g.rows_in_order) l.gathered.resize(static_cast<std::size_t>(g.py) * g.px);
            if (g.colour) {
                l.crow.resize(g.py);
                if (!g.rows_in_order) l.cgathered.resize(static_cast<std::size_t>(g.py) * g.px);
            }
            if (g.mode == 0) l.nonpositive.resize(bits);
            for (int p = 0; p < g.npass; ++p) {
                l.below[p].resize(bits);
                l.near[p].resize(bits);
                l.xs[p].resize(g.py);
                l.ys[p].resize(g.py);
            }
        }
        for (int p = 0; p < g.npass; ++p) zs[p].resize(g.py);
        near_cells.resize(g.words);
        flags.assign(static_cast<std::size_t>(g.words) * kWordBits, 0);
    }
};

// The edge test and unit normal ((U - V) x (V - W) scaled, as floats; 0
// for a zero one) of the triangles that wait, in one loop.
WIDE_VECTORS void test_triangles(Workspace &w)
{
    const int n = w.waiting;
    const float(*at)[Workspace::kBatch] = w.at;
    float *const nx = w.normal[0], *const ny = w.normal[1], *const nz = w.normal[2];
    float *const keep = w.keep;
    for (int i = 0; i < n; ++i) {
        double x, y, z;
        keep[i] = static_cast<float>(triangle_cross(at[0][i], at[1][i], at[2][i], at[3][i], at[4][i], at[5][i],
                                                    at[6][i], at[7][i], at[8][i], x, y, z));
        const double l = x * x + y * y + z * z;
        // (The root is taken of 1 where it is not used, so that the loop
        // has no branch.)
        const double root = 1.0 / std::sqrt(l > 0 ? l : 1.0);
        const double inv = l > 0 ? root : 0.0;
        nx[i] = static_cast<float>(x * inv);
        ny[i] = static_cast<float>(y * inv);
        nz[i] = static_cast<float>(z * inv);
    }
}

// What the count of a sweep found in one layer k of the range, all passes
// together: the crossed x and y edges of layer k, the crossed z edges
// between layers k and k + 1, and the triangles of the cells between them
// (kept, and as the table gives them).
struct LayerTally {
    std::size_t xy = 0, z = 0, kept = 0;
    long long table = 0;
};

// One slab of cell layers k0..k1-1 and what its sweep gave.
struct Slab {
    int k0 = 0, k1 = 0;
    std::size_t vertices = 0;          // vertices it makes
    std::size_t ghosts = 0;            // vertices of layer k0 that the slab below makes
    std::size_t triangles = 0;         // triangles it keeps
    long long table_triangles = 0;     // triangles the table gives
    std::size_t vbase = 0, tbase = 0;  // its first vertex and triangle in the mesh
    std::size_t made = 0, kept = 0;    // what its build wrote
    // A coloured surface: the range of the colours at the lower corners of
    // the cells its build gave triangles (the table's, dropped ones too).
    float colour_min = kNoColour, colour_max = -kNoColour;
};

// The mesh arrays a build writes into (t: one colour per triangle, null
// for a plain surface).
struct MeshParts {
    float *xyz, *t, *normal;
    std::uint32_t *tri;
    char *sign;
};

// The mesh of the build on one thread, which needs no count first: before
// each layer the arrays are given room for what the layer can add (growing
// as appending does, their values kept), and their sizes are set at the
// end. The build on several threads gives it room for what the counts need.
struct GrowingMesh {
    IsoMesh &mesh;
    bool colour;
    MeshParts parts{};
    std::size_t vertices = 0, triangles = 0;   // room
    // Room for v vertices and t triangles: the capacity doubled as appending
    // makes it, or (exact) just the chunks they fill. False when memory runs
    // out; an array that moved before that keeps its new place, and the
    // parts and the room always describe the arrays as they are, since the
    // threads that are still writing write through them.
    bool ensure(std::size_t v, std::size_t t, bool exact = false)
    {
        bool ok = true;
        if (v > vertices) ok = mesh.xyz.try_reserve(3 * v, exact);
        if (ok && t > triangles)
            ok = mesh.tri.try_reserve(3 * t, exact) && mesh.normal.try_reserve(3 * t, exact) &&
                 mesh.sign.try_reserve(t, exact) && (!colour || mesh.t.try_reserve(t, exact));
        vertices = mesh.xyz.capacity() / 3;
        triangles = std::min({mesh.tri.capacity() / 3, mesh.normal.capacity() / 3, mesh.sign.capacity()});
        if (colour) triangles = std::min(triangles, mesh.t.capacity());
        parts = MeshParts{mesh.xyz.data(), colour ? mesh.t.data() : nullptr, mesh.normal.data(), mesh.tri.data(),
                          mesh.sign.data()};
        return ok;
    }
};

// The growing mesh of the build on several threads. Each slab's sweep
// writes into it layer by layer, holding its lock as a reader for a layer
// at a time; room is made under the lock held alone, between the layers of
// every sweep, so that no sweep writes while the arrays move.
class SharedMesh {
public:
    SharedMesh(IsoMesh &mesh, bool colour) : growing_{mesh, colour}
    {
        pthread_rwlockattr_t attr;
        ok_ = pthread_rwlockattr_init(&attr) == 0;
        // (Room waits for the layers being written, not for layers that
        // start after it asked.)
        ok_ = ok_ && pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP) == 0;
        ok_ = ok_ && pthread_rwlock_init(&lock_, &attr) == 0;
        pthread_rwlockattr_destroy(&attr);
        if (ok_) growing_.ensure(0, 0);
    }
    ~SharedMesh()
    {
        if (ok_) pthread_rwlock_destroy(&lock_);
    }
    SharedMesh(const SharedMesh &) = delete;
    SharedMesh &operator=(const SharedMesh &) = delete;

    bool ok() const { return ok_; }
    // The arrays, to be written only between enter and leave.
    const MeshParts *parts() const { return &growing_.parts; }
    void enter() { pthread_rwlock_rdlock(&lock_); }
    void leave()
    {
#if defined(__SSE2__)
        // The streamed writes land before the arrays may move.
        _mm_sfence();
#endif
        pthread_rwlock_unlock(&lock_);
    }
    // Room for v vertices and t triangles: when it must grow, for all that
    // the counts so far need (cv vertices and ct triangles, the layers
    // counted, settled or not), so that it grows seldom but never past the
    // surface. False when memory runs out (nothing thrown: the threads
    // allocate nothing from the heap).
    bool ensure(std::size_t v, std::size_t t, std::size_t cv, std::size_t ct)
    {
        enter();
        const bool room = v <= growing_.vertices && t <= growing_.triangles;
        leave();
        if (room) return true;
        pthread_rwlock_wrlock(&lock_);
        const bool ok = growing_.ensure(std::max(v, cv), std::max(t, ct), true);
        pthread_rwlock_unlock(&lock_);
        return ok;
    }

private:
    GrowingMesh growing_;
    pthread_rwlock_t lock_;
    bool ok_ = false;
};

// The sweep of one slab, layer by layer, as one thread runs it. Vertices
// are numbered by the place of their grid edge: layer by layer, the z edges
// from the layer below and then the x and y edges of the layer; within
// that, pass by pass and row by row, a row's x edges before its y edges,
// each run in x order. So the count of a slab's crossed edges gives the
// first vertex of the slab above, and every vertex and triangle is written
// straight into its place in the mesh.
class SlabSweep {
public:
    SlabSweep(const SweepGrid &g, Workspace &w, Slab &slab) : g_(g), w_(w), slab_(slab) {}

    // Each layer's crossed edges and the triangles its cells keep (those
    // that may hold a dropped triangle have their vertices placed), without
    // building them, into `tally` (one per layer of the range). False when
    // the build stopped first (see stop_at).
    bool count(LayerTally *tally)
    {
        slab_.triangles = 0;
        slab_.table_triangles = 0;
        tally_ = tally;
        scan_near_ = !g_.all_near;
        return sweep<true>(nullptr, 0, false) == 0;
    }

    // The sweep of a slab on one of several threads ends between two layers
    // once `stop` is set (the build failed elsewhere).
    SlabSweep &stop_at(const std::atomic<bool> &stop)
    {
        stop_ = &stop;
        return *this;
    }

    // Writes the slab's vertices and at most `capacity` triangles into the
    // mesh. 0; -1 when `at_limit` and the triangles reach the capacity (the
    // surface limit; its block printed). Throws std::logic_error when the
    // writes disagree with the counts.
    int build(const MeshParts &parts, std::size_t capacity, bool at_limit)
    {
        slab_.made = slab_.kept = 0;
        slab_.table_triangles = 0;
        slab_.colour_min = kNoColour;
        slab_.colour_max = -kNoColour;
        // Into the shared mesh: its lock held a layer at a time.
        struct Hold {
            SharedMesh *mesh;
            explicit Hold(SharedMesh *m) : mesh(m)
            {
                if (mesh) mesh->enter();
            }
            ~Hold()
            {
                if (mesh) mesh->leave();
            }
        } hold(shared_);
        const int r = sweep<false>(&parts, capacity, at_limit);
#if defined(__SSE2__)
        // The streamed writes are seen by the thread that joins this one.
        _mm_sfence();
#endif
        return r;
    }

    // The whole range on this thread into `mesh`, given room as the sweep
    // goes (the slab from layer 0, vbase 0). 0; -1 at the triangle limit
    // (its block printed); kVertexLimit when the vertices would not fit in
    // their numbers (nothing printed). The table's triangles are counted
    // on the way.
    static constexpr int kVertexLimit = -2;
    int build_growing(GrowingMesh &mesh)
    {
        growing_ = &mesh;
        return build(mesh.parts, 0, false);
    }

    // build() into the shared mesh, which has room for the slab: 0,
    // kStopped, or kNoMemory when its copy of its bottom layer cannot be
    // had.
    static constexpr int kStopped = -3, kNoMemory = -4;
    int build_shared(SharedMesh &mesh, std::size_t capacity)
    {
        shared_ = &mesh;
        return build(*mesh.parts(), capacity, false);
    }

private:
    // Before the vertices that layer k (hi) makes, its x and y edges and,
    // with the layer below (lo), the z edges from there: room for them and
    // for the triangles that the cells between the two layers can hold, at
    // most five in a crossed cell, which has three crossed edges of its
    // twelve at least, each shared by four cells at most. False when the
    // vertices would not fit in their numbers.
    bool make_room(std::uint32_t id, const Layer *lo, Layer &hi, int k)
    {
        std::size_t added = 0, edges = lo ? lo_edges_ : 0;
        for (int p = 0; p < g_.npass; ++p) {
            std::uint32_t none = 0;
            const std::size_t xy = layer_edges<true>(hi, p, k, none);
            const std::size_t z = lo ? z_edges<true>(*lo, hi, p, k - 1, none) : 0;
            added += xy + z;
            edges += z;
            hi_edges_ += xy;
        }
        edges += hi_edges_;
        if (static_cast<std::size_t>(id) + added > UINT32_MAX) return false;
        // (No room past the triangle limit: the sweep stops there.)
        if (!growing_->ensure(static_cast<std::size_t>(id) + added,
                              std::min(slab_.kept + (lo ? 5 * ((4 * edges + 2) / 3) : 0), triangle_limit())))
            throw std::bad_alloc();
        slab_.vertices = growing_->vertices;
        capacity_ = std::min(growing_->triangles, triangle_limit());
        at_limit_ = capacity_ == triangle_limit();
        return true;
    }

    template <bool kCount>
    int sweep(const MeshParts *parts, std::size_t capacity, bool at_limit)
    {
        parts_ = parts;
        capacity_ = capacity;
        at_limit_ = at_limit;
        need_signs_ = !kCount;
        if (!kCount) scan_near_ = false;
        w_.prepare(g_);
        Layer *lo = &w_.layers[0], *hi = &w_.layers[1];
        load(slab_.k0, *lo);
        const bool owns_bottom = slab_.k0 == 0;
        std::uint32_t id = 0;
        if (!kCount) {
            vbase_ = static_cast<std::uint32_t>(slab_.vbase);
            gbase_ = static_cast<std::uint32_t>(slab_.vbase - slab_.ghosts);
            id = owns_bottom ? vbase_ : gbase_;
            if (!owns_bottom) {
                // (Mapped, not from the heap: see build_slabs.)
                if (!w_.ghost.try_reserve(3 * slab_.ghosts)) return kNoMemory;
                w_.ghost.resize(3 * slab_.ghosts);
            }
            if (growing_) {
                hi_edges_ = 0;
                if (!make_room(id, nullptr, *lo, slab_.k0)) return kVertexLimit;
            }
        }
        for (int p = 0; p < g_.npass; ++p) {
            if (kCount) {
                // (Layer k0 of another slab is counted by the slab below.)
                if (owns_bottom) tally_[slab_.k0].xy += layer_edges<true>(*lo, p, slab_.k0, id);
            } else {
                layer_edges<false>(*lo, p, slab_.k0, id, owns_bottom ? nullptr : w_.ghost.data());
            }
        }
        if (!kCount && !owns_bottom && id != vbase_) throw std::logic_error("slab bottom vertex count");
        for (int k = slab_.k0; k < slab_.k1; ++k) {
            if (!kCount && shared_ && k > slab_.k0) {
                // Between two layers the mesh may be given room.
                shared_->leave();
                shared_->enter();
            }
            if (stop_ && stop_->load(std::memory_order_relaxed)) {
                if (!kCount) slab_.made = id - vbase_;
                return kStopped;
            }
            load(k + 1, *hi);
            if (!kCount && growing_) {
                lo_edges_ = hi_edges_;
                hi_edges_ = 0;
                if (!make_room(id, lo, *hi, k + 1)) return kVertexLimit;
            }
            LayerTally t;
            for (int p = 0; p < g_.npass; ++p) {
                const std::size_t n = z_edges<kCount>(*lo, *hi, p, k, id);
                if (kCount) t.z += n;
            }
            for (int p = 0; p < g_.npass; ++p) {
                const std::size_t n = layer_edges<kCount>(*hi, p, k + 1, id);
                if (kCount) t.xy += n;
            }
            const std::size_t kept = slab_.triangles;
            const long long table = slab_.table_triangles;
            if (kCount && scan_near_)
                for (int p = 0; p < g_.npass; ++p) widen_near(*lo, *hi, p);
            for (int p = 0; p < g_.npass; ++p)
                if (cells<kCount>(*lo, *hi, p, k) < 0) {
                    slab_.made = id - vbase_;
                    return -1;
                }
            if (kCount) {
                tally_[k].z = t.z;
                tally_[k + 1].xy = t.xy;
                tally_[k].kept = slab_.triangles - kept;
                tally_[k].table = slab_.table_triangles - table;
            }
            std::swap(lo, hi);
        }
        if (!kCount) slab_.made = id - vbase_;
        return 0;
    }

    // Reads layer k of the range and sorts its points by each pass's level.
    void load(int k, Layer &l)
    {
        const std::size_t zoff = static_cast<std::size_t>(g_.iz[k]) * g_.plane;
        const float *base = g_.density + zoff;
        const float *cbase = g_.colour ? g_.colour + zoff : nullptr;
        const long long *ix = g_.ix.data();
        const int px = g_.px;
        for (int j = 0; j < g_.py; ++j) {
            const std::size_t roff = static_cast<std::size_t>(g_.iy[j]) * g_.row;
            if (g_.rows_in_order) {
                l.row[j] = base + roff + ix[0];
                if (cbase) l.crow[j] = cbase + roff + ix[0];
            } else {
                float *out = l.gathered.data() + static_cast<std::size_t>(j) * px;
                for (int i = 0; i < px; ++i) out[i] = base[roff + ix[i]];
                l.row[j] = out;
                if (cbase) {
                    float *cout = l.cgathered.data() + static_cast<std::size_t>(j) * px;
                    for (int i = 0; i < px; ++i) cout[i] = cbase[roff + ix[i]];
                    l.crow[j] = cout;
                }
            }
        }
        for (int p = 0; p < g_.npass; ++p) {
            Word *out = l.below[p].data();
            if (scan_near_) {
                // The count: the points near the level marked on the same
                // reading of the values.
                l.near_within[p] = w_.near_within[p];
                float farthest = 0;
                Word *near = l.near[p].data();
                for (int j = 0; j < g_.py; ++j, out += g_.words, near += g_.words) {
                    switch (g_.pass_mode[p]) {
                    case 0: classify_near<0>(l.row[j], out, near, w_.near_within[p], farthest); break;
                    case 1: classify_near<1>(l.row[j], out, near, w_.near_within[p], farthest); break;
                    case 2: classify_near<2>(l.row[j], out, near, w_.near_within[p], farthest); break;
                    default: classify_near<3>(l.row[j], out, near, w_.near_within[p], farthest); break;
                    }
                }
                l.farthest[p] = farthest;
                continue;
            }
            for (int j = 0; j < g_.py; ++j, out += g_.words) {
                switch (g_.pass_mode[p]) {
                case 0: classify<0>(l.row[j], out); break;
                case 1: classify<1>(l.row[j], out); break;
                case 2: classify<2>(l.row[j], out); break;
                default: classify<3>(l.row[j], out); break;
                }
            }
        }
        // One surface of |v|: its triangles take the sign of their cell.
        if (g_.mode == 0 && need_signs_) {
            Word *out = l.nonpositive.data();
            for (int j = 0; j < g_.py; ++j, out += g_.words) classify<kNonPositive>(l.row[j], out);
        }
    }

    // The flags of a row as bits: below the level (kFlag 0..3, pass_value of
    // that mode), or not positive (kNonPositive).
    template <int kFlag>
    void classify(const float *v, Word *out)
    {
        const int px = g_.px;
        int i = 0;
#if defined(__SSE2__)
        // Sixteen points at a time: their comparisons packed to bytes, whose
        // top bits are the flags.
        std::fill(out, out + g_.words, Word(0));
#if defined(ROW_AVX2)
        if (kHaveAvx2) i = classify_avx2<kFlag>(v, px, g_.level, out);
#endif
        const __m128 lev = _mm_set1_ps(g_.level);
        auto flags = [&](int at) {
            const __m128 x = _mm_loadu_ps(v + at);
            return _mm_castps_si128(kFlag == kNonPositive ? _mm_cmple_ps(x, _mm_setzero_ps())
                                                          : _mm_cmplt_ps(pass_values<kFlag>(x), lev));
        };
        for (; i + 16 <= px; i += 16) {
            const __m128i lo = _mm_packs_epi32(flags(i), flags(i + 4)), hi = _mm_packs_epi32(flags(i + 8), flags(i + 12));
            out[i / kWordBits] |= Word(static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi))))
                                  << (i % kWordBits);
        }
        for (; i < px; ++i) out[i / kWordBits] |= Word(flag<kFlag>(v[i])) << (i % kWordBits);
#else
        unsigned char *f = w_.flags.data();
        for (; i < px; ++i) f[i] = flag<kFlag>(v[i]);
        for (int w = 0; w < g_.words; ++w) out[w] = pack_flags(f + w * kWordBits);
#endif
    }

    // classify (pass mode kMode) of one row, and its points whose value lies
    // within `within` of the level as bits, with the farthest of them all
    // from it (reckoned as near_corner reckons, values that are not numbers
    // left out).
    template <int kMode>
    void classify_near(const float *v, Word *below, Word *near, float within, float &farthest) const
    {
        const int px = g_.px;
        std::fill(below, below + g_.words, Word(0));
        std::fill(near, near + g_.words, Word(0));
        int i = 0;
#if defined(ROW_AVX2)
        if (kHaveAvx2) i = classify_near_avx2<kMode>(v, px, g_.level, within, below, near, farthest);
#endif
#if defined(__SSE2__)
        const __m128 lev = _mm_set1_ps(g_.level), sign = _mm_set1_ps(-0.0f), reach = _mm_set1_ps(within);
        __m128 most = _mm_setzero_ps();
        for (; i + 16 <= px; i += 16) {
            __m128i b[4], n[4];
            for (int q = 0; q < 4; ++q) {
                const __m128 x = pass_values<kMode>(_mm_loadu_ps(v + i + 4 * q));
                const __m128 d = _mm_andnot_ps(sign, _mm_sub_ps(x, lev));
                // max gives its second operand where the first is not a number.
                most = _mm_max_ps(d, most);
                b[q] = _mm_castps_si128(_mm_cmplt_ps(x, lev));
                n[q] = _mm_castps_si128(_mm_cmple_ps(d, reach));
            }
            const int at = i / kWordBits, shift = i % kWordBits;
            below[at] |= Word(static_cast<unsigned>(_mm_movemask_epi8(
                             _mm_packs_epi16(_mm_packs_epi32(b[0], b[1]), _mm_packs_epi32(b[2], b[3])))))
                         << shift;
            near[at] |= Word(static_cast<unsigned>(_mm_movemask_epi8(
                            _mm_packs_epi16(_mm_packs_epi32(n[0], n[1]), _mm_packs_epi32(n[2], n[3])))))
                        << shift;
        }
        most = _mm_max_ps(most, _mm_shuffle_ps(most, most, _MM_SHUFFLE(1, 0, 3, 2)));
        most = _mm_max_ss(most, _mm_shuffle_ps(most, most, _MM_SHUFFLE(2, 3, 0, 1)));
        farthest = std::max(farthest, _mm_cvtss_f32(most));
#endif
        for (; i < px; ++i) {
            const float x = pass_value<kMode>(v[i]);
            const float d = std::fabs(x - g_.level);
            if (d > farthest) farthest = d;
            below[i / kWordBits] |= Word(x < g_.level) << (i % kWordBits);
            near[i / kWordBits] |= Word(d <= within) << (i % kWordBits);
        }
    }

    // Marks the points of layer l anew (pass p): those whose value lies
    // within `within` of the level, as bits (as classify_near marks them).
    void mark_near(Layer &l, int p, float within)
    {
        l.near_within[p] = within;
        Word *out = l.near[p].data();
        for (int j = 0; j < g_.py; ++j, out += g_.words) {
            switch (g_.pass_mode[p]) {
            case 0: near_points<0>(l.row[j], out, within); break;
            case 1: near_points<1>(l.row[j], out, within); break;
            case 2: near_points<2>(l.row[j], out, within); break;
            default: near_points<3>(l.row[j], out, within); break;
            }
        }
    }

    template <int kMode>
    void near_points(const float *v, Word *out, float within) const
    {
        const int px = g_.px;
        std::fill(out, out + g_.words, Word(0));
        int i = 0;
#if defined(__SSE2__)
        const __m128 lev = _mm_set1_ps(g_.level), sign = _mm_set1_ps(-0.0f), reach = _mm_set1_ps(within);
        auto flags = [&](int at) {
            const __m128 d = _mm_andnot_ps(sign, _mm_sub_ps(pass_values<kMode>(_mm_loadu_ps(v + at)), lev));
            return _mm_castps_si128(_mm_cmple_ps(d, reach));
        };
        for (; i + 16 <= px; i += 16) {
            const __m128i lo = _mm_packs_epi32(flags(i), flags(i + 4)), hi = _mm_packs_epi32(flags(i + 8), flags(i + 12));
            out[i / kWordBits] |= Word(static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi))))
                                  << (i % kWordBits);
        }
#endif
        for (; i < px; ++i) {
            const float d = std::fabs(pass_value<kMode>(v[i]) - g_.level);
            out[i / kWordBits] |= Word(d <= within) << (i % kWordBits);
        }
    }

    // Before the count of the cells between layers lo and hi (pass p): a
    // cell that near_corner passes has a corner within near_ratio times the
    // farthest point of the two layers from the level, or within kSnapReach
    // times |level| plus that, so the cells without a marked corner need no
    // test, once the layers are marked at least that wide (again, where they
    // were marked narrower).
    void widen_near(Layer &lo, Layer &hi, int p)
    {
        const float farthest = std::max(lo.farthest[p], hi.farthest[p]);
        const float need =
            std::max(kSnapReach * (std::fabs(g_.level) + farthest), g_.near_ratio_float * farthest);
        if (!(lo.near_within[p] >= need && hi.near_within[p] >= need)) {
            // Marked wider from here on, so that a slowly growing reach is
            // not marked again at every layer.
            w_.near_within[p] = std::max(w_.near_within[p], 1.5f * need);
            if (!(lo.near_within[p] >= need)) mark_near(lo, p, w_.near_within[p]);
            if (!(hi.near_within[p] >= need)) mark_near(hi, p, w_.near_within[p]);
        }
    }

    template <int kFlag>
    bool flag(float v) const
    {
        return kFlag == kNonPositive ? v <= 0 : pass_value<kFlag>(v) < g_.level;
    }

    // The x and y edges of layer k (pass p) that the level crosses: counted,
    // or given their vertices from `id` on, into the mesh or (ghost) into
    // the slab's own copy of the layer. The number of them.
    template <bool kCount>
    std::size_t layer_edges(Layer &l, int p, int k, std::uint32_t &id, float *ghost = nullptr)
    {
        const int W = g_.words;
        const Word *rows = l.below[p].data();
        if (kCount) return count_crossed_xy(rows, g_.py, W, g_.edge_mask.data(), g_.point_mask.data());
        const std::uint32_t first = id;
        for (int y = 0; y < g_.py; ++y) {
            const Word *r = rows + static_cast<std::size_t>(y) * W;
            const float *v = l.row[y];
            l.xs[p][y] = id;
            for (int w = 0; w < W; ++w) {
                Word m = (r[w] ^ next_point(r, w, W)) & g_.edge_mask[w];
                for (; m; m &= m - 1) {
                    const int x = w * kWordBits + lowest_bit(m);
                    put_vertex(id++, 0, x, y, k, v[x], v[x + 1], ghost, p);
                }
            }
            l.ys[p][y] = id;
            if (y == g_.ny) continue;
            const float *v1 = l.row[y + 1];
            for (int w = 0; w < W; ++w) {
                Word m = (r[w] ^ r[w + W]) & g_.point_mask[w];
                for (; m; m &= m - 1) {
                    const int x = w * kWordBits + lowest_bit(m);
                    put_vertex(id++, 1, x, y, k, v[x], v1[x], ghost, p);
                }
            }
        }
        return id - first;
    }

    // The z edges between layers k and k + 1 (pass p) that the level crosses.
    template <bool kCount>
    std::size_t z_edges(const Layer &lo, const Layer &hi, int p, int k, std::uint32_t &id)
    {
        const int W = g_.words;
        if (kCount) return count_crossed_z(lo.below[p].data(), hi.below[p].data(), static_cast<std::size_t>(g_.py) * W);
        const std::uint32_t first = id;
        for (int y = 0; y < g_.py; ++y) {
            const Word *a = lo.below[p].data() + static_cast<std::size_t>(y) * W;
            const Word *b = hi.below[p].data() + static_cast<std::size_t>(y) * W;
            w_.zs[p][y] = id;
            for (int w = 0; w < W; ++w) {
                Word m = a[w] ^ b[w];
                for (; m; m &= m - 1) {
                    const int x = w * kWordBits + lowest_bit(m);
                    float out[3];
                    place_vertex(g_, 2, x, y, k, pass_value(g_.pass_mode[p], lo.row[y][x]),
                                 pass_value(g_.pass_mode[p], hi.row[y][x]), out);
                    write_vertex(id, out);
                    ++id;
                }
            }
        }
        return id - first;
    }

    // A vertex of an edge within layer k, whose ends take the values va and
    // vb: into the mesh, or into the ghost copy.
    void put_vertex(std::uint32_t id, int axis, int x, int y, int k, float va, float vb, float *ghost, int p)
    {
        const int mode = g_.pass_mode[p];
        const float wa = pass_value(mode, va), wb = pass_value(mode, vb);
        float out[3];
        place_vertex(g_, axis, x, y, k, wa, wb, out);
        if (ghost) {
            std::copy(out, out + 3, ghost + 3 * static_cast<std::size_t>(id - gbase_));
            return;
        }
        write_vertex(id, out);
    }

    void write_vertex(std::uint32_t id, const float out[3])
    {
        if (id - vbase_ >= slab_.vertices) throw std::logic_error("slab vertex count");
        float *p = parts_->xyz + 3 * static_cast<std::size_t>(id);
        p[0] = out[0], p[1] = out[1], p[2] = out[2];
    }

    const float *position(std::uint32_t id) const
    {
        return id >= vbase_ ? parts_->xyz + 3 * static_cast<std::size_t>(id)
                            : w_.ghost.data() + 3 * static_cast<std::size_t>(id - gbase_);
    }

    // The cells between layers k and k + 1 of pass p: their table triangles
    // counted, or their triangles written.
    template <bool kCount>
    int cells(const Layer &lo, const Layer &hi, int p, int k)
    {
        const CaseTables &tables = case_tables();
        const int W = g_.words;
        const int mode = g_.pass_mode[p];
        // The triangles the table gives, and those the count finds dropped.
        long long table = 0;
        std::size_t dropped = 0;
        for (int y = 0; y < g_.ny; ++y) {
            const Word *r0 = lo.below[p].data() + static_cast<std::size_t>(y) * W, *r1 = r0 + W;
            const Word *r2 = hi.below[p].data() + static_cast<std::size_t>(y) * W, *r3 = r2 + W;
            const float *v[4] = {lo.row[y], lo.row[y + 1], hi.row[y], hi.row[y + 1]};
            if (kCount) {
                // The table's triangles of the row, and the cells that may
                // drop one: those with a corner near the level.
                Word *near = w_.near_cells.data();
                table += count_row_triangles(r0, r1, r2, r3,
                                             scan_near_ ? lo.near[p].data() + static_cast<std::size_t>(y) * W : nullptr,
                                             scan_near_ ? hi.near[p].data() + static_cast<std::size_t>(y) * W : nullptr,
                                             W, g_.edge_mask.data(), near);
                for (int w = 0; w < W; ++w) {
                    if (!near[w]) continue;
                    const CellWords cw(r0, r1, r2, r3, w, W);
                    for (Word m = near[w]; m; m &= m - 1) {
                        const int i = lowest_bit(m);
                        dropped += count_dropped(corner_bits(cw, i), v, mode, w * kWordBits + i, y, k);
                    }
                }
                continue;
            }
            // Running vertex numbers of the edges at the cell's lower x: the
            // x edges of its four rows, the y edges of its two layers, the z
            // edges of its two rows.
            std::uint32_t cx[4] = {lo.xs[p][y], lo.xs[p][y + 1], hi.xs[p][y], hi.xs[p][y + 1]};
            std::uint32_t cy[2] = {lo.ys[p][y], hi.ys[p][y]}, cz[2] = {w_.zs[p][y], w_.zs[p][y + 1]};
            for (int w = 0; w < W; ++w) {
                const CellWords cw(r0, r1, r2, r3, w, W);
                CellWords np;
                if (mode == 0) {
                    const Word *n0 = lo.nonpositive.data() + static_cast<std::size_t>(y) * W,
                               *n2 = hi.nonpositive.data() + static_cast<std::size_t>(y) * W;
                    np = CellWords(n0, n0 + W, n2, n2 + W, w, W);
                }
                // Cells whose eight corners do not all lie on one side.
                Word crossed = ((cw.a ^ cw.b) | (cw.a ^ cw.c) | (cw.a ^ cw.d) | (cw.a ^ cw.a1) | (cw.a1 ^ cw.b1) |
                                (cw.a1 ^ cw.c1) | (cw.a1 ^ cw.d1)) &
                               g_.edge_mask[w];
                for (; crossed; crossed &= crossed - 1) {
                    const int i = lowest_bit(crossed);
                    const unsigned ci = corner_bits(cw, i);
                    table += tables.triangles[ci];
                    const unsigned cut = tables.cut[ci];
                    std::uint32_t id[12];
                    id[0] = cx[0], id[2] = cx[1], id[4] = cx[2], id[6] = cx[3];
                    id[3] = cy[0], id[1] = cy[0] + (cut >> 3 & 1);
                    id[7] = cy[1], id[5] = cy[1] + (cut >> 7 & 1);
                    id[8] = cz[0], id[9] = cz[0] + (cut >> 8 & 1);
                    id[11] = cz[1], id[10] = cz[1] + (cut >> 11 & 1);
                    cx[0] += cut & 1, cx[1] += cut >> 2 & 1, cx[2] += cut >> 4 & 1, cx[3] += cut >> 6 & 1;
                    cy[0] += cut >> 3 & 1, cy[1] += cut >> 7 & 1;
                    cz[0] += cut >> 8 & 1, cz[1] += cut >> 11 & 1;
                    char sgn = mode == 2 ? '-' : '+';
                    // Mode 0: '-' when more than four corners are not positive.
                    if (mode == 0 && tables.corners[corner_bits(np, i)] > 4) sgn = '-';
                    // A coloured surface: every triangle of the cell takes
                    // the colour of its lower corner, which the range takes in.
                    float colour = 0;
                    if (g_.colour) {
                        colour = lo.crow[y][w * kWordBits + i];
                        if (colour < slab_.colour_min) slab_.colour_min = colour;
                        if (colour > slab_.colour_max) slab_.colour_max = colour;
                    }
                    const signed char *row = tables.rows[ci];
                    for (int t = 0; row[t] >= 0; t += 3) {
                        const std::uint32_t tv[3] = {id[row[t]], id[row[t + 1]], id[row[t + 2]]};
                        if (!add_triangle(tv, sgn, colour)) {
                            slab_.table_triangles += table;
                            return -1;
                        }
                    }
                }
            }
        }
        slab_.table_triangles += table;
        if (kCount) slab_.triangles += table - dropped;
        if (!kCount && !finish_triangles()) return -1;
        return 0;
    }

    // Triangle tv of a cell (its sign and colour): it waits in the
    // workspace for its edge test. False at the limit.
    bool add_triangle(const std::uint32_t tv[3], char sgn, float colour)
    {
        const int i = w_.waiting++;
        for (int j = 0; j < 3; ++j) {
            const float *p = position(tv[j]);
            w_.at[3 * j][i] = p[0];
            w_.at[3 * j + 1][i] = p[1];
            w_.at[3 * j + 2][i] = p[2];
            w_.tv[i][j] = tv[j];
        }
        w_.sign[i] = sgn;
        w_.colour[i] = colour;
        return w_.waiting < Workspace::kBatch || finish_triangles();
    }

    // The triangles that wait: those without an edge of 1e-4 Å or less go
    // into the mesh with their normals. False at the limit (its block
    // printed).
    bool finish_triangles()
    {
        test_triangles(w_);
        const int n = w_.waiting;
        w_.waiting = 0;
        int m = 0;
        bool room = true;
        for (int i = 0; i < n; ++i) {
            if (w_.keep[i] == 0) continue;
            if (slab_.kept + m >= capacity_) {
                if (!at_limit_) throw std::logic_error("slab triangle count");
                room = false;
                break;
            }
            for (int j = 0; j < 3; ++j) {
                w_.kept_tri[3 * m + j] = w_.tv[i][j];
                w_.kept_normal[3 * m + j] = w_.normal[j][i];
            }
            w_.kept_colour[m] = w_.colour[i];
            w_.kept_sign[m++] = w_.sign[i];
        }
        const std::size_t t = slab_.tbase + slab_.kept;
        stream_out(parts_->tri + 3 * t, w_.kept_tri, 3 * sizeof(std::uint32_t) * m);
        stream_out(parts_->normal + 3 * t, w_.kept_normal, 3 * sizeof(float) * m);
        stream_out(parts_->sign + t, w_.kept_sign, m);
        if (parts_->t) stream_out(parts_->t + t, w_.kept_colour, sizeof(float) * m);
        slab_.kept += m;
        if (!room) print_vertex_limit_block();
        return room;
    }

    // Copies `bytes` into the mesh. The cache lines that the copy fills
    // whole are written past the cache (the sweep never reads them again,
    // and so they need not be read in first); the partial ones at its ends
    // are written as usual. build() fences the writes when a slab is done.
    static void stream_out(void *to, const void *from, std::size_t bytes)
    {
        if (bytes == 0) return;
        char *d = static_cast<char *>(to);
        const char *s = static_cast<const char *>(from);
#if defined(__SSE2__)
        const std::size_t head = (64 - (reinterpret_cast<std::uintptr_t>(d) & 63)) & 63;
        if (bytes > head + 64) {
            std::memcpy(d, s, head);
            d += head, s += head, bytes -= head;
            for (; bytes >= 64; d += 64, s += 64, bytes -= 64)
                for (int q = 0; q < 64; q += 16)
                    _mm_stream_si128(reinterpret_cast<__m128i *>(d + q),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + q)));
        }
#endif
        std::memcpy(d, s, bytes);
    }

    // The triangles of a cell of case ci that are dropped. Only a cell near
    // enough to the level (see setup_grid) can hold one; its vertices are
    // placed as the build places them.
    int count_dropped(unsigned ci, const float *const v[4], int mode, int x, int y, int k)
    {
        switch (mode) {
        case 0: if (!near_corner<0>(v, x)) return 0; break;
        case 1: if (!near_corner<1>(v, x)) return 0; break;
        case 2: if (!near_corner<2>(v, x)) return 0; break;
        default: if (!near_corner<3>(v, x)) return 0; break;
        }
        const float corner[8] = {v[0][x], v[0][x + 1], v[1][x + 1], v[1][x], v[2][x], v[2][x + 1], v[3][x + 1], v[3][x]};
        float w[8];
        for (int c = 0; c < 8; ++c) w[c] = pass_value(mode, corner[c]);
        const unsigned cut = case_tables().cut[ci];
        float at[12][3];
        for (int e = 0; e < 12; ++e) {
            if (!(cut >> e & 1)) continue;
            const int *c0 = kCorner[kEdgeFrom[e]];
            place_vertex(g_, kEdgeAxis[e], x + c0[0], y + c0[1], k + c0[2], w[kEdgeFrom[e]], w[kEdgeTo[e]], at[e]);
        }
        const signed char *row = case_tables().rows[ci];
        int dropped = 0;
        for (int t = 0; row[t] >= 0; t += 3) dropped += !triangle_kept(at[row[t]], at[row[t + 1]], at[row[t + 2]]);
        return dropped;
    }

    // Whether the cell at x of the rows v may hold a dropped triangle: the
    // smallest distance of a corner's value from the level is at most
    // near_ratio times the largest, or below kSnapReach times |level| plus
    // the largest (a value put onto its corner). (Reckoned in floats with
    // a margin over their rounding. A value that is not a number is left
    // out: the edges it ends have no place, and the triangles of the others
    // are found without it; an infinite one makes the cell a candidate.)
    template <int kMode>
    bool near_corner(const float *const v[4], int x) const
    {
        if (g_.all_near) return true;
#if defined(__SSE2__)
        const __m128 lev = _mm_set1_ps(g_.level), sign = _mm_set1_ps(-0.0f);
        auto pairs = [&](const float *a, const float *b) {
            return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(a + x)),
                                reinterpret_cast<const __m64 *>(b + x));
        };
        const __m128 dlo = _mm_andnot_ps(sign, _mm_sub_ps(pass_values<kMode>(pairs(v[0], v[1])), lev)),
                     dhi = _mm_andnot_ps(sign, _mm_sub_ps(pass_values<kMode>(pairs(v[2], v[3])), lev));
        // min and max give their second operand where the first is not a number.
        const __m128 far = _mm_set1_ps(std::numeric_limits<float>::infinity()), none = _mm_setzero_ps();
        __m128 mn = _mm_min_ps(_mm_min_ps(dlo, far), _mm_min_ps(dhi, far));
        __m128 mx = _mm_max_ps(_mm_max_ps(dlo, none), _mm_max_ps(dhi, none));
        mn = _mm_min_ps(mn, _mm_shuffle_ps(mn, mn, _MM_SHUFFLE(1, 0, 3, 2)));
        mx = _mm_max_ps(mx, _mm_shuffle_ps(mx, mx, _MM_SHUFFLE(1, 0, 3, 2)));
        mn = _mm_min_ss(mn, _mm_shuffle_ps(mn, mn, _MM_SHUFFLE(2, 3, 0, 1)));
        mx = _mm_max_ss(mx, _mm_shuffle_ps(mx, mx, _MM_SHUFFLE(2, 3, 0, 1)));
        const float dmin = _mm_cvtss_f32(mn), dmax = _mm_cvtss_f32(mx);
        return dmin <= g_.near_ratio_float * dmax || dmin < kSnapReach * (std::fabs(g_.level) + dmax);
#else
        double dmin = std::numeric_limits<double>::infinity(), dmax = 0;
        for (const float *r : {v[0], v[1], v[2], v[3]})
            for (int i = x; i <= x + 1; ++i) {
                const double d = std::fabs(static_cast<double>(pass_value<kMode>(r[i])) - g_.level);
                if (d != d) continue;
                dmin = std::min(dmin, d);
                dmax = std::max(dmax, d);
            }
        return dmin <= g_.near_ratio * dmax || dmin < 2 * kSnapTolerance * (std::fabs(g_.level) + dmax);
#endif
    }

    const SweepGrid &g_;
    Workspace &w_;
    Slab &slab_;
    const MeshParts *parts_ = nullptr;
    std::size_t capacity_ = 0;
    bool at_limit_ = false;
    LayerTally *tally_ = nullptr;
    // The build on one thread: the mesh it gives room as it goes, and the
    // crossed x and y edges of its two layers.
    GrowingMesh *growing_ = nullptr;
    std::size_t lo_edges_ = 0, hi_edges_ = 0;
    SharedMesh *shared_ = nullptr;   // the build on several threads
    const std::atomic<bool> *stop_ = nullptr;
    // The exact count marks the points near the level (see widen_near),
    // within the workspace's near_within per pass.
    bool scan_near_ = false;
    bool need_signs_ = false;   // the build: mode 0 sorts the points by their sign too
    std::uint32_t vbase_ = 0, gbase_ = 0;
};

// Fills the index tables and frame of the range.
void setup_grid(SweepGrid &g, const float *density, const float *colour, const int *npix, float level,
                const int start[3], const int count[3], const int shift[3], const float M[3][3], int mode)
{
    g.density = density;
    g.colour = colour;
    g.level = level;
    g.mode = mode;
    g.npass = mode == 1 ? 2 : 1;
    for (int p = 0; p < 2; ++p) g.pass_mode[p] = mode == 1 ? p + 1 : mode;
    g.nx = count[0] - 1;
    g.ny = count[1] - 1;
    g.nz = count[2] - 1;
    g.px = g.nx + 1;
    g.py = g.ny + 1;
    g.words = (g.px + kWordBits - 1) / kWordBits;
    g.point_mask.assign(g.words, ~Word(0));
    g.edge_mask.assign(g.words, ~Word(0));
    if (g.px % kWordBits) g.point_mask.back() = (Word(1) << (g.px % kWordBits)) - 1;
    for (int w = 0; w < g.words; ++w) {
        const int left = g.nx - w * kWordBits;
        g.edge_mask[w] = left >= kWordBits ? ~Word(0) : left <= 0 ? 0 : (Word(1) << left) - 1;
    }
    g.row = npix[0] + 1;
    g.plane = static_cast<std::size_t>(npix[0] + 1) * (npix[1] + 1);
    std::vector<long long> *tables[3] = {&g.ix, &g.iy, &g.iz};
    for (int a = 0; a < 3; ++a) {
        tables[a]->resize(count[a]);
        for (int i = 0; i < count[a]; ++i)
            (*tables[a])[i] = wrap_index(static_cast<long long>(start[a]) + shift[a] + i, npix[a]);
        g.origin[a] = static_cast<double>(start[a]) + shift[a];
        if (a == 0) {
            g.rows_in_order = true;
            for (int i = 1; i < count[0]; ++i) g.rows_in_order &= g.ix[i] == g.ix[0] + i;
        }
        for (int b = 0; b < 3; ++b) g.m[a][b] = M[a][b] / (npix[b] > 0 ? npix[b] : 1);
    }
    // The bound on cells that may hold a dropped triangle. The three
    // vertices of a triangle lie on three edges of its cell. Two on edges
    // that share no corner are one grid step apart or more; two on edges
    // that meet at a corner are at least as far apart as the farther of
    // them from it. A grid step is at least s = 2 |det m| / |m|^2 Å, and the
    // places are rounded to floats (q below 2^24 grid units, the result
    // below X Å). So a triangle can be dropped only if two vertices lie
    // within E = (1e-4 + rounding) / s steps of a corner c; a vertex at the
    // fraction mu of its edge from c has |w_c - level| = mu / (1 - mu) times
    // the distance of the edge's other end from the level, which is at most
    // the farthest of the cell's corners. Vertices put onto a corner (a value
    // within 1e-5 of the level relative to the values of its edge, which are
    // at most |level| plus the farthest corner's distance) make the other
    // case.
    double det = g.m[0][0] * (g.m[1][1] * g.m[2][2] - g.m[1][2] * g.m[2][1]) -
                 g.m[0][1] * (g.m[1][0] * g.m[2][2] - g.m[1][2] * g.m[2][0]) +
                 g.m[0][2] * (g.m[1][0] * g.m[2][1] - g.m[1][1] * g.m[2][0]);
    double frob = 0, largest = 0, far = 0, steps = 0;
    for (int a = 0; a < 3; ++a) {
        double row = 0;
        for (int b = 0; b < 3; ++b) {
            frob += g.m[a][b] * g.m[a][b];
            row += std::fabs(g.m[a][b]) * (std::fabs(g.origin[b]) + count[b]);
        }
        largest = std::max(largest, std::sqrt(g.m[0][a] * g.m[0][a] + g.m[1][a] * g.m[1][a] + g.m[2][a] * g.m[2][a]));
        far = std::max(far, row);
        steps = std::max(steps, static_cast<double>(count[a]));
    }
    const double step = frob > 0 ? 2 * std::fabs(det) / frob : 0;
    const double ulp = 1.0 / (1 << 23);
    const double reach = (1e-4 + 2 * far * ulp + 2 * largest * steps * ulp) / step;
    g.all_near = !(step > 0) || !(reach < 0.25) || !std::isfinite(far);
    g.near_ratio = g.all_near ? 0 : 4 * reach;
    g.near_ratio_float = static_cast<float>(g.near_ratio * 1.0001);
}

// Layers per thread at least (and per slab, but for the last ones), so that
// the layer a slab shares with the slab below stays a small part of its
// work.
constexpr int kMinSlabLayers = 2;

// The layers of the range handed out to the threads in order: the first
// third as slabs of one size, so that a slab's count does not end after the
// count of the slab above it (whose build waits for it); the rest as slabs
// of shrinking size, each a share of what is left, so that a thread that
// runs slower, or a part of the grid that holds more of the surface, leaves
// the others only small slabs to finish.
class SlabQueue {
public:
    SlabQueue(int layers, int threads)
        : layers_(layers), parts_(2 * std::max(threads, 1)),
          even_(std::max(kMinSlabLayers, (2 * layers + 3 * parts_ - 1) / (3 * parts_))), tail_(parts_ * even_)
    {
    }
    // The next slab k0..k1-1; false when every layer has been handed out.
    bool next(int &k0, int &k1)
    {
        int at = next_.load(std::memory_order_relaxed);
        for (;;) {
            if (at >= layers_) return false;
            const int left = layers_ - at;
            int take = left > tail_ ? even_ : std::max(least_, (left + parts_ - 1) / parts_);
            // No slab of fewer layers than the least at the end.
            if (left - take < least_) take = left;
            if (next_.compare_exchange_weak(at, at + take, std::memory_order_relaxed)) {
                k0 = at;
                k1 = at + take;
                return true;
            }
        }
    }

    // Whether the slabs handed out are still of one size.
    bool even() const { return layers_ - next_.load(std::memory_order_relaxed) > tail_; }

private:
    // (The last slabs may be of one layer: the threads end closer together
    // for the few layers read twice.)
    static constexpr int least_ = 1;
    const int layers_, parts_, even_, tail_;
    std::atomic<int> next_{0};
};

// The colour range of a build, over its slabs.
struct ColourRange {
    float min = kNoColour, max = -kNoColour;
    void take(float lo, float hi)
    {
        if (lo < min) min = lo;
        if (hi > max) max = hi;
    }
};

// The mesh sized to `kept` triangles: their colours as the build wrote them,
// or (a plain surface) all 0.
void keep_triangles(IsoMesh &mesh, std::size_t kept, bool colour)
{
    mesh.tri.resize(3 * kept);
    mesh.normal.resize(3 * kept);
    mesh.sign.resize(kept);
    if (colour) mesh.t.resize(kept);
    else mesh.t.zero_fill(kept);
}

// Where each layer boundary's part of the mesh begins, settled slab by slab
// in the order of the layers: a slab's part follows from the counts of the
// slabs below it. Whichever thread's count settles boundaries settles them
// (a count can settle those of the counted slabs above it too).
class LayerChain {
public:
    LayerChain(int layers, const LayerTally *tally)
        : zfirst(static_cast<std::size_t>(layers) + 1), tfirst(zfirst.size()), layers_(layers), tally_(tally),
          end_(new std::atomic<int>[zfirst.size()])
    {
        for (std::size_t k = 0; k < zfirst.size(); ++k) end_[k].store(0, std::memory_order_relaxed);
    }
    // Slab k0..k1-1 is counted (its tallies written).
    void counted(int k0, int k1)
    {
        std::size_t v = k0 == 0 ? tally_[0].xy : 0, t = 0;
        for (int k = k0; k < k1; ++k) {
            v += tally_[k].z + tally_[k + 1].xy;
            t += tally_[k].kept;
        }
        counted_vertices_.fetch_add(v, std::memory_order_relaxed);
        counted_triangles_.fetch_add(t, std::memory_order_relaxed);
        end_[k0].store(k1, std::memory_order_release);
        std::lock_guard<std::mutex> hold(mutex_);
        int at = settled_.load(std::memory_order_relaxed);
        const int from = at;
        for (int end; at < layers_ && (end = end_[at].load(std::memory_order_acquire)) != 0; at = end) {
            if (at == 0) zfirst[0] = tally_[0].xy;
            for (int k = at; k < end; ++k) {
                zfirst[k + 1] = zfirst[k] + tally_[k].z + tally_[k + 1].xy;
                tfirst[k + 1] = tfirst[k] + tally_[k].kept;
            }
            // Past the limit the one-thread build reports it where it is
            // reached.
            if (tfirst[end] > triangle_limit() || zfirst[end] > UINT32_MAX) {
                stop_.store(true);
                break;
            }
        }
        if (at == from && !stop_.load()) return;
        settled_.store(at, std::memory_order_release);
        woken_.notify_all();
    }
    // Whether boundary k is settled.
    bool settled(int k) const { return settled_.load(std::memory_order_acquire) >= k; }
    // Waits until it is; false when the build stops.
    bool wait(int k)
    {
        for (int spin = 0; spin < 4096; ++spin) {
            if (settled(k)) return true;
            if (stop_.load(std::memory_order_relaxed)) return false;
#if defined(__SSE2__)
            _mm_pause();
#endif
        }
        std::unique_lock<std::mutex> hold(mutex_);
        woken_.wait(hold, [&] { return settled(k) || stop_.load(); });
        return settled(k) && !stop_.load();
    }
    void stop()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_.store(true);
        woken_.notify_all();
    }
    bool stopped() const { return stop_.load(); }
    const std::atomic<bool> &stop_flag() const { return stop_; }
    // The vertices and triangles of all the slabs counted so far.
    std::size_t counted_vertices() const { return counted_vertices_.load(std::memory_order_relaxed); }
    std::size_t counted_triangles() const { return counted_triangles_.load(std::memory_order_relaxed); }

    // Per layer boundary k: the first vertex of the z edges above it (the
    // vertices of layers 0..k and of the z edges between them come before
    // it), and the first triangle of the cells above it.
    std::vector<std::size_t> zfirst, tfirst;

private:
    const int layers_;
    const LayerTally *tally_;
    std::unique_ptr<std::atomic<int>[]> end_;   // per slab's first layer: its end, once counted
    std::atomic<int> settled_{0};
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> counted_vertices_{0}, counted_triangles_{0};
    std::mutex mutex_;
    std::condition_variable woken_;
};

// The parallel build: each thread takes the next slab of layers and counts
// it (the triangles each layer keeps exactly); once the slabs below it are
// counted too, which gives its part of the mesh, it builds the slab into
// its place. While its slab waits for those counts it counts one more, as
// long as the slabs are of one size. False when the counts pass the limits
// or the writes disagree with them (the caller builds the mesh on one
// thread); throws std::bad_alloc when memory runs out.
//
// The threads allocate nothing from the heap: the C library would give
// each thread that does a heap of its own, whose 64 MB of address space
// stays mapped after the thread ends, and a process under a limit on its
// address space would then lack that memory for the one-thread build that
// follows a failed threaded one. Their buffers are made here, the copies of
// the slabs' bottom layers are mapped, and a thread reports memory that
// runs out instead of throwing (which allocates).
bool build_slabs(const SweepGrid &g, IsoMesh &mesh, int threads, long long &table_triangles, int &built,
                 ColourRange &colours)
{
    threads = std::min(threads, g.nz / kMinSlabLayers);
    std::vector<LayerTally> tally(static_cast<std::size_t>(g.nz) + 1);
    LayerChain chain(g.nz, tally.data());
    std::vector<std::unique_ptr<Workspace>> works(threads);
    std::vector<ColourRange> ranges(threads);
    for (std::unique_ptr<Workspace> &w : works) {
        w.reset(new Workspace);
        w->begin(g);
    }
    mesh.reset();
    SharedMesh shared(mesh, g.colour != nullptr);
    if (!shared.ok()) return false;
    std::atomic<bool> disagree{false}, no_memory{false};
    std::atomic<int> slabs{0};
    SlabQueue queue(g.nz, threads);
    const std::atomic<bool> &stop = chain.stop_flag();
    auto out_of_memory = [&] {
        no_memory = true;
        chain.stop();
    };
    try {
        run_jobs(threads, threads, [&](int, int w) {
            Workspace &work = *works[w];
            Slab counted[2];
            int waiting = 0;   // counted slabs not yet built, in order
            try {
                for (;;) {
                    if (chain.stopped()) return;
                    if (waiting > 0 && chain.settled(counted[0].k1)) {
                        Slab &slab = counted[0];
                        const int k0 = slab.k0, k1 = slab.k1;
                        if (!shared.ensure(chain.zfirst[k1], chain.tfirst[k1], chain.counted_vertices(),
                                           chain.counted_triangles()))
                            return out_of_memory();
                        const bool owns_bottom = k0 == 0;
                        slab.vbase = owns_bottom ? 0 : chain.zfirst[k0];
                        slab.ghosts = owns_bottom ? 0 : tally[k0].xy;
                        slab.vertices = chain.zfirst[k1] - slab.vbase;
                        slab.tbase = chain.tfirst[k0];
                        slab.triangles = chain.tfirst[k1] - slab.tbase;
                        const int r = SlabSweep(g, work, slab).stop_at(stop).build_shared(shared, slab.triangles);
                        if (r == SlabSweep::kNoMemory) return out_of_memory();
                        if (r == SlabSweep::kStopped) return;
                        if (slab.made != slab.vertices || slab.kept != slab.triangles) disagree = true;
                        ranges[w].take(slab.colour_min, slab.colour_max);
                        slabs.fetch_add(1, std::memory_order_relaxed);
                        counted[0] = counted[1];
                        --waiting;
                        continue;
                    }
                    // (One slab ahead only while the slabs are large: at
                    // the end a thread would be left with two to build.)
                    if (waiting < (queue.even() ? 2 : 1) && queue.next(counted[waiting].k0, counted[waiting].k1)) {
                        Slab &slab = counted[waiting++];
                        if (!SlabSweep(g, work, slab).stop_at(stop).count(tally.data())) return;
                        chain.counted(slab.k0, slab.k1);
                        continue;
                    }
                    if (waiting == 0 || !chain.wait(counted[0].k1)) return;
                }
            } catch (...) {
                // The slabs above its own would wait for their counts.
                chain.stop();
                throw;
            }
        });
    } catch (const std::logic_error &) {
        return false;
    }
    if (no_memory) throw std::bad_alloc();
    if (chain.stopped() || disagree) return false;
    table_triangles = 0;
    for (const LayerTally &t : tally) table_triangles += t.table;
    const std::size_t vertices = chain.zfirst[g.nz], triangles = chain.tfirst[g.nz];
    mesh.xyz.resize(3 * vertices);
    keep_triangles(mesh, triangles, g.colour != nullptr);
    for (const ColourRange &r : ranges) colours.take(r.min, r.max);
    built = slabs.load();
    return true;
}

// The build on this thread: the whole range as one slab, the mesh given
// room as the sweep goes and sized at the end.
int build_one_slab(const SweepGrid &g, IsoMesh &mesh, long long &table_triangles, ColourRange &colours)
{
    Workspace work;
    work.begin(g);
    Slab slab;
    slab.k1 = g.nz;
    mesh.reset();
    GrowingMesh growing{mesh, g.colour != nullptr};
    const int r = SlabSweep(g, work, slab).build_growing(growing);
    table_triangles = slab.table_triangles;
    colours.take(slab.colour_min, slab.colour_max);
    if (r == SlabSweep::kVertexLimit) {
        print_vertex_limit_block();
        mesh.reset();
        return -1;
    }
    // What was made before the triangle limit stays.
    keep_triangles(mesh, slab.kept, g.colour != nullptr);
    mesh.xyz.resize(3 * slab.made);
    return r;
}

}  // namespace

IsoBuilder::IsoBuilder(const float *density, const int *npix, float level, const int start[3], const int count[3],
                       const int shift[3], const float M[3][3], IsoMesh &mesh)
    : density_(density), level_(level), mesh_(mesh)
{
    for (int a = 0; a < 3; ++a) {
        npix_[a] = npix[a];
        start_[a] = start[a];
        count_[a] = count[a];
        shift_[a] = shift[a];
        for (int b = 0; b < 3; ++b) m_[a][b] = M[a][b];
    }
}

bool IsoBuilder::empty() const { return count_[0] <= 1 || count_[1] <= 1 || count_[2] <= 1; }

int IsoBuilder::run(int mode, const float *colour, int threads)
{
    if (threads > 1) {
        try {
            return build(mode, colour, threads);
        } catch (const std::bad_alloc &) {
            // Memory ran out on the threaded path (a thread, a slab's
            // buffers, room in the mesh, which it takes ahead of the
            // counts); its memory is given back, and the one-thread build
            // does the work again, so that the surface does not depend on
            // the thread count.
            mesh_.clear();
        }
    }
    return build(mode, colour, 1);
}

int IsoBuilder::build(int mode, const float *colour, int threads)
{
    mesh_.reset();
    triangle_count = 0;
    slabs = 0;
    colour_min = kNoColour;
    colour_max = -kNoColour;
    if (empty()) return 0;
    SweepGrid g;
    setup_grid(g, density_, colour, npix_, level_, start_, count_, shift_, m_, mode);
    ColourRange colours;
    int r = 0;
    if (!(threads > 1 && g.nz >= 2 * kMinSlabLayers && build_slabs(g, mesh_, threads, triangle_count, slabs, colours))) {
        slabs = 1;
        colours = ColourRange();
        r = build_one_slab(g, mesh_, triangle_count, colours);
    }
    colour_min = colours.min;
    colour_max = colours.max;
    return r;
}

long long build_into_iso(const float *density, const int *npix, float level, const int start[3], const int count[3],
                         const int shift[3], int mode, const float *colour, float *colour_range)
{
    // The mesh keeps its memory from one surface to the next (a new level
    // writes into the pages of the last surface); another grid (a new data
    // set, another resolution) starts afresh.
    static const float *last_density = nullptr;
    static int last_npix[3] = {-1, -1, -1};
    if (density != last_density || !std::equal(npix, npix + 3, last_npix)) {
        ISO.clear();
        last_density = density;
        std::copy(npix, npix + 3, last_npix);
    }
    try {
        IsoBuilder b(density, npix, level, start, count, shift, cell_matrix, ISO);
        int r = b.run(mode, colour, worker_thread_count());
        ISO.trim();
        if (colour_range) colour_range[0] = b.colour_min, colour_range[1] = b.colour_max;
        return r < 0 ? -1 : b.triangle_count;
    } catch (const std::bad_alloc &) {
        print_memory_block("isosurface");
        ISO.clear();
        return -1;
    }
}

int shape(const float *cell, const float *density, const float *origin_shift, float level, const int *npix, int x0,
          int y0, int z0, int x1, int y1, int z1, int mode)
{
    make_cell_matrix(cell, cell_matrix);
    ISO.reset();
    if (!density) return 0;
    int start[3] = {x0, y0, z0};
    int count[3] = {x1 - x0 + 1, y1 - y0 + 1, z1 - z0 + 1};
    int shift[3];
    for (int a = 0; a < 3; ++a) shift[a] = origin_steps(origin_shift[a], npix[a]);
    long long triangles = build_into_iso(density, npix, level, start, count, shift, mode != 0 ? 1 : 0, nullptr);
    if (triangles < 0) return -1;
    std::printf("Total number of triangles (isosurface) generated: %lld\n", triangles);
    return static_cast<int>(3 * ISO.triangles());
}

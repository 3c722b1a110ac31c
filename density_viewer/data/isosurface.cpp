// Marching cubes over the drawing range with shared vertices.
//
// The grid is streamed once, one z layer at a time, into a layer buffer
// (gathered through the periodic index tables, so any origin shift and any
// range read inside the grid). Each grid edge that the level crosses is
// interpolated once; its vertex index is cached per layer (x and y edges)
// and between layers (z edges), so neighbouring cells share it. Rows of cells
// whose four bounding grid rows lie all on one side of the level are skipped
// without looking at their cells.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "isosurface_builder.h"
#include "surface_geometry.h"

IsoMesh ISO;
int TOTAL_T = 0;
float cell_matrix[3][3];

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

void print_limit_block(const char *what)
{
    std::printf("==================================================\n");
    std::printf("Number of %s out of range\n", what);
    std::printf("Increase initial isosurface level.\n");
    std::printf("==================================================\n");
    std::fflush(stdout);
}

void print_vertex_limit_block() { print_limit_block("triangle vertices"); }

int origin_steps(float shift, int n)
{
    return static_cast<int>(std::floor(static_cast<double>(shift) * n + 1e-4));
}

namespace {

// Caches of one pass (one surface).
struct PassState {
    int mode;                      // 0 |v|, 1 positive surface, 2 negative surface
    std::vector<float> lo, hi;     // transformed values of the two layers
    std::vector<std::uint8_t> blo, bhi;   // below-the-level flags
    std::vector<int> rowlo, rowhi;        // below-count per row
    std::vector<std::int32_t> xlo, xhi, ylo, yhi, zc;  // vertex caches
};

}  // namespace

IsoBuilder::IsoBuilder(const float *density, const int *npix, float level, const int start[3], const int count[3],
                       const int shift[3], const float M[3][3], IsoMesh &mesh)
    : density_(density), level_(level), mesh_(mesh)
{
    for (int a = 0; a < 3; ++a) {
        n_[a] = npix[a];
        dim_[a] = npix[a] + 1;
        start_[a] = start[a];
        cells_[a] = count[a] - 1;
        shift_[a] = shift[a];
        for (int b = 0; b < 3; ++b) m_[a][b] = M[a][b] / (npix[b] > 0 ? npix[b] : 1);
    }
}

bool IsoBuilder::empty() const { return cells_[0] <= 0 || cells_[1] <= 0 || cells_[2] <= 0; }

int IsoBuilder::run(int mode, const float *colour)
{
    if (empty()) return 0;
    const int nx = cells_[0], ny = cells_[1], nz = cells_[2];
    const int px = nx + 1, py = ny + 1;
    std::vector<long long> ix(px), iy(py), iz(nz + 1);
    for (int i = 0; i < px; ++i) ix[i] = wrap_index(static_cast<long long>(start_[0]) + shift_[0] + i, n_[0]);
    for (int j = 0; j < py; ++j) iy[j] = wrap_index(static_cast<long long>(start_[1]) + shift_[1] + j, n_[1]);
    for (int k = 0; k <= nz; ++k) iz[k] = wrap_index(static_cast<long long>(start_[2]) + shift_[2] + k, n_[2]);
    const std::size_t layer = static_cast<std::size_t>(px) * py;

    PassState passes[2];
    int npass = mode == 1 ? 2 : 1;
    for (int p = 0; p < npass; ++p) {
        PassState &s = passes[p];
        s.mode = mode == 1 ? p + 1 : mode;
        s.lo.resize(layer);
        s.hi.resize(layer);
        s.blo.resize(layer);
        s.bhi.resize(layer);
        s.rowlo.resize(py);
        s.rowhi.resize(py);
        s.xlo.assign(layer, -1);
        s.xhi.assign(layer, -1);
        s.ylo.assign(layer, -1);
        s.yhi.assign(layer, -1);
        s.zc.assign(layer, -1);
    }
    std::vector<float> raw_lo(layer), raw_hi(layer);
    std::vector<float> col_lo, col_hi;
    if (colour) {
        col_lo.resize(layer);
        col_hi.resize(layer);
    }
    const float lev = level_;
    auto load = [&](int k, std::vector<float> &raw, std::vector<float> *col) {
        const std::size_t plane = static_cast<std::size_t>(dim_[0]) * dim_[1];
        const float *base = density_ + static_cast<std::size_t>(iz[k]) * plane;
        const float *cbase = colour ? colour + static_cast<std::size_t>(iz[k]) * plane : nullptr;
        for (int j = 0; j < py; ++j) {
            const float *row = base + static_cast<std::size_t>(iy[j]) * dim_[0];
            float *out = raw.data() + static_cast<std::size_t>(j) * px;
            for (int i = 0; i < px; ++i) out[i] = row[ix[i]];
            if (cbase) {
                const float *crow = cbase + static_cast<std::size_t>(iy[j]) * dim_[0];
                float *cout = col->data() + static_cast<std::size_t>(j) * px;
                for (int i = 0; i < px; ++i) cout[i] = crow[ix[i]];
            }
        }
    };
    auto classify = [&](const std::vector<float> &raw, PassState &s, std::vector<float> &val,
                        std::vector<std::uint8_t> &below, std::vector<int> &rows) {
        for (int j = 0; j < py; ++j) {
            int cnt = 0;
            const std::size_t o = static_cast<std::size_t>(j) * px;
            for (int i = 0; i < px; ++i) {
                float v = raw[o + i], w;
                if (s.mode == 0) w = v > 0 ? v : -v;
                else if (s.mode == 1) w = v >= 0 ? v : -1.0f;
                else if (s.mode == 2) w = v > 0 ? -1.0f : -v;
                else w = v;
                val[o + i] = w;
                std::uint8_t b = w < lev;
                below[o + i] = b;
                cnt += b;
            }
            rows[j] = cnt;
        }
    };

    load(0, raw_lo, &col_lo);
    for (int p = 0; p < npass; ++p) classify(raw_lo, passes[p], passes[p].lo, passes[p].blo, passes[p].rowlo);

    for (int k = 0; k < nz; ++k) {
        load(k + 1, raw_hi, &col_hi);
        for (int p = 0; p < npass; ++p) {
            PassState &s = passes[p];
            classify(raw_hi, s, s.hi, s.bhi, s.rowhi);
            Slab slab{s.lo.data(), s.hi.data(), s.blo.data(), s.bhi.data(), s.rowlo.data(), s.rowhi.data(),
                      s.xlo.data(), s.xhi.data(), s.ylo.data(), s.yhi.data(), s.zc.data(),
                      raw_lo.data(), raw_hi.data(),
                      colour ? col_lo.data() : nullptr, colour ? col_hi.data() : nullptr, k, s.mode};
            if (march_slab(slab) < 0) return -1;
        }
        for (int p = 0; p < npass; ++p) {
            PassState &s = passes[p];
            s.lo.swap(s.hi);
            s.blo.swap(s.bhi);
            s.rowlo.swap(s.rowhi);
            s.xlo.swap(s.xhi);
            s.ylo.swap(s.yhi);
            std::fill(s.xhi.begin(), s.xhi.end(), -1);
            std::fill(s.yhi.begin(), s.yhi.end(), -1);
            std::fill(s.zc.begin(), s.zc.end(), -1);
        }
        raw_lo.swap(raw_hi);
        if (colour) col_lo.swap(col_hi);
    }
    return 0;
}

// Vertex on the grid edge from point a to point b (positions in grid units
// of the loop, values w), appended to the mesh; its index.
std::int32_t IsoBuilder::vertex(const float pa[3], const float pb[3], float wa, float wb, float ca, float cb)
{
    float q[3];
    interpolate_vertex(level_, pa, pb, wa, wb, q);
    double mu = 0;
    double d = static_cast<double>(wb) - wa;
    if (std::fabs(d) > 0) mu = (level_ - wa) / d;
    if (mu < 0) mu = 0;
    if (mu > 1) mu = 1;
    double g[3];
    for (int a = 0; a < 3; ++a) g[a] = static_cast<double>(start_[a]) + shift_[a] + q[a];
    mesh_.xyz.push3(static_cast<float>(m_[0][0] * g[0] + m_[0][1] * g[1] + m_[0][2] * g[2]),
                    static_cast<float>(m_[1][0] * g[0] + m_[1][1] * g[1] + m_[1][2] * g[2]),
                    static_cast<float>(m_[2][0] * g[0] + m_[2][1] * g[1] + m_[2][2] * g[2]));
    mesh_.t.push_back(static_cast<float>(ca + mu * (static_cast<double>(cb) - ca)));
    return static_cast<std::int32_t>(mesh_.t.size() - 1);
}

int IsoBuilder::march_slab(const Slab &s)
{
    static const int kc[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    static const int ke[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6}, {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const int nx = cells_[0], ny = cells_[1];
    const int px = nx + 1;
    const int full = px;
    for (int y = 0; y < ny; ++y) {
        int r0 = s.rowlo[y], r1 = s.rowlo[y + 1], r2 = s.rowhi[y], r3 = s.rowhi[y + 1];
        if ((r0 | r1 | r2 | r3) == 0) continue;
        if (r0 == full && r1 == full && r2 == full && r3 == full) continue;
        const std::size_t o0 = static_cast<std::size_t>(y) * px, o1 = o0 + px;
        for (int x = 0; x < nx; ++x) {
            int ci = s.blo[o0 + x] | s.blo[o0 + x + 1] << 1 | s.blo[o1 + x + 1] << 2 | s.blo[o1 + x] << 3 |
                     s.bhi[o0 + x] << 4 | s.bhi[o0 + x + 1] << 5 | s.bhi[o1 + x + 1] << 6 | s.bhi[o1 + x] << 7;
            if (ci == 0 || ci == 255) continue;
            const signed char *row = marching_cube_triangles(ci);
            // Corner offsets into the layer buffers.
            const std::size_t off[8] = {o0 + x, o0 + x + 1, o1 + x + 1, o1 + x, o0 + x, o0 + x + 1, o1 + x + 1, o1 + x};
            auto val = [&](int c) { return c < 4 ? s.lo[off[c]] : s.hi[off[c]]; };
            auto col = [&](int c) -> float {
                if (!s.clo) return 0.0f;
                return c < 4 ? s.clo[off[c]] : s.chi[off[c]];
            };
            // Cache slot of each edge.
            std::int32_t *slot[12] = {&s.xlo[o0 + x], &s.ylo[o0 + x + 1], &s.xlo[o1 + x], &s.ylo[o0 + x],
                                      &s.xhi[o0 + x], &s.yhi[o0 + x + 1], &s.xhi[o1 + x], &s.yhi[o0 + x],
                                      &s.zc[o0 + x],  &s.zc[o0 + x + 1],  &s.zc[o1 + x + 1], &s.zc[o1 + x]};
            char sgn = '+';
            if (s.mode == 0) {
                int nonpos = 0;
                for (int c = 0; c < 8; ++c) nonpos += (c < 4 ? s.rlo[off[c]] : s.rhi[off[c]]) <= 0;
                if (nonpos > 4) sgn = '-';
            } else if (s.mode == 2) {
                sgn = '-';
            }
            for (int i = 0; row[i] >= 0; i += 3) {
                std::int32_t v[3];
                for (int j = 0; j < 3; ++j) {
                    int e = row[i + j];
                    std::int32_t &c = *slot[e];
                    if (c < 0) {
                        int a = ke[e][0], b = ke[e][1];
                        float pa[3] = {static_cast<float>(x + kc[a][0]), static_cast<float>(y + kc[a][1]),
                                       static_cast<float>(s.k + kc[a][2])};
                        float pb[3] = {static_cast<float>(x + kc[b][0]), static_cast<float>(y + kc[b][1]),
                                       static_cast<float>(s.k + kc[b][2])};
                        c = vertex(pa, pb, val(a), val(b), col(a), col(b));
                    }
                    v[j] = c;
                }
                ++triangle_count;
                if (!add_triangle(v, sgn)) return -1;
            }
        }
    }
    return 0;
}

bool IsoBuilder::add_triangle(const std::int32_t v[3], char sgn)
{
    const float *U = &mesh_.xyz[3 * static_cast<std::size_t>(v[0])];
    const float *V = &mesh_.xyz[3 * static_cast<std::size_t>(v[1])];
    const float *W = &mesh_.xyz[3 * static_cast<std::size_t>(v[2])];
    double uv[3], vw[3], uw[3];
    for (int i = 0; i < 3; ++i) {
        uv[i] = static_cast<double>(U[i]) - V[i];
        vw[i] = static_cast<double>(V[i]) - W[i];
        uw[i] = static_cast<double>(U[i]) - W[i];
    }
    // A triangle with an edge of 1e-4 Å or less is dropped (compared squared).
    auto len2 = [](const double *d) { return d[0] * d[0] + d[1] * d[1] + d[2] * d[2]; };
    if (len2(uv) <= 1e-8 || len2(vw) <= 1e-8 || len2(uw) <= 1e-8) return true;
    if (3 * static_cast<long long>(mesh_.triangles() + 1) > MAX_SURFACE_ITEMS) {
        print_vertex_limit_block();
        return false;
    }
    double n[3] = {uv[1] * vw[2] - uv[2] * vw[1], uv[2] * vw[0] - uv[0] * vw[2], uv[0] * vw[1] - uv[1] * vw[0]};
    double l = len2(n);
    double inv = l > 0 ? 1.0 / std::sqrt(l) : 0.0;
    mesh_.tri.push3(static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]),
                    static_cast<std::uint32_t>(v[2]));
    mesh_.normal.push3(static_cast<float>(n[0] * inv), static_cast<float>(n[1] * inv), static_cast<float>(n[2] * inv));
    mesh_.sign.push_back(sgn);
    return true;
}

long long build_into_iso(const float *density, const int *npix, float level, const int start[3], const int count[3],
                         const int shift[3], int mode, const float *colour)
{
    try {
        IsoBuilder b(density, npix, level, start, count, shift, cell_matrix, ISO);
        int r = b.run(mode, colour);
        return r < 0 ? -1 : b.triangle_count;
    } catch (const std::bad_alloc &) {
        print_vertex_limit_block();
        ISO.clear();
        return -1;
    }
}

int shape(const float *cell, const float *density, const float *origin_shift, float level, const int *npix, int x0,
          int y0, int z0, int x1, int y1, int z1, int mode)
{
    make_cell_matrix(cell, cell_matrix);
    ISO.clear();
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

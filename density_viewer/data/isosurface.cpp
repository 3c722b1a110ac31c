// Marching cubes over the drawing range with shared vertices.
//
// The grid is streamed once, one z layer at a time, into a layer buffer
// (gathered through the periodic index tables, so any origin shift and any
// range read inside the grid). Each grid edge that the level crosses is
// interpolated once; its vertex index is cached per layer (x and y edges)
// and between layers (z edges), so neighbouring cells share it. Rows of cells
// whose four bounding grid rows lie all on one side of the level are skipped
// without looking at their cells.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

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

// Triangles the table gives for each case.
struct CaseTriangles {
    unsigned char n[256];
    CaseTriangles()
    {
        for (int c = 0; c < 256; ++c) {
            int k = 0;
            for (const signed char *row = marching_cube_triangles(c); row[k] >= 0;) ++k;
            n[c] = static_cast<unsigned char>(k / 3);
        }
    }
};

const CaseTriangles &case_triangles()
{
    static const CaseTriangles t;
    return t;
}

// The drawing range as the sweep reads it.
struct SweepGrid {
    const float *density, *colour;
    float level;
    int mode, npass;
    int nx, ny, nz;          // cells per axis
    int px, py;              // points per row, rows per layer
    std::size_t layer;       // points per layer
    std::size_t plane;       // stored points per z layer of the grid
    int row;                 // stored points per row of the grid
    std::vector<long long> ix, iy, iz;   // periodic index tables
    bool rows_in_order;      // ix runs through consecutive stored points (a row is one copy)
    double origin[3];        // start + shift per axis (grid units)
    double m[3][3];          // grid units -> Å
};

// Caches of one pass (one surface) over two neighbouring layers.
struct PassCache {
    int mode;                      // 0 |v|, 1 positive surface, 2 negative surface, 3 the values
    std::vector<std::uint8_t> blo, bhi;   // below-the-level flags
    std::vector<int> rowlo, rowhi;        // below-count per row
    std::vector<std::int32_t> xlo, xhi, ylo, yhi, zc;  // vertex caches (-1: none yet)
};

// The layer buffers of one worker thread, sized once per build and reused
// for every slab the thread sweeps.
struct alignas(64) Workspace {
    PassCache passes[2];
    std::vector<float> raw_lo, raw_hi, col_lo, col_hi;
    void prepare(const SweepGrid &g)
    {
        for (int p = 0; p < g.npass; ++p) {
            PassCache &s = passes[p];
            s.mode = g.mode == 1 ? p + 1 : g.mode;
            for (auto *v : {&s.blo, &s.bhi}) v->resize(g.layer);
            for (auto *v : {&s.rowlo, &s.rowhi}) v->resize(g.py);
            for (auto *v : {&s.xlo, &s.xhi, &s.ylo, &s.yhi, &s.zc}) v->resize(g.layer);
        }
        raw_lo.resize(g.layer);
        raw_hi.resize(g.layer);
        if (g.colour) {
            col_lo.resize(g.layer);
            col_hi.resize(g.layer);
        }
    }
};

// A vertex on the bottom layer of a slab: the slab below makes it; this
// slab knows its place (for the triangles' normals) and its cache slot.
struct Ghost {
    float xyz[3];
    std::uint64_t key;
};

// Cache slot of an x or y edge of a layer, unique over the passes.
inline std::uint64_t slot_key(int pass, int axis, std::size_t offset)
{
    return static_cast<std::uint64_t>(pass) << 33 | static_cast<std::uint64_t>(axis) << 32 | offset;
}

// One slab of cell layers k0..k1-1 and what its sweep gave.
struct Slab {
    int k0 = 0, k1 = 0;
    bool owns_bottom = true;           // false: the slab below makes the vertices of layer k0
    std::size_t vertices = 0;          // vertices it makes (counted before the build)
    std::size_t triangle_bound = 0;    // triangles the table gives (counted before the build)
    std::size_t vbase = 0, tbase = 0;  // its first vertex and triangle in the mesh
    std::size_t made = 0, kept = 0, first_layer_kept = 0;
    long long table_triangles = 0;
    std::vector<Ghost> ghosts;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> top;  // vertices of layer k1 by slot, sorted
};

// The mesh arrays of a parallel build, sized before the slabs are built
// (taken once on the calling thread, so that the workers only write values).
struct MeshParts {
    float *xyz, *t, *normal;
    std::uint32_t *tri;
    char *sign;
};

// The sweep of one slab: layer by layer, each pass in turn, as one thread
// runs it. Without `parts` (the one-slab build) it grows the mesh arrays;
// with them the slab writes into the places its counts reserved.
class SlabSweep {
public:
    // The sweep counts into a copy of the slab on its own thread's stack
    // (slabs side by side in memory would share cache lines between the
    // threads) and hands it back when done.
    SlabSweep(const SweepGrid &g, Workspace &w, IsoMesh &mesh, Slab &slab, const MeshParts *parts)
        : g_(g), w_(w), mesh_(mesh), slab_(slab), result_(slab), parts_(parts), append_(parts == nullptr)
    {
    }

    // Vertices and table triangles of the slab, without building them.
    void count()
    {
        slab_.vertices = slab_.triangle_bound = 0;
        sweep<true>();
        result_ = std::move(slab_);
    }
    // 0, or -1 after the triangle limit (append only; the block printed).
    int build()
    {
        slab_.made = slab_.kept = slab_.first_layer_kept = 0;
        slab_.table_triangles = 0;
        slab_.ghosts.clear();
        slab_.top.clear();
        int r = sweep<false>();
        std::sort(slab_.top.begin(), slab_.top.end());
        result_ = std::move(slab_);
        return r;
    }

private:
    template <bool kCount>
    int sweep()
    {
        w_.prepare(g_);
        const int npass = g_.npass;
        for (int p = 0; p < npass; ++p) {
            PassCache &s = w_.passes[p];
            for (auto *v : {&s.xlo, &s.xhi, &s.ylo, &s.yhi, &s.zc}) std::fill(v->begin(), v->end(), -1);
        }
        const bool colour = !kCount && g_.colour;
        load(slab_.k0, w_.raw_lo, colour ? &w_.col_lo : nullptr);
        for (int p = 0; p < npass; ++p) {
            PassCache &s = w_.passes[p];
            classify(w_.raw_lo, s, s.blo, s.rowlo);
            if (kCount && slab_.owns_bottom) slab_.vertices += layer_crossings(s.blo);
        }
        for (int k = slab_.k0; k < slab_.k1; ++k) {
            load(k + 1, w_.raw_hi, colour ? &w_.col_hi : nullptr);
            for (int p = 0; p < npass; ++p) {
                PassCache &s = w_.passes[p];
                classify(w_.raw_hi, s, s.bhi, s.rowhi);
                if (kCount) {
                    count_step(s);
                } else if (march(p, s, k) < 0) {
                    return -1;
                }
            }
            if (!kCount && k == slab_.k0) slab_.first_layer_kept = slab_.kept;
            for (int p = 0; p < npass; ++p) {
                PassCache &s = w_.passes[p];
                s.blo.swap(s.bhi);
                s.rowlo.swap(s.rowhi);
                if (kCount) continue;
                s.xlo.swap(s.xhi);
                s.ylo.swap(s.yhi);
                std::fill(s.xhi.begin(), s.xhi.end(), -1);
                std::fill(s.yhi.begin(), s.yhi.end(), -1);
                std::fill(s.zc.begin(), s.zc.end(), -1);
            }
            w_.raw_lo.swap(w_.raw_hi);
            if (colour) w_.col_lo.swap(w_.col_hi);
        }
        return 0;
    }

    void load(int k, std::vector<float> &raw, std::vector<float> *col) const
    {
        const std::size_t zoff = static_cast<std::size_t>(g_.iz[k]) * g_.plane;
        const float *base = g_.density + zoff;
        const float *cbase = col ? g_.colour + zoff : nullptr;
        const long long *ix = g_.ix.data();
        for (int j = 0; j < g_.py; ++j) {
            const std::size_t roff = static_cast<std::size_t>(g_.iy[j]) * g_.row;
            const float *row = base + roff;
            float *out = raw.data() + static_cast<std::size_t>(j) * g_.px;
            float *cout = cbase ? col->data() + static_cast<std::size_t>(j) * g_.px : nullptr;
            if (g_.rows_in_order) {
                std::memcpy(out, row + ix[0], g_.px * sizeof(float));
                if (cbase) std::memcpy(cout, cbase + roff + ix[0], g_.px * sizeof(float));
                continue;
            }
            for (int i = 0; i < g_.px; ++i) out[i] = row[ix[i]];
            if (cbase) {
                const float *crow = cbase + roff;
                for (int i = 0; i < g_.px; ++i) cout[i] = crow[ix[i]];
            }
        }
    }

    // The value a pass's surface is drawn through.
    static float pass_value(int mode, float v)
    {
        if (mode == 0) return v > 0 ? v : -v;
        if (mode == 1) return v >= 0 ? v : -1.0f;
        if (mode == 2) return v > 0 ? -1.0f : -v;
        return v;
    }

    void classify(const std::vector<float> &raw, const PassCache &s, std::vector<std::uint8_t> &below,
                  std::vector<int> &rows) const
    {
        const float lev = g_.level;
        const int px = g_.px;
        for (int j = 0; j < g_.py; ++j) {
            int cnt = 0;
            const std::size_t o = static_cast<std::size_t>(j) * px;
            for (int i = 0; i < px; ++i) {
                std::uint8_t b = pass_value(s.mode, raw[o + i]) < lev;
                below[o + i] = b;
                cnt += b;
            }
            rows[j] = cnt;
        }
    }

    // Crossed x and y edges of one layer (each becomes one vertex).
    std::size_t layer_crossings(const std::vector<std::uint8_t> &b) const
    {
        const int px = g_.px, nx = g_.nx;
        std::size_t n = 0;
        for (int j = 0; j < g_.py; ++j) {
            const std::uint8_t *r = b.data() + static_cast<std::size_t>(j) * px;
            unsigned c = 0;
            for (int i = 0; i < nx; ++i) c += r[i] ^ r[i + 1];
            if (j < g_.ny)
                for (int i = 0; i < px; ++i) c += r[i] ^ r[i + px];
            n += c;
        }
        return n;
    }

    // The counts of one pass over the cells between the two layers: the
    // triangles of their cases, the crossed z edges and the crossed edges
    // of the upper layer.
    void count_step(const PassCache &s)
    {
        const unsigned char *ntri = case_triangles().n;
        const int nx = g_.nx, px = g_.px, full = px;
        std::size_t tris = 0;
        for (int y = 0; y < g_.ny; ++y) {
            int r0 = s.rowlo[y], r1 = s.rowlo[y + 1], r2 = s.rowhi[y], r3 = s.rowhi[y + 1];
            if ((r0 | r1 | r2 | r3) == 0) continue;
            if (r0 == full && r1 == full && r2 == full && r3 == full) continue;
            const std::size_t o0 = static_cast<std::size_t>(y) * px, o1 = o0 + px;
            const std::uint8_t *a = s.blo.data() + o0, *b = s.blo.data() + o1, *c = s.bhi.data() + o0,
                               *d = s.bhi.data() + o1;
            unsigned left = a[0] | b[0] << 3 | c[0] << 4 | d[0] << 7;
            unsigned t = 0;
            for (int x = 0; x < nx; ++x) {
                unsigned right = a[x + 1] << 1 | b[x + 1] << 2 | c[x + 1] << 5 | d[x + 1] << 6;
                t += ntri[left | right];
                left = a[x + 1] | b[x + 1] << 3 | c[x + 1] << 4 | d[x + 1] << 7;
            }
            tris += t;
        }
        slab_.triangle_bound += tris;
        std::size_t z = 0;
        for (std::size_t i = 0; i < g_.layer; ++i) z += s.blo[i] ^ s.bhi[i];
        slab_.vertices += z + layer_crossings(s.bhi);
    }

    // Vertex on the grid edge from point a to point b (positions in grid
    // units of the loop, values w): its place (Å) and colour value.
    void place(const float pa[3], const float pb[3], float wa, float wb, float ca, float cb, float out[4]) const
    {
        float q[3];
        interpolate_vertex(g_.level, pa, pb, wa, wb, q);
        double mu = 0;
        double d = static_cast<double>(wb) - wa;
        if (std::fabs(d) > 0) mu = (g_.level - wa) / d;
        if (mu < 0) mu = 0;
        if (mu > 1) mu = 1;
        double p[3];
        for (int a = 0; a < 3; ++a) p[a] = g_.origin[a] + q[a];
        for (int r = 0; r < 3; ++r) out[r] = static_cast<float>(g_.m[r][0] * p[0] + g_.m[r][1] * p[1] + g_.m[r][2] * p[2]);
        out[3] = static_cast<float>(ca + mu * (static_cast<double>(cb) - ca));
    }

    std::int32_t put_vertex(const float v[4])
    {
        const std::size_t i = slab_.vbase + slab_.made;
        // A plain surface's colour values are all zero: the array is
        // zero-filled once the mesh is complete.
        if (append_) {
            mesh_.xyz.push3(v[0], v[1], v[2]);
            if (g_.colour) mesh_.t.push_back(v[3]);
        } else {
            if (slab_.made >= slab_.vertices) throw std::logic_error("slab vertex count");
            float *p = parts_->xyz + 3 * i;
            p[0] = v[0];
            p[1] = v[1];
            p[2] = v[2];
            if (g_.colour) parts_->t[i] = v[3];
        }
        ++slab_.made;
        return static_cast<std::int32_t>(i);
    }

    const float *position(std::int32_t v) const
    {
        if (v < 0) return slab_.ghosts[-2 - v].xyz;
        const float *xyz = parts_ ? parts_->xyz : static_cast<const IsoMesh &>(mesh_).xyz.data();
        return xyz + 3 * static_cast<std::size_t>(v);
    }

    int march(int pass, PassCache &s, int k)
    {
        static const int kc[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        static const int ke[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6}, {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        const int nx = g_.nx, ny = g_.ny;
        const int px = g_.px;
        const int full = px;
        const bool ghost_layer = k == slab_.k0 && !slab_.owns_bottom;
        const bool top_layer = k == slab_.k1 - 1;
        const float *rlo = w_.raw_lo.data(), *rhi = w_.raw_hi.data();
        const float *clo = g_.colour ? w_.col_lo.data() : nullptr, *chi = g_.colour ? w_.col_hi.data() : nullptr;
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
                // Cache slot of each edge, and the x (0) or y (1) array of the
                // layer edges 0..7 use.
                const std::size_t eoff[4] = {o0 + x, o0 + x + 1, o1 + x, o0 + x};
                std::int32_t *slot[12] = {&s.xlo[eoff[0]], &s.ylo[eoff[1]], &s.xlo[eoff[2]], &s.ylo[eoff[3]],
                                          &s.xhi[eoff[0]], &s.yhi[eoff[1]], &s.xhi[eoff[2]], &s.yhi[eoff[3]],
                                          &s.zc[o0 + x],   &s.zc[o0 + x + 1], &s.zc[o1 + x + 1], &s.zc[o1 + x]};
                char sgn = '+';
                if (s.mode == 0) {
                    int nonpos = 0;
                    for (int c = 0; c < 8; ++c) nonpos += (c < 4 ? rlo[off[c]] : rhi[off[c]]) <= 0;
                    if (nonpos > 4) sgn = '-';
                } else if (s.mode == 2) {
                    sgn = '-';
                }
                for (int i = 0; row[i] >= 0; i += 3) {
                    std::int32_t v[3];
                    for (int j = 0; j < 3; ++j) {
                        int e = row[i + j];
                        std::int32_t &c = *slot[e];
                        if (c == -1) {
                            int a = ke[e][0], b = ke[e][1];
                            float pa[3] = {static_cast<float>(x + kc[a][0]), static_cast<float>(y + kc[a][1]),
                                           static_cast<float>(k + kc[a][2])};
                            float pb[3] = {static_cast<float>(x + kc[b][0]), static_cast<float>(y + kc[b][1]),
                                           static_cast<float>(k + kc[b][2])};
                            float wa = pass_value(s.mode, a < 4 ? rlo[off[a]] : rhi[off[a]]);
                            float wb = pass_value(s.mode, b < 4 ? rlo[off[b]] : rhi[off[b]]);
                            float ca = 0, cb = 0;
                            if (clo) {
                                ca = a < 4 ? clo[off[a]] : chi[off[a]];
                                cb = b < 4 ? clo[off[b]] : chi[off[b]];
                            }
                            float out[4];
                            place(pa, pb, wa, wb, ca, cb, out);
                            const std::uint64_t key = e < 8 ? slot_key(pass, e & 1, eoff[e & 3]) : 0;
                            if (ghost_layer && e < 4) {
                                slab_.ghosts.push_back({{out[0], out[1], out[2]}, key});
                                c = static_cast<std::int32_t>(-2 - static_cast<long long>(slab_.ghosts.size() - 1));
                            } else {
                                c = put_vertex(out);
                                if (top_layer && e >= 4 && e < 8)
                                    slab_.top.emplace_back(key, static_cast<std::uint32_t>(c));
                            }
                        }
                        v[j] = c;
                    }
                    ++slab_.table_triangles;
                    if (!add_triangle(v, sgn)) return -1;
                }
            }
        }
        return 0;
    }

    bool add_triangle(const std::int32_t v[3], char sgn)
    {
        const float *U = position(v[0]), *V = position(v[1]), *W = position(v[2]);
        double uv[3], vw[3], uw[3];
        for (int i = 0; i < 3; ++i) {
            uv[i] = static_cast<double>(U[i]) - V[i];
            vw[i] = static_cast<double>(V[i]) - W[i];
            uw[i] = static_cast<double>(U[i]) - W[i];
        }
        // A triangle with an edge of 1e-4 Å or less is dropped (compared squared).
        auto len2 = [](const double *d) { return d[0] * d[0] + d[1] * d[1] + d[2] * d[2]; };
        if (len2(uv) <= 1e-8 || len2(vw) <= 1e-8 || len2(uw) <= 1e-8) return true;
        double n[3] = {uv[1] * vw[2] - uv[2] * vw[1], uv[2] * vw[0] - uv[0] * vw[2], uv[0] * vw[1] - uv[1] * vw[0]};
        double l = len2(n);
        double inv = l > 0 ? 1.0 / std::sqrt(l) : 0.0;
        const float nf[3] = {static_cast<float>(n[0] * inv), static_cast<float>(n[1] * inv),
                             static_cast<float>(n[2] * inv)};
        const std::uint32_t idx[3] = {static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]),
                                      static_cast<std::uint32_t>(v[2])};
        if (append_) {
            if (3 * static_cast<long long>(mesh_.triangles() + 1) > MAX_SURFACE_ITEMS) {
                print_vertex_limit_block();
                return false;
            }
            mesh_.tri.push3(idx[0], idx[1], idx[2]);
            mesh_.normal.push3(nf[0], nf[1], nf[2]);
            mesh_.sign.push_back(sgn);
        } else {
            if (slab_.kept >= slab_.triangle_bound) throw std::logic_error("slab triangle count");
            const std::size_t t = slab_.tbase + slab_.kept;
            std::copy(idx, idx + 3, parts_->tri + 3 * t);
            std::copy(nf, nf + 3, parts_->normal + 3 * t);
            parts_->sign[t] = sgn;
        }
        ++slab_.kept;
        return true;
    }

    const SweepGrid &g_;
    Workspace &w_;
    IsoMesh &mesh_;
    Slab slab_;
    Slab &result_;
    const MeshParts *parts_;
    bool append_;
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
    g.nx = count[0] - 1;
    g.ny = count[1] - 1;
    g.nz = count[2] - 1;
    g.px = g.nx + 1;
    g.py = g.ny + 1;
    g.layer = static_cast<std::size_t>(g.px) * g.py;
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
}

// Layers per slab at least, so that the layer a slab shares with the slab
// below stays a small part of its work.
constexpr int kMinSlabLayers = 2;
// Slabs per thread: more slabs than threads even out slabs of unequal work
// and threads that the system runs less often.
constexpr int kSlabsPerThread = 3;

// The parallel build: the slabs are counted, the mesh arrays sized to the
// counts, and every slab builds into its own part; then the triangles of a
// slab's first layer take the indices of the vertices the slab below made,
// and gaps left by dropped (degenerate) triangles are closed. False when
// the counts do not fit (the caller builds the mesh on one thread).
bool build_slabs(const SweepGrid &g, IsoMesh &mesh, int nslab, int threads, long long &table_triangles)
{
    std::vector<Slab> slabs(nslab);
    for (int s = 0; s < nslab; ++s) {
        slabs[s].k0 = static_cast<int>(split_bound(g.nz, nslab, s));
        slabs[s].k1 = static_cast<int>(split_bound(g.nz, nslab, s + 1));
        slabs[s].owns_bottom = s == 0;
    }
    threads = std::min(threads, nslab);
    std::vector<Workspace> work(threads);
    run_jobs(nslab, threads, [&](int s, int w) { SlabSweep(g, work[w], mesh, slabs[s], nullptr).count(); });
    std::size_t vertices = 0, bound = 0;
    for (Slab &s : slabs) {
        s.vbase = vertices;
        s.tbase = bound;
        vertices += s.vertices;
        bound += s.triangle_bound;
    }
    // Past the limit the one-thread build reports it where it is reached.
    if (3 * static_cast<double>(bound) > static_cast<double>(MAX_SURFACE_ITEMS) ||
        vertices > static_cast<std::size_t>(INT32_MAX))
        return false;
    mesh.reset();
    mesh.xyz.resize(3 * vertices);
    if (g.colour) mesh.t.resize(vertices);
    else mesh.t.zero_fill(vertices);
    mesh.tri.resize(3 * bound);
    mesh.normal.resize(3 * bound);
    mesh.sign.resize(bound);
    const MeshParts parts{mesh.xyz.data(), g.colour ? mesh.t.data() : nullptr, mesh.normal.data(), mesh.tri.data(),
                          mesh.sign.data()};
    try {
        run_jobs(nslab, threads, [&](int s, int w) { SlabSweep(g, work[w], mesh, slabs[s], &parts).build(); });
    } catch (const std::logic_error &) {
        return false;
    }
    work.clear();
    table_triangles = 0;
    for (int s = 0; s < nslab; ++s) {
        Slab &sl = slabs[s];
        if (sl.made != sl.vertices) return false;
        table_triangles += sl.table_triangles;
        if (s == 0) continue;
        const auto &below = slabs[s - 1].top;
        std::uint32_t *tri = mesh.tri.data();
        for (std::size_t i = 3 * sl.tbase, e = 3 * (sl.tbase + sl.first_layer_kept); i < e; ++i) {
            const std::int32_t v = static_cast<std::int32_t>(tri[i]);
            if (v >= 0) continue;
            const std::uint64_t key = sl.ghosts[-2 - v].key;
            auto it = std::lower_bound(below.begin(), below.end(), std::make_pair(key, std::uint32_t(0)));
            if (it == below.end() || it->first != key) return false;
            tri[i] = it->second;
        }
    }
    std::size_t kept = 0;
    for (const Slab &s : slabs) {
        if (s.tbase != kept) {
            std::memmove(mesh.tri.data() + 3 * kept, mesh.tri.data() + 3 * s.tbase, 3 * s.kept * sizeof(std::uint32_t));
            std::memmove(mesh.normal.data() + 3 * kept, mesh.normal.data() + 3 * s.tbase, 3 * s.kept * sizeof(float));
            std::memmove(mesh.sign.data() + kept, mesh.sign.data() + s.tbase, s.kept);
        }
        kept += s.kept;
    }
    mesh.tri.resize(3 * kept);
    mesh.normal.resize(3 * kept);
    mesh.sign.resize(kept);
    return true;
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
            // buffers, the mesh sized to the counts); its memory is given
            // back as the exception leaves it, and the one-thread build does
            // the work again, so that the surface does not depend on the
            // thread count.
        }
    }
    return build(mode, colour, 1);
}

int IsoBuilder::build(int mode, const float *colour, int threads)
{
    mesh_.reset();
    triangle_count = 0;
    slabs = 0;
    if (empty()) return 0;
    SweepGrid g;
    setup_grid(g, density_, colour, npix_, level_, start_, count_, shift_, m_, mode);
    const int nslab = std::min(threads * kSlabsPerThread, g.nz / kMinSlabLayers);
    slabs = nslab;
    if (threads > 1 && nslab > 1 && build_slabs(g, mesh_, nslab, threads, triangle_count)) return 0;
    // One slab, the whole range, on this thread.
    slabs = 1;
    mesh_.reset();
    Workspace work;
    Slab slab;
    slab.k1 = g.nz;
    int r = SlabSweep(g, work, mesh_, slab, nullptr).build();
    if (!colour) mesh_.t.zero_fill(mesh_.vertices());
    triangle_count = slab.table_triangles;
    return r;
}

long long build_into_iso(const float *density, const int *npix, float level, const int start[3], const int count[3],
                         const int shift[3], int mode, const float *colour)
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

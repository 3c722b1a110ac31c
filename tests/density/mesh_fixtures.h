// Kept isosurface meshes of a few small grids: the cases, the builds that
// make them and the text file each is kept in (tests/fixtures/density/meshes,
// written by write_mesh_fixtures). The grids take only +, -, *, / and sqrt
// of the fractional position, or an integer hash of its bits, which every
// machine computes alike, so that a build of the same case on another
// machine starts from the same values.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "density_grid.h"
#include "grid_fixture.h"
#include "isosurface_builder.h"
#include "surface_geometry.h"

namespace mesh_fixtures {

inline double fraction(double t) { return t - std::floor(t); }
// A periodic bump, 1 at whole t and -1 halfway between (a parabola per period).
inline double wave(double t)
{
    const double u = fraction(t);
    return 1 - 8 * u + 8 * u * u;
}
// Distance (Å) from the centre of a 10 Å cube.
inline double centre_distance(double x, double y, double z)
{
    return 10 * std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) + (z - 0.5) * (z - 0.5));
}
// f = 2.5 - r: +0.5 on the sphere r = 2 Å, -0.5 on r = 3 Å.
inline double shells(double x, double y, double z) { return 2.5 - centre_distance(x, y, z); }
inline double waves(double x, double y, double z) { return wave(2 * x) * wave(2 * y + 0.15) * wave(3 * z + 0.1); }
// A periodic peak at (0.4, 0.55, 0.35) over a negative floor.
inline double peak(double x, double y, double z)
{
    const double dx = fraction(x - 0.4 + 0.5) - 0.5, dy = fraction(y - 0.55 + 0.5) - 0.5,
                 dz = fraction(z - 0.35 + 0.5) - 0.5;
    return 1 / (1 + 40 * (dx * dx + dy * dy + dz * dz)) - 0.3;
}
// Whole numbers: at a whole level many vertices snap onto grid points and
// their triangles are dropped.
inline double steps(double x, double y, double z) { return std::floor(3 * (wave(x) + wave(y) * wave(z + 0.2))); }
// Uniform noise from a hash of the position with a fixed seed (periodic):
// |v| lies below 0.5 at half the points, so that cells of nearly every
// corner case occur, with either sign; one point in sixteen is exactly 0,
// which counts as not positive for the sign of a cell of |v|.
inline double noise(double x, double y, double z)
{
    std::uint64_t h = 0x2545f4914f6cdd1dull;
    for (double t : {fraction(x), fraction(y), fraction(z)}) {
        std::uint64_t bits;
        std::memcpy(&bits, &t, sizeof bits);
        h = (h ^ bits) + 0x9e3779b97f4a7c15ull;
        h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
        h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
        h ^= h >> 31;
    }
    const double u = static_cast<double>(h >> 40) / (1 << 24), s = (h >> 39 & 1) ? 1 : -1;
    if (u < 1.0 / 16) return 0;
    return u < 0.5 ? s * (u - 1.0 / 16) * (8.0 / 7) : s * u;
}

struct Case {
    const char *name;
    float cell[6];
    int n[3];
    double (*f)(double, double, double);
    float level;
    int mode;                        // as IsoBuilder::run
    int start[3], count[3], shift[3];
    bool colour;                     // coloured by colour_value
};

inline const std::vector<Case> &cases()
{
    static const std::vector<Case> c = {
        {"two_signs", {10, 10, 10, 90, 90, 90}, {14, 13, 15}, shells, 0.5f, 1, {0, 0, 0}, {15, 14, 16}, {0, 0, 0}, false},
        {"abs_range_wrapping", {10, 10, 10, 90, 90, 90}, {12, 10, 11}, waves, 0.3f, 0, {3, 2, 5}, {9, 11, 8},
         {7, -3, 11}, false},
        {"coloured", {10, 10, 10, 90, 90, 90}, {13, 12, 11}, shells, 0.4f, 3, {0, 0, 0}, {14, 13, 12}, {0, 0, 0}, true},
        {"snapped", {10, 10, 10, 90, 90, 90}, {12, 11, 13}, steps, 1.0f, 1, {1, 0, 2}, {11, 12, 10}, {0, 0, 0}, false},
        {"triclinic", {7, 8, 9, 75, 100, 110}, {11, 12, 13}, peak, 0.2f, 1, {0, 0, 0}, {12, 13, 14}, {2, 0, -1}, false},
        {"noise", {10, 10, 10, 90, 90, 90}, {12, 12, 12}, noise, 0.5f, 0, {0, 0, 0}, {13, 13, 13}, {0, 0, 0}, false},
    };
    return c;
}

// The colouring grid of a coloured case, point i of the density's layout.
inline float colour_value(std::size_t i) { return static_cast<float>(static_cast<double>(i * 37 % 101) / 100 - 0.5); }

// A mesh and the triangle count the table gave.
struct Mesh {
    std::vector<float> xyz, t, normal;
    std::vector<std::uint32_t> tri;
    std::vector<char> sign;
    long long table_triangles = 0;
};

// Builds a case on `threads` threads through IsoBuilder into ISO and
// returns a copy; -1 in `status` when the build failed.
inline Mesh build(const Case &c, int threads, int &status)
{
    fill_grid(c.n[0], c.n[1], c.n[2], c.cell, c.f);
    std::vector<float> colour;
    if (c.colour) {
        colour.resize(std::size_t(c.n[0] + 1) * (c.n[1] + 1) * (c.n[2] + 1));
        for (std::size_t i = 0; i < colour.size(); ++i) colour[i] = colour_value(i);
    }
    IsoBuilder b(DELC, NPIX, c.level, c.start, c.count, c.shift, cell_matrix, ISO);
    status = b.run(c.mode, c.colour ? colour.data() : nullptr, threads);
    Mesh m;
    m.xyz.assign(ISO.xyz.begin(), ISO.xyz.end());
    m.t.assign(ISO.t.begin(), ISO.t.end());
    m.normal.assign(ISO.normal.begin(), ISO.normal.end());
    m.tri.assign(ISO.tri.begin(), ISO.tri.end());
    m.sign.assign(ISO.sign.begin(), ISO.sign.end());
    m.table_triangles = b.triangle_count;
    return m;
}

inline std::string file_name(const Case &c) { return std::string(c.name) + ".mesh"; }

// The text file: a comment line, "table_triangles T", "vertices V" and V
// lines "x y z", "triangles N" and N lines "a b c nx ny nz sign t"; floats
// with nine significant digits (they read back as the same float).
inline bool write(const Mesh &m, const std::string &path, const std::string &comment)
{
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "# %s\ntable_triangles %lld\nvertices %zu\n", comment.c_str(), m.table_triangles,
                 m.xyz.size() / 3);
    for (std::size_t v = 0; v < m.xyz.size() / 3; ++v)
        std::fprintf(f, "%.9g %.9g %.9g\n", m.xyz[3 * v], m.xyz[3 * v + 1], m.xyz[3 * v + 2]);
    std::fprintf(f, "triangles %zu\n", m.tri.size() / 3);
    for (std::size_t i = 0; i < m.tri.size() / 3; ++i)
        std::fprintf(f, "%u %u %u %.9g %.9g %.9g %c %.9g\n", m.tri[3 * i], m.tri[3 * i + 1], m.tri[3 * i + 2],
                     m.normal[3 * i], m.normal[3 * i + 1], m.normal[3 * i + 2], m.sign[i], m.t[i]);
    return std::fclose(f) == 0;
}

// Reads a file `write` made; false when it does not hold a whole mesh.
inline bool read(const std::string &path, Mesh &m)
{
    std::FILE *f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    char line[512];
    bool ok = std::fgets(line, sizeof line, f) && line[0] == '#';
    std::size_t nv = 0, nt = 0;
    ok = ok && std::fscanf(f, " table_triangles %lld vertices %zu", &m.table_triangles, &nv) == 2;
    m.xyz.resize(3 * nv);
    for (std::size_t v = 0; ok && v < nv; ++v)
        ok = std::fscanf(f, "%f %f %f", &m.xyz[3 * v], &m.xyz[3 * v + 1], &m.xyz[3 * v + 2]) == 3;
    ok = ok && std::fscanf(f, " triangles %zu", &nt) == 1;
    m.tri.resize(3 * nt);
    m.normal.resize(3 * nt);
    m.sign.resize(nt);
    m.t.resize(nt);
    for (std::size_t i = 0; ok && i < nt; ++i)
        ok = std::fscanf(f, "%u %u %u %f %f %f %c %f", &m.tri[3 * i], &m.tri[3 * i + 1], &m.tri[3 * i + 2],
                         &m.normal[3 * i], &m.normal[3 * i + 1], &m.normal[3 * i + 2], &m.sign[i], &m.t[i]) == 8;
    ok = ok && std::fscanf(f, " %c", line) == EOF;
    std::fclose(f);
    return ok;
}

}  // namespace mesh_fixtures

// Marching-cubes throughput of RUMA's isosurface on an N^3 grid of a sum of
// Gaussians (a body-centred lattice of blobs, 16 per axis), at a level that
// gives millions of triangles.
//
//   isosurface_bench N LEVEL [RAW]
//
// Prints the grid, the triangle and vertex counts and the best of three
// timed runs of shape over the whole cell (cells per second, triangles per
// second). With RAW the closed grid ((N+1)^3 float32, x fastest) is written
// there first, for the comparison script to run other implementations on
// the very same values.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "density_grid.h"
#include "surface_geometry.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: isosurface_bench N LEVEL [RAW]\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const float level = static_cast<float>(std::atof(argv[2]));
    if (n < 16) return 2;
    const int blobs = 16;
    const double spacing = static_cast<double>(n) / blobs, sigma = spacing / 6;
    // Per axis: the periodic sum of the Gaussians of one lattice (offset 0)
    // and of the centring lattice (offset half a spacing).
    std::vector<double> g0(n + 1), g1(n + 1);
    for (int i = 0; i <= n; ++i)
        for (int b = -1; b <= blobs; ++b) {
            double d0 = i - b * spacing, d1 = i - (b + 0.5) * spacing;
            g0[i] += std::exp(-d0 * d0 / (2 * sigma * sigma));
            g1[i] += std::exp(-d1 * d1 / (2 * sigma * sigma));
        }
    const std::size_t d = static_cast<std::size_t>(n) + 1;
    float *grid = static_cast<float *>(std::malloc(sizeof(float) * d * d * d));
    if (!grid) return 1;
    for (std::size_t k = 0; k < d; ++k)
        for (std::size_t j = 0; j < d; ++j)
            for (std::size_t i = 0; i < d; ++i)
                grid[i + d * (j + d * k)] = static_cast<float>(g0[i] * g0[j] * g0[k] + g1[i] * g1[j] * g1[k]);
    if (argc > 3) {
        FILE *f = std::fopen(argv[3], "wb");
        if (!f || std::fwrite(grid, sizeof(float), d * d * d, f) != d * d * d || std::fclose(f) != 0) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
    }
    const float cell[6] = {static_cast<float>(n), static_cast<float>(n), static_cast<float>(n), 90, 90, 90};
    const float shift[3] = {0, 0, 0};
    const int npix[3] = {n, n, n};
    double best = 1e30;
    int verts = 0;
    for (int run = 0; run < 3; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        verts = shape(cell, grid, shift, level, npix, 0, 0, 0, n, n, n, 0);
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    if (verts < 0) return 1;
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void *p, std::size_t bytes) {
        const unsigned char *c = static_cast<const unsigned char *>(p);
        for (std::size_t i = 0; i < bytes; ++i) h = (h ^ c[i]) * 1099511628211ull;
    };
    mix(ISO.xyz.data(), ISO.xyz.size() * 4);
    mix(ISO.t.data(), ISO.t.size() * 4);
    mix(ISO.tri.data(), ISO.tri.size() * 4);
    mix(ISO.normal.data(), ISO.normal.size() * 4);
    mix(ISO.sign.data(), ISO.sign.size());
    std::printf("mesh hash %016llx\n", static_cast<unsigned long long>(h));
    const double cells = static_cast<double>(n) * n * n;
    std::printf("grid %d^3 level %g\n", n, level);
    std::printf("triangles %zu shared_vertices %zu\n", ISO.triangles(), ISO.vertices());
    std::printf("ruma seconds %.4f cells_per_s %.4g triangles_per_s %.4g\n", best, cells / best,
                ISO.triangles() / best);
    std::free(grid);
    return 0;
}

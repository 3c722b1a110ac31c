// Marching-cubes throughput of RUMA's isosurface on an N^3 grid of a sum of
// Gaussians (a body-centred lattice of blobs, 16 per axis), at levels that
// give millions of triangles.
//
//   isosurface_bench N LEVEL LEVEL2 [RAW]
//
// For one thread and for the thread count RUMA uses (every core, or
// RUMA_THREADS), prints the best of three timed runs of shape over the whole
// cell for
//   first    a build at LEVEL on a mesh whose memory was given back (what a
//            new data set costs),
//   rebuild  a build at LEVEL2 right after one at LEVEL (what changing the
//            level costs),
// the triangle and vertex counts and a hash of every mesh array, which must
// be the same for both thread counts (exit status 1 otherwise). Then what
// the machine gives this sweep on that many threads: as many one-thread
// builds at once, each of its own equal share of the layers into a mesh of
// its own (no work shared, nothing waited for), timed each, and their
// summed speed over one thread's (best of three, at each level; below the
// thread count where cores slow down when all are busy), and one thread's
// time over the time from their start until the last of them ends (what a
// build split into those shares would take). Then the peak
// resident memory of the process. With RAW the closed grid ((N+1)^3
// float32, x fastest) is written there first (and to the disk, before any
// timing), for compare_isosurface.py to run other implementations on the
// very same values.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "density_grid.h"
#include "isosurface_builder.h"
#include "surface_geometry.h"
#include "worker_threads.h"

namespace {

std::uint64_t mesh_hash()
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void *p, std::size_t bytes) {
        const unsigned char *c = static_cast<const unsigned char *>(p);
        for (std::size_t i = 0; i < bytes; ++i) h = (h ^ c[i]) * 1099511628211ull;
    };
    mix(ISO.xyz.data(), ISO.xyz.size() * sizeof(float));
    mix(ISO.t.data(), ISO.t.size() * sizeof(float));
    mix(ISO.tri.data(), ISO.tri.size() * sizeof(std::uint32_t));
    mix(ISO.normal.data(), ISO.normal.size() * sizeof(float));
    mix(ISO.sign.data(), ISO.sign.size());
    return h;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: isosurface_bench N LEVEL LEVEL2 [RAW]\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const float level = static_cast<float>(std::atof(argv[2])), level2 = static_cast<float>(std::atof(argv[3]));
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
    if (argc > 4) {
        // Written out to the disk before any timing, so that the system's
        // writing of it back does not run beside the builds.
        FILE *f = std::fopen(argv[4], "wb");
        const bool written = f && std::fwrite(grid, sizeof(float), d * d * d, f) == d * d * d &&
                             std::fflush(f) == 0 && fsync(fileno(f)) == 0;
        if (!f || std::fclose(f) != 0 || !written) {
            std::fprintf(stderr, "cannot write %s\n", argv[4]);
            return 1;
        }
    }
    const float cell[6] = {static_cast<float>(n), static_cast<float>(n), static_cast<float>(n), 90, 90, 90};
    const float shift[3] = {0, 0, 0};
    const int npix[3] = {n, n, n};
    // shape prints its triangle count on every run: keep it off the report.
    std::FILE *quiet = std::freopen("/dev/null", "w", stdout);
    std::FILE *report = fdopen(dup(2), "w");
    (void)quiet;
    auto timed = [&](float lev) {
        auto t0 = std::chrono::steady_clock::now();
        int verts = shape(cell, grid, shift, lev, npix, 0, 0, 0, n, n, n, 0);
        auto t1 = std::chrono::steady_clock::now();
        if (verts < 0) std::exit(1);
        return std::chrono::duration<double>(t1 - t0).count();
    };
    const int all = worker_thread_count();
    std::fprintf(report, "grid %d^3 levels %g %g, %d threads for all cores\n", n, level, level2, all);
    std::uint64_t first_hash[2] = {0, 0}, second_hash[2] = {0, 0};
    int row = 0;
    for (int threads : {1, all}) {
        setenv("RUMA_THREADS", std::to_string(threads).c_str(), 1);
        double first = 1e30, rebuild = 1e30;
        std::size_t tris[2] = {0, 0}, verts[2] = {0, 0};
        for (int run = 0; run < 3; ++run) {
            ISO.clear();
            first = std::min(first, timed(level));
            tris[0] = ISO.triangles();
            verts[0] = ISO.vertices();
            first_hash[row] = mesh_hash();
            rebuild = std::min(rebuild, timed(level2));
            tris[1] = ISO.triangles();
            verts[1] = ISO.vertices();
            second_hash[row] = mesh_hash();
        }
        std::fprintf(report, "ruma threads %d first %.4f triangles %zu vertices %zu hash %016llx\n", threads, first,
                     tris[0], verts[0], static_cast<unsigned long long>(first_hash[row]));
        std::fprintf(report, "ruma threads %d rebuild %.4f triangles %zu vertices %zu hash %016llx\n", threads,
                     rebuild, tris[1], verts[1], static_cast<unsigned long long>(second_hash[row]));
        ++row;
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::fprintf(report, "peak resident %.1f MB (grid %.1f MB)\n", u.ru_maxrss / 1024.0,
                 d * d * d * sizeof(float) / 1048576.0);
    // The machine's own scaling for this sweep: `all` one-thread builds at
    // once, thread i over the cells of layers n i / all .. n (i + 1) / all.
    // The bench grid repeats every n / 16 layers, so for thread counts that
    // divide 16 the shares hold the same work, each 1 / all of the whole.
    // Measured after the peak memory is read, since these meshes are not
    // RUMA's; every mesh is timed warm, on the memory of a build before.
    for (float lev : {level, level2}) {
        setenv("RUMA_THREADS", "1", 1);
        double one = 1e30;
        timed(lev);
        for (int run = 0; run < 3; ++run) one = std::min(one, timed(lev));
        std::vector<IsoMesh> meshes(all);
        double capacity = 0, together = 0;
        for (int run = 0; run < 4; ++run) {
            std::vector<double> seconds(all);
            std::vector<std::thread> pool;
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < all; ++i)
                pool.emplace_back([&, i] {
                    const int z0 = n * i / all, z1 = n * (i + 1) / all;
                    const int start[3] = {0, 0, z0}, count[3] = {n + 1, n + 1, z1 - z0 + 1}, none[3] = {0, 0, 0};
                    IsoBuilder b(grid, npix, lev, start, count, none, cell_matrix, meshes[i]);
                    auto t0 = std::chrono::steady_clock::now();
                    b.run(0, nullptr, 1);
                    seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                });
            for (std::thread &t : pool) t.join();
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (run == 0) continue;
            double speed = 0;
            for (int i = 0; i < all; ++i) speed += one * (n * (i + 1) / all - n * i / all) / n / seconds[i];
            capacity = std::max(capacity, speed);
            together = std::max(together, one / wall);
        }
        std::fprintf(report,
                     "machine level %g: %d one-thread builds of a share each at once give %.2f times one thread, "
                     "%.2f until the last one ends\n",
                     lev, all, capacity, together);
    }
    std::free(grid);
    if (first_hash[0] != first_hash[1] || second_hash[0] != second_hash[1]) {
        std::fprintf(report, "the meshes of one thread and of %d threads differ\n", all);
        return 1;
    }
    return 0;
}

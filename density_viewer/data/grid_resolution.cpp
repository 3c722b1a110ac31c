#include "grid_resolution.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "density_grid.h"
#include "worker_threads.h"

int total_resolution_increase = 0;
int old_total_resolution_increase = 0;

namespace {

// The four weights of the cubic at t (before the factor 0.5).
struct Weights {
    long double w[4];
    explicit Weights(float t)
    {
        const long double x = t, x2 = x * x, x3 = x2 * x;
        w[0] = -x3 + 2 * x2 - x;
        w[1] = 3 * x3 - 5 * x2 + 2;
        w[2] = -3 * x3 + 4 * x2 + x;
        w[3] = x3 - x2;
    }
    float at(float p0, float p1, float p2, float p3) const
    {
        return static_cast<float>(0.5L * (w[0] * p0 + w[1] * p1 + w[2] * p2 + w[3] * p3));
    }
};

// Interpolates along one axis of a block: layer m of the axis starts at
// first + m * stride and holds `width` contiguous values; the nodes are the
// layers at the multiples of f, 0 to n, and every layer between two nodes is
// filled from the four nodes around it. Layer n*f, the period's end, is a
// node of its own and is kept as it is: in a periodic grid it repeats layer
// 0, but a grid read with its last layer as data (a cube file's) keeps that
// layer, so that coarsening gives the grid back exactly. The nodes before 0
// and after n wrap around the period. With width 1 and stride 1 this is one
// line; with whole rows or planes it is the same sum for each value, taken
// layer by layer so that memory is read in order.
void interpolate_layers(float *first, std::size_t stride, int n, int f, std::size_t width)
{
    const float step = 1.0f / static_cast<float>(f);
    for (int h = 1; h < f; ++h) {
        const Weights c(static_cast<float>(h) * step);
        for (int s = 0; s < n; ++s) {
            const int after = s + 2 <= n ? s + 2 : s + 2 - n;
            const float *p0 = first + static_cast<std::size_t>((s - 1 + n) % n) * f * stride;
            const float *p1 = first + static_cast<std::size_t>(s) * f * stride;
            const float *p2 = first + static_cast<std::size_t>(s + 1) * f * stride;
            const float *p3 = first + static_cast<std::size_t>(after) * f * stride;
            float *out = first + (static_cast<std::size_t>(s) * f + h) * stride;
            for (std::size_t e = 0; e < width; ++e) out[e] = c.at(p0[e], p1[e], p2[e], p3[e]);
        }
    }
}

bool no_memory()
{
    std::printf("No new density could be allocated ... \n");
    std::fflush(stdout);
    return false;
}

}  // namespace

float catmull_rom(float p0, float p1, float p2, float p3, float t) { return Weights(t).at(p0, p1, p2, p3); }

void refine_periodic_line(float *line, int n, int f)
{
    if (n < 1 || f < 1) return;
    line[static_cast<std::size_t>(n) * f] = line[0];
    interpolate_layers(line, 1, n, f, 1);
}

namespace {

// Jobs per thread: more jobs than threads even out threads that the system
// runs less often.
constexpr int kJobsPerThread = 4;

// Runs body(lo, hi) over the ranges that split 0..n into jobs, on the
// worker threads. Every value is computed by the same sum whichever thread
// takes it, so the grid is the same for every thread count.
template <class Body>
void split_range(long long n, Body &&body)
{
    const int threads = worker_thread_count();
    const int jobs = static_cast<int>(std::min<long long>(n, static_cast<long long>(threads) * kJobsPerThread));
    if (jobs <= 0) return;
    run_jobs(jobs, threads, [&](int j, int) { body(split_bound(n, jobs, j), split_bound(n, jobs, j + 1)); });
}

void progress(const char *text)
{
    std::printf("%s", text);
    std::fflush(stdout);
}

}  // namespace

void refine_grid(const float *grid, const int npix[3], int f, float *out)
{
    const int nx = npix[0], ny = npix[1], nz = npix[2];
    const std::size_t X = static_cast<std::size_t>(f) * nx, Y = static_cast<std::size_t>(f) * ny;
    const std::size_t row = X + 1, plane = row * (Y + 1);
    // Every value is written below: the old points, then the passes.
    const std::size_t old_row = nx + 1, old_plane = old_row * (ny + 1);
    split_range(nz + 1, [&](long long k0, long long k1) {
        for (long long k = k0; k < k1; ++k)
            for (int j = 0; j <= ny; ++j)
                for (int i = 0; i <= nx; ++i)
                    out[f * static_cast<std::size_t>(i) + row * f * j + plane * f * k] =
                        grid[i + old_row * j + old_plane * k];
    });
    progress("\nInterpolation has started ");
    // x: the lines whose y and z are multiples of f.
    split_range(nz + 1, [&](long long k0, long long k1) {
        for (long long k = k0; k < k1; ++k)
            for (std::size_t y = 0; y <= Y; y += f)
                interpolate_layers(out + row * y + plane * f * k, 1, nx, f, 1);
    });
    progress(" . ");
    // y: whole rows (every x) of the planes whose z is a multiple of f.
    split_range(nz + 1, [&](long long k0, long long k1) {
        for (long long k = k0; k < k1; ++k) interpolate_layers(out + plane * f * k, row, ny, f, row);
    });
    progress(" . ");
    // z: whole planes, each thread a part of every plane (in blocks of 64
    // bytes, so that no two threads write into one cache line).
    const std::size_t blocks = (plane + 15) / 16;
    split_range(static_cast<long long>(blocks), [&](long long b0, long long b1) {
        const std::size_t e0 = 16 * static_cast<std::size_t>(b0), e1 = std::min(plane, 16 * static_cast<std::size_t>(b1));
        interpolate_layers(out + e0, plane, nz, f, e1 - e0);
    });
    progress(" . ");
}

void coarsen_grid(const float *grid, const int npix[3], int f, float *out)
{
    const int mx = npix[0] / f, my = npix[1] / f, mz = npix[2] / f;
    const std::size_t row = npix[0] + 1, plane = row * (npix[1] + 1);
    const std::size_t out_plane = static_cast<std::size_t>(mx + 1) * (my + 1);
    split_range(mz + 1, [&](long long k0, long long k1) {
        for (long long k = k0; k < k1; ++k) {
            float *o = out + out_plane * k;
            for (int j = 0; j <= my; ++j)
                for (int i = 0; i <= mx; ++i) *o++ = grid[static_cast<std::size_t>(f) * i + row * f * j + plane * f * k];
        }
    });
}

bool grid_divisible_by(const int npix[3], int factor)
{
    if (factor < 1) return false;
    for (int a = 0; a < 3; ++a)
        if (npix[a] < factor || npix[a] % factor != 0) return false;
    return true;
}

bool refinement_refused(const int npix[3], int f, std::size_t memory_bytes, char *why, std::size_t size)
{
    long long n[3];
    double points = 1;
    for (int a = 0; a < 3; ++a) {
        n[a] = static_cast<long long>(f) * npix[a] + 1;
        points *= static_cast<double>(n[a]);
    }
    if (points > static_cast<double>(MAX_GRID_POINTS)) {
        std::snprintf(why, size,
                      "The refined grid of %lld x %lld x %lld points would pass %zu points, the most the "
                      "surfaces can index; the grid is kept as it is.\n",
                      n[0], n[1], n[2], MAX_GRID_POINTS);
        return true;
    }
    const double bytes = points * sizeof(float);
    if (bytes > static_cast<double>(memory_bytes)) {
        std::snprintf(why, size,
                      "The refined grid of %lld x %lld x %lld points needs %.0f MB, more than the %.0f MB of "
                      "memory available; the grid is kept as it is.\n",
                      n[0], n[1], n[2], bytes / 1048576.0, static_cast<double>(memory_bytes) / 1048576.0);
        return true;
    }
    return false;
}

std::size_t available_memory_bytes()
{
    if (FILE *f = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long long kb = 0;
        bool found = false;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
                found = true;
                break;
            }
        std::fclose(f);
        if (found) return static_cast<std::size_t>(kb) * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(page) : 0;
}

bool increase_resolution_within(int factor, std::size_t memory_bytes)
{
    if (DELC == nullptr || factor < 1) return false;
    char why[256];
    if (refinement_refused(NPIX, factor, memory_bytes, why, sizeof why)) {
        std::printf("%s", why);
        std::fflush(stdout);
        return false;
    }
    // Not cleared: refine_grid writes every value, on the worker threads,
    // so that the pages are first touched in parallel.
    DensityGrid fresh;
    if (!fresh.allocate(static_cast<long long>(factor) * NPIX[0] + 1, static_cast<long long>(factor) * NPIX[1] + 1,
                        static_cast<long long>(factor) * NPIX[2] + 1, false))
        return no_memory();
    refine_grid(DELC, NPIX, factor, fresh.data());
    std::free(DELC);
    for (int &n : NPIX) n *= factor;
    DELC = fresh.values.release();
    std::printf(" ended\n");
    std::fflush(stdout);
    return true;
}

bool increase_resolution(int factor) { return increase_resolution_within(factor, available_memory_bytes()); }

bool decrease_resolution(int factor)
{
    if (DELC == nullptr || factor < 1) return false;
    if (!grid_divisible_by(NPIX, factor)) {
        std::printf("The grid of %i x %i x %i divisions cannot be coarsened by %i; it is kept as it is.\n", NPIX[0],
                    NPIX[1], NPIX[2], factor);
        std::fflush(stdout);
        return false;
    }
    DensityGrid fresh;
    if (!fresh.allocate(NPIX[0] / factor + 1, NPIX[1] / factor + 1, NPIX[2] / factor + 1, false)) return no_memory();
    coarsen_grid(DELC, NPIX, factor, fresh.data());
    std::free(DELC);
    for (int &n : NPIX) n /= factor;
    DELC = fresh.values.release();
    return true;
}

// The Isosurfaces dialog's "More" step on a large grid: the periodic
// Catmull-Rom refinement by 2 (N^3 divisions to (2N)^3), timed, with the
// process's peak resident memory, and "Less" taking it back (checked to give
// the starting grid exactly). Run on the thread count RUMA uses (every core,
// or RUMA_THREADS) and then on one thread; the first repeat of each is the
// first time (fresh pages), the best of the others the warm figure; the
// refined grids of both counts must be the same (exit status 1 otherwise).
//
//   grid_resolution_bench [N] [repeats]      (N 256, 3 repeats by default)
//   grid_resolution_bench FILE.dlt STEPS
//
// The second form loads a DELTO file and presses More STEPS times, each
// followed by the surface rebuild the window waits for (the display lists
// left out), timing each step and the whole.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "density_grid.h"
#include "grid_resolution.h"
#include "surface_geometry.h"
#include "worker_threads.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double peak_mb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;  // ru_maxrss is in kB
}

// A smooth periodic density with a few peaks, the closing layers included.
void fill(int n)
{
    std::free(DELC);
    NPIX[0] = NPIX[1] = NPIX[2] = n;
    const std::size_t m = n + 1;
    DELC = static_cast<float *>(std::malloc(sizeof(float) * m * m * m));
    const double w = 2 * M_PI / n;
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t j = 0; j < m; ++j)
            for (std::size_t i = 0; i < m; ++i)
                DELC[i + m * (j + m * k)] = static_cast<float>(
                    std::exp(2 * (std::cos(w * i) + std::cos(w * j) + std::cos(w * k))) +
                    0.5 * std::sin(2 * w * i) * std::cos(3 * w * j));
}

}  // namespace

// More pressed `steps` times on a loaded DELTO file, each step with its
// surface rebuild.
int press_more(const char *path, int steps)
{
    std::FILE *quiet = std::freopen("/dev/null", "w", stdout);
    std::FILE *report = fdopen(dup(2), "w");
    (void)quiet;
    if (read_data_from_file(FMT_DELTO, path) != 1) {
        std::fprintf(report, "cannot read %s\n", path);
        return 1;
    }
    for (int a = 0; a < 6; a += 2) range[a] = 0, range[a + 1] = 1;
    rebuild_surface_geometry();
    const Clock::time_point all = Clock::now();
    for (int s = 0; s < steps; ++s) {
        const Clock::time_point t0 = Clock::now();
        if (!increase_resolution(2)) return 1;
        const double more = seconds_since(t0);
        const Clock::time_point t1 = Clock::now();
        rebuild_surface_geometry();
        std::fprintf(report, "More to %d x %d x %d: refinement %.3f s, surface %.3f s (%zu triangles)\n", NPIX[0],
                     NPIX[1], NPIX[2], more, seconds_since(t1), ISO.triangles());
    }
    std::fprintf(report, "%d steps on %d threads: %.3f s; peak resident %.1f MB\n", steps, worker_thread_count(),
                 seconds_since(all), peak_mb());
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 2 && std::strchr(argv[1], '.')) return press_more(argv[1], std::atoi(argv[2]));
    const int n = argc > 1 ? std::atoi(argv[1]) : 256;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    if (n < 2 || repeats < 1) {
        std::fprintf(stderr, "usage: grid_resolution_bench [N >= 2] [repeats >= 1]\n");
        return 2;
    }
    fill(n);
    const std::size_t points = std::size_t(n + 1) * (n + 1) * (n + 1);
    const std::vector<float> start(DELC, DELC + points);
    const double before = peak_mb();
    const std::size_t fine = std::size_t(2 * n + 1) * (2 * n + 1) * (2 * n + 1);
    std::printf("grid %d^3 -> %d^3: %.1f MB -> %.1f MB of values; peak before the first step %.1f MB\n", n, 2 * n,
                points * 4 / 1048576.0, fine * 4 / 1048576.0, before);
    const int all = worker_thread_count();
    std::uint64_t hashes[2] = {0, 0};
    int row = 0;
    for (int threads : {all, 1}) {
        setenv("RUMA_THREADS", std::to_string(threads).c_str(), 1);
        double more_first = 0, less_first = 0, best_more = 1e30, best_less = 1e30;
        for (int r = 0; r < repeats; ++r) {
            Clock::time_point t0 = Clock::now();
            if (!increase_resolution(2)) return 1;
            const double more = seconds_since(t0);
            std::uint64_t h = 1469598103934665603ull;
            const unsigned char *c = reinterpret_cast<const unsigned char *>(DELC);
            for (std::size_t i = 0; i < fine * sizeof(float); i += 4093) h = (h ^ c[i]) * 1099511628211ull;
            hashes[row] = h;
            t0 = Clock::now();
            if (!decrease_resolution(2)) return 1;
            const double less = seconds_since(t0);
            if (std::memcmp(DELC, start.data(), points * sizeof(float)) != 0 || NPIX[0] != n) {
                std::printf("More then Less did not give back the starting grid\n");
                return 1;
            }
            if (r == 0) {
                more_first = more;
                less_first = less;
            } else {
                best_more = std::min(best_more, more);
                best_less = std::min(best_less, less);
            }
        }
        if (repeats == 1) best_more = more_first, best_less = less_first;
        std::printf("threads %d: More first %.3f s, warm %.3f s (%.0f M values/s); Less first %.3f s, warm %.3f s\n",
                    threads, more_first, best_more, fine / best_more / 1e6, less_first, best_less);
        ++row;
    }
    std::printf("peak resident %.1f MB\n", peak_mb());
    if (hashes[0] != hashes[1]) {
        std::printf("the refined grids of %d threads and of one thread differ\n", all);
        return 1;
    }
    std::free(DELC);
    return 0;
}

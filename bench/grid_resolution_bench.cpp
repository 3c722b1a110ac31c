// The Isosurfaces dialog's "More" step on a large grid: the periodic
// Catmull-Rom refinement by 2 (N^3 divisions to (2N)^3), timed, with the
// process's peak resident memory, and "Less" taking it back (checked to give
// the starting grid exactly).
//
//   grid_resolution_bench [N] [repeats]      (N 256, 3 repeats by default)
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "density_grid.h"
#include "grid_resolution.h"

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

int main(int argc, char **argv)
{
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
    double best_more = 1e30, best_less = 1e30;
    for (int r = 0; r < repeats; ++r) {
        Clock::time_point t0 = Clock::now();
        if (!increase_resolution(2)) return 1;
        const double more = seconds_since(t0);
        t0 = Clock::now();
        if (!decrease_resolution(2)) return 1;
        const double less = seconds_since(t0);
        if (std::memcmp(DELC, start.data(), points * sizeof(float)) != 0 || NPIX[0] != n) {
            std::printf("More then Less did not give back the starting grid\n");
            return 1;
        }
        std::printf("repeat %d: More %.3f s, Less %.3f s\n", r + 1, more, less);
        if (more < best_more) best_more = more;
        if (less < best_less) best_less = less;
    }
    std::printf("best: More %.3f s (%.1f M values/s written), Less %.3f s; peak resident %.1f MB\n", best_more,
                fine / best_more / 1e6, best_less, peak_mb());
    std::free(DELC);
    return 0;
}

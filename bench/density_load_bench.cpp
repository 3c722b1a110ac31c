// Timed load of one density file: the best of a few loads through
// read_data_from_file, the time to read the file's bytes alone, and the
// process's peak memory.
//
//   density_load_bench FILE FORMAT [REPEATS]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "density_grid.h"

namespace {
double seconds_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Reads the file in 1 MB blocks and touches every byte.
double read_bytes(const char *path, long long &size)
{
    auto t = std::chrono::steady_clock::now();
    FILE *f = std::fopen(path, "rb");
    if (!f) return -1;
    std::vector<unsigned char> buf(1 << 20);
    unsigned sum = 0;
    size = 0;
    std::size_t got;
    while ((got = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
        for (std::size_t i = 0; i < got; ++i) sum += buf[i];
        size += static_cast<long long>(got);
    }
    std::fclose(f);
    if (sum == 1) std::printf(" ");
    return seconds_since(t);
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: density_load_bench FILE FORMAT [REPEATS]\n");
        return 2;
    }
    const int id = std::atoi(argv[2]);
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
    long long size = 0;
    double bytes = 1e30;
    for (int r = 0; r < repeats; ++r) {
        double t = read_bytes(argv[1], size);
        if (t < bytes) bytes = t;
    }
    double best = 1e30;
    double first_peak = 0;
    for (int r = 0; r < repeats; ++r) {
        auto t = std::chrono::steady_clock::now();
        // Keep the console quiet while timing.
        FILE *saved = stdout;
        stdout = std::fopen("/dev/null", "w");
        int ok = read_data_from_file(id, argv[1]);
        std::fclose(stdout);
        stdout = saved;
        double dt = seconds_since(t);
        if (ok != 1) {
            std::printf("load failed: %s\n", read_error_text);
            return 1;
        }
        if (dt < best) best = dt;
        if (r == 0) {
            // Later loads hold the previous grid until the new one is whole.
            struct rusage ru;
            getrusage(RUSAGE_SELF, &ru);
            first_peak = ru.ru_maxrss / 1024.0;
        }
    }
    const double grid_mb = (NPIX[0] + 1.0) * (NPIX[1] + 1.0) * (NPIX[2] + 1.0) * 4 / 1e6;
    std::printf("%s: %.1f MB file, grid %dx%dx%d (%.0f MB of values)\n", argv[1], size / 1e6, NPIX[0], NPIX[1],
                NPIX[2], grid_mb);
    std::printf("  load %.3f s (best of %d), reading the bytes %.3f s, ratio %.2f\n", best, repeats, bytes,
                best / bytes);
    std::printf("  peak RSS of the first load %.0f MB\n", first_peak);
    return 0;
}

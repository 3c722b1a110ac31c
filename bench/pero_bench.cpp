// PERO's maximum-entropy run on synthetic raw data: the time to build W_jk,
// the time of one pass, the whole run, the peak memory, and the ratio of the
// pass time to one plain read of W_jk on the same threads (what the memory
// bandwidth allows).
//
//   pero_bench [--columns] [--passes N] [case ...]
//       cases: pnma (Patterson P m m m, 64^3, 2000 reflections, MAXIT 300),
//       p21c (Patterson P 1 2/m 1, 96^3, 3000, MAXIT 300) and p1 (Patterson
//       P -1, 96^3, 3000, MAXIT 300); --columns computes the columns of W_jk
//       in every pass instead of holding the table (the path of runs whose
//       table would not fit the memory); --passes N sets MAXIT.
//
// The reflections are the |F| of a few atoms in general positions of the
// crystal's group, sigma = 1 % of |F| + 0.1, so the run does all its passes.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#include "mep/pixel_blocks.h"
#include "pero.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_passes = 0;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Case {
    const char* name;
    int nsg, nset, grid, nref, maxit;
    float cell[6];
    std::vector<std::vector<float>> atoms;  // x y z f
    std::vector<std::vector<int>> ops;      // crystal rotations (rows) and translations in 12ths
};

// Silences standard output while a stage prints its report.
struct Quiet {
    Quiet()
    {
        std::fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~Quiet()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
    int saved;
};

// |F(h)| of the atoms under the crystal's operations.
float amplitude(const Case& c, int h, int k, int l)
{
    double re = 0, im = 0;
    for (const auto& a : c.atoms)
        for (const auto& op : c.ops) {
            const double x = op[0] * a[0] + op[1] * a[1] + op[2] * a[2] + op[9] / 12.0;
            const double y = op[3] * a[0] + op[4] * a[1] + op[5] * a[2] + op[10] / 12.0;
            const double z = op[6] * a[0] + op[7] * a[1] + op[8] * a[2] + op[11] / 12.0;
            const double phase = 2 * M_PI * (h * x + k * y + l * z);
            re += a[3] * std::cos(phase);
            im += a[3] * std::sin(phase);
        }
    return static_cast<float>(std::hypot(re, im));
}

void set_up(const Case& c)
{
    reset_run_state();
    param::filespg = std::string(BENCH_DATA_DIR) + "spgra.dat";
    symop.NSG = c.nsg;
    symop.NSET = c.nset;
    coord.NX = coord.NY = coord.NZ = c.grid;
    {
        Quiet q;
        rdspg(0);
        rdspg(1);
    }
    for (int i = 0; i < 6; ++i)
        const_.CELL[i] = c.cell[i];
    double f000 = 0;
    for (const auto& a : c.atoms)
        f000 += a[3] * c.ops.size();
    const_.F000 = static_cast<float>(f000);
    // The reflections nearest the origin, one of each Friedel pair.
    std::vector<std::vector<int>> hkl;
    for (int r = 1; static_cast<int>(hkl.size()) < c.nref; ++r) {
        hkl.clear();
        for (int h = 0; h <= r; ++h)
            for (int k = -r; k <= r; ++k)
                for (int l = -r; l <= r; ++l)
                    if ((h > 0 || k > 0 || (k == 0 && l > 0)) && h * h + k * k + l * l <= r * r)
                        hkl.push_back({h, k, l});
    }
    std::sort(hkl.begin(), hkl.end(), [](const auto& a, const auto& b) {
        return a[0] * a[0] + a[1] * a[1] + a[2] * a[2] < b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    });
    hkl.resize(static_cast<size_t>(c.nref));
    for (const auto& h : hkl) {
        const float fo = amplitude(c, h[0], h[1], h[2]);
        param::rdx.insert(param::rdx.end(), {float(h[0]), float(h[1]), float(h[2])});
        param::f2o.push_back(fo * fo);
        const float s = 0.01f * fo + 0.1f;
        param::sigf.push_back(s * s);
    }
    coord.NREF = coord.NISO = c.nref;
    const size_t n = static_cast<size_t>(c.nref);
    param::f2c.assign(n, 0), param::fx.assign(n, 0), param::er.assign(n, 0);
    const_.NOBS = static_cast<float>(c.nref);
    const_.REXP = 0.0001f;
    regl.SCALE = 1;
    coord.NGSW = 1;
    const_.LAMBDA = 0.005f;
    const_.TADJ = 0;
}

void prior()
{
    double w = 0;
    for (int i = 0; i < coord.NISO; ++i)
        w += static_cast<double>(param::f2o[i]) / param::sigf[i];
    const_.WSUMISO = static_cast<float>(w);
    calc_con();
    const_.CONPREV = const_.CON;
}

// One read of the whole table on the threads, in the blocks of the sweeps.
double plain_read()
{
    const size_t nref = static_cast<size_t>(coord.NREF);
    PixelBlocks blocks(static_cast<size_t>(coord.NASYM));
    std::vector<double> sums(blocks.count, 0.0);
    const float* W = param::rmic.data();
    const auto t0 = Clock::now();
    for_each_block(blocks, [&](size_t b) {
        double s = 0;
        for (size_t k = blocks.begin(b); k < blocks.end(b); ++k) {
            const float* col = W + k * nref;
            for (size_t j = 0; j < nref; ++j)
                s += col[j];
        }
        sums[b] = s;
    });
    const double t = seconds_since(t0);
    volatile double keep = 0;
    for (double s : sums)
        keep = keep + s;
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void run(const Case& c)
{
    set_up(c);
    const auto t_start = Clock::now();
    {
        Quiet q;
        mkasymu();
    }
    const double t_grid = seconds_since(t_start);
    auto t0 = Clock::now();
    mkphase();
    const double t_w = seconds_since(t0);
    prior();
    const double gb = static_cast<double>(param::rmic.size()) * 4 / 1e9;

    std::vector<double> reads, passes;
    for (int i = 0; i < 5 && table_in_memory(); ++i)
        reads.push_back(plain_read());
    if (reads.empty())
        reads.push_back(NAN);
    param::listing = std::fopen("/dev/null", "w");
    // One pass: the iteration with MAXIT 1, from the prior each time.
    std::vector<float> start(param::rdm);
    for (int i = 0; i < (table_in_memory() ? 5 : 2); ++i) {
        param::rdm = start;
        prior();
        coord.MAXIT = 1;
        t0 = Clock::now();
        {
            Quiet q;
            maxent();
        }
        passes.push_back(seconds_since(t0));
    }
    param::rdm = start;
    const_.LAMBDA = 0.005f;
    prior();
    coord.MAXIT = g_passes > 0 ? g_passes : c.maxit;
    t0 = Clock::now();
    {
        Quiet q;
        maxent();
    }
    const double t_mem = seconds_since(t0);
    std::fclose(param::listing);
    param::listing = nullptr;
    const double total = seconds_since(t_start);
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const double pass = median(passes), read = median(reads);
    std::printf("%s (%s): grid %d^3, NREF %d, NASYM %d, W_jk %.2f GB, %d threads\n", c.name,
                table_in_memory() ? "table" : "columns in every pass", c.grid, coord.NREF, coord.NASYM,
                static_cast<double>(coord.NREF) * coord.NASYM * 4 / 1e9, thread_count());
    std::printf("  pixel grid      %8.3f s\n", t_grid);
    std::printf("  W_jk build      %8.3f s\n", t_w);
    std::printf("  plain read of W %8.3f s  (%.1f GB/s)\n", read, gb / read);
    std::printf("  one pass        %8.3f s  ratio to the plain read %.2f\n", pass, pass / read);
    std::printf("  %d passes       %8.3f s  (final C %.4g, wRF %.4f)\n", coord.MAXIT, t_mem,
                static_cast<double>(const_.CON), static_cast<double>(const_.WRF));
    std::printf("  total           %8.3f s\n", total);
    std::printf("  peak memory     %8.1f MB\n", use.ru_maxrss / 1024.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // Pnma: rotations of m m m with the n, m, a translations (12ths).
    const std::vector<std::vector<int>> pnma = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},    {-1, 0, 0, 0, -1, 0, 0, 0, 1, 6, 0, 6},
        {-1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 6, 0},  {1, 0, 0, 0, -1, 0, 0, 0, -1, 6, 6, 6},
        {-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, -1, 6, 0, 6},
        {1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 6, 0},   {-1, 0, 0, 0, 1, 0, 0, 0, 1, 6, 6, 6},
    };
    const std::vector<std::vector<int>> p21c = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
        {-1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 6, 6},
        {-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0},
        {1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 6, 6},
    };
    const Case cases[] = {
        {"pnma", 62, 1, 64, 2000, 300, {10.2f, 6.9f, 7.8f, 90, 90, 90},
         {{0.12f, 0.25f, 0.33f, 26}, {0.41f, 0.25f, 0.78f, 8}, {0.21f, 0.07f, 0.12f, 8}, {0.33f, 0.61f, 0.45f, 14}},
         pnma},
        {"p21c", 14, 1, 96, 3000, 300, {9.4f, 11.3f, 12.1f, 90, 104.5f, 90},
         {{0.12f, 0.21f, 0.33f, 29}, {0.41f, 0.15f, 0.78f, 16}, {0.21f, 0.37f, 0.12f, 8}, {0.33f, 0.61f, 0.45f, 8},
          {0.71f, 0.43f, 0.05f, 7}},
         p21c},
        {"p1", 2, 1, 96, 3000, 300, {7.4f, 8.3f, 9.1f, 84, 96.5f, 101},
         {{0.12f, 0.21f, 0.33f, 29}, {0.41f, 0.15f, 0.78f, 16}, {0.21f, 0.37f, 0.12f, 8}, {0.33f, 0.61f, 0.45f, 8},
          {0.71f, 0.43f, 0.05f, 7}},
         {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0}}},
    };
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--columns") == 0)
            setenv("PERO_TABLE_MB", "0", 1);
        else if (std::strcmp(argv[i], "--passes") == 0 && i + 1 < argc)
            g_passes = std::atoi(argv[++i]);
        else
            names.push_back(argv[i]);
    }
    for (const auto& c : cases) {
        bool wanted = names.empty();
        for (const auto& n : names)
            wanted = wanted || n == c.name;
        if (wanted)
            run(c);
    }
    return 0;
}

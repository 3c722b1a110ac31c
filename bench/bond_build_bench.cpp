// The bonded build in-process: the steps of `toka-driver read FILE --bond A1
// A2 MAX` (readdata, the bond specification, load_data) repeated in one
// process, so that process start-up is left out of the figure.
//
//   bond_build_bench FILE A1 A2 MAX [REPEATS]
//
// Prints one line: "first F ms cpu-first G ms median M ms cpu-median C ms
// faults-first A faults-median B atoms=N bonds=B polyhedra=P". `first` is
// the cold run (the memory first touched), `median` the wall-clock median of
// the REPEATS runs after it (default 5); the cpu- figures are the process
// CPU time of the same runs (steadier on a loaded machine), the faults the
// page faults they took (the cost of memory first touched, independent of
// the load). Set SELKO to the data folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <vector>

#include "format_table.h"
#include "model_globals.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"

namespace {

double cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

long page_faults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One read and bonded build; false when the file was not read.
bool build_once(const char *file, const char *a1, const char *a2, float max)
{
    std::snprintf(FileName, sizeof FileName, "%s", file);
    const int type = check_format(FileName, 0, 0);
    if (type < 0 || type >= NUM_INPUT_FORMATS) return false;
    fileID = type;
    if (readdata(type, FileName, 0) == -1) return false;
    if (bond_sNum < MAX_BONDS_SPEC) {
        bondsinitag &b = bini[bond_sNum++];
        std::memset(&b, 0, sizeof b);
        std::snprintf(b.A1, sizeof b.A1, "%s", a1);
        std::snprintf(b.A2, sizeof b.A2, "%s", a2);
        b.mode = -1;
        b.min = 0.0f;
        b.max = max;
    }
    load_data(1);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    prepare_model_memory();
    if (argc < 5) {
        std::fprintf(stderr, "bond_build_bench FILE A1 A2 MAX [REPEATS]\n");
        return 2;
    }
    const int repeats = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;
    init_program_setting();  // as toka-driver starts
    const float max = static_cast<float>(std::atof(argv[4]));
    std::vector<double> wall, cpu, faults;
    for (int r = 0; r <= repeats; ++r) {
        const long f0 = page_faults();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_seconds();
        if (!build_once(argv[1], argv[2], argv[3], max)) {
            std::printf("The file (%s) was not read\n", argv[1]);
            return 1;
        }
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(cpu_seconds() - c0);
        faults.push_back(static_cast<double>(page_faults() - f0));
    }
    const double first = wall.front(), first_cpu = cpu.front(), first_faults = faults.front();
    wall.erase(wall.begin());
    cpu.erase(cpu.begin());
    faults.erase(faults.begin());
    std::printf("first %.1f ms cpu-first %.1f ms median %.1f ms cpu-median %.1f ms faults-first %.0f faults-median "
                "%.0f atoms=%d bonds=%d polyhedra=%d\n",
                first * 1e3, first_cpu * 1e3, median(wall) * 1e3, median(cpu) * 1e3, first_faults, median(faults),
                nXYZ, nBonds, nPoly);
    return nXYZ > 0 ? 0 : 1;
}

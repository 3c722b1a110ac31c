// The isosurface under a limit on the process's address space (ulimit -v),
// in a program built without the sanitizers: their allocators are not the
// C library's, and their shadow memory leaves no room for such a limit.
// Each build runs in a child process with the limit set; the surface is
// two signs of normal noise at 0.5 on one grid (fixed seed).
//
//  1. The least limit under which the one-thread build gives the surface is
//     found. Just above it, a threaded build whose mesh cannot grow (its
//     first grow refused, as the system refuses it) must be done again on
//     one thread and give the same surface: the failed attempt may keep no
//     memory the one-thread build needs.
//  2. Under limits around that one, the threaded build as it comes gives
//     either the one-thread surface or the limit block, and ends normally.
//
// Prints each check; exits 0 when all hold, else 1.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../support/mapped_size.h"
#include "isosurface_builder.h"
#include "mapping_calls.h"
#include "surface_geometry.h"

namespace {

// -1: no grow refused; else the number of grows of a mapping still let
// through.
std::atomic<int> grows_before_refusal{-1};

}  // namespace

extern "C" void *mremap(void *old, std::size_t old_size, std::size_t new_size, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    void *const where = (flags & MREMAP_FIXED) ? va_arg(ap, void *) : nullptr;
    va_end(ap);
    if (new_size > old_size && grows_before_refusal.load() >= 0 && grows_before_refusal.fetch_sub(1) == 0) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return next_mremap(old, old_size, new_size, flags, where);
}

namespace {

constexpr int kN[3] = {90, 84, 80};
constexpr float kLevel = 0.5f;
constexpr int kThreads = 8;
constexpr std::size_t kMB = std::size_t(1) << 20;

std::vector<float> grid;
const int npix[3] = {kN[0], kN[1], kN[2]};
int failures = 0;

void check(bool ok, const std::string &what)
{
    std::printf("%-6s %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

std::uint64_t mesh_hash(const IsoMesh &m)
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void *p, std::size_t bytes) {
        const unsigned char *c = static_cast<const unsigned char *>(p);
        for (std::size_t i = 0; i < bytes; ++i) h = (h ^ c[i]) * 1099511628211ull;
    };
    mix(m.xyz.data(), m.xyz.size() * sizeof(float));
    mix(m.tri.data(), m.tri.size() * sizeof(std::uint32_t));
    mix(m.normal.data(), m.normal.size() * sizeof(float));
    mix(m.sign.data(), m.sign.size());
    return h;
}

// Outcome of one build in a child.
enum Outcome { kSurface = 0, kLimitBlock = 1, kOtherSurface = 2, kThreadedKept = 3, kDied = 4 };
const char *outcome_text(int o)
{
    switch (o) {
    case kSurface: return "the one-thread surface";
    case kLimitBlock: return "the limit block";
    case kOtherSurface: return "another surface";
    case kThreadedKept: return "the threaded surface (no refusal reached it)";
    default: return "no normal end";
    }
}

std::uint64_t reference_hash = 0;

// The surface on `threads` threads in a child under `limit` bytes of
// address space; `refuse`: the first grow of the mesh is refused.
int build_in_child(std::size_t limit, int threads, bool refuse, int &signal)
{
    signal = 0;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return kDied;
    if (pid == 0) {
        rlimit r{limit, limit};
        if (setrlimit(RLIMIT_AS, &r) != 0) _exit(kDied);
        // The limit block goes to standard output; keep it off the report.
        if (!std::freopen("/dev/null", "w", stdout)) _exit(kDied);
        const int start[3] = {0, 0, 0}, count[3] = {kN[0] + 1, kN[1] + 1, kN[2] + 1}, none[3] = {0, 0, 0};
        int status;
        int slabs = 0;
        try {
            IsoBuilder b(grid.data(), npix, kLevel, start, count, none, cell_matrix, ISO);
            if (refuse) grows_before_refusal = 0;
            status = b.run(1, nullptr, threads);
            slabs = b.slabs;
        } catch (const std::bad_alloc &) {
            _exit(kLimitBlock);
        }
        if (status < 0) _exit(kLimitBlock);
        if (mesh_hash(ISO) != reference_hash) _exit(kOtherSurface);
        _exit(refuse && slabs > 1 ? kThreadedKept : kSurface);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return kDied;
    if (WIFSIGNALED(status)) {
        signal = WTERMSIG(status);
        return kDied;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kDied;
}

}  // namespace

int main()
{
    const std::size_t points = std::size_t(kN[0] + 1) * (kN[1] + 1) * (kN[2] + 1);
    grid.resize(points);
    std::mt19937 random(20261217);
    std::normal_distribution<float> normal;
    for (float &v : grid) v = normal(random);
    const float cell[6] = {12, 11, 10, 90, 90, 90};
    make_cell_matrix(cell, cell_matrix);
    {
        const int start[3] = {0, 0, 0}, count[3] = {kN[0] + 1, kN[1] + 1, kN[2] + 1}, none[3] = {0, 0, 0};
        IsoBuilder b(grid.data(), npix, kLevel, start, count, none, cell_matrix, ISO);
        if (b.run(1, nullptr, 1) != 0) {
            std::printf("FAILED: no surface without a limit\n");
            return 1;
        }
        reference_hash = mesh_hash(ISO);
        std::printf("noise %dx%dx%d at %g: %zu triangles, %zu vertices\n", kN[0], kN[1], kN[2], kLevel,
                    ISO.triangles(), ISO.vertices());
    }
    const std::size_t mesh = ISO.xyz.capacity() * 4 + ISO.tri.capacity() * 4 + ISO.normal.capacity() * 4 +
                             ISO.sign.capacity();
    ISO.clear();
    // The children start from this process's mappings.
    const std::size_t base = mapped_now();
    int signal = 0;
    // The least limit (to 2 MB) under which one thread gives the surface.
    std::size_t lo = base, hi = base + 4 * mesh + 64 * kMB;
    if (build_in_child(hi, 1, false, signal) != kSurface) {
        std::printf("FAILED: one thread gives no surface under %zu MB\n", hi / kMB);
        return 1;
    }
    while (hi - lo > 2 * kMB) {
        const std::size_t mid = lo + (hi - lo) / 2;
        (build_in_child(mid, 1, false, signal) == kSurface ? hi : lo) = mid;
    }
    const std::size_t one = hi;
    std::printf("one thread fits in %zu MB (%zu MB mapped before the build, the mesh %zu MB)\n", one / kMB,
                base / kMB, mesh / kMB);

    // 1. The retry after a failed threaded build, 16 MB above that.
    const std::size_t limit = one + 16 * kMB;
    const int retry = build_in_child(limit, kThreads, true, signal);
    check(retry == kSurface, "a threaded build whose mesh cannot grow, under " + std::to_string(limit / kMB) +
                                 " MB, where one thread alone fits: " + outcome_text(retry) +
                                 (signal ? " (signal " + std::to_string(signal) + ")" : ""));

    // 2. The threaded build as it comes under limits around it.
    for (std::size_t l = one - 48 * kMB; l <= one + 40 * kMB; l += 8 * kMB) {
        const int o = build_in_child(l, kThreads, false, signal);
        check(o == kSurface || o == kLimitBlock, std::to_string(kThreads) + " threads under " +
                                                     std::to_string(l / kMB) + " MB: " + outcome_text(o) +
                                                     (signal ? " (signal " + std::to_string(signal) + ")" : ""));
    }
    return failures ? 1 : 0;
}

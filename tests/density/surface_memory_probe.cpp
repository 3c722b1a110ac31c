// The whole surface under a limit on the process's address space (ulimit
// -v): the isosurface with its normals, the six cut faces and a (111)
// slice, built as the viewer builds them (rebuild_surface_geometry, then
// make_plane), in a program built without the sanitizers, whose allocators
// and shadow memory leave no room for such a limit. Uniform noise at 0.5
// (fixed seed), as many triangles as a grid of its size gives.
//
// For one thread and for eight, the limits are stepped from just above what
// the process maps before the build to past the least limit under which
// every part is built, across the ranges where each part first fails: the
// mesh, its normals, the cut faces, the slice. Each build runs in a child
// with the limit set. Under every limit the build either gives the surface
// of the build without a limit (mesh, faces and slice alike), or fails
// whole: the rebuild returns -1 and keeps no part of the new surface (no
// cut faces beside a mesh, no mesh beside missing faces), and its one block
// on standard output names memory and the part that lacked it, never the
// count limit ("Number of ... out of range"), which memory did not reach.
// Every step and every part's failure must be met.
//
// Prints each check; exits 0 when all hold, else 1.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/mapped_size.h"
#include "density_grid.h"
#include "density_settings.h"
#include "grid_fixture.h"
#include "mapping_calls.h"
#include "surface_geometry.h"

namespace {

// The mesh array whose mapping the system refused last ("" none).
const char *refused_array = "";

// The array of the mesh at `old` (a grow), or (a new mapping, old null) the
// first array of the mesh not mapped yet in the order the sweep gives them
// room; "" when it is none of them.
const char *mesh_array(const void *old)
{
    const IsoMesh &m = ISO;
    const std::pair<const void *, const char *> arrays[] = {
        {m.xyz.data(), "mesh"}, {m.tri.data(), "mesh"}, {m.normal.data(), "normals"}, {m.sign.data(), "mesh"}};
    for (const auto &a : arrays)
        if (a.first == old) return a.second;
    return "";
}

}  // namespace

extern "C" void *mmap(void *addr, std::size_t length, int prot, int flags, int fd, off_t offset)
{
    void *p = next_mmap(addr, length, prot, flags, fd, offset);
    // (The mesh maps chunks of 2 MB; the worker stacks are of other sizes.)
    if (p == MAP_FAILED && fd == -1 && length % (std::size_t(2) << 20) == 0) refused_array = mesh_array(nullptr);
    return p;
}

extern "C" void *mremap(void *old, std::size_t old_size, std::size_t new_size, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    void *const where = (flags & MREMAP_FIXED) ? va_arg(ap, void *) : nullptr;
    va_end(ap);
    void *p = next_mremap(old, old_size, new_size, flags, where);
    if (p == MAP_FAILED) refused_array = mesh_array(old);
    return p;
}

namespace {

// A flat grid: cut faces of a size beside the mesh that the buffers of
// the threaded build do not reach.
constexpr int kN[3] = {256, 256, 16};
constexpr float kLevel = 0.5f;
constexpr std::size_t kMB = std::size_t(1) << 20;
constexpr std::size_t kStep = 4 * kMB;   // between the limits stepped
const short kHKL[3] = {1, 1, 1};

std::vector<float> grid;
int failures = 0;

void check(bool ok, const std::string &what)
{
    std::printf("%-6s %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void mix(const void *p, std::size_t bytes)
    {
        const unsigned char *c = static_cast<const unsigned char *>(p);
        for (std::size_t i = 0; i < bytes; ++i) h = (h ^ c[i]) * 1099511628211ull;
    }
    void mix(const objVector<MSLICES> &list)
    {
        for (int k = 0; k < list.size(); ++k) {
            const MSLICES &p = list[k];
            mix(&p.vertex_count, sizeof p.vertex_count);
            mix(p.palette_index, sizeof(short) * p.vertex_count);
            mix(p.vertex, sizeof(float) * 3 * p.vertex_count);
        }
    }
};

// What a build gave, as the child reports it.
struct Built {
    int rebuild = 0, total_t = 0, faces[6] = {}, listed[6] = {};
    std::size_t triangles = 0, mesh_bytes = 0;
    std::uint64_t mesh = 0, cut_faces = 0;
    bool sliced = false;   // the slice was asked for (the rebuild gave a surface)
    int slice = 0, slice_listed = 0;
    std::uint64_t slice_hash = 0;
    char refused[16] = "";
};

// A build in a child: its report, how the child ended, what it printed.
struct Run : Built {
    bool died = false;
    int signal = 0;
    std::string output;
};

void build(Built &b)
{
    b.rebuild = rebuild_surface_geometry();
    b.total_t = TOTAL_T;
    Hash mesh, faces;
    mesh.mix(ISO.xyz.data(), ISO.xyz.size() * sizeof(float));
    mesh.mix(ISO.tri.data(), ISO.tri.size() * sizeof(std::uint32_t));
    mesh.mix(ISO.normal.data(), ISO.normal.size() * sizeof(float));
    mesh.mix(ISO.sign.data(), ISO.sign.size());
    b.mesh = mesh.h;
    b.triangles = ISO.triangles();
    b.mesh_bytes = ISO.xyz.capacity() * 4 + ISO.tri.capacity() * 4 + ISO.normal.capacity() * 4 +
                   ISO.sign.capacity() + ISO.t.capacity() * 4;
    for (int f = 0; f < 6; ++f) {
        b.faces[f] = TOTAL_S[f];
        b.listed[f] = slice[f].size();
        faces.mix(slice[f]);
    }
    b.cut_faces = faces.h;
    std::snprintf(b.refused, sizeof b.refused, "%s", refused_array);
    if (b.rebuild <= 0) return;
    b.sliced = true;
    b.slice = make_plane(0, kHKL, DELC, kLevel, SECLEV, 0.5f, NPIX, HMIN, HMAX);
    b.slice_listed = plane[0].size();
    Hash s;
    s.mix(plane[0]);
    b.slice_hash = s.h;
}

// The build on `threads` threads in a child under `limit` bytes of address
// space (0: none).
Run build_in_child(std::size_t limit, int threads)
{
    Run b;
    char path[] = "/tmp/surface-memory-probe-XXXXXX";
    const int fd = mkstemp(path);
    int pipe_fd[2];
    if (fd < 0 || pipe(pipe_fd) != 0) {
        b.died = true;
        return b;
    }
    unlink(path);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fd[0]);
        if (dup2(fd, STDOUT_FILENO) < 0) _exit(3);
        setenv("RUMA_THREADS", std::to_string(threads).c_str(), 1);
        rlimit r{limit, limit};
        if (limit && setrlimit(RLIMIT_AS, &r) != 0) _exit(3);
        Built mine;
        build(mine);
        std::fflush(stdout);
        const ssize_t n = write(pipe_fd[1], &mine, sizeof mine);
        _exit(n == static_cast<ssize_t>(sizeof mine) ? 0 : 3);
    }
    close(pipe_fd[1]);
    b.died = pid < 0;
    if (pid > 0) {
        Built theirs;
        const ssize_t n = read(pipe_fd[0], &theirs, sizeof theirs);
        static_cast<Built &>(b) = theirs;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            n != static_cast<ssize_t>(sizeof theirs))
            b.died = true;
        if (WIFSIGNALED(status)) b.signal = WTERMSIG(status);
    }
    close(pipe_fd[0]);
    char chunk[4096];
    ssize_t got;
    lseek(fd, 0, SEEK_SET);
    while ((got = read(fd, chunk, sizeof chunk)) > 0) b.output.append(chunk, static_cast<std::size_t>(got));
    close(fd);
    return b;
}

Run reference;

bool complete(const Run &b)
{
    return !b.died && b.rebuild > 0 && b.sliced && b.slice >= 0;
}

// The lines of `out` that a failure block holds (its reason lines).
std::vector<std::string> reasons(const std::string &out)
{
    std::vector<std::string> r;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.find("out of range") != std::string::npos || line.find("memory") != std::string::npos)
            r.push_back(line);
    return r;
}

std::string faces_text(const Built &b)
{
    std::string t;
    for (int f : b.faces) t += " " + std::to_string(f);
    return t;
}

// Checks one build under a limit; returns the part that failed ("" none).
std::string judge(const Run &b, const std::string &where)
{
    if (b.died) {
        check(false, where + ": no normal end" + (b.signal ? " (signal " + std::to_string(b.signal) + ")" : ""));
        return "?";
    }
    const std::vector<std::string> why = reasons(b.output);
    std::string said;
    for (const std::string &w : why) said += (said.empty() ? "" : " / ") + w;
    if (b.rebuild > 0) {
        // The surface is reported built: all of it, as without a limit.
        const bool same = b.total_t == reference.total_t && b.mesh == reference.mesh &&
                          b.cut_faces == reference.cut_faces &&
                          std::equal(b.faces, b.faces + 6, reference.faces);
        if (!same) {
            check(false, where + ": the rebuild gave " + std::to_string(b.rebuild) + " (faces" + faces_text(b) +
                             ", " + std::to_string(b.triangles) + " triangles) where the surface without a limit" +
                             " has faces" + faces_text(reference) + ", " + std::to_string(reference.triangles) +
                             " triangles" + (said.empty() ? "" : "; it said: " + said));
            return "?";
        }
        if (b.slice >= 0) {
            const bool ok = b.slice == reference.slice && b.slice_hash == reference.slice_hash && why.empty();
            if (!ok)
                check(false, where + ": the slice gave " + std::to_string(b.slice) + " polygons where it has " +
                                 std::to_string(reference.slice) + (said.empty() ? "" : "; it said: " + said));
            return ok ? "" : "?";
        }
        const bool ok = b.slice == -1 && b.slice_listed == 0 && why.size() == 1 &&
                        why[0] == "Insufficient memory for the slice";
        if (!ok)
            check(false, where + ": the slice failed (" + std::to_string(b.slice) + ", " +
                             std::to_string(b.slice_listed) + " polygons kept) and said: " + said);
        return ok ? "slice" : "?";
    }
    // A failed rebuild keeps nothing of the new surface and names memory.
    int listed = 0;
    for (int f = 0; f < 6; ++f) listed += b.listed[f];
    const bool clean = b.rebuild == -1 && b.total_t == -1 && b.triangles == 0 && b.mesh_bytes == 0 && listed == 0 &&
                       std::all_of(b.faces, b.faces + 6, [](int f) { return f == 0; });
    const bool named = why.size() == 1 && (why[0] == "Insufficient memory for the isosurface" ||
                                           why[0] == "Insufficient memory for the cut faces");
    if (!clean || !named) {
        check(false, where + ": the rebuild gave " + std::to_string(b.rebuild) + " (TOTAL_T " +
                         std::to_string(b.total_t) + ", faces" + faces_text(b) + ", " + std::to_string(listed) +
                         " face polygons and " + std::to_string(b.mesh_bytes / kMB) + " MB of mesh kept) and said: " +
                         (said.empty() ? "nothing" : said));
        return "?";
    }
    if (why[0] == "Insufficient memory for the cut faces") return "cut faces";
    return std::strcmp(b.refused, "normals") == 0 ? "normals" : "mesh";
}

}  // namespace

int main()
{
    const std::size_t points = std::size_t(kN[0] + 1) * (kN[1] + 1) * (kN[2] + 1);
    grid.resize(points);
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    for (float &v : grid) v = uniform(random);
    reset_density_settings();
    DELC = grid.data();
    std::copy(kN, kN + 3, NPIX);
    const float cell[6] = {10, 10, 10, 90, 90, 90};
    std::copy(cell, cell + 6, cCell);
    whole_cell_surface(kLevel, 0, 1, FMT_DELTO);
    HMIN = 0;
    HMAX = 1;

    reference = build_in_child(0, 1);
    if (!complete(reference) || !reasons(reference.output).empty() || reference.slice <= 0) {
        std::printf("FAILED: no whole surface without a limit (rebuild %d, slice %d)\n%s", reference.rebuild,
                    reference.slice, reference.output.c_str());
        return 1;
    }
    std::printf("noise %dx%dx%d at %g: %zu triangles, faces%s, %d polygons in the (111) slice, mesh %zu MB\n", kN[0],
                kN[1], kN[2], kLevel,
                reference.triangles, faces_text(reference).c_str(), reference.slice, reference.mesh_bytes / kMB);
    // The children start from this process's mappings.
    const std::size_t base = mapped_now();
    for (int threads : {1, 8}) {
        const std::string who = std::to_string(threads) + (threads == 1 ? " thread" : " threads");
        // The least limit (to 1 MB) under which every part is built.
        std::size_t lo = base, hi = base + 4 * reference.mesh_bytes + 128 * kMB;
        if (!complete(build_in_child(hi, threads))) {
            check(false, who + ": no whole surface under " + std::to_string(hi / kMB) + " MB");
            continue;
        }
        while (hi - lo > kMB) {
            const std::size_t mid = lo + (hi - lo) / 2;
            (complete(build_in_child(mid, threads)) ? hi : lo) = mid;
        }
        std::printf("%s: the whole surface in %zu MB (%zu MB mapped before the build)\n", who.c_str(), hi / kMB,
                    base / kMB);
        // Every limit from just above the start to past that one.
        // (Where the outcome changes is printed.)
        std::set<std::string> met;
        std::string last;
        int steps = 0, bad = 0;
        for (std::size_t l = base + kStep; l <= hi + 2 * kStep; l += kStep, ++steps) {
            const int before = failures;
            const std::string where = who + " under " + std::to_string(l / kMB) + " MB";
            std::string part = judge(build_in_child(l, threads), where);
            if (failures > before) ++bad;
            if (part.empty()) part = "none";
            if (part != last && part != "?")
                std::printf("       %s: %s\n", where.c_str(),
                            part == "none" ? "the whole surface" : ("the " + part + " lack memory").c_str());
            last = part;
            met.insert(part);
        }
        check(bad == 0, who + ": " + std::to_string(steps) + " limits, " + std::to_string(steps - bad) +
                            " built whole or failed whole with memory named");
        // Each part fails first somewhere in the range (the threads write
        // their own parts of the normals, so there only the one-thread
        // build must meet the normals' own failure).
        std::vector<std::string> parts = {"mesh", "cut faces", "slice", "none"};
        if (threads == 1) parts.insert(parts.begin() + 1, "normals");
        for (const std::string &p : parts)
            check(met.count(p) == 1, who + ": " + (p == "none" ? std::string("the whole surface") :
                                                   "a failure of the " + p) + " met in the range");
    }
    return failures ? 1 : 0;
}

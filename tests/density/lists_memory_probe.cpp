// The display lists of a surface under a limit on the process's address
// space (ulimit -v), compiled and drawn by the GL library of the X server's
// display, in a program built without the sanitizers, whose allocators and
// shadow memory leave no room for such a limit. Uniform noise at level 0
// over both signs (fixed seed), as a noise cube shown at -l0 gives: about
// 0.8 million triangles on 50^3 points, 4.7 million on 90^3.
//
// Each run is a process of its own (this program again) with its own window:
// the surface is built, then the limit is set above what the process maps
// then, then the viewer's probe (display_lists_fit) is asked and, when it
// says the lists fit, they are compiled and drawn. For each grid:
//  - without a limit: the lists are drawn; what the process maps after
//    three frames, less what it mapped before the lists, is what the GL
//    library took for them (beside the room it reserves for drawing);
//  - room for the probe's own estimate: the lists fit, are compiled and
//    drawn, and the process ends normally (a GL library short of memory
//    while compiling or drawing ends it by a signal);
//  - room for what the GL library took without a limit, and 16 MB beside:
//    the probe lets the lists be drawn (a probe that asks for much more
//    refuses a surface that fits);
//  - 32 MB less than the estimate: the probe refuses, names memory and the
//    process ends normally.
//
//   lists-memory-probe                 runs the table; exits 0 when all hold
//   lists-memory-probe N ROOM          one run (ROOM: none, estimate, short,
//                                      or a number of bytes)
#include <GL/gl.h>
#include <GL/glut.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../support/mapped_size.h"
#include "density_grid.h"
#include "density_lists.h"
#include "density_services.h"
#include "density_settings.h"
#include "grid_fixture.h"
#include "surface_geometry.h"

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;
constexpr int kRefused = 10;

// One run: what it printed as "mapped BEFORE estimate ESTIMATE after AFTER".
struct Run {
    int status = -1, signal = 0;
    std::size_t before = 0, estimate = 0, after = 0;
    std::string output;
};

int child(int n, const char *room, int argc, char **argv)
{
    // As the viewer starts: few malloc arenas, so that the address space
    // reserved for the GL library's threads is not what the limit meets.
    mallopt(M_ARENA_MAX, 2);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(400, 400);
    main_window = glutCreateWindow("Graphics");
    std::uint64_t state = 20261218;
    const float cell[6] = {10, 10, 10, 90, 90, 90};
    fill_grid(n, n, n, cell, [&state](double, double, double) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / 9007199254740992.0 * 2 - 1;
    });
    whole_cell_surface(0, 1, 0, FMT_CUBE);
    SECLEV = 1;
    model_mode = 0;
    if (rebuild_surface_geometry() <= 0) return 3;

    const std::size_t before = mapped_now(), estimate = display_lists_bytes(LIST_SURFACE, LIST_FACE0 + 5);
    std::printf("mapped %zu estimate %zu\n", before, estimate);
    std::fflush(stdout);
    std::size_t headroom = 0;
    // (The limit counts whole pages: a page beside the bytes asked.)
    if (!std::strcmp(room, "estimate")) headroom = estimate + 64 * 1024;
    else if (!std::strcmp(room, "short")) headroom = estimate - 32 * kMB;
    else if (std::strcmp(room, "none") != 0) headroom = std::strtoull(room, nullptr, 10);
    if (headroom && !limit_address_space(headroom)) return 3;
    if (!display_lists_fit(LIST_SURFACE, LIST_FACE0 + 5)) return kRefused;
    set_display_list();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    for (int frame = 0; frame < 3; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(30.0f * frame, 1, 1, 0);
        glTranslatef(-0.5f, -0.5f, -0.5f);
        for (int l = LIST_SURFACE; l <= LIST_FACE0 + 5; ++l) glCallList(l);
        glFinish();
        glutSwapBuffers();
    }
    std::printf("after %zu\n", mapped_now());
    std::fflush(stdout);
    return 0;
}

Run run(const char *self, int n, const std::string &room)
{
    Run r;
    int out[2];
    if (pipe(out) != 0) return r;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string size = std::to_string(n);
        execl(self, self, size.c_str(), room.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char chunk[4096];
    ssize_t got;
    while ((got = read(out[0], chunk, sizeof chunk)) > 0) r.output.append(chunk, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    }
    const std::size_t mapped = r.output.find("mapped "), after = r.output.find("after ");
    if (mapped != std::string::npos)
        std::sscanf(r.output.c_str() + mapped, "mapped %zu estimate %zu", &r.before, &r.estimate);
    if (after != std::string::npos) std::sscanf(r.output.c_str() + after, "after %zu", &r.after);
    return r;
}

int failures = 0;

void check(bool ok, const std::string &what, const Run &r)
{
    std::printf("%-6s %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok)
        std::printf("       status %d, signal %d, it printed:\n%s", r.status, r.signal, r.output.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

std::string mb(std::size_t bytes) { return std::to_string((bytes + kMB / 2) / kMB) + " MB"; }

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3) return child(std::atoi(argv[1]), argv[2], argc, argv);
    const char *self = "/proc/self/exe";
    for (int n : {50, 90}) {
        const std::string grid = std::to_string(n) + "^3";
        const Run free = run(self, n, "none");
        const bool drawn = free.status == 0 && free.after > free.before;
        check(drawn, grid + ": drawn without a limit", free);
        if (!drawn) continue;
        const std::size_t took = free.after - free.before;
        std::printf("       %s: the lists and three frames took %s, the estimate is %s\n", grid.c_str(),
                    mb(took).c_str(), mb(free.estimate).c_str());
        const Run fitted = run(self, n, "estimate");
        check(fitted.status == 0 && fitted.after > 0,
              grid + ": drawn with room for the estimate (" + mb(fitted.estimate) + ")", fitted);
        const Run roomy = run(self, n, std::to_string(took + 16 * kMB));
        check(roomy.status == 0 && roomy.after > 0,
              grid + ": drawn with room for what the lists took without a limit and 16 MB (" +
                  mb(took + 16 * kMB) + ")",
              roomy);
        const Run short_of_room = run(self, n, "short");
        check(short_of_room.status == kRefused && short_of_room.signal == 0 &&
                  short_of_room.output.find("Insufficient memory for the display lists of the surface") !=
                      std::string::npos,
              grid + ": refused with 32 MB less than the estimate, naming memory", short_of_room);
    }
    std::printf("%s\n", failures ? "FAILED" : "all checks hold");
    return failures ? 1 : 0;
}

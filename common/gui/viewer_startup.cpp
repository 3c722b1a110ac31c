// Start-up steps of the viewers.
#include "viewer_startup.h"

#include <GL/freeglut.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "address_space.h"
#include "gtk_setup.h"

namespace {

// Threads of Mesa's software renderer: it starts two pools (the rasterizer
// and the compute shaders) of one thread per core the process may run on,
// none on a single core, or of LP_NUM_THREADS as Mesa 22.3 reads it: the
// number strtol finds at the start (any base prefix), the default where it
// finds none, kept as an unsigned 32-bit count (so -1 is 4294967295 and
// 4294967296 is 0), at most 32.
long software_renderer_threads()
{
    long n = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
    if (n < 1) n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n == 1) n = 0;
    if (const char *env = std::getenv("LP_NUM_THREADS")) {
        char *end = nullptr;
        const long v = std::strtol(env, &end, 0);
        if (end != env) n = static_cast<long>(static_cast<unsigned>(v));
    }
    return std::clamp(n, 0L, 32L);
}

// The address space of one thread the C library starts: its stack (the
// process's stack limit, 2 MB when that is unlimited) and the guard page.
std::size_t thread_bytes()
{
    std::size_t stack = std::size_t(8) << 20, guard = 4096;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_getguardsize(&attr, &guard);
        pthread_attr_destroy(&attr);
    }
    return stack + guard;
}

// The address space the GL library takes from its loading (glutInit loads
// the driver) to the first frame of a viewer with its menu and control
// windows: with the heap's arenas kept few, 317 to 353 MB beside the
// renderer's threads (TOKA on the bundled quartz scene, RUMA without a file
// and on the bundled rock salt), and two thread stacks per core.
std::size_t graphics_library_bytes()
{
    const std::size_t fixed = std::size_t(384) << 20;
    return fixed + 2 * std::size_t(software_renderer_threads()) * thread_bytes();
}

// The address space a session takes beyond its first frame, kept free from
// the start on. With the heap's arenas kept few and 16 renderer threads,
// the lowest limits a session lived through above the one its first frame
// needed were: TOKA's file chooser (GTK, with pango's font threads and
// their stacks) 72 MB more, its About box 13 MB, Preferences 13 MB,
// Boundary 7 MB; RUMA's Orientation dialog 41 MB, Info 33 MB, file chooser
// 33 MB, Preferences 30 MB; runs differ by some 8 MB.
constexpr std::size_t session_reserve_bytes = std::size_t(96) << 20;

// freeglut destroys every window when the process ends; those closes must
// not end it again, which would replace its exit status by 0.
bool process_ending = false;

void graphics_closed() { exit_viewer(0); }

}  // namespace

void exit_viewer(int)
{
    if (!process_ending) std::exit(0);
}

void prepare_graphics_memory()
{
    // The C library gives every thread that allocates a heap of its own, of
    // 64 MB of address space: the GL library's threads alone would take
    // 2 GB so on 16 cores, where they use a few MB.
    mallopt(M_ARENA_MAX, 2);
    // A GL library short of address space while it makes its context or
    // compiles its shaders ends the process by a signal.
    // The room is asked for with the reserve beside it (address_space_holds
    // adds it), and every later probe keeps the reserve free.
    address_space_reserve = session_reserve_bytes;
    const std::size_t room = graphics_library_bytes();
    if (address_space_holds(room)) return;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        std::printf("Insufficient memory to open the graphics window: the address space is limited to %llu MB\n",
                    static_cast<unsigned long long>(limit.rlim_cur >> 20));
    else
        std::printf("Insufficient memory to open the graphics window: the system cannot give the %zu MB it needs\n",
                    (room + address_space_reserve) >> 20);
    std::fflush(stdout);
    std::exit(1);
}

void start_viewer_toolkits(int *argc, char ***argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    prepare_graphics_memory();
    ensure_gtk_initialised(argc, argv);
    glutInit(argc, *argv);
    // Registered after glutInit, so it runs before freeglut's own exit handler.
    std::atexit([] { process_ending = true; });
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
}

int create_graphics_window(int x, int y, int w, int h)
{
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(x, y);
    glutInitWindowSize(w, h);
    const int id = glutCreateWindow("Graphics");
    glutCloseFunc(graphics_closed);
    return id;
}

void print_video_configuration()
{
    std::printf("Video configuration: %s\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    std::printf("Maximum supported width and height of the viewport: %i x %i\n", dims[0], dims[1]);
}

GLUI *create_main_glui(const char *title, int x, int y, int main)
{
    GLUI *w = GLUI_Master.create_glui(title, 0, x, y);
    w->set_main_gfx_window(main);
    w->set_close_callback(exit_viewer, 0);
    return w;
}

GLUI_Button *add_menu_button(GLUI *menu, const char *label, int id, GLUI_CB command, bool bar_before)
{
    menu->add_column(bar_before);
    GLUI_Button *b = menu->add_button(label, id, id == 0 ? exit_viewer : command);
    b->set_w(50);
    return b;
}

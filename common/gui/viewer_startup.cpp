// Start-up steps of the viewers.
#include "viewer_startup.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "gtk_setup.h"

namespace {

// freeglut destroys every window when the process ends; those closes must
// not end it again, which would replace its exit status by 0.
bool process_ending = false;

void graphics_closed() { exit_viewer(0); }

}  // namespace

void exit_viewer(int)
{
    if (!process_ending) std::exit(0);
}

void start_viewer_toolkits(int *argc, char ***argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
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

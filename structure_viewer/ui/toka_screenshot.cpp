// A picture of "Graphics" once the command-line structure is shown, for runs
// without a screen: TOKA_SCREENSHOT names the PNG file, and with
// TOKA_SCREENSHOT_EXIT=1 TOKA ends after writing it (status 0 when the
// structure was shown and the picture written, 1 otherwise).
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toka_shell.h"
#include "toka_view_calls.h"

bool write_graphics_png(const char *path)
{
    glutSetWindow(main_window);
    int x = 0, y = 0, w = 0, h = 0;
    GLUI_Master.get_viewport_area(&x, &y, &w, &h);
    if (w <= 0 || h <= 0) return false;
    // Draw a frame and read what is shown.
    qarvel_Display();
    glFinish();
    std::vector<unsigned char> rows(static_cast<std::size_t>(w) * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_FRONT);
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    glReadBuffer(GL_BACK);
    std::vector<unsigned char> top_down(rows.size());
    const std::size_t stride = static_cast<std::size_t>(w) * 3;
    for (int r = 0; r < h; ++r)
        std::memcpy(&top_down[r * stride], &rows[(h - 1 - r) * stride], stride);
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_data(top_down.data(), GDK_COLORSPACE_RGB, FALSE, 8, w, h,
                                                 static_cast<int>(stride), nullptr, nullptr);
    GError *error = nullptr;
    const bool ok = gdk_pixbuf_save(pixbuf, path, "png", &error, nullptr) != FALSE;
    if (!ok) {
        std::printf("The picture (%s) was not written: %s\n", path, error ? error->message : "");
        if (error) g_error_free(error);
    }
    g_object_unref(pixbuf);
    return ok;
}

void screenshot_after_first_structure()
{
    static int ticks_waited = 0;
    static bool done = false;
    if (done) return;
    const char *path = std::getenv("TOKA_SCREENSHOT");
    if (path == nullptr || path[0] == '\0') {
        done = true;
        return;
    }
    // Wait for the command-line file and a few ticks for the window to be
    // mapped at its size.
    if (arg_openfile_ID != 0 || ++ticks_waited < 20) return;
    done = true;
    const bool written = write_graphics_png(path);
    if (written) std::printf("Picture of the graphics window: %s\n", path);
    const char *leave = std::getenv("TOKA_SCREENSHOT_EXIT");
    if (leave != nullptr && std::strcmp(leave, "1") == 0) {
        std::fflush(stdout);
        std::exit(written && start_TOKA == 1 ? 0 : 1);
    }
}

// Pictures of a graphics window as the X server shows it.
#include "window_picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "glui.h"
#include "output_file.h"

bool read_x_pixels(_XDisplay *display, unsigned long drawable, int x, int y, int w, int h,
                   std::vector<unsigned char> &rgb)
{
    if (display == nullptr || drawable == 0 || w <= 0 || h <= 0) return false;
    // Waits until the server has processed the requests queued so far, so that the image includes
    // their effect.
    XSync(display, False);
    XImage *image = XGetImage(display, drawable, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    // Scales a colour field of whatever width the visual uses to 0..255. With mask 0xF800 the
    // shift is 11 and max is 31, so a field value of 16 gives 16 * 255 / 31 = 131. A zero mask has
    // no lowest set bit for the loop to find and is answered first.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (mask == 0) return static_cast<unsigned char>(0);
        int shift = 0;
        while (((mask >> shift) & 1UL) == 0) ++shift;
        const unsigned long max = mask >> shift;
        return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / max);
    };
    // Rows are packed without padding, three bytes per pixel, as write_rgb_png expects; the cast
    // comes first so the product is not computed in int.
    rgb.resize(static_cast<std::size_t>(w) * h * 3);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const unsigned long p = XGetPixel(image, c, r);
            unsigned char *o = &rgb[(static_cast<std::size_t>(r) * w + c) * 3];
            o[0] = channel(p, image->red_mask);
            o[1] = channel(p, image->green_mask);
            o[2] = channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

bool read_window_pixels(int window, void (*draw_frame)(), std::vector<unsigned char> &rgb, int &width,
                        int &height)
{
    // The window stays current after the call; the previous one is not restored.
    glutSetWindow(window);
    int x = 0, y = 0, w = 0, h = 0;
    GLUI_Master.get_viewport_area(&x, &y, &w, &h);
    if (w <= 0 || h <= 0) return false;
    // Draw a frame and take what the X server shows of the drawing area
    // (above the status bar), so the picture is the one on the screen.
    draw_frame();
    glFinish();
    const int window_h = glutGet(GLUT_WINDOW_HEIGHT);
    // GLUI measures y from the bottom and X from the top, hence the conversion: in a window 630
    // high, an area with y = 30 and h = 600 starts at row 0.
    if (!read_x_pixels(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, window_h - (y + h), w, h, rgb))
        return false;
    width = w;
    height = h;
    return true;
}

bool write_rgb_png(const char *path, std::vector<unsigned char> &rgb, int w, int h)
{
    if (w <= 0 || h <= 0 || rgb.size() < static_cast<std::size_t>(w) * h * 3) {
        std::printf("The picture (%s) was not written: nothing to write\n", path);
        return false;
    }
    // Encoded in memory and written by the writer every file goes through; a
    // name it refuses is told before the encoding.
    fortran_io::OutputFile out(path);
    if (out.refused()) {
        std::printf("%s\n", out.reason().c_str());
        return false;
    }
    // The pixbuf borrows the memory of rgb instead of copying it, and has no destroy function, so
    // rgb must stay alive and unresized until the unref below.
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, w, h, w * 3,
                                                 nullptr, nullptr);
    GError *error = nullptr;
    gchar *png = nullptr;
    gsize size = 0;
    const bool encoded = gdk_pixbuf_save_to_buffer(pixbuf, &png, &size, "png", &error, nullptr) != FALSE;
    g_object_unref(pixbuf);
    if (!encoded) {
        std::printf("The picture (%s) was not written: %s\n", path, error ? error->message : "");
        if (error) g_error_free(error);
        return false;
    }
    // commit() runs only after a complete write, and both must succeed for the picture to count as
    // written. The encoded buffer is ours to free in either case.
    const bool ok = out.write(png, size) && out.commit();
    g_free(png);
    if (!ok)
        std::printf("%s\n", out.failure(std::string("The picture (") + path + ") was not written: ").c_str());
    return ok;
}

bool write_window_png(int window, void (*draw_frame)(), const char *path)
{
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (!read_window_pixels(window, draw_frame, rgb, w, h)) {
        std::printf("The picture (%s) was not written: no graphics window\n", path);
        return false;
    }
    return write_rgb_png(path, rgb, w, h);
}


void take_one_shot_picture(OneShotPicture &shot, int window, void (*draw_frame)(), bool file_pending,
                           bool data_shown)
{
    if (shot.done) return;
    const char *path = std::getenv(shot.path_variable);
    // An unset or empty variable means no picture is wanted; marking the shot done spares later
    // ticks the lookup.
    if (path == nullptr || path[0] == '\0') {
        shot.done = true;
        return;
    }
    // The short circuit keeps the count still while a file is pending, so the picture is taken on
    // the 20th call that finds none pending.
    if (file_pending || ++shot.ticks_waited < 20) return;
    // Set before the attempt, so a failed picture is not tried again on the next tick.
    shot.done = true;
    const bool written = write_window_png(window, draw_frame, path);
    if (written) std::printf("Picture of the graphics window: %s\n", path);
    const char *leave = std::getenv(shot.exit_variable);
    if (leave != nullptr && std::strcmp(leave, "1") == 0) {
        // The status is the run's result; the window system's exit handlers
        // would replace it, so they are skipped.
        std::fflush(stdout);
        // _Exit does not flush the standard streams, which is why stdout is flushed just before. A
        // failed picture also ends the run here, with status 1.
        std::_Exit(written && data_shown ? 0 : 1);
    }
}

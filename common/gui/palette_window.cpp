/*
 * Runs the colour picker from nine display lists that are compiled at opening and partly
 * recompiled after each pick. InitPaletteDialog puts the caller's colour into the shared state as
 * RGB and as hue, lightness and saturation, and has to run before OpenPaletteWindow, which builds
 * the window from those values. A press or drag turns the mouse position into hue and saturation
 * or into lightness, RGB is derived again, and the display callback replays the lists. When
 * get_palette_ID turns from -1 to 0 the pick has ended and GetPaletteRGB gives the result.
 */
#include "palette_window.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>

#include "pick_window.h"

float palette_max_tolerance = 1.1920929e-07f;

namespace {

// Serves two tests: a saturation below it makes palette_hls_to_rgb return plain grey, and
// components this close to 0.5 turn the lightness marker black.
constexpr float kGreyTolerance = 1.1920929e-07f;

int palette_ID = 0;
float palette_RGB[3] = {0.0f, 0.0f, 0.0f};
// The colour given to InitPaletteDialog, kept apart from palette_RGB so that palette_closed can
// restore it after picks have changed the other.
float palette_seed[3] = {0.0f, 0.0f, 0.0f};
// Hue is in degrees, lightness and saturation run from 0 to 1. Picks change these three, and
// palette_RGB follows through update_colour.
float palette_hue = 0.0f;
float palette_light = 0.0f;
float palette_sat = 0.0f;
// Field plus strip: with 260 and 230 the field is a 230 x 230 square and the strip the 30 pixels
// to its right. The window's remaining 390 - 260 = 130 pixels hold swatch, percentages and button.
int palette_width = 260;
int palette_height = 230;
int palette_win_width = 390;
int palette_parent = 0;
PickWindow palette_window;  // lists 1..9
int palette_dragging = 0;

GLuint list(int k) { return pick_list(palette_window, k); }

// A sixth of the right-hand column, in whole pixels: (390 - 260) / 6 = 21. Both the drawing and
// palette_region place things by it.
int unit() { return (palette_win_width - palette_width) / 6; }

float max3f(const float *c) { return std::fmax(c[0], std::fmax(c[1], c[2])); }
float min3f(const float *c) { return std::fmin(c[0], std::fmin(c[1], c[2])); }

// Emits vertices alone, so it must be called between glBegin(GL_LINES) and glEnd.
void line(float x0, float y0, float x1, float y1)
{
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
}

void closed_line(float x0, float y0, float x1, float y1, float width)
{
    glLineWidth(width);
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glEnd();
}

// List 1: hue across, saturation up, lightness 0.5.
void compile_field()
{
    // One point per pixel, n across and n up, so column 115 of 230 has hue 180. Nothing here
    // depends on the picked colour, so compiling once per window is enough.
    const int n = palette_height;
    glNewList(list(1), GL_COMPILE);
    glPointSize(2.0f);
    glBegin(GL_POINTS);
    float rgb[3];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            palette_hls_to_rgb(360.0f * i / n, 0.5f, static_cast<float>(j) / n, rgb);
            glColor3fv(rgb);
            glVertex2f(static_cast<float>(i), static_cast<float>(j));
        }
    glEnd();
    glEndList();
}

// List 3: lightness up for the current hue and saturation.
void compile_strip()
{
    // Row i shows lightness i / n. The strip reads the current hue and saturation, so it must be
    // recompiled whenever either changes, but not for a new lightness.
    const int n = palette_height, N = palette_width;
    glNewList(list(3), GL_COMPILE);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    float rgb[3];
    for (int i = 0; i < n; ++i) {
        palette_hls_to_rgb(palette_hue, static_cast<float>(i) / n, palette_sat, rgb);
        glColor3fv(rgb);
        line(static_cast<float>(n), static_cast<float>(i), static_cast<float>(N), static_cast<float>(i));
    }
    glEnd();
    glEndList();
}

void compile_frames()
{
    const float n = static_cast<float>(palette_height), N = static_cast<float>(palette_width);
    glNewList(list(2), GL_COMPILE);
    glColor3f(1.0f, 1.0f, 0.0f);
    closed_line(0.0f, 0.0f, n, n, 2.0f);
    glEndList();
    glNewList(list(4), GL_COMPILE);
    glColor3f(1.0f, 1.0f, 0.0f);
    closed_line(n, 0.0f, N, n, 2.0f);
    glEndList();
}

// List 5: the cross-hair through (x, y) in the inverse colour.
void compile_cross(int x, int y)
{
    // Here y counts upwards from the bottom edge, so callers convert mouse heights first.
    const float n = static_cast<float>(palette_height);
    glNewList(list(5), GL_COMPILE);
    glLineWidth(1.0f);
    glColor3f(1.0f - palette_RGB[0], 1.0f - palette_RGB[1], 1.0f - palette_RGB[2]);
    glBegin(GL_LINES);
    line(1.0f, static_cast<float>(y), n - 1.0f, static_cast<float>(y));
    line(static_cast<float>(x), 1.0f, static_cast<float>(x), n - 1.0f);
    glEnd();
    glEndList();
}

// List 6: the lightness marker; black on a 0.5 grey, where the inverse
// would vanish.
void compile_marker()
{
    const float n = static_cast<float>(palette_height), N = static_cast<float>(palette_width);
    bool mid_grey = true;
    for (float c : palette_RGB) mid_grey = mid_grey && std::fabs(c - 0.5f) < kGreyTolerance;
    glNewList(list(6), GL_COMPILE);
    glLineWidth(1.0f);
    if (mid_grey)
        glColor3f(0.0f, 0.0f, 0.0f);
    else
        glColor3f(1.0f - palette_RGB[0], 1.0f - palette_RGB[1], 1.0f - palette_RGB[2]);
    glBegin(GL_LINES);
    line(n, n * palette_light, N, n * palette_light);
    glEnd();
    glEndList();
}

void compile_swatch()
{
    const int n = palette_height, N = palette_width, W = palette_win_width, u = unit();
    // With the default size and a unit of 21 the swatch spans x 281 to 369 and y 146 to 220.
    const float x0 = static_cast<float>(N + u), y0 = static_cast<float>(n - 4 * u);
    const float x1 = static_cast<float>(W - u), y1 = static_cast<float>(n - u / 2);
    glNewList(list(7), GL_COMPILE);
    glColor3fv(palette_RGB);
    glRectf(x0, y0, x1, y1);
    glColor3f(1.0f, 1.0f, 1.0f);
    closed_line(x0, y0, x1, y1, 2.0f);
    glEndList();
}

void palette_draw_button(const char *label, bool pressed, int x, int y)
{
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = x0 + 88.0f, y1 = y0 + 27.0f;
    glColor3f(0.8f, 0.8f, 0.8f);
    glRectf(x0, y0, x1, y1);
    // Left and top edges take one shade, bottom and right the opposite one. Swapping them makes
    // the button look sunken instead of raised.
    const float light = pressed ? 0.0f : 1.0f, dark = pressed ? 1.0f : 0.0f;
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glColor3f(light, light, light);
    line(x0, y0, x0, y1);
    line(x0, y1, x1, y1);
    glColor3f(dark, dark, dark);
    line(x0, y0, x1, y0);
    line(x1, y0, x1, y1);
    glEnd();
    const int text_w = glutBitmapLength(GLUT_BITMAP_HELVETICA_12, reinterpret_cast<const unsigned char *>(label));
    // Half of the 88-pixel width less half the text width centres the label. glRasterPos latches
    // the current colour, so the label takes the dark shade: black when raised, white when
    // pressed.
    glRasterPos2f(x0 + 44.0f - text_w / 2.0f, y0 + 9.5f);
    for (const char *c = label; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, *c);
}

void compile_button(bool pressed)
{
    glNewList(list(8), GL_COMPILE);
    palette_draw_button("OK", pressed, palette_width + unit(), unit() / 2);
    glEndList();
}

void text_at(float x, float y, const char *label, float c)
{
    char buf[32];
    // The percentage is truncated, not rounded: 0.555 reads 55.
    std::snprintf(buf, sizeof buf, "%s%i", label, static_cast<int>(c * 100.0f));
    glRasterPos2f(x, y);
    for (const char *p = buf; *p; ++p) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, *p);
}

void compile_percentages()
{
    const int n = palette_height, N = palette_width, W = palette_win_width;
    const float x = static_cast<float>(N + unit());
    glNewList(list(9), GL_COMPILE);
    glColor3f(0.0f, 0.0f, 0.0f);
    // With the default size the three baselines lie at y 122, 100 and 79, between the button and
    // the swatch.
    text_at(x, static_cast<float>(n - 5 * (W - N) / 6), "R: ", palette_RGB[0]);
    text_at(x, static_cast<float>(n - (W - N)), "G: ", palette_RGB[1]);
    text_at(x, static_cast<float>(n - 7 * (W - N) / 6), "B: ", palette_RGB[2]);
    glEndList();
}

// Call this after changing hue, lightness or saturation and before compiling any list that reads
// palette_RGB.
void update_colour() { palette_hls_to_rgb(palette_hue, palette_light, palette_sat, palette_RGB); }

// A pick in the colour field at mouse (x, y).
void pick_field(int x, int y)
{
    const int n = palette_height;
    // The float factor comes first, so nothing is lost to integer division: x = 115 of 230 gives
    // 180 degrees. Mouse y counts downwards, hence n - y: y = 46 gives a saturation of 184 / 230 =
    // 0.8.
    palette_hue = 360.0f * x / n;
    palette_sat = static_cast<float>(n - y) / n;
    compile_strip();
    update_colour();
    compile_cross(x, n - y);
    compile_swatch();
    compile_percentages();
    glutPostRedisplay();
}

// A pick in the lightness strip at mouse height y.
void pick_strip(int y)
{
    const int n = palette_height;
    palette_light = static_cast<float>(n - y) / n;
    update_colour();
    compile_marker();
    compile_swatch();
    compile_percentages();
    glutPostRedisplay();
}

// Leaves palette_ID alone, so each caller decides whether the request is finished or starting.
void destroy_window()
{
    destroy_pick_window(palette_window);
    palette_dragging = 0;
}

void back_to_parent()
{
    if (palette_parent > 0) {
        glutSetWindow(palette_parent);
        glutPostRedisplay();
    }
}

// The window manager closed the window: "OK" with the seed colour.
void palette_closed()
{
    // False when destroy_window itself caused the close; without this test pressing "OK" could
    // replace the picked colour with the seed.
    if (!pick_window_closed_by_user(palette_window)) return;
    palette_dragging = 0;
    for (int k = 0; k < 3; ++k) palette_RGB[k] = palette_seed[k];
    palette_ID = 0;
}

}  // namespace

// One channel as a function of hue: it climbs from m1 to m2 over 0 to 60 degrees, stays at m2
// until 180, falls back by 240 and stays at m1. With m1 = 0.2 and m2 = 0.8, h = 30 gives 0.5. A
// single wrap suffices for a hue of 0 to 360 shifted by 120 either way.
float palette_hls_value(float m1, float m2, float h)
{
    if (h >= 360.0f)
        h -= 360.0f;
    else if (h < 0.0f)
        h += 360.0f;
    if (h < 60.0f) return m1 + (m2 - m1) * h * 0.016666668f;
    if (h < 180.0f) return m2;
    if (h < 240.0f) return m1 + (m2 - m1) * (240.0f - h) * 0.016666668f;
    return m1;
}

void palette_hls_to_rgb(float hue, float light, float sat, float *rgb)
{
    // m2 is the largest channel value and m1 the smallest, with lightness midway. Hue 0, lightness
    // 0.5, saturation 1 gives m2 = 1 and m1 = 0; the channels are then read at 120, 0 and 240
    // degrees, which is pure red.
    const float m2 = light <= 0.5f ? light * (1.0f + sat) : light + sat - light * sat;
    const float m1 = 2.0f * light - m2;
    if (std::fabs(sat) < kGreyTolerance) {
        rgb[0] = rgb[1] = rgb[2] = light;
        return;
    }
    rgb[0] = palette_hls_value(m1, m2, hue + 120.0f);
    rgb[1] = palette_hls_value(m1, m2, hue);
    rgb[2] = palette_hls_value(m1, m2, hue - 120.0f);
}

void palette_rgb_to_hls(const float *rgb, float &hue, float &light, float &sat)
{
    const float mx = max3f(rgb), mn = min3f(rgb);
    light = (mx + mn) * 0.5f;
    const float d = mx - mn;
    // Grey has no hue, so a fixed one is stored and the divisions by d are skipped. Written as a
    // negation, the test also catches a d that is NaN.
    if (!(d > 1e-07f)) {
        hue = 1.0f;
        sat = 0.0f;
        return;
    }
    sat = light < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    // Each value is the channel's distance below the largest, as a share of d. For (0.2, 0.8, 0.5)
    // they are 1, 0 and 0.5; green is largest, so h = 2 + 1 - 0.5 = 2.5, or 150 degrees.
    const float rc = (mx - rgb[0]) / d, gc = (mx - rgb[1]) / d, bc = (mx - rgb[2]) / d;
    const float tol = palette_max_tolerance;
    float h;
    if (std::fabs(rgb[0] - mx) <= tol)
        h = bc - gc;
    else if (std::fabs(rgb[1] - mx) <= tol)
        h = 2.0f + rc - bc;
    else if (std::fabs(rgb[2] - mx) <= tol)
        h = 4.0f + gc - rc;
    else
        return;
    h *= 60.0f;
    // Red largest with more blue than green comes out negative: (0.8, 0.2, 0.5) gives -30, stored
    // as 330.
    if (h < 0.0f) h += 360.0f;
    hue = h;
}

void get_palette_hls(float &hue, float &light, float &sat)
{
    hue = palette_hue;
    light = palette_light;
    sat = palette_sat;
}

int palette_region(int x, int y)
{
    const int n = palette_height, N = palette_width, W = palette_win_width, u = unit();
    // The border column x = n belongs to neither field nor strip. For the button y is flipped,
    // because it is placed from the bottom edge.
    if (1 <= x && x < n && 1 <= y && y < n) return PALETTE_FIELD;
    if (n < x && x < N && 1 <= y && y < n) return PALETTE_STRIP;
    if (N + u < x && x < W - u && u / 2 < n - y && n - y < 2 * u) return PALETTE_OK;
    return PALETTE_NONE;
}

void InitPaletteDialog(float *rgb)
{
    for (int k = 0; k < 3; ++k) palette_RGB[k] = palette_seed[k] = rgb[k];
    palette_ID = -1;
    palette_rgb_to_hls(palette_RGB, palette_hue, palette_light, palette_sat);
    palette_width = 260;
    palette_height = 230;
}

void OpenPaletteWindow(int parent, int x, int y)
{
    destroy_window();
    palette_win_width = static_cast<int>(palette_width * 1.5);
    const int W = palette_win_width, n = palette_height;
    palette_parent = parent;
    palette_ID = -1;
    palette_dragging = 0;
    // Leaves the new window current; the callbacks, projection and lists below all attach to the
    // current window, so they must come after this call.
    open_pick_window(palette_window, "Palette", x, y, W, n, 9);
    glutReshapeFunc(palette_reshape);
    glutDisplayFunc(palette_display);
    glutMouseFunc(palette_mouse);
    glutMotionFunc(palette_motion);
    glutCloseFunc(palette_closed);
    glViewport(0, 0, W, n);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The origin is the window's centre. palette_draw shifts by half the size, so the lists can
    // use pixel coordinates from the lower left corner.
    glOrtho(-W * 0.5, W * 0.5, -n * 0.5, n * 0.5, -1.0, 7.0);
    glMatrixMode(GL_MODELVIEW);
    compile_field();
    compile_strip();
    compile_frames();
    compile_cross(static_cast<int>(palette_hue * n / 360.0f), n - (n - static_cast<int>(palette_sat * n)));
    compile_marker();
    // From here palette_RGB is recomputed from hue, lightness and saturation and may differ from
    // the seed by float rounding.
    update_colour();
    compile_swatch();
    compile_button(false);
    compile_percentages();
}

int get_palette_ID() { return palette_ID; }

void GetPaletteRGB(float *rgb)
{
    for (int k = 0; k < 3; ++k) rgb[k] = palette_RGB[k];
}

bool palette_window_open() { return palette_window.window != 0; }

void close_palette_window()
{
    destroy_window();
    palette_ID = 0;
}

void palette_draw()
{
    if (!make_pick_window_current(palette_window)) return;
    glClearColor(0.7f, 0.7f, 0.7f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-palette_win_width * 0.5f, -palette_height * 0.5f, 0.0f);
    // Number order is also drawing order: frames, cross-hair and marker must come after the field
    // and strip they lie on.
    for (int l = 1; l <= 9; ++l) glCallList(list(l));
    glFinish();
}

void palette_display()
{
    palette_draw();
    glutSwapBuffers();
}

void palette_reshape(int w, int h)
{
    // Holds the window at its fixed size; asking only on a difference keeps the request from
    // repeating itself.
    if (w != palette_win_width || h != palette_height) glutReshapeWindow(palette_win_width, palette_height);
    glViewport(0, 0, palette_win_width, palette_height);
    glutPostRedisplay();
}

void palette_mouse(int button, int state, int x, int y)
{
    // The lists below belong to this window's context.
    if (!make_pick_window_current(palette_window)) return;
    palette_ID = -1;
    if (button != GLUT_LEFT_BUTTON || state != GLUT_DOWN) {
        palette_dragging = 0;
        compile_button(false);
        glutPostRedisplay();
        return;
    }
    // Set before the region is known, so a press outside both areas still starts a drag that picks
    // once it enters one.
    palette_dragging = 1;
    switch (palette_region(x, y)) {
    case PALETTE_FIELD: pick_field(x, y); break;
    case PALETTE_STRIP: pick_strip(y); break;
    case PALETTE_OK:
        compile_button(true);
        palette_ID = 0;
        // The window goes first; back_to_parent then makes the parent current and has it redrawn.
        destroy_window();
        back_to_parent();
        break;
    default: break;
    }
}

void palette_motion(int x, int y)
{
    if (palette_dragging != 1 || !make_pick_window_current(palette_window)) return;
    const int n = palette_height, N = palette_width;
    // The area is looked up at each move, so one drag can cross from field to strip. Outside both,
    // the last pick stays.
    if (0 < x && x < n && 0 < y && y < n)
        pick_field(x, y);
    else if (n < x && x < N && 0 < y && y < n)
        pick_strip(y);
    glutPostRedisplay();
}

// Drawing primitives of the toolkit: pixel-exact rectangles and 3-D borders
// in the style of a classic grey desktop, and GLUT bitmap text.
#include "glui_internal.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace glui_detail {

namespace {
// The widths measured here match what is drawn only while both use one font. The edit text's
// caret_from_x names the same font itself and must change with it.
void* const kFont = GLUT_BITMAP_HELVETICA_12;

// In window pixels from the top left. Width and height can be negative after an intersection that
// came out empty.
struct Clip { int x, y, w, h; };
std::vector<Clip> clip_stack;
int clip_window_h = 0;

void apply_clip()
{
    if (clip_stack.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Clip& c = clip_stack.back();
    glEnable(GL_SCISSOR_TEST);
    // glScissor counts from the bottom of the window: with a height of 300, a clip at y 20 that is
    // 50 high starts at 230. Negative sizes become 0, since GL rejects them and would keep the
    // previous rectangle.
    glScissor(c.x, clip_window_h - (c.y + c.h), c.w > 0 ? c.w : 0, c.h > 0 ? c.h : 0);
}
}  // namespace

void begin_frame(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with y growing downwards, so the drawing functions take the same
    // coordinates as GLUT's mouse events.
    glOrtho(0.0, w, h, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Must be off before the clear below, because glClear is limited by the scissor rectangle too.
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Clips belong to one frame; one left over from an earlier frame would cut this one.
    clip_stack.clear();
    clip_window_h = h;
    glClearColor(kFace.r / 255.0f, kFace.g / 255.0f, kFace.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void color(Color c) { glColor3ub(c.r, c.g, c.b); }

void fill(int x, int y, int w, int h, Color c)
{
    // glRecti would draw a negative size as a rectangle on the other side of x or y. The borders
    // rely on this test when a small box makes w - 3 zero or less.
    if (w <= 0 || h <= 0) return;
    color(c);
    // The right and bottom edges are exclusive: x 2 with w 3 covers the pixels 2, 3 and 4.
    glRecti(x, y, x + w, y + h);
}

void hline(int x, int y, int w, Color c) { fill(x, y, w, 1, c); }
void vline(int x, int y, int h, Color c) { fill(x, y, 1, h, c); }

void raised_box(int x, int y, int w, int h)
{
    fill(x, y, w, h, kFace);
    // The light lines stop one pixel short and the dark ones run the full length, so the top right
    // and bottom left corners are dark. With w 10, light covers columns 0 to 8 and dark takes
    // column 9.
    hline(x, y, w - 1, kLight);
    vline(x, y, h - 1, kLight);
    hline(x + 1, y + 1, w - 3, kMidLight);
    vline(x + 1, y + 1, h - 3, kMidLight);
    hline(x, y + h - 1, w, kDark);
    vline(x + w - 1, y, h, kDark);
    hline(x + 1, y + h - 2, w - 2, kShadow);
    vline(x + w - 2, y + 1, h - 2, kShadow);
}

// The same two-pixel border as raised_box with dark and light exchanged; the inside takes the
// caller's colour.
void sunken_box(int x, int y, int w, int h, Color inside)
{
    fill(x, y, w, h, inside);
    hline(x, y, w - 1, kShadow);
    vline(x, y, h - 1, kShadow);
    hline(x + 1, y + 1, w - 3, kDark);
    vline(x + 1, y + 1, h - 3, kDark);
    hline(x, y + h - 1, w, kLight);
    vline(x + w - 1, y, h, kLight);
    hline(x + 1, y + h - 2, w - 2, kMidLight);
    vline(x + w - 2, y + 1, h - 2, kMidLight);
}

void etched_rect(int x, int y, int w, int h)
{
    // A groove: a shadow rectangle with a light one offset by one pixel.
    hline(x, y, w - 1, kShadow);
    // With w 10 the shadow stands in columns 0 and 8 and the light in 1 and 9. The inside is not
    // filled.
    vline(x, y, h - 1, kShadow);
    hline(x, y + h - 2, w - 1, kShadow);
    vline(x + w - 2, y, h - 1, kShadow);
    hline(x + 1, y + 1, w - 3, kLight);
    vline(x + 1, y + 1, h - 3, kLight);
    hline(x, y + h - 1, w, kLight);
    vline(x + w - 1, y, h, kLight);
}

void thin_raised_rect(int x, int y, int w, int h)
{
    hline(x, y, w - 1, kLight);
    vline(x, y, h - 1, kLight);
    hline(x, y + h - 1, w, kShadow);
    vline(x + w - 1, y, h, kShadow);
}

void etched_hline(int x, int y, int w)
{
    hline(x, y, w, kShadow);
    hline(x, y + 1, w, kLight);
}

void etched_vline(int x, int y, int h)
{
    vline(x, y, h, kShadow);
    vline(x + 1, y, h, kLight);
}

void focus_rect(int x, int y, int w, int h)
{
    color(kBlack);
    glBegin(GL_POINTS);
    // Every second pixel gives the dotted look. The added 0.5 aims at pixel centres, so rounding
    // can't push a dot into the next pixel.
    for (int i = 0; i < w; i += 2) {
        glVertex2f(x + i + 0.5f, y + 0.5f);
        glVertex2f(x + i + 0.5f, y + h - 0.5f);
    }
    for (int j = 0; j < h; j += 2) {
        glVertex2f(x + 0.5f, y + j + 0.5f);
        glVertex2f(x + w - 0.5f, y + j + 0.5f);
    }
    glEnd();
}

void arrow(int x, int y, int w, int h, bool up, bool enabled)
{
    // A small solid triangle centred in the box, drawn as rows of pixels.
    int rows = (w >= 9) ? 4 : 3;
    int cx = x + w / 2;
    int top = y + (h - rows) / 2;
    Color c = enabled ? kBlack : kShadow;
    for (int r = 0; r < rows; ++r) {
        // Half the row's width without its middle pixel: four rows pointing up are 1, 3, 5 and 7
        // pixels wide, and pointing down the reverse.
        int half = up ? r : rows - 1 - r;
        hline(cx - half, top + r, 2 * half + 1, c);
    }
    if (!enabled) {
        for (int r = 0; r < rows; ++r) {
            int half = up ? r : rows - 1 - r;
            // A light copy one pixel right and down gives the etched look of a disabled arrow.
            // Each dark row is painted after the light ones that reach it, so light stays visible
            // just beside and below the triangle.
            hline(cx - half + 1, top + r + 1, 2 * half + 1, kLight);
            hline(cx - half, top + r, 2 * half + 1, c);
        }
    }
}

void push_clip(int x, int y, int w, int h, int window_h)
{
    if (!clip_stack.empty()) {
        // Intersect with the clip around it.
        const Clip o = clip_stack.back();
        // An outer clip from 10 to 60 and an inner one from 40 to 90 leave 40 to 60. Clips that
        // don't meet give a negative size, and apply_clip then lets nothing through.
        int x1 = std::max(x, o.x), y1 = std::max(y, o.y);
        int x2 = std::min(x + w, o.x + o.w), y2 = std::min(y + h, o.y + o.h);
        x = x1; y = y1; w = x2 - x1; h = y2 - y1;
    }
    clip_window_h = window_h;
    clip_stack.push_back({x, y, w, h});
    apply_clip();
}

// Each push_clip needs one pop_clip, which brings back the clip around it or, with none left,
// turns clipping off.
void pop_clip()
{
    if (!clip_stack.empty()) clip_stack.pop_back();
    apply_clip();
}

int text_width(const char* s)
{
    if (s == nullptr) return 0;
    int w = 0;
    // Read as unsigned, since bytes above 127 would be negative where char is signed and would ask
    // for the wrong glyph.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
        w += glutBitmapWidth(kFont, *p);
    return w;
}

int text_width(const std::string& s, std::size_t n)
{
    int w = 0;
    for (std::size_t i = 0; i < n && i < s.size(); ++i)
        w += glutBitmapWidth(kFont, static_cast<unsigned char>(s[i]));
    return w;
}

void text_n(int x, int y, const char* s, std::size_t n, Color c)
{
    if (s == nullptr || n == 0) return;
    // Set before the raster position, because GL takes the colour of bitmaps from the moment
    // glRasterPos is called.
    color(c);
    // The raster position must be valid for anything to be drawn, so start
    // inside the window and move to x with a null bitmap.
    glRasterPos2i(0, y);
    // A raster position outside the view is invalid and would suppress the whole string, but a
    // move by glBitmap keeps it valid. Text scrolled partly out on the left therefore still draws.
    glBitmap(0, 0, 0, 0, static_cast<GLfloat>(x), 0, nullptr);
    for (std::size_t i = 0; i < n && s[i]; ++i)
        glutBitmapCharacter(kFont, static_cast<unsigned char>(s[i]));
}

void text(int x, int y, const char* s, bool enabled, Color c)
{
    if (s == nullptr) return;
    std::size_t n = std::strlen(s);
    if (enabled) {
        text_n(x, y, s, n, c);
    } else {
        // Disabled text is grey over a light copy one pixel right and down. The light copy must
        // come first, and the colour c is not used.
        text_n(x + 1, y + 1, s, n, kLight);
        text_n(x, y, s, n, kDisabledText);
    }
}

// ------------------------------------------------------------------ helpers

CurrentWindow::~CurrentWindow()
{
    // GLUT window ids start at 1, so 0 means that no window was current and there is nothing to go
    // back to.
    if (saved_ > 0 && glutGetWindow() != saved_) glutSetWindow(saved_);
}

std::string format_float(float v)
{
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    // Takes the fewest digits from 6 up that read back as the same float: 0.1f gives 0.1 at once,
    // while 16777216 needs 8. Nine digits are enough for every finite float.
    for (int prec = 6; prec <= 9; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

std::string trim(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    // For a string of blanks a and b meet, and the result is empty.
    return s.substr(a, b - a);
}

}  // namespace glui_detail

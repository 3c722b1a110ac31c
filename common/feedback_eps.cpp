// Feedback elements and the PostScript commands of vector EPS.
#include "feedback_eps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

// The Gouraud procedures. Each procedure keeps its values in a dictionary
// of its own, so gouraudtriangle can call itself. A triangle is split at its
// edge midpoints while two of its corner colours differ by `threshold` or
// more in red, green or blue and it is still larger than a pixel (so a
// threshold of 0 cannot split for ever); otherwise it is filled with the mean
// of its corner colours.
const char *const gouraud_procedures[] = {
    "/bd { bind def } bind def",
    "/triangle { 7 dict begin aload pop setrgbcolor aload pop /y3 exch def /y2 exch def /y1 exch def",
    "  /x3 exch def /x2 exch def /x1 exch def",
    "  newpath x1 y1 moveto x2 y2 lineto x3 y3 lineto closepath fill end } bd",
    "/computediff1 { 3 dict begin /c exch def /b exch def /a exch def",
    "  a b sub abs threshold ge a c sub abs threshold ge or b c sub abs threshold ge or end } bd",
    "/computediff3 { 4 dict begin /c3 exch def /c2 exch def /c1 exch def",
    "  false 0 1 2 { /i exch def c1 i get c2 i get c3 i get computediff1 or } for end } bd",
    "/middlecolor { 2 dict begin /q exch def /p exch def",
    "  [ 0 1 2 { dup p exch get exch q exch get add 2 div } for ] end } bd",
    "/gouraudtriangle { 24 dict begin /c3 exch def /c2 exch def /c1 exch def aload pop",
    "  /y3 exch def /y2 exch def /y1 exch def /x3 exch def /x2 exch def /x1 exch def",
    "  c1 c2 c3 computediff3",
    "  x1 x2 sub abs x2 x3 sub abs add x3 x1 sub abs add",
    "  y1 y2 sub abs add y2 y3 sub abs add y3 y1 sub abs add 2 gt and {",
    "    /x12 x1 x2 add 2 div def /y12 y1 y2 add 2 div def /c12 c1 c2 middlecolor def",
    "    /x23 x2 x3 add 2 div def /y23 y2 y3 add 2 div def /c23 c2 c3 middlecolor def",
    "    /x31 x3 x1 add 2 div def /y31 y3 y1 add 2 div def /c31 c3 c1 middlecolor def",
    "    [ x1 x12 x31 y1 y12 y31 ] c1 c12 c31 gouraudtriangle",
    "    [ x12 x2 x23 y12 y2 y23 ] c12 c2 c23 gouraudtriangle",
    "    [ x31 x23 x3 y31 y23 y3 ] c31 c23 c3 gouraudtriangle",
    "    [ x12 x23 x31 y12 y23 y31 ] c12 c23 c31 gouraudtriangle",
    "  } {",
    "    [ x1 x2 x3 y1 y2 y3 ] [ 0 1 2 { /i exch def c1 i get c2 i get add c3 i get add 3 div } for ] triangle",
    "  } ifelse end } bd",
};

// Start of vertex i in a packed run: vertex 2 begins at value 14. The index is not checked against
// the run's length.
const float *vertex(const float *v, int i) { return v + FEEDBACK_VERTEX * i; }

}  // namespace

// To walk a buffer, pass 0 first and then each returned position until -1 comes back. The element
// is filled in only on success, and its vertices point into the buffer itself, so it is valid only
// as long as the buffer is.
int next_feedback_element(const float *buffer, int size, int pos, FeedbackElement &e)
{
    // Positions are held in 64 bits so that seven times a large vertex count cannot overflow
    // before it is compared with the end.
    const int64_t end = size;
    int64_t i = pos;
    while (buffer && i >= 0 && i < end) {
        const float value = buffer[i];
        // Tested before the cast, since converting NaN or a value outside the range of int is
        // undefined.
        if (!(value >= 0.0f && value < 65536.0f)) return -1;
        switch (int(value)) {
        // Here continue resumes the while loop, not the switch. A marker whose value is cut off
        // moves i past the end, so the loop stops and -1 is returned.
        case FEEDBACK_PASS_THROUGH: i += 2; continue;
        case FEEDBACK_BITMAP:
        case FEEDBACK_DRAW_PIXEL:
        case FEEDBACK_COPY_PIXEL: i += 1 + FEEDBACK_VERTEX; continue;
        case FEEDBACK_POINT:
            // One token and seven values: a point at position 0 needs a size of at least 8 and
            // returns 8.
            if (i + 1 + FEEDBACK_VERTEX > end) return -1;
            e = {FEEDBACK_KIND_POINT, 1, buffer + i + 1};
            return int(i + 1 + FEEDBACK_VERTEX);
        case FEEDBACK_LINE:
        case FEEDBACK_LINE_RESET:
            if (i + 1 + 2 * FEEDBACK_VERTEX > end) return -1;
            e = {FEEDBACK_KIND_LINE, 2, buffer + i + 1};
            return int(i + 1 + 2 * FEEDBACK_VERTEX);
        case FEEDBACK_POLYGON: {
            if (i + 2 > end) return -1;
            const float count = buffer[i + 1];
            // A count that is not a whole number of vertices inside the
            // buffer (0 or less included) stops the walk.
            if (!(count >= 1.0f) || count > float(end)) return -1;
            // The count is already bounded by the buffer size, so the cast is defined and the
            // product below fits in 64 bits. A triangle at position 0 takes 2 + 21 values and
            // returns 23.
            const int64_t n = int64_t(count);
            if (i + 2 + FEEDBACK_VERTEX * n > end) return -1;
            e = {FEEDBACK_KIND_POLYGON, int(n), buffer + i + 2};
            return int(i + 2 + FEEDBACK_VERTEX * n);
        }
        default: return -1;
        }
    }
    return -1;
}

// Must come before every drawing command, because those use the procedures defined here;
// write_eps_trailer comes last, its grestore undoing the gsave below.
void write_eps_prolog(FILE *file, const EpsFrame &frame, float line_width, const float *threshold)
{
    const int *vp = frame.viewport;
    std::fputs("%!PS-Adobe-2.0 EPSF-2.0\n", file);
    // The corners are added in double, so a large origin plus a large width cannot overflow int.
    std::fprintf(file, "%%%%BoundingBox: %g %g %g %g\n", double(vp[0]), double(vp[1]), double(vp[0]) + vp[2],
                 double(vp[1]) + vp[3]);
    std::fputs("%%EndComments\n", file);
    std::fputs("\n", file);
    std::fputs("gsave\n", file);
    std::fputs("\n", file);
    if (threshold) std::fprintf(file, "/threshold %g def\n", double(*threshold));
    std::fprintf(file, "\n%% RGB color command - r g b C\n");
    std::fputs("/C { setrgbcolor } bind def\n", file);
    std::fprintf(file, "\n%% Point - x_center y_center PointSize/2 0 360 r g b P\n");
    std::fputs("/P { C arc fill } bind def\n", file);
    std::fprintf(file, "\n%% Segment - x2 y2 x1 y1 r g b S\n");
    std::fputs("/S { C moveto lineto stroke } bind def\n", file);
    std::fprintf(file, "\n%% Flat-shaded triangle - x3 y3 x2 y2 x1 y1 r g b T\n");
    std::fputs("/T { C newpath moveto lineto lineto closepath fill } bind def\n", file);
    if (threshold)
        std::fputs("\n% Smooth-shaded triangle - [x1 x2 x3 y1 y2 y3] [r1 g1 b1] [r2 g2 b2] [r3 g3 b3] "
                   "gouraudtriangle\n",
                   file);
    // Written even without a threshold: PostScript looks that name up only when gouraudtriangle
    // runs, so a page without it must not use write_eps_gouraud_fan.
    for (const char *line : gouraud_procedures) std::fprintf(file, "%s\n", line);
    std::fprintf(file, "\n%g setlinewidth\n", double(line_width));
    std::fprintf(file, "%g %g %g setrgbcolor\n", double(frame.clear[0]), double(frame.clear[1]),
                 double(frame.clear[2]));
    std::fprintf(file, "%g %g %g %g rectfill\n\n", double(vp[0]), double(vp[1]), double(vp[2]), double(vp[3]));
}

void write_eps_trailer(FILE *file)
{
    std::fputs("\ngrestore\n", file);
    std::fputs("showpage\n", file);
}

void write_eps_point(FILE *file, const float *v, float point_size)
{
    // P runs C first, which takes the colour off the top of the stack and leaves centre, radius
    // and angles for arc. A point size of 6 gives a radius of 3.
    std::fprintf(file, "%g %g %g 0 360 %g %g %g P\n", v[0], v[1], point_size * 0.5, v[3], v[4], v[5]);
}

void write_eps_line(FILE *file, const float *p, const float *q, float line_smooth)
{
    const float dr = q[3] - p[3], dg = q[4] - p[4], db = q[5] - p[5];
    if (std::fabs(dr) < FLT_EPSILON && std::fabs(dg) < FLT_EPSILON && std::fabs(db) < FLT_EPSILON) {
        // The far end goes first because S takes its operands from the top of the stack: the
        // colour, then p for moveto, then q for lineto.
        std::fprintf(file, "%g %g %g %g %g %g %g S\n", q[0], q[1], p[0], p[1], p[3], p[4], p[5]);
        return;
    }
    const float dx = q[0] - p[0], dy = q[1] - p[1];
    const float change = std::max(std::fabs(dr), std::max(std::fabs(dg), std::fabs(db)));
    // In float, as the settings are: 0.06 x 100 px gives 6 steps. A step
    // count beyond what a line of the window can show is no use.
    const float length = std::sqrt(dx * dx + dy * dy);
    // At least one step, so the divisions below never divide by zero, even when line_smooth is 0.
    const float wanted = std::max(1.0f, line_smooth * change * length);
    // The bound is tested before the cast, because a float too large for int has no defined
    // conversion.
    const int steps = wanted < 1.0e6f ? int(wanted) : 1000000;
    const float sx = dx / steps, sy = dy / steps, sr = dr / steps, sg = dg / steps, sb = db / steps;
    // Starting half a step before p puts the joints at the middles of the steps. With x from 0 to
    // 8 in 4 steps, sx is 2 and x starts at -1, so the joints fall at 1, 3, 5 and 7.
    float x = p[0] - 0.5f * sx, y = p[1] - 0.5f * sy;
    float r = p[3] - 0.5f * sr, g = p[4] - 0.5f * sg, b = p[5] - 0.5f * sb;
    std::fprintf(file, "%g %g %g setrgbcolor\n", p[3], p[4], p[5]);
    std::fprintf(file, "%g %g moveto\n", p[0], p[1]);
    for (int s = 0; s < steps; ++s) {
        x += sx;
        y += sy;
        r += sr;
        g += sg;
        b += sb;
        // Stroke paints in the colour current at that moment and then clears the path. The new
        // colour must therefore follow it, and a new moveto is needed before the next lineto.
        std::fprintf(file, "%g %g lineto stroke\n", x, y);
        std::fprintf(file, "%g %g %g setrgbcolor\n", r, g, b);
        std::fprintf(file, "%g %g moveto\n", x, y);
    }
    // The last half step, 7 to 8 in the example, goes to q itself, so rounding gathered in the
    // running sums cannot move the line's end.
    std::fprintf(file, "%g %g lineto stroke\n", q[0], q[1]);
}

void write_eps_flat_polygon(FILE *file, const float *v, int n)
{
    // One or two vertices enclose no area, and next_feedback_element can return such polygons, so
    // they are dropped here.
    if (n < 3) return;
    const float *a = vertex(v, 0);
    if (n == 3) {
        const float *b = vertex(v, 1), *c = vertex(v, 2);
        // Last vertex first, because T pops the colour and then starts its path at the topmost
        // pair, vertex 0.
        std::fprintf(file, "%g %g %g %g %g %g %g %g %g T\n", c[0], c[1], b[0], b[1], a[0], a[1], a[3], a[4], a[5]);
        return;
    }
    std::fputs("newpath\n", file);
    std::fprintf(file, "%g %g %g setrgbcolor\n", a[3], a[4], a[5]);
    std::fprintf(file, "%g %g moveto\n", a[0], a[1]);
    for (int i = 1; i < n; ++i) std::fprintf(file, "%g %g lineto\n", vertex(v, i)[0], vertex(v, i)[1]);
    std::fputs("closepath fill\n\n", file);
}

void write_eps_gouraud_fan(FILE *file, const float *v, int n)
{
    const float *a = vertex(v, 0);
    // Every triangle shares vertex 0: n = 5 gives 0-1-2, 0-2-3 and 0-3-4, and n below 3 gives
    // none. Such a fan fills the outline exactly when the polygon is convex.
    for (int t = 0; t + 2 < n; ++t) {
        const float *b = vertex(v, t + 1), *c = vertex(v, t + 2);
        // All x values come before the y values, the order in which gouraudtriangle unpacks the
        // array.
        std::fprintf(file, "[%g %g %g %g %g %g]", a[0], b[0], c[0], a[1], b[1], c[1]);
        std::fprintf(file, " [%g %g %g] [%g %g %g] [%g %g %g] gouraudtriangle\n", a[3], a[4], a[5], b[3], b[4], b[5],
                     c[3], c[4], c[5]);
    }
}

bool eps_colours_differ(const float *v, int n)
{
    const float *a = vertex(v, 0);
    // Later vertices are compared with vertex 0 only, not with each other, and alpha is ignored. A
    // single vertex gives false.
    for (int i = 1; i < n; ++i) {
        const float *b = vertex(v, i);
        for (int c = 3; c < 6; ++c)
            if (std::fabs(b[c] - a[c]) >= FLT_EPSILON) return true;
    }
    return false;
}

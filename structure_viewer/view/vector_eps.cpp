// Vector EPS from the OpenGL feedback buffer.
#include "vector_eps.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "display_lists.h"
#include "file_writer.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "view_state.h"

float EPS_line_width = 1.0f;
float EPS_point_size = 0.5f;
float EPS_line_smooth = 0.06f;
float EPS_threshold = 1.05f;
float EPS_tri_aria = 10.0f;
int EPS_model;

namespace {

constexpr int TOKEN_POINT = 0x0701, TOKEN_LINE = 0x0702, TOKEN_POLYGON = 0x0703, TOKEN_LINE_RESET = 0x0707;
constexpr double EPS = 1.1920928955078125e-07;

elocTag *eloc;
int Nitem;
int tToken;
float bTriangle[21];
float m_PointSize;
float tri_limit;  // EPS_tri_aria, at least EPS_MIN_TRI_ARIA
int split_round;

float triangle_area(const float *a, const float *b, const float *c)
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    return float(std::sqrt(0.25 * (x * x + y * y + z * z)));
}

bool splits(const float *a, const float *b, const float *c)
{
    return EPS_model == 2 && triangle_area(a, b, c) > tri_limit;
}

void store_triangle(const float *a, const float *b, const float *c, const float *colours)
{
    elocTag &e = eloc[Nitem++];
    e.token = tToken;
    e.nv = 3;
    const float *p[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) e.v[k][i] = p[k][i];
        for (int i = 3; i < 7; ++i) e.v[k][i] = colours[7 * k + i];
    }
    e.depth = (a[2] + b[2] + c[2]) / 3.0f;
}

// One polygon of n vertices at p (7 values each): counted or stored as
// triangles of its first vertex's colour fanned from its first vertex.
void polygon(const float *p, int n, int mode)
{
    if (n <= 0) return;
    if (n < 3) {  // a degenerate polygon: one record of its vertices
        if (mode) {
            elocTag &e = eloc[Nitem];
            e.token = TOKEN_POLYGON;
            e.nv = n;
            e.depth = 0.0f;
            for (int k = 0; k < n; ++k) {
                std::copy(p + 7 * k, p + 7 * k + 7, e.v[k]);
                e.depth += p[7 * k + 2] / n;
            }
        }
        ++Nitem;
        return;
    }
    for (int k = 1; k + 1 < n; ++k) {
        const float *a = p, *b = p + 7 * k, *c = p + 7 * (k + 1);
        tToken = TOKEN_POLYGON;
        if (n == 3 && splits(a, b, c)) {
            if (mode) std::copy(p, p + 21, bTriangle);
            split_round = 0;
            check_split_tri(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], mode);
        } else if (mode) {
            float colours[21];
            std::copy(a, a + 7, colours);
            std::copy(a, a + 7, colours + 7);  // one flat colour: the first vertex's
            std::copy(a, a + 7, colours + 14);
            store_triangle(a, b, c, colours);
        } else {
            ++Nitem;
        }
    }
}

// Walks the feedback values: mode 0 counts the records, mode 1 stores them.
void walk(const float *buffer, int size, int mode)
{
    int i = 0;
    while (i < size) {
        const int token = int(buffer[i]);
        if (token == TOKEN_POINT && i + 8 <= size) {
            if (mode) {
                elocTag &e = eloc[Nitem];
                e.token = token;
                e.nv = 1;
                std::copy(buffer + i + 1, buffer + i + 8, e.v[0]);
                e.depth = e.v[0][2];
            }
            ++Nitem;
            i += 8;
        } else if ((token == TOKEN_LINE || token == TOKEN_LINE_RESET) && i + 15 <= size) {
            if (mode) {
                elocTag &e = eloc[Nitem];
                e.token = TOKEN_LINE;
                e.nv = 2;
                std::copy(buffer + i + 1, buffer + i + 8, e.v[0]);
                std::copy(buffer + i + 8, buffer + i + 15, e.v[1]);
                e.depth = std::min(e.v[0][2], e.v[1][2]);
            }
            ++Nitem;
            i += 15;
        } else if (token == TOKEN_POLYGON && i + 2 <= size) {
            const int n = int(buffer[i + 1]);
            if (n < 0 || i + 2 + 7 * n > size) break;  // a cut buffer ends here
            polygon(buffer + i + 2, n, mode);
            i += 2 + 7 * n;
        } else {
            ++i;
        }
    }
}

}  // namespace

void check_split_tri(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                     float z3, int mode)
{
    const float A[3] = {x1, y1, z1}, B[3] = {x2, y2, z2}, C[3] = {x3, y3, z3};
    float AB[3], BC[3], CA[3];
    for (int i = 0; i < 3; ++i) {
        AB[i] = 0.5f * (A[i] + B[i]);
        BC[i] = 0.5f * (B[i] + C[i]);
        CA[i] = 0.5f * (C[i] + A[i]);
    }
    const float *pieces[4][3] = {{A, AB, CA}, {AB, B, BC}, {CA, BC, C}, {AB, BC, CA}};
    ++split_round;
    for (auto &t : pieces) {
        if (split_round < EPS_MAX_SPLIT_ROUNDS && triangle_area(t[0], t[1], t[2]) > tri_limit) {
            check_split_tri(t[0][0], t[0][1], t[0][2], t[1][0], t[1][1], t[1][2], t[2][0], t[2][1], t[2][2],
                            mode);
        } else if (mode) {
            store_triangle(t[0], t[1], t[2], bTriangle);
        } else {
            ++Nitem;
        }
    }
    --split_round;
}

int compare_eloc(const void *a, const void *b)
{
    const float da = static_cast<const elocTag *>(a)->depth, db = static_cast<const elocTag *>(b)->depth;
    if (db > da) return 1;
    if (db < da) return -1;
    return 0;
}

void spewPrimitiveEPS1(FILE *file)
{
    for (int k = 0; k < Nitem; ++k) {
        const elocTag &e = eloc[k];
        const float *p = e.v[0], *q = e.v[1];
        if (e.nv == 1) {
            std::fprintf(file, "%g %g %g 0 360 %g %g %g P\n", p[0], p[1], m_PointSize * 0.5, p[3], p[4], p[5]);
        } else if (e.nv == 2) {
            const float dr = q[3] - p[3], dg = q[4] - p[4], db = q[5] - p[5];
            if (std::fabs(dr) < EPS && std::fabs(dg) < EPS && std::fabs(db) < EPS) {
                std::fprintf(file, "%g %g %g %g %g %g %g S\n", q[0], q[1], p[0], p[1], p[3], p[4], p[5]);
                continue;
            }
            const float dx = q[0] - p[0], dy = q[1] - p[1];
            const float change = std::max(std::fabs(dr), std::max(std::fabs(dg), std::fabs(db)));
            // In float, as the settings are: 0.06 x 100 px gives 6 steps.
            const float length = std::sqrt(dx * dx + dy * dy);
            const int steps = int(std::max(1.0f, EPS_line_smooth * change * length));
            const float sx = dx / steps, sy = dy / steps, sr = dr / steps, sg = dg / steps, sb = db / steps;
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
                std::fprintf(file, "%g %g lineto stroke\n", x, y);
                std::fprintf(file, "%g %g %g setrgbcolor\n", r, g, b);
                std::fprintf(file, "%g %g moveto\n", x, y);
            }
            std::fprintf(file, "%g %g lineto stroke\n", q[0], q[1]);
        } else if (e.nv == 3) {
            const float *c = e.v[2];
            std::fprintf(file, "%g %g %g %g %g %g %g %g %g T\n", c[0], c[1], q[0], q[1], p[0], p[1], p[3], p[4],
                         p[5]);
        }
    }
}

int spewSortedFeedback(FILE *file, int size, float *buffer)
{
    tri_limit = std::max(EPS_tri_aria, EPS_MIN_TRI_ARIA);
    Nitem = 0;
    walk(buffer, size, 0);
    eloc = static_cast<elocTag *>(std::malloc(sizeof(elocTag) * size_t(std::max(Nitem, 1))));
    if (!eloc) return -2;
    const int counted = Nitem;
    Nitem = 0;
    walk(buffer, size, 1);
    Nitem = std::min(Nitem, counted);
    std::qsort(eloc, size_t(Nitem), sizeof(elocTag), compare_eloc);
    spewPrimitiveEPS1(file);
    std::free(eloc);
    eloc = nullptr;
    return 0;
}

int write_vector_eps(FILE *file, const float *buffer, int size, const EpsFrame &frame)
{
    static const char *procedures[] = {
        "/bd { bind def } bind def",
        "/triangle { aload pop setrgbcolor aload pop 5 3 roll",
        "  4 2 roll 3 2 roll exch moveto lineto lineto closepath fill } bd",
        "/computediff1 { 2 copy sub abs threshold ge { pop pop pop true }",
        "  { exch 2 index sub abs threshold ge { pop pop true }",
        "  { sub abs threshold ge } ifelse } ifelse } bd",
        "/computediff3 { 3 copy 0 get 3 1 roll 0 get 3 1 roll 0 get",
        "  computediff1 { true } { 3 copy 1 get 3 1 roll 1 get",
        "  3 1 roll 1 get computediff1 { true } { 3 copy 2 get",
        "  3 1 roll 2 get 3 1 roll 2 get computediff1 } ifelse } ifelse } bd",
        "/middlecolor { aload pop 4 -1 roll aload pop 4 -1 roll add 2 div",
        "  5 1 roll 3 -1 roll add 2 div 3 1 roll add 2 div 3 1 roll exch 3 array astore } bd",
        "/gouraudtriangle { computediff3 { 4 -1 roll aload 7 1 roll",
        "  6 -1 roll pop 3 -1 roll pop add 2 div 3 1 roll add 2 div exch",
        "  3 -1 roll aload 7 1 roll exch pop 4 -1 roll pop add 2 div",
        "  3 1 roll add 2 div exch 3 -1 roll aload 7 1 roll pop 3 -1 roll",
        "  pop add 2 div 3 1 roll add 2 div exch 7 3 roll 10 -3 roll dup",
        "  3 index middlecolor 4 1 roll 2 copy middlecolor 4 1 roll 3 copy",
        "  pop middlecolor 4 1 roll 13 -1 roll aload pop 17 index 6 index",
        "  15 index 19 index 6 index 17 index 6 array astore 10 index",
        "  10 index 14 index gouraudtriangle 17 index 5 index 17 index",
        "  19 index 5 index 19 index 6 array astore 10 index 9 index",
        "  13 index gouraudtriangle 13 index 16 index 5 index 15 index",
        "  18 index 5 index 6 array astore 12 index 12 index 9 index",
        "  gouraudtriangle 17 { pop } repeat } { 3 { pop } repeat } ifelse } bd",
    };
    const int *vp = frame.viewport;
    m_PointSize = EPS_point_size;
    std::fputs("%!PS-Adobe-2.0 EPSF-2.0\n", file);
    std::fprintf(file, "%%%%BoundingBox: %g %g %g %g\n", double(vp[0]), double(vp[1]), double(vp[0] + vp[2]),
                 double(vp[1] + vp[3]));
    std::fputs("%%EndComments\n", file);
    std::fputs("\n", file);
    std::fputs("gsave\n", file);
    std::fputs("\n", file);
    std::fprintf(file, "\n%% RGB color command - r g b C\n");
    std::fputs("/C { setrgbcolor } bind def\n", file);
    std::fprintf(file, "\n%% Point - x_center y_center PointSize/2 0 360 r g b P\n");
    std::fputs("/P { C arc fill } bind def\n", file);
    std::fprintf(file, "\n%% Segment - x2 y2 x1 y1 r g b S\n");
    std::fputs("/S { C moveto lineto stroke } bind def\n", file);
    std::fprintf(file, "\n%% Flat-shaded triangle - x3 y3 x2 y2 x1 y1 r g b T\n");
    std::fputs("/T { C newpath moveto lineto lineto closepath fill } bind def\n", file);
    for (const char *line : procedures) std::fprintf(file, "%s\n", line);
    std::fprintf(file, "\n%g setlinewidth\n", double(EPS_line_width));
    std::fprintf(file, "%g %g %g setrgbcolor\n", double(frame.clear[0]), double(frame.clear[1]),
                 double(frame.clear[2]));
    std::fprintf(file, "%g %g %g %g rectfill\n\n", double(vp[0]), double(vp[1]), double(vp[2]), double(vp[3]));
    const int r = spewSortedFeedback(file, size, const_cast<float *>(buffer));
    std::fputs("\ngrestore\n", file);
    std::fputs("showpage\n", file);
    if (std::ferror(file)) return -1;
    return r;
}

int run_eps(FILE *file, float *buffer, int size, int)
{
    EpsFrame frame;
    glGetIntegerv(GL_VIEWPORT, frame.viewport);
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    std::copy(clear, clear + 3, frame.clear);
    return write_vector_eps(file, buffer, size, frame);
}

int vector_eps_export(void (*render)())
{
    EPS_model = model_mode;
    const int keep_stack = bonds_stack, keep_slice = bonds_slice, keep_outline = poly_outline;
    bonds_stack = bonds_slice = std::max(bonds_stack, bonds_slice);
    poly_outline = 0;
    set_display_List();
    int result = -2;
    std::vector<float> buffer;
    GLint count = -1;
    // The buffer doubles until the frame fits (a few renders at most).
    for (size_t capacity = 200; count < 0; capacity *= 2) {
        if (capacity > (size_t(1) << 31) / sizeof(float)) {
            result = -3;
            break;
        }
        try {
            buffer.assign(capacity, 0.0f);
        } catch (const std::bad_alloc &) {
            result = -3;
            break;
        }
        glFeedbackBuffer(GLsizei(capacity), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        render();
        glPopMatrix();
        count = glRenderMode(GL_RENDER);
    }
    if (count >= 0) {
        std::printf("Save image...\n");
        SafeFileWriter file(img_fName);
        if (!file.ok()) {
            file.commit();  // reports why
            result = -4;
        } else {
            const int w = run_eps(file.stream(), buffer.data(), count, 1);
            if (w == -2) {
                result = -3;  // the file is still left whole: prolog and background
                file.commit();
            } else {
                result = (w == 0 && file.commit() == 0) ? -2 : -4;
            }
        }
    }
    bonds_stack = keep_stack;
    bonds_slice = keep_slice;
    poly_outline = keep_outline;
    set_display_List();
    std::printf("OK!!!\n");
    return result;
}

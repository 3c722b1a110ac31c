// Vector EPS from the OpenGL feedback buffer.
#include "vector_eps.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "display_lists.h"
#include "feedback_capture.h"
#include "feedback_eps.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "view_state.h"

// Turns one frame rendered in OpenGL feedback mode into depth-sorted PostScript. vector_eps_export
// captures the frame, run_eps adds viewport and clear colour, write_vector_eps writes prolog and
// trailer, and between them spewSortedFeedback walks the buffer twice, first counting records and
// then storing them. The records, their count and the splitting state are file-level variables, so
// one export must finish before another starts.
float EPS_line_width = 1.0f;
float EPS_point_size = 0.5f;
float EPS_line_smooth = 0.06f;
float EPS_threshold = 1.05f;
float EPS_tri_aria = 10.0f;
int EPS_model;

namespace {

constexpr int TOKEN_POINT = FEEDBACK_POINT, TOKEN_LINE = FEEDBACK_LINE, TOKEN_POLYGON = FEEDBACK_POLYGON;

// Allocated by spewSortedFeedback to the size the counting walk found, and freed there after
// writing.
elocTag *eloc;
int Nitem;
int tToken;
// The unsplit triangle, 3 vertices of 7 values; its pieces take their colours from here, corner by
// corner.
float bTriangle[21];
float m_PointSize;
float tri_limit;  // EPS_tri_aria, at least EPS_MIN_TRI_ARIA
// Nesting depth of check_split_tri; polygon() sets it to 0 before each triangle it splits.
int split_round;

// Half the length of the cross product of two edges. Depth counts too, so a tilted triangle
// measures larger than its outline on the page. Corners (0,0,0), (4,0,0), (0,4,0) give z = 16 and
// an area of 8.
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

// Appends one record: positions from a, b and c, values 3 to 6 of each vertex from colours, and
// the mean z as sort depth. The array must already have room for it.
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
        // Only a polygon that arrives as a triangle is split. A fan's triangles stay whole: five
        // vertices give three records, whatever their area.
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
// The walk ends where the buffer holds no more whole elements.
void walk(const float *buffer, int size, int mode)
{
    FeedbackElement el;
    for (int i = next_feedback_element(buffer, size, 0, el); i >= 0; i = next_feedback_element(buffer, size, i, el)) {
        if (el.kind == FEEDBACK_KIND_POLYGON) {
            polygon(el.v, el.count, mode);
            continue;
        }
        if (mode) {
            elocTag &e = eloc[Nitem];
            e.token = el.kind == FEEDBACK_KIND_POINT ? TOKEN_POINT : TOKEN_LINE;
            e.nv = el.count;
            std::copy(el.v, el.v + FEEDBACK_VERTEX * el.count, e.v[0]);
            // A line sorts by its smaller end depth, which puts it later in the far-to-near order
            // than its mean would.
            e.depth = el.count == 1 ? e.v[0][2] : std::min(e.v[0][2], e.v[1][2]);
        }
        ++Nitem;
    }
}

}  // namespace

// Cuts the triangle at its edge midpoints into four pieces of a quarter of its area and cuts those
// again while they exceed tri_limit. With a limit of 10, an area of 100 gives pieces of 25, then
// of 6.25, so 16 records.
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
        // The round limit bounds the recursion: pieces made in round 10 are kept at any size, so
        // one triangle gives at most 4^10 records.
        if (split_round < EPS_MAX_SPLIT_ROUNDS && triangle_area(t[0], t[1], t[2]) > tri_limit) {
            check_split_tri(t[0][0], t[0][1], t[0][2], t[1][0], t[1][1], t[1][2], t[2][0], t[2][1], t[2][2],
                            mode);
        } else if (mode) {
            store_triangle(t[0], t[1], t[2], bTriangle);
        } else {
            ++Nitem;
        }
    }
    // Undone on the way out so that the sibling pieces are tested at their own depth.
    --split_round;
}

// Larger depth first. For equal depths qsort promises no order, so such records may come out
// either way round.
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
        // The vertex count picks the writer, not the token, so a degenerate polygon of one or two
        // vertices is written as a point or a line.
        if (e.nv == 1) write_eps_point(file, e.v[0], m_PointSize);
        else if (e.nv == 2) write_eps_line(file, e.v[0], e.v[1], EPS_line_smooth);
        else if (e.nv == 3) write_eps_flat_polygon(file, e.v[0], 3);
    }
}

int spewSortedFeedback(FILE *file, int size, float *buffer)
{
    tri_limit = std::max(EPS_tri_aria, EPS_MIN_TRI_ARIA);
    Nitem = 0;
    walk(buffer, size, 0);
    // At least one record is requested, since malloc of 0 bytes may return null and an empty frame
    // would then pass for lack of memory.
    eloc = static_cast<elocTag *>(std::malloc(sizeof(elocTag) * size_t(std::max(Nitem, 1))));
    if (!eloc) return -2;
    const int counted = Nitem;
    Nitem = 0;
    // Both walks must take the same branches, as the array holds just what the first one counted;
    // EPS_model and tri_limit must not change between them.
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
    m_PointSize = EPS_point_size;
    // TOKA's pages call no Gouraud procedure, so they define no threshold.
    write_eps_prolog(file, frame, EPS_line_width, nullptr);
    const int r = spewSortedFeedback(file, size, const_cast<float *>(buffer));
    write_eps_trailer(file);
    // Tested after the trailer so that it covers the whole output; a write error takes precedence
    // over the -2 of a failed allocation.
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
    // Both bond counts are raised to the larger one: 2 and 8 become 8 and 8. The lists must be
    // rebuilt before the capture for this to show.
    bonds_stack = bonds_slice = std::max(bonds_stack, bonds_slice);
    poly_outline = 0;
    set_display_List();
    std::vector<float> buffer;
    const int count = capture_feedback(render, buffer);
    int result = VECTOR_EPS_NO_MEMORY;
    if (count >= 0)
        result = save_vector_eps(img_fName, [&](FILE *f) { return run_eps(f, buffer.data(), count, 1); });
    bonds_stack = keep_stack;
    bonds_slice = keep_slice;
    poly_outline = keep_outline;
    set_display_List();
    std::printf("OK!!!\n");
    return result;
}

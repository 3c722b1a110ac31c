// Vector EPS of RUMA's three windows: the window's scene rendered once more
// in feedback mode and written as PostScript. The graphics window's elements
// are sorted far to near so that the painter's order hides what the depth
// buffer hid; the flat map windows are written in drawing order. Polygons
// whose corners differ in colour go out as Gouraud triangles.
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "density_lists.h"
#include "feedback_capture.h"
#include "feedback_eps.h"
#include "model_overlay.h"
#include "ruma_picture_export.h"
#include "ruma_shell.h"

namespace {

float m_PointSize = 0.5f;

// One sorting record: where the element starts in the buffer, and its depth.
struct SortRecord {
    int pos;
    double depth;
};

double element_depth(const FeedbackElement &e)
{
    double sum = 0.0;
    for (int i = 0; i < e.count; ++i) sum += e.v[FEEDBACK_VERTEX * i + 2];
    return e.count == 1 ? sum : sum * (1.0 / e.count);
}

// The scene of a map window in feedback mode: model-view identity, then its
// drawing.
void map_scene(void (*draw)())
{
    glLoadIdentity();
    draw();
}

// Feedback of the current window's scene written into img_fName.
int export_scene(const std::function<void()> &draw, int sorted)
{
    std::vector<float> buffer;
    const int count = capture_feedback(draw, buffer);
    if (count < 0) return VECTOR_EPS_NO_MEMORY;
    return save_vector_eps(img_fName, [&](FILE *f) { return run_eps(f, buffer.data(), count, sorted); });
}

// The graphics window: with the model shown, its bonds are tessellated as
// finely in both directions for the export.
int export_graphics_window()
{
    const int keep_slice = bonds_slice, keep_stack = bonds_stack;
    if (show_model == 1) {
        bonds_slice = bonds_stack = std::max(bonds_slice, bonds_stack);
        create_Atom_list();
    }
    const int result = export_scene([] { RUMA_RenderScene(); }, 1);
    if (show_model == 1) {
        bonds_slice = keep_slice;
        bonds_stack = keep_stack;
        create_Atom_list();
    }
    return result;
}

int export_map_window(int window, const float *background, void (*draw)())
{
    if (window == -1) {
        std::printf("The map window is closed: no vector EPS was written\n");
        return VECTOR_EPS_NOT_WRITTEN;
    }
    glutSetWindow(window);
    glClearColor(background[0], background[1], background[2], 1.0f);
    const int result = export_scene([draw] { map_scene(draw); }, 0);
    // The map window shows its scene again on its next display.
    glutPostRedisplay();
    glutSetWindow(main_window);
    return result;
}

}  // namespace

int compare(const void *a, const void *b)
{
    const double d = static_cast<const SortRecord *>(b)->depth - static_cast<const SortRecord *>(a)->depth;
    if (d > 0) return 1;
    if (d < 0) return -1;
    return 0;
}

int write_eps_element(FILE *file, const float *buffer, int size, int pos)
{
    FeedbackElement e;
    const int next = next_feedback_element(buffer, size, pos, e);
    if (next < 0) return -1;
    switch (e.kind) {
    case FEEDBACK_KIND_POINT: write_eps_point(file, e.v, m_PointSize); break;
    case FEEDBACK_KIND_LINE: write_eps_line(file, e.v, e.v + FEEDBACK_VERTEX, EPS_line_smooth); break;
    default:
        if (eps_colours_differ(e.v, e.count)) write_eps_gouraud_fan(file, e.v, e.count);
        else write_eps_flat_polygon(file, e.v, e.count);
        break;
    }
    return next;
}

int write_sorted_feedback(FILE *file, const float *buffer, int size)
{
    FeedbackElement e;
    size_t n = 0;
    for (int i = next_feedback_element(buffer, size, 0, e); i >= 0; i = next_feedback_element(buffer, size, i, e))
        ++n;
    SortRecord *records = static_cast<SortRecord *>(std::malloc(sizeof(SortRecord) * std::max<size_t>(n, 1)));
    if (!records) return -2;
    size_t k = 0;
    for (int pos = 0, next; (next = next_feedback_element(buffer, size, pos, e)) >= 0 && k < n; pos = next) {
        // The record points at the element's token; pass-through markers
        // before it are read over again when it is written.
        records[k++] = {pos, element_depth(e)};
    }
    std::qsort(records, k, sizeof(SortRecord), compare);
    for (size_t i = 0; i < k; ++i) write_eps_element(file, buffer, size, records[i].pos);
    std::free(records);
    return 0;
}

int write_ruma_eps(FILE *file, const float *buffer, int size, int sorted, const EpsFrame &frame)
{
    m_PointSize = EPS_point_size;
    write_eps_prolog(file, frame, EPS_line_width, &EPS_threshold);
    int result = 0;
    if (sorted == 1) {
        result = write_sorted_feedback(file, buffer, size);
    } else {
        for (int pos = 0; pos >= 0;) pos = write_eps_element(file, buffer, size, pos);
    }
    write_eps_trailer(file);
    return result;
}

int run_eps(FILE *file, const float *buffer, int size, int sorted)
{
    EpsFrame frame;
    glGetIntegerv(GL_VIEWPORT, frame.viewport);
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    std::copy(clear, clear + 3, frame.clear);
    return write_ruma_eps(file, buffer, size, sorted, frame);
}

int out_EPS()
{
    int result;
    switch (img_exp_from) {
    case 0: result = export_graphics_window(); break;
    case 1: result = export_map_window(window_2D_ID, BKCL2D, D2D_RenderScene); break;
    case 2: result = export_map_window(window_3D_ID, BKCL3D, D3D_RenderScene); break;
    default: result = VECTOR_EPS_NOT_WRITTEN; break;
    }
    run_img_export = 0;
    std::printf("OK!!!\n");
    return result;
}

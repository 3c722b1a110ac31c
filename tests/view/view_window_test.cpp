// Tests of the graphics window under an X server: the five model styles in
// element colours with cell and compass (pictures kept in the build tree),
// a pick of a known atom through the pick pass and through the real lists in
// selection mode, DEL and ESC, the pick warm-up, a feedback capture of the
// real lists, and the ellipsoids of an anisotropic structure against numpy.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "atom_glyphs.h"
#include "display_lists.h"
#include "format_table.h"
#include "frame_drawing.h"
#include "model_globals.h"
#include "mouse_tools.h"
#include "pick_reports.h"
#include "rebuild_pipeline.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "test_env.h"
#include "trackball.h"
#include "view_probe.h"
#include "view_state.h"

extern int vector_dialog_pick;  // the shell stand-in's record of set_spin_for_atom

namespace {

constexpr int kWidth = 400, kHeight = 400;
std::vector<unsigned char> frame_pixels;

void capture_back_buffer()
{
    frame_pixels.assign(size_t(tw) * th * 3, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(tx, ty, tw, th, GL_RGB, GL_UNSIGNED_BYTE, frame_pixels.data());
}

std::vector<float> frame_depth;
void capture_depth()
{
    frame_depth.assign(size_t(tw) * th, 1.0f);
    glReadBuffer(GL_BACK);
    glReadPixels(tx, ty, tw, th, GL_DEPTH_COMPONENT, GL_FLOAT, frame_depth.data());
}

// One frame of the graphics window, read back by `capture` before the swap.
void draw_frame(void (*capture)() = capture_back_buffer)
{
    glutSetWindow(main_window);
    frame_hook = capture;
    qarvel_Display();
    frame_hook = nullptr;
}

bool write_png(const std::string& path, const std::vector<unsigned char>& rgb, int w, int h)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = h - 1; y >= 0; --y) png_write_row(png, const_cast<png_bytep>(&rgb[size_t(y) * w * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

void set_bond(int k, const char* a1, const char* a2, float max)
{
    bondsinitag& b = bini[k];
    std::memset(&b, 0, sizeof b);
    std::snprintf(b.A1, sizeof b.A1, "%s", a1);
    std::snprintf(b.A2, sizeof b.A2, "%s", a2);
    b.mode = -1;
    b.max = max;
    b.show_poly = 1;
}

// Reads a fixture, sets one bond specification and the drawing range and
// builds the crystal (which compiles the lists).
void load_path(const std::string& path, int format, const char* a1, const char* a2, float max, float hi)
{
    use_bundled_data();
    std::vector<char> p(path.begin(), path.end());
    p.push_back('\0');
    glutSetWindow(main_window);
    ASSERT_NE(readdata(format, p.data(), 0), -1) << path;
    bond_sNum = 1;
    set_bond(0, a1, a2, max);
    const float r[6] = {0, hi, 0, hi, 0, hi};
    std::memcpy(range, r, sizeof r);
    SHCL = 1;
    show_axis = 1;
    scale = 0.8f;
    clear_selection();
    qarvel_TB_init();
    load_data(1);
    set_lights();
    start_TOKA = 1;
    ASSERT_GT(nXYZ, 0);
}
void load(const char* fixture, int format, const char* a1, const char* a2, float max, float hi)
{
    load_path(std::string(TEST_FIXTURES_DIR) + fixture, format, a1, a2, max, hi);
}

struct rgb {
    double r, g, b;
};
rgb pixel(int x, int y)
{
    const unsigned char* p = &frame_pixels[(size_t(y) * tw + x) * 3];
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}

// Pixels in a region whose colour has the hue of `want` (same brightest and
// darkest channel, clearly saturated).
int count_hue(const float want[3], int x0, int y0, int x1, int y1)
{
    int hi = 0, lo = 0;
    for (int k = 1; k < 3; ++k) {
        if (want[k] > want[hi]) hi = k;
        if (want[k] < want[lo]) lo = k;
    }
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            rgb c = pixel(x, y);
            double v[3] = {c.r, c.g, c.b};
            int h = 0, l = 0;
            for (int k = 1; k < 3; ++k) {
                if (v[k] > v[h]) h = k;
                if (v[k] < v[l]) l = k;
            }
            if (h == hi && l == lo && v[h] - v[l] > 0.25) ++n;
        }
    return n;
}

int count_dark(int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            rgb c = pixel(x, y);
            if (c.r < 0.2 && c.g < 0.2 && c.b < 0.2) ++n;
        }
    return n;
}

struct feedback_counts {
    int polygons = 0, lines = 0;
    bool finite = true;
};

feedback_counts capture_feedback()
{
    static std::vector<GLfloat> buffer(8 << 20);
    glutSetWindow(main_window);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    set_projection();
    glMatrixMode(GL_MODELVIEW);
    qarvel_RenderScene();
    GLint n = glRenderMode(GL_RENDER);
    feedback_counts c;
    const int vertex = 7;  // x y z r g b a
    for (GLint i = 0; i < n;) {
        int token = int(buffer[i]);
        auto check = [&](int from, int count) {
            for (int j = from; j < from + count && j < n; ++j)
                if (!std::isfinite(buffer[j])) c.finite = false;
        };
        if (token == GL_POLYGON_TOKEN) {
            int nv = int(buffer[i + 1]);
            check(i + 2, nv * vertex);
            ++c.polygons;
            i += 2 + nv * vertex;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            check(i + 1, 2 * vertex);
            ++c.lines;
            i += 1 + 2 * vertex;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += 1 + vertex;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 2;
        } else {
            ADD_FAILURE() << "unknown feedback token " << token;
            break;
        }
    }
    EXPECT_GT(n, 0) << "feedback buffer overflow or nothing drawn";
    return c;
}

class ViewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        model_mode = 0;
        atom_type = 0;
        tools_mode = 0;
        dot_surf_ID = 0;
        obj_pos[0] = obj_pos[1] = obj_pos[2] = 0.0f;
    }
};

TEST_F(ViewWindow, FiveModelStylesDrawInElementColoursWithCellAndCompass)
{
    load("cif/nacl.cif", 3, "Na", "Cl", 3.0f, 1.0f);
    const float* na = nullptr;
    const float* cl = nullptr;
    for (int t = 0; t < nAtom; ++t) {
        if (std::strcmp(lAtom[t].element, "Na") == 0) na = lAtom[t].color;
        if (std::strcmp(lAtom[t].element, "Cl") == 0) cl = lAtom[t].color;
    }
    ASSERT_TRUE(na && cl);
    bonds_type = 1;  // bicolour bonds: the stick model shows element colours too
    std::vector<std::vector<unsigned char>> pictures;
    for (int style = 0; style <= 4; ++style) {
        SCOPED_TRACE(testing::Message() << "model style " << style);
        model_mode = style;
        set_display_List();
        draw_frame();
        ASSERT_EQ(frame_pixels.size(), size_t(tw) * th * 3);
        EXPECT_TRUE(write_png(std::string(VIEW_SHOT_DIR) + "/model_style_" + std::to_string(style) + ".png",
                              frame_pixels, tw, th));
        // GL rows start at the bottom: the compass sits in the lowest left quarter
        const int cx1 = tw / 4, cy1 = th / 4;
        static const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0}, blue[3] = {0, 0, 1};
        EXPECT_GT(count_hue(red, 0, 0, cx1, cy1), 5) << "compass a axis";
        EXPECT_GT(count_hue(green, 0, 0, cx1, cy1), 5) << "compass b axis";
        EXPECT_GT(count_hue(blue, 0, 0, cx1, cy1), 5) << "compass c axis";
        // In NaCl the Na-Cl bonds run along the cell edges; the line and
        // stick models draw them over the edges.
        if (style <= 2) {
            EXPECT_GT(count_dark(cx1, cy1, tw, th), 100) << "cell edges";
        }
        // Atoms: spheres in the ball-and-stick, space-filling, polyhedral
        // and stick models; the wire-frame model colours the bond lines.
        EXPECT_GT(count_hue(na, cx1, cy1, tw, th), 30) << "Na colour";
        EXPECT_GT(count_hue(cl, cx1, cy1, tw, th), 30) << "Cl colour";
        pictures.push_back(frame_pixels);
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << "styles " << i << " and " << j << " draw the same picture";
}

TEST_F(ViewWindow, PickSelectsTheAtomUnderTheCursorAndDelHidesItWithItsBonds)
{
    load("cif/nacl.cif", 3, "Na", "Cl", 3.0f, 1.0f);
    set_display_List();
    draw_frame();
    const int i = front_atom();
    ASSERT_GE(i, 0);
    double wx, wy, wz;
    atom_on_screen(i, wx, wy, wz);
    const int x = int(std::lround(wx)), y = int(std::lround(wy));
    EXPECT_EQ(pick_name_at(x, y), i + 1);
    // Mesa must replay the compiled lists correctly in selection mode too.
    EXPECT_EQ(pick_name_at(x, y, qarvel_RenderScene), i + 1) << "selection through the compiled lists";
    EXPECT_EQ(pick_name_at(2, 2), 0) << "an empty corner picks nothing";

    tools_mode = 5;
    clear_selection();
    EXPECT_EQ(PickUpObj(x, y), i + 1);
    ASSERT_EQ(objNum, 1);
    EXPECT_EQ(pick_obj[0], i + 1);
    // the same atom again with SHIFT is listed again; the selection stops at 100
    for (int k = 0; k < 150; ++k) PickUpObj(x, y);
    EXPECT_EQ(objNum, MAX_PICKED_OBJECTS);

    clear_selection();
    PickUpObj(x, y);
    int bonds_of_i = 0;
    for (int j = 0; j < nBonds; ++j)
        if ((bAtom[j].a1 == i || bAtom[j].a2 == i) && bAtom[j].state == 'y') ++bonds_of_i;
    ASSERT_GT(bonds_of_i, 0);
    qarvel_Keyboard(127, x, y);
    EXPECT_EQ(m[i].state, 'd');
    for (int j = 0; j < nBonds; ++j) {
        if (bAtom[j].a1 == i || bAtom[j].a2 == i) {
            EXPECT_EQ(bAtom[j].state, 'd') << j;
        }
    }
    EXPECT_EQ(objNum, 0);
    EXPECT_EQ(del_Object[0][0], 1);
    EXPECT_EQ(del_Object[1][0], bonds_of_i);
    draw_frame();
    EXPECT_NE(pick_name_at(x, y), i + 1) << "a hidden atom cannot be picked";

    qarvel_Keyboard(27, x, y);
    EXPECT_EQ(m[i].state, 'y');
    for (int j = 0; j < nBonds; ++j) EXPECT_EQ(bAtom[j].state, 'y');
    draw_frame();
    EXPECT_EQ(pick_name_at(x, y), i + 1);
}

// Every name a selection pass of `render` records over the whole view volume.
std::vector<GLuint> names_selected_by(void (*render)())
{
    static std::vector<GLuint> buffer(1 << 16);
    glutSetWindow(main_window);
    glSelectBuffer(GLsizei(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    set_projection();
    glMatrixMode(GL_MODELVIEW);
    render();
    const GLint hits = glRenderMode(GL_RENDER);
    EXPECT_GE(hits, 0) << "selection buffer overflow";
    std::vector<GLuint> names;
    for (GLint h = 0, i = 0; h < hits; ++h) {
        const GLuint count = buffer[size_t(i)];
        for (GLuint k = 0; k < count; ++k) names.push_back(buffer[size_t(i) + 3 + k]);
        i += 3 + GLint(count);
    }
    return names;
}

// The timer's pick warm-up runs once after the first frame of new lists, not
// before that frame and not again while nothing changed; it leaves the
// selection, the picture and the GL state as they were, and its pass draws
// one atom of each site, one bond of each kind and one polyhedron.
TEST_F(ViewWindow, PickWarmUpRunsOnceAfterNewListsAreShownAndChangesNothing)
{
    load("cif/nacl.cif", 3, "Na", "Cl", 3.0f, 1.0f);
    struct Case {
        int style;
        bool polyhedra;
    };
    for (const Case c : {Case{0, false}, Case{2, true}}) {
        SCOPED_TRACE(testing::Message() << "model style " << c.style);
        model_mode = c.style;
        set_display_List();
        EXPECT_FALSE(warm_up_picking()) << "the new lists are not shown yet";
        draw_frame();
        const std::vector<unsigned char> before = frame_pixels;
        const int i = front_atom();
        ASSERT_GE(i, 0);
        objNum = 1;
        pick_obj[0] = i + 1;
        EXPECT_TRUE(warm_up_picking());
        EXPECT_FALSE(warm_up_picking()) << "nothing changed since the last warm-up";
        EXPECT_EQ(objNum, 1);
        EXPECT_EQ(pick_obj[0], i + 1);
        GLint mode = 0;
        glGetIntegerv(GL_RENDER_MODE, &mode);
        EXPECT_EQ(mode, GL_RENDER);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_FOG));
        objNum = 0;
        draw_frame();
        EXPECT_EQ(frame_pixels, before) << "the picture after the warm-up";
        EXPECT_FALSE(warm_up_picking()) << "a frame of the same lists";

        std::vector<int> sites, bonds, polyhedra;
        for (GLuint name : names_selected_by(render_scene_for_pick_warm_up)) {
            const int n = int(name);
            if (n >= 1 && n <= nXYZ) sites.push_back(m[n - 1].site);
            else if (n > nXYZ && n <= nXYZ + nBonds) bonds.push_back(n);
            // the outlines' name is the last polyhedron's too
            else if (n > nXYZ + nBonds && n < poly_outline_name()) polyhedra.push_back(n);
        }
        std::vector<int> distinct = sites;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(distinct.size(), sites.size()) << "two atoms of one site";
        if (c.style == 0) {
            EXPECT_EQ(distinct.size(), size_t(nAtom)) << "every site";
        }
        EXPECT_GE(sites.size(), 1u);
        EXPECT_EQ(bonds.size(), 1u) << "the bonds are all of one kind";
        EXPECT_EQ(polyhedra.size(), c.polyhedra ? 1u : 0u);
    }
}

// A select-tool release with CTRL alone on one atom opens the vector dialog
// for it; CTRL+SHIFT is neither CTRL nor SHIFT, a bond gives nothing with
// CTRL, and two picks open nothing.
TEST_F(ViewWindow, CtrlReleaseOnOneAtomOpensTheVectorDialog)
{
    load("cif/nacl.cif", 3, "Na", "Cl", 3.0f, 1.0f);
    ASSERT_GT(nXYZ, 2);
    ASSERT_GT(nBonds, 0);
    const int atom = 2, bond = nXYZ + 1;
    struct Case {
        int names;
        int name;
        int modifiers;
        int opened;
    } cases[] = {
        {1, atom, GLUT_ACTIVE_CTRL, atom},
        {1, atom, GLUT_ACTIVE_CTRL | GLUT_ACTIVE_SHIFT, 0},
        {1, atom, GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT, 0},
        {1, atom, 0, 0},
        {1, bond, GLUT_ACTIVE_CTRL, 0},
        {2, atom, GLUT_ACTIVE_CTRL, 0},
    };
    tools_mode = 5;
    for (const Case& c : cases) {
        vector_dialog_pick = 0;
        objNum = c.names;
        pick_obj[0] = pick_obj[1] = c.name;
        report_picks_on_release(c.modifiers);
        EXPECT_EQ(vector_dialog_pick, c.opened) << "name " << c.name << ", modifiers " << c.modifiers;
    }
    tools_mode = 0;
    vector_dialog_pick = 0;
    objNum = 1;
    pick_obj[0] = atom;
    report_picks_on_release(GLUT_ACTIVE_CTRL);
    EXPECT_EQ(vector_dialog_pick, 0) << "only the select tool opens it";
    clear_selection();
}

TEST_F(ViewWindow, FeedbackCaptureOfTheRealListsHoldsEverySphereAndTheCell)
{
    load("cif/nacl.cif", 3, "Na", "Cl", 3.0f, 1.0f);
    model_mode = 1;  // spheres only
    show_axis = 0;
    scale = 0.5f;    // everything inside the view
    set_display_List();
    int shown = 0;
    for (int i = 0; i < nXYZ; ++i) shown += m[i].state == 'y';
    feedback_counts c = capture_feedback();
    const int per_sphere = 2 * atoms_slice * (atoms_stack - 1);
    EXPECT_EQ(c.polygons, shown * per_sphere);
    EXPECT_EQ(c.lines, 12);
    EXPECT_TRUE(c.finite);
}

// The frame shows the outside of every closed glyph: at the centre of the
// nearest atom the depth buffer holds its near surface, in front of the
// atom's centre, and the pixel is lit. A glyph drawn inside out (its near
// half culled as if it faced away) shows its far surface, behind the centre
// and in shadow. A negative accentuation mirrors the model along the view.
TEST_F(ViewWindow, EveryGlyphShowsItsOutsideInMirroredViewsToo)
{
    load("cif/p21c_molecule.cif", 3, "C", "O", 1.6f, 1.0f);
    struct Case {
        const char* what;
        int model, ellipsoids, projection;
        float accent;
    } cases[] = {
        {"spheres, ball-and-stick", 0, 0, 0, 1.0f},
        {"spheres, space-filling", 1, 0, 0, 1.0f},
        {"ellipsoids", 0, 1, 0, 1.0f},
        {"spheres, mirrored view", 1, 0, 0, -1.0f},
        {"ellipsoids, mirrored view", 0, 1, 0, -1.0f},
        {"spheres, parallel projection", 1, 0, 1, 1.0f},
    };
    const int saved_projection = projection_type;
    const float saved_accent = perspective;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model_mode = c.model;
        atom_type = c.ellipsoids;
        projection_type = c.projection;
        perspective = c.accent;
        set_display_List();
        int best = -1;
        double bx = 0, by = 0, bz = 2.0;
        for (int i = 0; i < nXYZ; ++i) {
            if (m[i].state != 'y' || lAtom[m[i].site].element[0] == 'H') continue;
            const double q[3] = {m[i].x, m[i].y, m[i].z};
            double x, y, z;
            model_point_on_screen(q, x, y, z);
            x -= tx;
            y -= ty;
            if (x < 20 || y < 20 || x > tw - 20 || y > th - 20 || z >= bz) continue;
            best = i, bx = x, by = y, bz = z;
        }
        ASSERT_GE(best, 0);
        draw_frame([] {
            capture_back_buffer();
            capture_depth();
        });
        const int px = int(bx), py = int(by);
        const float depth = frame_depth[size_t(py) * tw + px];
        EXPECT_LT(depth, bz) << "the near surface of atom " << best + 1 << " is in front of its centre";
        const rgb seen = pixel(px, py);
        EXPECT_GT(std::max({seen.r, seen.g, seen.b}), 0.3) << "the near surface is lit";
    }
    projection_type = saved_projection;
    perspective = saved_accent;
    model_mode = 0;
    atom_type = 0;
    set_display_List();
}

// A frame calls only the blocks of the atom and bond lists that reach into
// the view: with the structure much larger than the window, whatever the
// pick pass (which draws everything near its ray, without the lists) finds
// under a pixel must show in the frame there, at the window's edges too.
TEST_F(ViewWindow, ZoomedViewShowsEveryObjectThePickPassFindsUpToTheEdges)
{
    load("cif/nacl.cif", 3, "Na", "Cl", 3.0f, 3.0f);
    ASSERT_GT(nXYZ, 300) << "the structure spans several blocks";
    struct Case {
        const char* what;
        int model, projection;
        float zoom, angle, shift;
        int min_hits;  // of the 81 pixels probed
    } cases[] = {
        {"ball-and-stick, perspective, turned", 0, 0, 3.0f, 30.0f, 0.0f, 20},
        {"ball-and-stick, parallel, moved", 0, 1, 2.5f, 50.0f, 0.3f, 20},
        {"space-filling, perspective", 1, 0, 2.0f, 70.0f, -0.2f, 20},
        {"stick, perspective, close", 4, 0, 6.0f, 20.0f, 0.1f, 10},
        {"wire-frame lines, parallel", 3, 1, 3.0f, 40.0f, 0.0f, 2},
    };
    const int saved_projection = projection_type;
    for (const Case& c : cases) {
        model_mode = c.model;
        projection_type = c.projection;
        scale = c.zoom;
        obj_pos[0] = c.shift;
        obj_pos[1] = -0.5f * c.shift;
        float turn[16];
        const float axis[3] = {1.0f, 1.0f, 0.0f};
        tb_rotation_matrix(c.angle, axis, turn);
        tbReset(turn);
        set_display_List();
        draw_frame(capture_depth);
        // the depth buffer is cleared to 1 and keeps it where nothing is drawn
        auto background = [&](int x, int y) { return frame_depth[size_t(y) * tw + x] >= 1.0f; };
        int hits = 0, missing = 0;
        const int steps = 8;
        for (int gy = 0; gy <= steps; ++gy)
            for (int gx = 0; gx <= steps; ++gx) {
                // pixels of the drawing area (rows from its bottom), up to
                // one pixel from each edge; the pick takes window positions
                // with y from the top of the window
                const int bx = 1 + gx * (tw - 3) / steps, by = 1 + gy * (th - 3) / steps;
                const int name = pick_name_at(tx + bx, th - by);
                if (name < 1) continue;
                ++hits;
                bool drawn = false;
                for (int dy = -1; dy <= 1 && !drawn; ++dy)
                    for (int dx = -1; dx <= 1 && !drawn; ++dx) {
                        const int px = bx + dx, py = by + dy;
                        if (px >= 0 && py >= 0 && px < tw && py < th && !background(px, py)) drawn = true;
                    }
                if (!drawn) {
                    ++missing;
                    ADD_FAILURE() << c.what << ": object " << name << " is picked at pixel (" << bx << ", " << by
                                  << ") but the frame draws nothing there";
                }
            }
        EXPECT_GE(hits, c.min_hits) << c.what << ": the structure fills the window";
        EXPECT_EQ(missing, 0) << c.what;
    }
    projection_type = saved_projection;
    model_mode = 0;
    obj_pos[0] = obj_pos[1] = 0.0f;
    qarvel_TB_init();
    set_display_List();
    glFinish();
}

std::vector<double> run_oracle(const std::vector<double>& args)
{
    std::string cmd = "/usr/bin/python3 " + std::string(VIEW_TEST_DIR) + "/ellipsoid_oracle.py";
    char buf[64];
    for (double v : args) {
        std::snprintf(buf, sizeof buf, " %.10g", v);
        cmd += buf;
    }
    FILE* p = popen(cmd.c_str(), "r");
    std::vector<double> out;
    if (!p) return out;
    double v;
    while (std::fscanf(p, "%lf", &v) == 1) out.push_back(v);
    if (pclose(p) != 0) out.clear();
    return out;
}

TEST_F(ViewWindow, EllipsoidAxesUnderASymmetryOperationAgreeWithNumpy)
{
    load("cif/p21c_molecule.cif", 3, "C", "O", 1.6f, 1.0f);
    ASSERT_EQ(use_aniso, 1);
    atom_type = 1;
    int checked = 0;
    for (int i = 0; i < nXYZ && checked < 3; ++i) {
        const int t = m[i].site;
        if (m[i].sym == 0 || lAtom[t].element[0] == 'H') continue;
        SCOPED_TRACE(testing::Message() << lAtom[t].label << " by operation " << m[i].sym);
        ASSERT_TRUE(make_th_ellips(i));
        std::vector<double> args = {cCellX.a, cCellX.b, cCellX.c, cCellX.alpha, cCellX.beta, cCellX.gamma};
        for (int k = 0; k < 6; ++k) args.push_back(lAtom[t].aniso[k]);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) args.push_back(sPos[m[i].sym].r[3 * col + row]);
        std::vector<double> want = run_oracle(args);
        if (want.size() != 12) {
            if (std::getenv("CI")) FAIL() << "numpy oracle did not run";
            GTEST_SKIP() << "numpy oracle did not run";
        }
        const float got_axes[3] = {ellAtom[t].a, ellAtom[t].b, ellAtom[t].c};
        for (int k = 0; k < 3; ++k) {
            // find our principal axis along numpy's eigenvector k
            int best = -1;
            double best_dot = 0.0;
            for (int c = 0; c < 3; ++c) {
                double d = 0.0;
                for (int j = 0; j < 3; ++j) d += termMatrix[4 * c + j] * want[3 + 3 * k + j];
                if (std::fabs(d) > best_dot) best_dot = std::fabs(d), best = c;
            }
            EXPECT_GT(best_dot, 0.999) << "axis " << k;
            EXPECT_NEAR(got_axes[best], want[k], 2e-4 * want[k] + 1e-6) << "semi-axis " << k;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(ViewWindow, TensorThatIsNotPositiveDefiniteDrawsTheIsotropicSphere)
{
    load("cif/p21c_molecule.cif", 3, "C", "O", 1.6f, 1.0f);
    atom_type = 1;
    const float flat[6] = {0.03f, 0.02f, -0.01f, 0.0f, 0.0f, 0.0f};
    for (int t = 0; t < nAtom; ++t)
        if (lAtom[t].element[0] != 'H') std::memcpy(lAtom[t].aniso, flat, sizeof flat);
    int i = 0;
    while (i < nXYZ && lAtom[m[i].site].element[0] == 'H') ++i;
    ASSERT_LT(i, nXYZ);
    EXPECT_TRUE(make_th_ellips(i));
    const ellipsoid_axes e = ellAtom[m[i].site];
    EXPECT_TRUE(std::isfinite(e.a) && e.a > 0.0f);
    EXPECT_FLOAT_EQ(e.a, e.b);
    EXPECT_FLOAT_EQ(e.b, e.c);
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(termMatrix[k], k % 5 == 0 ? 1.0f : 0.0f);
    set_display_List();
    feedback_counts c = capture_feedback();
    EXPECT_GT(c.polygons, 0);
    EXPECT_TRUE(c.finite) << "NaN vertices from the flat tensor";
    draw_frame();
    EXPECT_TRUE(write_png(std::string(VIEW_SHOT_DIR) + "/ellipsoids_flat_tensor.png", frame_pixels, tw, th));
}

// An atom whose file gives no displacement (U iso "?", no aniso row) has the
// default U of B = 1 A^2 in the model; the ellipsoids draw it as the sphere
// of that U, as they draw the same atom with a U of its own, and say nothing
// of a tensor it never had.
TEST_F(ViewWindow, AtomWithoutDisplacementIsTheSphereOfTheUTheModelHolds)
{
    const std::string fixture = std::string(TEST_FIXTURES_DIR) + "cif/quartz_si_without_u.cif";
    std::string text;
    {
        FILE* f = std::fopen(fixture.c_str(), "rb");
        ASSERT_NE(f, nullptr) << fixture;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        std::fclose(f);
    }
    const size_t at = text.find("? Uiso");
    ASSERT_NE(at, std::string::npos);
    const struct {
        const char* u_text;  // Si1's U as the file gives it
        double u;            // the U the model holds, Å²
        double radius50;     // 50 % radius of the sphere, Å
    } cases[] = {{"?", 1.0 / (8 * M_PI * M_PI), 0.173}, {"0.007", 0.007, 0.1287}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("U iso ") + c.u_text);
        std::string variant = text;
        variant.replace(at, 1, c.u_text);
        char path[] = "/tmp/toka_si_without_u_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, variant.data(), variant.size()), ssize_t(variant.size()));
        close(fd);
        load_path(path, 3, "Si", "O", 1.7f, 1.0f);
        std::remove(path);
        ASSERT_EQ(use_aniso, 1);
        atom_type = 1;
        Probability = 50;
        testing::internal::CaptureStdout();
        int si = 0;
        for (int i = 0; i < nXYZ; ++i) {
            const int t = m[i].site;
            if (std::strcmp(lAtom[t].label, "Si1") != 0) continue;
            ++si;
            EXPECT_TRUE(make_th_ellips(i)) << "atom " << i;
            const ellipsoid_axes e = ellAtom[t];
            EXPECT_NEAR(e.a, std::sqrt(c.u), 2e-5) << "atom " << i;
            EXPECT_NEAR(e.b, e.a, 2e-6);
            EXPECT_NEAR(e.c, e.a, 2e-6);
            EXPECT_NEAR(e.a * probability_radius(50), c.radius50, 5e-4);
        }
        set_display_List();
        draw_frame();
        std::fflush(stdout);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_GT(si, 0);
        EXPECT_EQ(console.find("not positive definite"), std::string::npos) << console;
        EXPECT_TRUE(write_png(std::string(VIEW_SHOT_DIR) + "/ellipsoids_si_u_" + (c.u_text[0] == '?' ? "none" : c.u_text) +
                                  ".png",
                              frame_pixels, tw, th));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    // a place of its own on the shared test display
    glutInitWindowPosition(1150, 750);
    glutInitWindowSize(kWidth, kHeight);
    main_window = glutCreateWindow("Graphics");
    glutDisplayFunc(qarvel_Display);
    glutReshapeFunc(qarvel_Reshape);
    init_view_gl_state();
    tbInit(0, rotation);
    set_lights();
    for (int k = 0; k < 200 && tw == 0; ++k) glutMainLoopEvent();
    if (tw == 0) {
        std::fprintf(stderr, "the graphics window was never reshaped\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}

// The display lists of RUMA's graphics window, compiled from the geometry of
// surface_geometry.h and model_overlay.h.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

#include <cmath>

#include "density_grid.h"
#include "density_lists.h"
#include "density_services.h"
#include "density_settings.h"
#include "isosurface_builder.h"

void clear_lists(int first, int last)
{
    for (int l = first; l <= last; ++l) {
        glNewList(l, GL_COMPILE);
        glEndList();
    }
}

namespace {

void compile_display_lists()
{
    create_Axis_List();
    create_cell_list();
    create_3D_list();
    for (int f = 0; f < 6; ++f) create_slice_list(f);
}

// What the GL library keeps of a list: every vertex with the attributes
// given (position, normal or colour, texture coordinate) and an index of 4
// bytes, three indices per triangle where a polygon of more vertices is
// drawn as triangles, and a record per primitive. (Mesa 22.3 took 28 bytes
// per vertex of a lit triangle, the 24 given and its index.)
std::size_t list_bytes(std::size_t vertices, std::size_t floats_per_vertex, std::size_t indices,
                       std::size_t primitives)
{
    return vertices * floats_per_vertex * sizeof(float) + indices * 4 + primitives * 64;
}

std::size_t polygons_list_bytes(const objVector<MSLICES> &polys, int count, std::size_t floats_per_vertex)
{
    std::size_t vertices = 0, indices = 0, n = 0;
    for (int k = 0; k < count && k < polys.size(); ++k, ++n) {
        const std::size_t v = polys[k].vertex_count > 0 ? polys[k].vertex_count : 0;
        vertices += v;
        indices += v > 3 ? 3 * (v - 2) : v;
    }
    return list_bytes(vertices, floats_per_vertex, indices, n);
}

// Room beside the lists for the buffer the GL library gathers a list in
// and for drawing it. Under a limit on the address space, with the C
// library's malloc arenas kept to two as the viewer keeps them, Mesa 22.3
// compiled and drew noise surfaces of 0.8 to 8.5 million triangles in no
// more than 14 MB beyond the lists' own bytes above.
constexpr std::size_t kListRoom = std::size_t(24) << 20;

}  // namespace

std::size_t display_lists_bytes(int first, int last)
{
    auto asked = [first, last](int list) { return list >= first && list <= last; };
    std::size_t bytes = 0;
    if (asked(LIST_SURFACE)) {
        const std::size_t vertices = TOTAL_T > 0 ? 3 * ISO.triangles() : 0;
        bytes += list_bytes(vertices, textureID == 1 ? 7 : 6, vertices, 2);
    }
    for (int f = 0; f < 6; ++f)
        if (asked(LIST_FACE0 + f)) bytes += polygons_list_bytes(slice[f], TOTAL_S[f], 6);
    for (int s = 0; s < 3; ++s)
        if (asked(LIST_PLANE0 + s)) bytes += polygons_list_bytes(plane[s], TOTAL_P[s], 7);
    return bytes + kListRoom;
}

bool display_lists_fit(int first, int last)
{
    const std::size_t bytes = display_lists_bytes(first, last);
    // (The GL library takes its memory from the C library's allocator.)
    const bool fits = (display_list_memory_limit == 0 || bytes <= display_list_memory_limit) &&
                      address_space_holds(bytes);
    if (!fits) print_memory_block(first >= LIST_PLANE0 ? "display lists of the slice" : "display lists of the surface");
    return fits;
}

void load_data(int)
{
    const int r = rebuild_surface_geometry([] { return display_lists_fit(); });
    if (r < 0) {
        // A surface that could not be built whole: the lists keep the
        // picture shown before, and the message box says why.
        open_message_dialog(main_window, 4, surface_failure_text);
        return;
    }
    clear_lists(LIST_BOX, LIST_AXES);
    // Without data there is nothing to draw; with data the cell, the axes
    // and the faces are drawn whatever the surface holds (no triangles at a
    // level at the grid's maximum).
    if (DELC == nullptr) return;
    compile_display_lists();
    set_isosurface_origin();
}

void set_display_list()
{
    // No data, or a surface that failed: the lists keep what they show.
    if (DELC == nullptr || TOTAL_T < 0) return;
    // (The slices' lists are not compiled again: they stay as they are.)
    if (!display_lists_fit(LIST_SURFACE, LIST_FACE0 + 5)) {
        open_message_dialog(main_window, 4, surface_failure_text);
        return;
    }
    compile_display_lists();
}

namespace {

void triangle(std::size_t t, float inv)
{
    glNormal3fv(&ISO.normal[3 * t]);
    for (int j = 0; j < 3; ++j) {
        const float *p = &ISO.xyz[3 * static_cast<std::size_t>(ISO.tri[3 * t + j])];
        glVertex3f(p[0] * inv, p[1] * inv, p[2] * inv);
    }
}

}  // namespace

void create_3D_list()
{
    const bool two_colour = fileID != FMT_SCENE && DELC_ID != 0;
    const float A = mat_diffuse[3];
    const float pos[4] = {mat_diffuse[0], mat_diffuse[1], mat_diffuse[2], A};
    const float neg[4] = {1 - mat_diffuse[0], mat_diffuse[1], 1 - mat_diffuse[2], A};
    const float white[4] = {1, 1, 1, A};
    const float inv = 1.0f / max_P;
    glLineWidth(0.1f);
    glNewList(LIST_SURFACE, GL_COMPILE);
    if (model_mode == 2) {
        glPointSize(1.0f);
        glEnable(GL_POINT_SMOOTH);
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    } else if (model_mode == 1) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    } else if (model_mode == 0) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    const std::size_t nt = TOTAL_T > 0 ? ISO.triangles() : 0;
    if (iso_pm_parm == 1 && textureID == 1) {
        glEnable(GL_TEXTURE_1D);
        init_texture();
        // One material for the whole block: the colour comes from the texture.
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glBegin(GL_TRIANGLES);
        // Every vertex of a triangle takes the triangle's colour.
        for (std::size_t t = 0; t < nt; ++t) {
            glTexCoord1f(ISO.t[t] * 0.999999f);
            triangle(t, inv);
        }
        glEnd();
    } else {
        // The triangles of each sign in one block, each block under its own
        // material: no material change per vertex.
        auto block = [&](char want, const float *material) {
            if (material) glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
            glBegin(GL_TRIANGLES);
            for (std::size_t t = 0; t < nt; ++t)
                if (!want || ISO.sign[t] == want) triangle(t, inv);
            glEnd();
        };
        switch (iso_pm_parm) {
        case 0:
            if (two_colour) {
                block('+', pos);
                block('-', neg);
            } else {
                block(0, nullptr);
            }
            break;
        case 1:
            if (two_colour) block('+', pos);
            else block(0, nullptr);
            break;
        case 2: block('-', neg); break;
        default: glBegin(GL_TRIANGLES); glEnd(); break;
        }
    }
    if (textureID == 1) glDisable(GL_TEXTURE_1D);
    glEndList();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (model_mode == 2) glDisable(GL_POINT_SMOOTH);
    glLineWidth(1.0f);
    glEnable(GL_LIGHTING);
}

namespace {

void polygon_list(int list, const objVector<MSLICES> &polys, int count, int mode, float alpha, bool rgba)
{
    const float inv = 1.0f / max_P;
    glNewList(list, GL_COMPILE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LIGHTING);
    for (int k = 0; k < count && k < polys.size(); ++k) {
        const MSLICES &p = polys[k];
        glBegin(GL_POLYGON);
        for (int j = 0; j < p.vertex_count; ++j) {
            float c[3];
            palette_colour(Pal, p.palette_index[j], mode, c);
            if (rgba) glColor4f(c[0], c[1], c[2], alpha);
            else glColor3f(c[0], c[1], c[2]);
            glVertex3f(p.vertex[j][0] * inv, p.vertex[j][1] * inv, p.vertex[j][2] * inv);
        }
        glEnd();
    }
    glEnable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    glEndList();
    glLineWidth(1.0f);
    glEnable(GL_LIGHTING);
}

}  // namespace

void palette_colour(const short pal[100][6], int row, int mode, float rgb[3])
{
    if (row < 0) row = 0;
    if (row > 99) row = 99;
    for (int i = 0; i < 3; ++i) {
        if (mode == 1) rgb[i] = 1 - pal[row][i] / 255.0f;
        else if (mode == 2) rgb[i] = 1 - pal[row][3 + i] / 255.0f;
        else rgb[i] = pal[row][i] / 255.0f;
    }
}

void create_slice_list(int face)
{
    if (face < 0 || face > 5) return;
    polygon_list(LIST_FACE0 + face, slice[face], TOTAL_S[face] > 0 ? TOTAL_S[face] : 0, 0, 1, false);
}

void create_plane_list(int s)
{
    if (s < 0 || s > 2) return;
    polygon_list(LIST_PLANE0 + s, plane[s], TOTAL_P[s] > 0 ? TOTAL_P[s] : 0, palette_hkl, opacity_hkl, true);
}

void create_Axis_List()
{
    const bool xyz = fileID == FMT_CUBE || fileID == FMT_MMP || fileID == FMT_SCAT || fileID == FMT_WIEN_EB;
    const char letters[3] = {xyz ? 'x' : 'a', xyz ? 'y' : 'b', xyz ? 'z' : 'c'};
    double L[3], theta[3];
    for (int i = 0; i < 3; ++i) {
        L[i] = std::sqrt(uAxis[i][0] * uAxis[i][0] + uAxis[i][1] * uAxis[i][1] + uAxis[i][2] * uAxis[i][2]);
        double c = L[i] > 0 ? uAxis[i][2] / L[i] : 1;
        theta[i] = std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * 180 * (1 / 3.1415927);
    }
    float grey = std::sqrt(BKCL[0] * BKCL[0] + BKCL[1] * BKCL[1] + BKCL[2] * BKCL[2]) < 0.8660254f ? 1.0f : 0.0f;
    static const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    glNewList(LIST_AXES, GL_COMPILE);
    if (show_axis > 0) {
        for (int i = 0; i < 3; ++i) {
            glPushMatrix();
            glRotated(-theta[i], uAxis[i][1], -uAxis[i][0], 0);
            glTranslated(0, 0, L[i]);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colours[i]);
            glutSolidCone(0.02, 0.04, 11, 1);
            if (show_axis == 1) {
                glDisable(GL_LIGHTING);
                glColor3f(grey, grey, grey);
                glTranslated(0, 0, 0.06);
                glPushMatrix();
                glRasterPos2f(0, 0);
                glutBitmapCharacter(GLUT_BITMAP_9_BY_15, letters[i]);
                glPopMatrix();
                glEnable(GL_LIGHTING);
            }
            glPopMatrix();
        }
        glPushMatrix();
        const float centre[4] = {0.9f, 0.9f, 0.9f, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, centre);
        glutSolidSphere(0.015, 20, 20);
        glDisable(GL_LIGHTING);
        glLineWidth(1.5f);
        glBegin(GL_LINES);
        for (int i = 0; i < 3; ++i) {
            glColor3fv(colours[i]);
            glVertex3f(0, 0, 0);
            glVertex3fv(uAxis[i]);
        }
        glEnd();
        glEnable(GL_LIGHTING);
        glPopMatrix();
    }
    glEndList();
    glEnable(GL_LIGHTING);
    glLineWidth(1.0f);
}

void create_Atom_list()
{
    using namespace ruma;
    const float inv = 1.0f / max_P;
    const float s = (radii_type == 2 ? 0.25f : 0.4f) * inv;
    const float r = 0.2f * inv * (model_type == 4 ? bRadii[1] : bRadii[0]);
    bool bonds_ok = false;
    int n = build_model_geometry(bonds_ok);
    // An overflowing instance table leaves the overlay unavailable.
    if (n == 0) {
        set_model_controls(1);
    } else {
        show_model = 0;
        start_TOKA = 0;
        set_model_controls(0);
    }
    glNewList(LIST_MODEL, GL_COMPILE);
    if (n == 0) {
        if (model_type == 0)
            for (int i = 0; i < nXYZ; ++i) {
                if (m[i].flag != 'y') continue;
                const modelatomtag &t = lAtom[m[i].atom];
                const float c[4] = {t.red, t.green, t.blue, 1};
                glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
                glPushMatrix();
                glTranslatef(m[i].bx * inv, m[i].by * inv, m[i].bz * inv);
                glutSolidSphere(s * t.radius, atoms_stack, atoms_slice);
                glPopMatrix();
            }
        if (bonds_ok)
            for (int k = 0; k < nBonds; ++k) {
                const modelbondtag &b = bAtom[k];
                const modelsitetag &A = m[b.a1], &B = m[b.a2];
                GLUquadric *q = gluNewQuadric();
                gluQuadricDrawStyle(q, GLU_FILL);
                float dx = (B.bx - A.bx) * inv, dy = (B.by - A.by) * inv;
                if (std::fabs(dx) < 1.1920929e-07f && std::fabs(dy) < 1.1920929e-07f) {
                    dx = 1;
                    dy = 0;
                }
                const float L = static_cast<float>(b.length);
                glPushMatrix();
                glTranslatef(A.bx * inv, A.by * inv, A.bz * inv);
                glRotated(b.angle, -dy / L, dx / L, 0);
                if (bonds_type == 0) {
                    const float c[4] = {BNCL[0], BNCL[1], BNCL[2], 1};
                    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
                    gluCylinder(q, r, r, L, bonds_slice, bonds_stack);
                } else if (bonds_type == 1) {
                    const modelatomtag &ta = lAtom[A.atom], &tb = lAtom[B.atom];
                    float h1 = s * ta.radius + (L - s * ta.radius - s * tb.radius) / 2, h2 = L - h1;
                    const float ca[4] = {ta.red, ta.green, ta.blue, 1}, cb[4] = {tb.red, tb.green, tb.blue, 1};
                    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, ca);
                    gluCylinder(q, r, r, h1, bonds_slice, bonds_stack);
                    glTranslatef(0, 0, h1);
                    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, cb);
                    gluCylinder(q, r, r, h2, bonds_slice, bonds_stack);
                }
                glPopMatrix();
                gluDeleteQuadric(q);
            }
    }
    glEndList();
    glEnable(GL_LIGHTING);
    glLineWidth(1.0f);
}

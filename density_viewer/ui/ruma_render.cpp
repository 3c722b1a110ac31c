// Drawing of the graphics window "Graphics": projection, light and
// materials, the repeated cells with the box edges, the structure model, the
// isosurface, the cut faces that bound the block of cells and the lattice-
// plane slices, all from their display lists.
#include <GL/freeglut.h>

#include <cfloat>
#include <cmath>

#include "density_grid.h"
#include "density_settings.h"
#include "ruma_picture_export.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"
#include "trackball.h"
#include "view_handlers.h"

namespace {


void translate_cell(int i, int j, int k)
{
    float t[3];
    for (int c = 0; c < 3; ++c)
        t[c] = (float(i) * uTranso[0][c] + float(j) * uTranso[1][c] + float(k) * uTranso[2][c]) / max_P;
    glTranslatef(t[0], t[1], t[2]);
}

// Whether the cut faces of one axis are drawn in cell n of N along it: the
// lower face where it bounds the block (or the range leaves the cell edge),
// the upper face likewise; with the range reaching 1 the upper face of the
// last cell is drawn from the first.
void draw_faces(int axis, int n, int N, float lo, float hi)
{
    const int lower = LIST_FACE0 + axis, upper = LIST_FACE0 + 3 + axis;
    if (lo > 0.0f || n == 0 || (hi < 1.0f && std::fabs(lo) < FLT_EPSILON)) glCallList(lower);
    if (hi < 1.0f || (lo > 0.0f && std::fabs(hi - 1.0f) < FLT_EPSILON)) glCallList(upper);
    if (hi >= 1.0f && n == 0) {
        glPushMatrix();
        float t[3];
        for (int c = 0; c < 3; ++c) t[c] = float(N - 1) * uTranso[axis][c] / max_P;
        glTranslatef(t[0], t[1], t[2]);
        glCallList(upper);
        glPopMatrix();
    }
}

void blending(bool on)
{
    if (on) {
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
    }
}

// Whether slice list `plane_type` is drawn in cell (i, j, k): a face-parallel
// plane in the first layer of cells along its axis, a general one once.
bool slice_in_cell(int kind_axis, int i, int j, int k)
{
    switch (kind_axis) {
    case 0: return i == 0;
    case 1: return j == 0;
    case 2: return k == 0;
    case 3: return i == 0 && j == 0 && k == 0;
    default: return false;
    }
}

void draw_cell(int i, int j, int k)
{
    glPushMatrix();
    translate_cell(i, j, k);
    glCallList(LIST_BOX);
    if (i == 0 && j == 0 && k == 0 && show_model == 1) {
        set_atom_prop();
        glCallList(LIST_MODEL);
    }
    if (show_iso == 1) {
        set_material_prop();
        const bool blend = mat_diffuse[3] < 1.0f;
        if (blend) blending(true);
        glCallList(LIST_SURFACE);
        if (blend) blending(false);
        if (show_sls == 1) {
            const int cell[3] = {i, j, k};
            for (int axis = 0; axis < 3; ++axis)
                draw_faces(axis, cell[axis], numBox[axis], range[2 * axis], range[2 * axis + 1]);
        }
    }
    const bool blend = opacity_hkl < 1.0f;
    if (blend) blending(true);
    if (hkl_mode != 0) {
        // index_type: 1 (h00), 2 (0k0), 3 (00l), 0 general.
        static const int axis_of_type[4] = {3, 0, 1, 2};
        for (int m = 0; m < num_of_hkl && m < 3; ++m) {
            const int t = index_type[m];
            if (t >= 0 && t <= 3 && slice_in_cell(axis_of_type[t], i, j, k)) glCallList(LIST_PLANE0 + m);
        }
    } else if (slice_in_cell(index_c_type, i, j, k)) {
        glCallList(LIST_PLANE0);
    }
    if (blend) blending(false);
    glPopMatrix();
}

}  // namespace

void RUMA_Reshape(int, int)
{
    view_reshape(RUMA_FAR_PLANE);
    updateStatusBar();
}

void RUMA_Display()
{
    glClearColor(BKCL[0], BKCL[1], BKCL[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view_set_projection(RUMA_FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    // The toolkit lays its sub-window out on the first reshape, so the
    // first frame needs no window fix-up.
    if (start_RUMA == -1) start_RUMA = 0;
    if (run_img_export == 1) ruma_picture_export();
    // The view turns once per displayed frame, so the axes and the scene
    // of one frame show the same orientation.
    if (stepwise_active == 1 && stepw_mode == 1) tbStepAdvance(stepw_angle, stepw_rot);
    else tbFrame();
    RUMA_RenderScene();
    glFinish();
    glutSwapBuffers();
}

void RUMA_RenderScene()
{
    const float a = xy_aspect;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -4.6f);

    glPushMatrix();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (projection_type == 0) glTranslatef(-0.72f * a, -0.72f, 0.0f);
    else if (projection_type == 1) glTranslatef(-0.64f * a, -0.64f, 0.0f);
    tbMatrix();
    glCallList(LIST_AXES);
    glPopMatrix();

    glPushMatrix();
    glScalef(scale, scale, 1.0f);
    glTranslatef(obj_pos[0], obj_pos[1], -obj_pos[2]);
    glScalef(1.0f, 1.0f, projection_type == 0 ? perspective : 1.0f);
    tbMatrix();
    glTranslatef(origin[0], origin[1], origin[2]);
    for (int i = 0; i < numBox[0]; ++i)
        for (int j = 0; j < numBox[1]; ++j)
            for (int k = 0; k < numBox[2]; ++k) draw_cell(i, j, k);
    glPopMatrix();
}

void set_light_prop()
{
    view_set_light0();
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
}

void set_material_prop()
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, mat_ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, mat_diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, mat_specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, mat_emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, mat_shininess);
}

void set_atom_prop()
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, atom_ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, atom_specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, atom_emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, atom_shininess);
}

void create_cell_list()
{
    glDisable(GL_LIGHTING);
    glNewList(LIST_BOX, GL_COMPILE);
    if (unit_cell_show == 1) {
        glDisable(GL_LIGHTING);
        glColor3fv(unit_cell_color);
        glLineWidth(unit_cell_width > 0.0f ? unit_cell_width : 1.0f);
        if (unit_cell_type == 1) {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, 0x0101);
        } else if (unit_cell_type == 2) {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, 0x00FF);
        }
        auto vertex = [](int c) { glVertex3f(uCello[c][0] / max_P, uCello[c][1] / max_P, uCello[c][2] / max_P); };
        glBegin(GL_LINE_LOOP);
        for (int c = 0; c < 8; ++c) vertex(c);
        glEnd();
        glBegin(GL_LINES);
        static const int edges[4][2] = {{0, 3}, {1, 6}, {2, 5}, {4, 7}};
        for (const auto &e : edges) {
            vertex(e[0]);
            vertex(e[1]);
        }
        glEnd();
        glEnable(GL_LIGHTING);
        if (unit_cell_type > 0) glDisable(GL_LINE_STIPPLE);
    }
    glEndList();
    glEnable(GL_LIGHTING);
    glLineWidth(0.5f);
}

void clear_display_list()
{
    for (int n = LIST_BOX; n <= LIST_AXES; ++n) {
        glNewList(n, GL_COMPILE);
        glEndList();
    }
}

void init_texture()
{
    glEnable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage1D(GL_TEXTURE_1D, 0, 4, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture_image);
}

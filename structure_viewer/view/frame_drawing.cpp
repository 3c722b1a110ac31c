// Frame drawing, projection and lighting of the graphics window.
#include "frame_drawing.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>

#include "display_lists.h"
#include "matrix3.h"
#include "mouse_tools.h"
#include "picture_export.h"
#include "model_globals.h"
#include "scene_settings.h"
#include "trackball.h"
#include "view_handlers.h"
#include "view_state.h"

void set_projection() { view_set_projection(100.0f); }

namespace {

// The pick ray through the centre of the pick region in model coordinates,
// from the matrices in force (the projection holds the pick matrix, so the
// region is the whole clip square).
pick_filter ray_filter()
{
    GLdouble model[16], proj[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    const GLint unit[4] = {0, 0, 2, 2};
    pick_filter f;
    double a[3], b[3];
    if (!gluUnProject(1, 1, 0, model, proj, unit, &a[0], &a[1], &a[2]) ||
        !gluUnProject(1, 1, 1, model, proj, unit, &b[0], &b[1], &b[2]))
        return f;  // inactive: everything is drawn
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0.0)) return f;
    for (int i = 0; i < 3; ++i) {
        f.origin[i] = a[i];
        f.dir[i] = d[i] / len;
    }
    // Half-diagonal of the pick region at both ends of the ray: the region
    // widens linearly, so the larger covers every depth.
    double margin = 0.0;
    for (int z = 0; z <= 1; ++z) {
        double c[3], e[3];
        gluUnProject(1, 1, z, model, proj, unit, &c[0], &c[1], &c[2]);
        gluUnProject(2, 2, z, model, proj, unit, &e[0], &e[1], &e[2]);
        double w = std::sqrt((e[0] - c[0]) * (e[0] - c[0]) + (e[1] - c[1]) * (e[1] - c[1]) +
                             (e[2] - c[2]) * (e[2] - c[2]));
        if (w > margin) margin = w;
    }
    f.margin = 1.5 * margin + 1e-6;
    f.active = true;
    return f;
}

// Back-face culling of the closed glyphs, only when drawing into the frame
// buffer: feedback and selection keep every polygon. The glyphs wind
// counter-clockwise seen from outside; a view that mirrors the model (a
// negative depth accentuation read from a scene file) turns that round.
void cull_back_faces(bool on)
{
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    if (!on || mode != GL_RENDER) {
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        return;
    }
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    matrtag linear;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) linear.m[3 * r + c] = mv[4 * c + r];
    glFrontFace(DM(linear) < 0.0 ? GL_CW : GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
}

enum class pass { frame, pick, pick_warm_up };

int shown_generation = -1;  // display_lists_generation() of the last frame

void render(pass kind)
{
    const bool picking = kind != pass::frame;
    const float a = xy_aspect;
    // Selection records names and depths only: it is drawn unlit and
    // without fog, in one drawing state (see keep_lighting_off).
    if (picking) keep_lighting_off(true);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);

    // compass, turned with the structure but neither zoomed nor moved
    glPushMatrix();
    if (projection_type == 0) glTranslatef(-0.8f * a, -0.8f, 0.0f);
    else if (projection_type == 1) glTranslatef(-0.64f * a, -0.64f, 0.0f);
    glTranslatef(shift_compass[0], shift_compass[1], 0.0f);
    tbMatrix();
    if (picking) draw_axis_immediate();
    else glCallList(AXIS_LIST);
    glPopMatrix();

    if (!picking) glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 5.0f + obj_pos[2] + origin[2]);
    glFogf(GL_FOG_END, 5.0f * fog + obj_pos[2] - origin[2]);
    glFogfv(GL_FOG_COLOR, fog_color);

    glPushMatrix();
    glScalef(scale, scale, 1.0f);
    glTranslatef(obj_pos[0], obj_pos[1], -obj_pos[2]);
    glPushMatrix();
    glScalef(1.0f, 1.0f, projection_type == 0 ? perspective : 1.0f);
    tbMatrix();
    glTranslatef(origin[0], origin[1], origin[2]);

    if (picking) {
        // The cell carries no pick name and is left out; the rest is drawn
        // as the lists would, limited to what lies near the pick ray.
        pick_filter filter;
        if (kind == pass::pick) filter = ray_filter();
        else filter.one_of_each_kind = true;
        draw_atoms_immediate(filter);
        draw_bonds_immediate(filter);
        draw_polys_immediate(filter);
        draw_hkl_immediate();
    } else {
        glCallList(CELL_LIST);
        set_material(0);
        // The atoms are closed surfaces: only their outside is seen, so they
        // are lit one-sided, which halves the lighting of most of the
        // vertices of a frame, and their back faces are culled, which halves
        // the triangles the renderer sets up and fills.
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        cull_back_faces(true);
        call_list_in_view(ATOM_LIST);
        cull_back_faces(false);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        set_material(1);
        call_list_in_view(BOND_LIST);
        set_material(2);
        glCallList(POLY_LIST);
        set_material(3);
        glCallList(HKL_LIST);

        if (tools_mode != 5 && objNum > 1) {
            glDisable(GL_LIGHTING);
            glColor3f(0.8f, 0.8f, 0.8f);
            glLineWidth(2.0f);
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, 0x0F0F);
            glBegin(GL_LINE_STRIP);
            int n = objNum < MAX_PICKED_OBJECTS ? objNum : MAX_PICKED_OBJECTS;
            for (int i = 0; i < n; ++i) {
                int k = pick_obj[i] - 1;
                if (k >= 0 && k < nXYZ) glVertex3f(m[k].x, m[k].y, m[k].z);
            }
            glEnd();
            glLineWidth(1.0f);
            glEnable(GL_LIGHTING);
            glDisable(GL_LINE_STIPPLE);
        }
    }
    glPopMatrix();
    glPopMatrix();
    glDisable(GL_FOG);
    if (picking) keep_lighting_off(false);
}

}  // namespace

void qarvel_RenderScene() { render(pass::frame); }

void render_scene_for_pick() { render(pass::pick); }

void render_scene_for_pick_warm_up() { render(pass::pick_warm_up); }

int shown_lists_generation() { return shown_generation; }

void advance_view_for_frame()
{
    if (stepwise_active == 1 && stepw_mode == 1) tbStepAdvance(stepw_angle, stepw_rot);
    else tbFrame();
}

void qarvel_Display()
{
    glClearColor(BKCL[0], BKCL[1], BKCL[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    set_projection();
    glMatrixMode(GL_MODELVIEW);
    // Our toolkit lays out its sub-window on the first reshape already, so
    // the first frame needs no window fix-up.
    if (start_TOKA == -1) start_TOKA = 0;
    // The view turns once per displayed frame; everything drawn for this
    // frame, a picture export included, sees the same orientation.
    advance_view_for_frame();
    if (run_img_export == 1) qarvel_picture_export();
    qarvel_RenderScene();
    shown_generation = display_lists_generation();
    glFlush();
    if (frame_hook) frame_hook();
    glutSwapBuffers();
    redisplay_pending = 0;
}

void (*frame_hook)();

void qarvel_Reshape(int width, int height)
{
    (void)width;
    (void)height;
    if (view_reshape(100.0f)) {
        updateStatusBar();
        glutPostRedisplay();
    }
}

void set_lights() { view_set_light0(); }

void set_material(int kind)
{
    float *amb, *dif, *spe, *shi;
    switch (kind) {
    case 0: amb = m_atom_ambient; dif = m_atom_diffuse; spe = m_atom_specular; shi = &m_atom_shininess; break;
    case 1: amb = m_bond_ambient; dif = m_bond_diffuse; spe = m_bond_specular; shi = &m_bond_shininess; break;
    case 2: amb = m_poly_ambient; dif = m_poly_diffuse; spe = m_poly_specular; shi = &m_poly_shininess; break;
    case 3: amb = m_plane_ambient; dif = m_plane_diffuse; spe = m_plane_specular; shi = &m_plane_shininess; break;
    default: return;
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, dif);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spe);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, *shi);
}

void init_view_gl_state()
{
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
}

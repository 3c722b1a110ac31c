// Where the graphics window shows a displayed atom, for window tests that
// point at it (from the frame's own transform, as the display callback sets
// it up).
#pragma once

#include <GL/freeglut.h>
#include <GL/glu.h>

#include "frame_drawing.h"
#include "model_globals.h"
#include "scene_settings.h"
#include "trackball.h"
#include "view_state.h"

// Window position and depth of a model point under the frame's whole
// transform, the depth accentuation included (y from the bottom).
inline void model_point_on_screen(const double q[3], double& wx, double& wy, double& wz)
{
    glutSetWindow(main_window);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    set_projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -5);
    glScalef(scale, scale, 1);
    glTranslatef(obj_pos[0], obj_pos[1], -obj_pos[2]);
    glScalef(1.0f, 1.0f, projection_type == 0 ? perspective : 1.0f);
    tbMatrix();
    glTranslatef(origin[0], origin[1], origin[2]);
    GLdouble mv[16], pj[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pj);
    glGetIntegerv(GL_VIEWPORT, vp);
    gluProject(q[0], q[1], q[2], mv, pj, vp, &wx, &wy, &wz);
}

// Window position of displayed atom i (y from the top of the window).
inline void atom_on_screen(int i, double& wx, double& wy, double& wz)
{
    const double q[3] = {m[i].x, m[i].y, m[i].z};
    model_point_on_screen(q, wx, wy, wz);
    wy = (ty + th) - wy;
}

// The shown atom nearest the viewer whose centre lies inside the drawing
// area: nothing lies in front of its centre.
inline int front_atom()
{
    int best = -1;
    double best_depth = 2.0;
    for (int i = 0; i < nXYZ; ++i) {
        if (m[i].state != 'y') continue;
        double x, y, z;
        atom_on_screen(i, x, y, z);
        if (x < 2 || y < 2 || x > tw - 2 || y > th - 2) continue;
        if (z < best_depth) {
            best_depth = z;
            best = i;
        }
    }
    return best;
}

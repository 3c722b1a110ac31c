// Reshape, drag handlers and the stepwise status text of the graphics windows.
#include "view_handlers.h"

#include <GL/freeglut.h>

#include <cstdio>

#include "glui.h"
#include "trackball.h"

// For example 801 becomes 800, while 802 and 803 become 804; a width of 1 would become 0 and is
// therefore returned unchanged.
int view_round_width(int width)
{
    int r = width % 4;
    int rounded = width;
    if (r == 1) rounded = width - 1;
    else if (r == 2 || r == 3) rounded = width + (4 - r);
    return rounded > 0 ? rounded : width;
}

// Multiplies the current matrix, so the caller selects GL_PROJECTION, loads the identity and
// updates xy_aspect first. The vertical extent is fixed and only the horizontal one follows the
// aspect; in perspective, 0.02 at distance 0.1 gives about 22.6 degrees of height.
void view_set_projection(float far_plane)
{
    float a = xy_aspect;
    if (projection_type == 0)
        glFrustum(-0.02 * a, 0.02 * a, -0.02, 0.02, 0.1, far_plane);
    else if (projection_type == 1)
        glOrtho(-0.8 * a, 0.8 * a, -0.8, 0.8, 0.1, 10.0);
}

bool view_reshape(float far_plane)
{
    int x, y, w, h;
    GLUI_Master.get_viewport_area(&x, &y, &w, &h);
    // A window shrunk to nothing has no drawing area to fit: keep everything
    // as it was rather than divide by a zero height.
    if (w <= 0 || h <= 0) return false;
    int rounded = view_round_width(w);
    // Adding y restores the strip below the drawing area, so only the window's width changes. The
    // area is then read again, and that second reading is what gets stored.
    if (rounded != w) glutReshapeWindow(rounded, y + h);
    GLUI_Master.get_viewport_area(&x, &y, &w, &h);
    if (w <= 0 || h <= 0) return false;
    tx = x;
    ty = y;
    tw = w;
    th = h;
    glViewport(tx, ty, tw, th);
    tbReshape(tw, th);
    xy_aspect = float(tw) * (1.0f / float(th));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view_set_projection(far_plane);
    glMatrixMode(GL_MODELVIEW);
    return true;
}

void view_translate_drag(int x, int y)
{
    // Moves by the cursor's change since the last step: 40 pixels to the right add 0.2. The y term
    // is subtracted because window y grows downwards.
    obj_pos[0] += 0.005f * float(x - last_x);
    obj_pos[1] -= 0.005f * float(y - last_y);
    last_x = x;
    last_y = y;
    glutPostRedisplay();
}

void view_magnify_drag(int x, int y)
{
    (void)x;
    int dy = y - last_y;
    if (projection_type == 0) {
        obj_pos[2] += 0.01f * float(dy);
    } else if (projection_type == 1) {
        scale -= 0.001f * float(dy);
        // Stops at 0 so that a long drag cannot make the scale negative.
        if (scale < 0.0f) scale = 0.0f;
    }
    last_y = y;
    glutPostRedisplay();
}

void view_rotate_drag(int x, int y) { tbMotion(x, y, rotation_mode); }

void updateStatusBar1()
{
    static const char* const axes[3] = {"(X axis)", "(Y axis)", "(Z axis)"};
    char size[32];
    std::snprintf(size, sizeof size, "[%ix%i]", tw, th);
    const char* axis = "";
    // The range check protects the index into axes; outside it, or before a rotation starts, the
    // axis text stays empty.
    if (stepwise_active == 1 && stepw_rot_axis >= 0 && stepw_rot_axis < 3) axis = axes[stepw_rot_axis];
    std::snprintf(statustext, sizeof statustext, "%s %s %s", size, "Stepwise rotation", axis);
    if (statusbar) statusbar->set_name(statustext);
}

void view_set_light0()
{
    // OpenGL transforms a light's position and spot direction by the modelview matrix current at
    // the call, so the matrix must be loaded before they are set.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixf(l_direction);
    glLightfv(GL_LIGHT0, GL_POSITION, l_position);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, l_dir);
    glLightfv(GL_LIGHT0, GL_AMBIENT, l_ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, l_diffuse);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
}

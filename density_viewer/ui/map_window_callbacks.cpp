// The GLUT callbacks of the "2D Map" and "Bird's-Eye View" windows and the
// scene steps their displays share with the picture export. The windows and
// their display lists are made by the data core (lists/map_windows.cpp); the
// callbacks draw those lists with this file's zoom, turn and distance.
#include <GL/freeglut.h>

#include "map_dialogs.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"

float map_zoom = 0.9f;
float bird_angle_x = 15.0f;
float bird_angle_y = 10.0f;
float bird_distance = 0.0f;
float win3D_aspect = 1.0f;

namespace {

// Half extents of the 2-D view.
constexpr float kHalfW = 0.75f, kHalfH = 0.75f;

int press_2D_y = 0;
int drag_3D_mode = 0;   // 0 turn, 1 distance
int press_3D_x = 0, press_3D_y = 0;

// A map window closed by the window manager is gone: the next Apply opens
// it anew instead of drawing into a window that no longer exists.
void map_window_closed()
{
    const int w = glutGetWindow();
    if (w == window_2D_ID) window_2D_ID = -1;
    if (w == window_3D_ID) window_3D_ID = -1;
}

}  // namespace

void D2D_reshape(int w, int)
{
    win2D_w = win2D_h = w;
    // The window stays square with the new width; asking again for the
    // size it already has would only bring another reshape.
    if (glutGet(GLUT_WINDOW_WIDTH) != w || glutGet(GLUT_WINDOW_HEIGHT) != w) glutReshapeWindow(w, w);
    glViewport(0, 0, w, w);
    glutPostRedisplay();
}

void D2D_RenderScene()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glOrtho(-kHalfW, kHalfW, -kHalfH, kHalfH, -0.75, 0.75);
    glPushMatrix();
    glTranslatef(-0.7f * kHalfW, -0.7f * kHalfH, 0);
    glTranslatef(0, 0.25f * kHalfH, 0);
    glCallList(2);
    glPopMatrix();
    glTranslatef(0.07f * kHalfW, 0, 0);
    glScalef(map_zoom, map_zoom, 1);
    glPushMatrix();
    glTranslatef(-map_centre[0], -map_centre[1], 0);
    const float scale = prj_plane == 3 ? map2D.sec_max : max_P;
    const float s = map_cells > 0 && scale != 0 ? 1.0f / (map_cells * scale) : 0.0f;
    for (int i = 0; i < map_cells; ++i)
        for (int j = 0; j < map_cells; ++j) {
            glPushMatrix();
            glTranslatef(i * s * map_edge_b[0], i * s * map_edge_b[1], 0);
            glTranslatef(j * s * map_edge_a[0], j * s * map_edge_a[1], 0);
            for (int list : {3, 4, 5, 1}) glCallList(list);
            glPopMatrix();
        }
    glPopMatrix();
}

void D2D_display()
{
    glClearColor(BKCL2D[0], BKCL2D[1], BKCL2D[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    D2D_RenderScene();
    glFinish();
    glutSwapBuffers();
}

void D2DMouse(int button, int state, int, int y)
{
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) press_2D_y = y;
}

void D2DMotion(int, int y)
{
    // Upwards enlarges the map, 0.005 per pixel.
    map_zoom += (press_2D_y - y) * 0.005f;
    press_2D_y = y;
    glutPostRedisplay();
}

void D3D_projection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.02 * win3D_aspect, 0.02 * win3D_aspect, -0.02, 0.02, 0.1, 15.0);
    glMatrixMode(GL_MODELVIEW);
}

void D3D_reshape(int w, int h)
{
    win3D_w = w;
    win3D_h = h;
    glViewport(0, 0, w, h);
    if (glutGet(GLUT_WINDOW_WIDTH) != w || glutGet(GLUT_WINDOW_HEIGHT) != h) glutReshapeWindow(w, h);
    // A window of no height keeps the aspect it had.
    if (h > 0) win3D_aspect = w * (1.0f / h);
    D3D_projection();
    glutPostRedisplay();
}

void D3D_RenderScene()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -4.6f);
    glPushMatrix();
    glTranslatef(0, 0, -bird_distance);
    glRotatef(bird_angle_x, 1, 0, 0);
    glRotatef(bird_angle_y, 0, 1, 0);
    const float s = bird_scale != 0 ? bird_scale : 1.0f;
    // The height is drawn unscaled: only the map axes are divided.
    glTranslatef(-bird_centre[0] / s, -bird_centre[1], -bird_centre[2] / s);
    glCallList(1);
    glPopMatrix();
}

void D3D_display()
{
    glClearColor(BKCL3D[0], BKCL3D[1], BKCL3D[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    D3D_projection();
    D3D_RenderScene();
    glFinish();
    glutSwapBuffers();
}

void D3DMouse(int button, int state, int x, int y)
{
    if (button == GLUT_LEFT_BUTTON) {
        drag_3D_mode = 0;
        if (state == GLUT_DOWN) {
            press_3D_x = x;
            press_3D_y = y;
        }
    } else if (button == GLUT_RIGHT_BUTTON) {
        if (state == GLUT_DOWN) {
            press_3D_y = y;
            drag_3D_mode = 1;
        } else {
            drag_3D_mode = 0;
        }
    } else {
        drag_3D_mode = 0;
    }
}

void D3DMotion(int x, int y)
{
    const int dx = x - press_3D_x, dy = y - press_3D_y;
    if (drag_3D_mode == 0) {
        bird_angle_y += dx;
        bird_angle_x += dy;
    } else {
        bird_distance += 0.01f * dy;
    }
    press_3D_x = x;
    press_3D_y = y;
    glutPostRedisplay();
}

void register_2D_window_callbacks()
{
    glutDisplayFunc(D2D_display);
    glutReshapeFunc(D2D_reshape);
    glutMouseFunc(D2DMouse);
    glutMotionFunc(D2DMotion);
    glutCloseFunc(map_window_closed);
}

void register_3D_window_callbacks()
{
    glutDisplayFunc(D3D_display);
    glutReshapeFunc(D3D_reshape);
    glutMouseFunc(D3DMouse);
    glutMotionFunc(D3DMotion);
    glutCloseFunc(map_window_closed);
}

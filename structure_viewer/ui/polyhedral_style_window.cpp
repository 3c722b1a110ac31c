/*
 * Draws six small sample structures in a grid of three columns and two rows and lets the user pick
 * one with the mouse. OpenPolygonWindow compiles four display lists (grid, samples, marker,
 * button) in window pixels, and polygon_draw calls them in that order. A press goes through
 * polygon_hit, which uses the same cell size as cell_box, and a new pick recompiles the marker
 * list. The outcome is left in polygon_state and polygon_type for the caller to read.
 * InitPolygonDialog has to come before OpenPolygonWindow if the marker is to start on a given
 * style.
 */
#include "polyhedral_style_window.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include "pick_window.h"

namespace {

// 0 before the first opening and after close_polygon_window, -1 while the user is choosing, 1 once
// a choice stands.
int polygon_state = 0;
int polygon_type = 0;
int polygon_w = 380;
int polygon_h = 300;
PickWindow polygon_window;  // lists 1..4
int polygon_gfx_window = 0;

GLuint list(int k) { return pick_list(polygon_window, k); }

// What each style draws: central atom, ligands, bonds, polyhedron.
constexpr bool kStyleParts[6][4] = {
    {true, true, true, false}, {true, true, true, true},  {true, true, false, true},
    {true, false, false, true}, {false, false, false, true}, {false, false, true, false},
};

// Three columns share the width less a margin of 10 on either side: (380 - 20) / 3 = 120.
int cell_side() { return (polygon_w - 20) / 3; }

// Cell k in GL coordinates, y upwards, numbered row by row from the top left. At the default size
// k = 4 is column 1 of row 1 and gives x 130 to 250, y 50 to 170.
void cell_box(int k, float &x0, float &y0, float &x1, float &y1)
{
    const int s = cell_side(), col = k % 3, row = k / 3;
    x0 = static_cast<float>(10 + s * col);
    x1 = static_cast<float>(10 + s * (col + 1));
    y0 = static_cast<float>(polygon_h - 10 - s * (row + 1));
    y1 = static_cast<float>(polygon_h - 10 - s * row);
}

// A rectangle at depth z, as a closed line (GL_LINE_LOOP) or filled (GL_QUADS).
void rectangle(GLenum mode, float x0, float y0, float x1, float y1, float z)
{
    glBegin(mode);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}
void outline(float x0, float y0, float x1, float y1, float z) { rectangle(GL_LINE_LOOP, x0, y0, x1, y1, z); }
void filled(float x0, float y0, float x1, float y1, float z) { rectangle(GL_QUADS, x0, y0, x1, y1, z); }

void compile_grid()
{
    glNewList(list(1), GL_COMPILE);
    glDisable(GL_LIGHTING);
    float x0, y0, x1, y1;
    glLineWidth(2.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    for (int k = 0; k < 6; ++k) {
        cell_box(k, x0, y0, x1, y1);
        // The lines go first: the fills lie at the same depth, and the default depth test (less)
        // rejects them where a line is already drawn.
        outline(x0, y0, x1, y1, -2.0f);
    }
    glColor3f(1.0f, 1.0f, 1.0f);
    for (int k = 0; k < 6; ++k) {
        cell_box(k, x0, y0, x1, y1);
        filled(x0, y0, x1, y1, -2.0f);
    }
    glEnable(GL_LIGHTING);
    glEndList();
}

void sphere_at(GLUquadric *q, const float *p, float r)
{
    glPushMatrix();
    glTranslatef(p[0], p[1], p[2]);
    gluSphere(q, r, 20, 20);
    glPopMatrix();
}

void compile_samples()
{
    static const float centre[3] = {0.0f, 0.0f, 0.0f};
    static const float ligand[4][3] = {{0.0f, 45.0f, 0.0f},
                                       {45.0f, -22.5f, 0.0f},
                                       {-22.5f, -22.5f, 45.0f * 0.8660254f},
                                       {-22.5f, -22.5f, -45.0f * 0.8660254f}};
    // As a triangle strip these five indices give the triangles 0-1-2, 1-2-3 and 2-3-0, whose
    // sides take in all six edges of the tetrahedron.
    static const int strip[5] = {0, 1, 2, 3, 0};
    const int s = cell_side();
    const float r = (polygon_w - 20) / 45.0f;
    GLUquadric *q = gluNewQuadric();
    glNewList(list(2), GL_COMPILE);
    for (int k = 0; k < 6; ++k) {
        const int col = k % 3, row = k / 3;
        glPushMatrix();
        // The depth of 40 brings the ligand centres in front of the marker, which is drawn at
        // depth 0 and would otherwise hide the rear ones.
        glTranslatef(10.0f + s / 2.0f + s * col, polygon_h - 20.0f - s / 2.0f - s * row, 40.0f);
        glRotatef(10.0f, 1.0f, 0.0f, 0.0f);
        glRotatef(20.0f, 0.0f, 1.0f, 0.0f);
        if (kStyleParts[k][0]) {
            glEnable(GL_LIGHTING);
            glColor3f(1.0f, 0.0f, 1.0f);
            sphere_at(q, centre, r);
        }
        if (kStyleParts[k][1]) {
            glEnable(GL_LIGHTING);
            glColor3f(0.0f, 1.0f, 0.0f);
            for (const float *p : ligand) sphere_at(q, p, r);
        }
        if (kStyleParts[k][2]) {
            glDisable(GL_LIGHTING);
            glLineWidth(3.0f);
            glColor3f(1.0f, 0.0f, 0.0f);
            glBegin(GL_LINES);
            for (const float *p : ligand) {
                glVertex3fv(centre);
                glVertex3fv(p);
            }
            glEnd();
        }
        if (kStyleParts[k][3]) {
            glDisable(GL_LIGHTING);
            glLineWidth(1.0f);
            glColor3f(0.0f, 0.0f, 0.0f);
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glBegin(GL_TRIANGLE_STRIP);
            for (int v : strip) glVertex3fv(ligand[v]);
            glEnd();
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_ALPHA_TEST);
            glColor4f(1.0f, 0.0f, 1.0f, 0.3f);
            glNormal3f(0.0f, 0.0f, -1.0f);
            glBegin(GL_TRIANGLE_STRIP);
            for (int v : strip) glVertex3fv(ligand[v]);
            glEnd();
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_BLEND);
        }
        glDisable(GL_LIGHTING);
        glPopMatrix();
    }
    glEndList();
    gluDeleteQuadric(q);
}

// Compiling list 3 again replaces its old contents, so this must run after a change of
// polygon_type for the marker to move. Depth 0 puts it over the white cell at -2.
void compile_marker()
{
    float x0, y0, x1, y1;
    cell_box(polygon_type, x0, y0, x1, y1);
    glNewList(list(3), GL_COMPILE);
    glDisable(GL_LIGHTING);
    glLineWidth(3.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    outline(x0, y0, x1, y1, 0.0f);
    glColor3f(1.0f, 1.0f, 0.6f);
    filled(x0, y0, x1, y1, 0.0f);
    glEnable(GL_LIGHTING);
    glEndList();
}

// `pressed` swaps the light and dark edges of the bevel. The label takes the colour current at
// glRasterPos2f, so it turns from black to white as well.
void compile_button(bool pressed)
{
    const float x0 = polygon_w / 2.0f - 44.0f, y0 = 10.0f, x1 = x0 + 88.0f, y1 = y0 + 27.0f;
    const float light = pressed ? 0.0f : 1.0f, dark = pressed ? 1.0f : 0.0f;
    glNewList(list(4), GL_COMPILE);
    glDisable(GL_LIGHTING);
    // With everything at depth 0, the test would drop the bevel and label drawn over the grey
    // face.
    glDisable(GL_DEPTH_TEST);
    glColor3f(0.8f, 0.8f, 0.8f);
    filled(x0, y0, x1, y1, 0.0f);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glColor3f(light, light, light);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glColor3f(dark, dark, dark);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glEnd();
    const unsigned char label[] = "OK";
    glRasterPos2f(x0 + 44.0f - glutBitmapLength(GLUT_BITMAP_HELVETICA_12, label) / 2.0f, y0 + 9.5f);
    for (const unsigned char *c = label; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, *c);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEndList();
}

// A window-manager close applies the style shown, as "OK" does.
void polygon_closed()
{
    if (pick_window_closed_by_user(polygon_window)) polygon_state = 1;
}

}  // namespace

void InitPolygonDialog(int type)
{
    polygon_type = type >= 0 && type <= 5 ? type : 0;
    polygon_w = 380;
    polygon_h = 300;
}

void OpenPolygonWindow(int gfx_window, int x, int y)
{
    polygon_gfx_window = gfx_window;
    polygon_state = -1;
    open_pick_window(polygon_window, "Polyhedral Style", x, y, polygon_w, polygon_h, 4);
    glutReshapeFunc(polygon_reshape);
    glutDisplayFunc(polygon_display);
    glutMouseFunc(polygon_mouse);
    glutCloseFunc(polygon_closed);
    const float w = static_cast<float>(polygon_w), h = static_cast<float>(polygon_h);
    glViewport(0, 0, polygon_w, polygon_h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The origin is in the middle of the window; polygon_draw shifts by half the size, so the
    // lists can count pixels from the lower left corner.
    glOrtho(-w / 2, w / 2, -h / 2, h / 2, -w / 2, w / 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat position[4] = {h, 0.0f, h, 1.0f}, direction[3] = {0.0f, 0.0f, 1.0f};
    const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The position is transformed by the modelview matrix of this moment, the identity, so the
    // light stays put when polygon_draw shifts the scene.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 128.0f);
    compile_grid();
    compile_samples();
    compile_marker();
    compile_button(false);
}

int get_Polygon_ID() { return polygon_state; }
int GetPolygonType() { return polygon_type; }
bool polygon_window_open() { return polygon_window.window != 0; }

// State 0 is set after the window is destroyed, so it stands whatever the close callback did, and
// it differs from the 1 of a pick.
void close_polygon_window()
{
    destroy_pick_window(polygon_window);
    polygon_state = 0;
}

// Mirrors cell_box with y downwards: at the default size the rows cover y 10..130 and 131..250,
// the columns x 10..130, 131..250 and 251..370. A press at (200, 140) is row 1, column 1, so style
// 4. Both functions must change together.
int polygon_hit(int x, int y)
{
    const int s = cell_side();
    int row = -1;
    if (10 <= y && y <= s + 10)
        row = 0;
    else if (s + 10 < y && y <= 2 * s + 10)
        row = 1;
    if (row >= 0) {
        int col = -1;
        if (10 <= x && x <= s + 10)
            col = 0;
        else if (s + 10 < x && x <= 2 * s + 10)
            col = 1;
        else if (2 * s + 10 < x && x <= 3 * s + 10)
            col = 2;
        return col < 0 ? POLYGON_KEEP : 3 * row + col;
    }
    const int half = polygon_w / 2;
    if (half - 44 < x && x < half + 44 && 10 < polygon_h - y && polygon_h - y < 37) return POLYGON_OK;
    return POLYGON_NONE;
}

void polygon_draw()
{
    if (!make_pick_window_current(polygon_window)) return;
    glClearColor(0.7f, 0.7f, 0.7f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-polygon_w / 2.0f, -polygon_h / 2.0f, 0.0f);
    for (int l = 1; l <= 4; ++l) glCallList(list(l));
    glFinish();
}

void polygon_display()
{
    polygon_draw();
    glutSwapBuffers();
}

void polygon_reshape(int w, int h)
{
    // The lists and polygon_hit work in pixels of a fixed size, so a resize is undone instead of
    // scaled.
    if (w != polygon_w || h != polygon_h) glutReshapeWindow(polygon_w, polygon_h);
    glViewport(0, 0, polygon_w, polygon_h);
    glutPostRedisplay();
}

void polygon_mouse(int button, int state, int x, int y)
{
    // The lists below belong to this window's context.
    if (!make_pick_window_current(polygon_window)) return;
    // Set after the check above: an event arriving without the window must not overwrite the 1
    // that "OK" leaves.
    polygon_state = -1;
    if (button != GLUT_LEFT_BUTTON || state != GLUT_DOWN) {
        compile_button(false);
        glutPostRedisplay();
        return;
    }
    const int hit = polygon_hit(x, y);
    if (hit >= 0 || hit == POLYGON_KEEP) {
        if (hit >= 0) polygon_type = hit;
        compile_marker();
        glutPostRedisplay();
    } else if (hit == POLYGON_OK) {
        compile_button(true);
        destroy_pick_window(polygon_window);
        polygon_state = 1;
        // A redisplay is posted to the current window, so the graphics window has to be made
        // current first.
        if (polygon_gfx_window > 0) {
            glutSetWindow(polygon_gfx_window);
            glutPostRedisplay();
        }
    }
}

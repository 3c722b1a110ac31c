// The "2D Map" and "Bird's-Eye View" windows: creation and their display
// lists, built from the maps of density_maps.h.
#include <GL/gl.h>
#include <GL/glut.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "density_grid.h"
#include "density_lists.h"
#include "density_services.h"
#include "window_title.h"

// Two setters drive everything here: each opens its window on first show, makes it current, has
// the selected map computed and hands it to builders that compile numbered display lists. Lists
// belong to the GL context of the window current at compile time, so list 1 of the flat map and
// list 1 of the relief are separate objects. A builder therefore relies on its caller having
// selected the right window and filled map2D or map3D. An id of -1 means the window is closed.
int window_2D_ID = -1, window_3D_ID = -1;
int win2D_w = 400, win2D_h = 400, win3D_w = 400, win3D_h = 400;
short Pal2D[100][6], Pal3D[100][6];

// Copies the full 600 shorts, so src must hold that many. The copy is independent: a later change
// of the source reaches a map only through another call and a recompiled list.
void set_palette(const short src[600]) { std::memcpy(Pal2D, src, sizeof Pal2D); }
void set_3Dpalette(const short src[600]) { std::memcpy(Pal3D, src, sizeof Pal3D); }

namespace {

// Acts on GLUT's current window, so it has to follow glutCreateWindow, which makes the new window
// current. With no file name the plain title stands alone; a title beyond 599 characters is cut by
// snprintf.
void window_title(const char *plain)
{
    char text[600];
    const char *base = file_name_part(FileName);
    if (*base) std::snprintf(text, sizeof text, "%s: %s", plain, base);
    else std::snprintf(text, sizeof text, "%s", plain);
    glutSetWindowTitle(text);
}

// The place of the 2-D map (which 0) or the bird's-eye window (1) on this
// screen: side by side, never covering each other.
void init_map_window_position(int which)
{
    int xy[2][2];
    map_window_places(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT), xy[0], xy[1]);
    glutInitWindowPosition(xy[which][0], xy[which][1]);
}

}  // namespace

// The parent argument is ignored. Position, size and display mode are set first because GLUT
// applies them only to windows created afterwards.
int open2Dwindow(int)
{
    win2D_w = win2D_h = 400;
    init_map_window_position(0);
    glutInitWindowSize(400, 400);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    int id = glutCreateWindow("2D Map");
    window_title("2D Map");
    register_2D_window_callbacks();
    glViewport(0, 0, 400, 400);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Maps are drawn at z = 0, which lies inside this depth range, and the visible square runs
    // from -0.75 to 0.75 both ways.
    glOrtho(-0.75, 0.75, -0.75, 0.75, -1, 12);
    glMatrixMode(GL_MODELVIEW);
    return id;
}

int open3Dwindow(int)
{
    win3D_w = win3D_h = 400;
    init_map_window_position(1);
    glutInitWindowSize(400, 400);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    int id = glutCreateWindow("Bird's-Eye View");
    window_title("Bird's-Eye View");
    register_3D_window_callbacks();
    glEnable(GL_DEPTH_TEST);
    // Lets the glColor calls recorded in the relief's list set the material; with lighting on they
    // would otherwise have no effect on the surface.
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // The fourth component 0 makes this a directional light shining down from +y, the axis along
    // which heights are drawn.
    const float pos[4] = {0, 50, 0, 0}, amb[4] = {0.7f, 0.7f, 0.7f, 1}, dir[3] = {0, -1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glLightfv(GL_LIGHT0, GL_AMBIENT, amb);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, dir);
    const float spec[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, spec);
    glMaterialf(GL_FRONT, GL_SHININESS, 128);
    return id;
}

void draw_H00_Cell(int plane, int cell_repeat, const float rgb[3], float width)
{
    // Comes first because the scale and the corners used below are read from shared frame
    // variables, not from the arguments.
    set_map_frame(plane, cell_repeat);
    const float f = 1.0f / (map_cells * map_drawing_scale(plane, map2D));
    glNewList(1, GL_COMPILE);
    glColor3fv(rgb);
    glLineWidth(width);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINE_LOOP);
    for (auto &c : map_corner) glVertex3f(c[0] * f, c[1] * f, 0);
    glEnd();
    glEnable(GL_LIGHTING);
    glEndList();
    // Executed at once, unlike the width recorded in the list: GL_COMPILE stores commands without
    // running them.
    glLineWidth(1);
}

// Paints each grid cell as a quad coloured at its corners, and GL blends the colours between them.
// The corners reach index nx and ny, one past the last cell's own index, so map.at must accept
// those values.
void D2D_fill_H00_Cell(int plane, int cell_repeat, int palette_mode, float scale)
{
    const PlaneMap &map = map2D;
    float L1, L2, th;
    map_frame(plane, map, L1, L2, th);
    // Shrinks one cell to make room for the repeats: with cell_repeat 1 the divisor doubles, so
    // two cells span the length one had. The grid and contour builders use the same factor, which
    // keeps their lines on the colours.
    const float f = 1.0f / ((cell_repeat + 1) * map_drawing_scale(plane, map));
    glNewList(3, GL_COMPILE);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (map.den)
        for (int q = 0; q < map.ny; ++q)
            for (int p = 0; p < map.nx; ++p) {
                // Corners go round the cell in ring order; any other order would make the polygon
                // cross itself.
                const int pp[4] = {p, p + 1, p + 1, p}, qq[4] = {q, q, q + 1, q + 1};
                glBegin(GL_POLYGON);
                for (int c = 0; c < 4; ++c) {
                    // A map of one value has no range: its rows start at 0.
                    int row = static_cast<int>(99 * colour_fraction(map.at(pp[c], qq[c]), map.min, map.max, scale));
                    float col[3], x, y;
                    palette_colour(Pal2D, row, palette_mode, col);
                    glColor3fv(col);
                    map_position(map, L1, L2, th, static_cast<float>(pp[c]), static_cast<float>(qq[c]), x, y);
                    glVertex3f(x * f, y * f, 0);
                }
                glEnd();
            }
    glEnable(GL_LIGHTING);
    glEndList();
}

void D2D_Color_Bar(int palette_mode, const float rgb[3], float width)
{
    // The bar is 0.0375 wide and 0.6 high, split into 99 bands of about 0.00606. It starts five
    // bands up, so it runs from about 0.030 to 0.630.
    const float w = 0.05f * 0.75f, H = 0.8f * 0.75f, d = H * (1.0f / 99);
    glNewList(2, GL_COMPILE);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (int k = 0; k < 99; ++k) {
        float col[3];
        palette_colour(Pal2D, k, palette_mode, col);
        glColor3fv(col);
        glBegin(GL_POLYGON);
        glVertex2f(0, (k + 5) * d);
        glVertex2f(w, (k + 5) * d);
        glVertex2f(w, (k + 6) * d);
        glVertex2f(0, (k + 6) * d);
        glEnd();
        // Ticks mark the lower edge of bands 0, 10, up to 90; the one at the top of the bar is
        // added after the loop. The next pass sets its own colour again, so the tick colour does
        // not spread to the bands.
        if (k % 10 == 0) {
            glColor3fv(rgb);
            glLineWidth(width);
            glBegin(GL_LINES);
            glVertex2f(w, (k + 5) * d);
            glVertex2f(w + 2 * d, (k + 5) * d);
            glEnd();
        }
    }
    glColor3fv(rgb);
    glLineWidth(width);
    glBegin(GL_LINES);
    glVertex2f(w, 5 * d + H);
    glVertex2f(w + 2 * d, 5 * d + H);
    glEnd();
    glBegin(GL_LINE_LOOP);
    glVertex2f(0, 5 * d);
    glVertex2f(w, 5 * d);
    glVertex2f(w, 5 * d + H);
    glVertex2f(0, 5 * d + H);
    glEnd();
    // The raster position captures the current colour, so the text takes rgb only because that
    // colour was set before this call.
    glRasterPos2f(0, 0.85f);
    // The characters are recorded now; a later change of map_range_text shows only after this list
    // is compiled again.
    for (const char *c = map_range_text; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, *c);
    glEnable(GL_LIGHTING);
    glEndList();
    glLineWidth(1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void D2D_fill_Grid(int plane, int cell_repeat, const float rgb[3])
{
    const PlaneMap &map = map2D;
    float L1, L2, th;
    map_frame(plane, map, L1, L2, th);
    const float f = 1.0f / ((cell_repeat + 1) * map_drawing_scale(plane, map));
    glNewList(5, GL_COMPILE);
    glColor3fv(rgb);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    float x, y;
    // Lines fall on tenths of the cell in fractional grid indices: with nx = 40 they lie at 4, 8,
    // up to 40. Index 0 gets no line here.
    for (int k = 1; k <= 10; ++k) {
        float p = k * 0.1f * map.nx;
        map_position(map, L1, L2, th, p, 0, x, y);
        glVertex3f(x * f, y * f, 0);
        map_position(map, L1, L2, th, p, static_cast<float>(map.ny), x, y);
        glVertex3f(x * f, y * f, 0);
    }
    for (int k = 1; k <= 10; ++k) {
        float q = k * 0.1f * map.ny;
        map_position(map, L1, L2, th, 0, q, x, y);
        glVertex3f(x * f, y * f, 0);
        map_position(map, L1, L2, th, static_cast<float>(map.nx), q, x, y);
        glVertex3f(x * f, y * f, 0);
    }
    glEnd();
    glEnable(GL_LIGHTING);
    glEndList();
}

void map_H00_Contour(int plane, int cell_repeat, int mode, float step, const float cmax[2], const float cmin[2],
                     const int nstp[2], const float rgb[3], float width)
{
    const float f = 1.0f / ((cell_repeat + 1) * map_drawing_scale(plane, map2D));
    glNewList(4, GL_COMPILE);
    glDisable(GL_LIGHTING);
    glColor3fv(rgb);
    glLineWidth(width);
    glBegin(GL_LINES);
    // The callback runs between glBegin and glEnd, so it may only issue vertices. They go in
    // pairs, one pair per segment, and segments flagged as not drawn are skipped.
    trace_contours(map2D, plane, mode, step, cmax, cmin, nstp, [&](float x1, float y1, float x2, float y2, bool drawn) {
        if (!drawn) return;
        glVertex3f(x1 * f, y1 * f, 0);
        glVertex3f(x2 * f, y2 * f, 0);
    });
    glEnd();
    glEnable(GL_LIGHTING);
    glEndList();
}

// 0 closes the window, 1 opens or rebuilds it, and other values do nothing.
void set_2D_projection_properties(int show)
{
    if (show == 0) {
        if (window_2D_ID != -1) glutDestroyWindow(window_2D_ID);
        window_2D_ID = -1;
        return;
    }
    if (show != 1) return;
    if (window_2D_ID == -1) {
        // The main palette is copied only at creation, so rebuilding an open window keeps the
        // palette it has.
        window_2D_ID = open2Dwindow(main_window);
        set_palette(&Pal[0][0]);
    }
    glutSetWindow(window_2D_ID);
    // Emptied before anything can fail or be skipped, so a grid or contour switched off leaves no
    // old lines. List 1 is spared here: if the map cannot be computed, the earlier outline stays.
    clear_lists(2, 5);
    if (compute_selected_map(map2D, true) != 0) return;
    if (cont_show_only == 0) {
        draw_H00_Cell(prj_plane, prj_cell, prj_RGB, prj_width);
        D2D_fill_H00_Cell(prj_plane, prj_cell, prj_pal, prj_seclev_scale);
        D2D_Color_Bar(prj_pal, prj_RGB, prj_width);
    } else {
        // The lines alone still need the frame of this map to be placed
        // (before any full drawing it is empty); the old outline goes.
        set_map_frame(prj_plane, prj_cell);
        clear_lists(1, 1);
    }
    if (prj_cont_show == 1)
        map_H00_Contour(prj_plane, prj_cell, cont_stype, cont_step, conMAX, conMIN, cont_NSTP, cont_RGB, cont_width);
    if (prj_grid == 1) D2D_fill_Grid(prj_plane, prj_cell, prj_RGB);
    glutPostRedisplay();
}

// Builds the relief in a single list, each cell drawn twice from the same vertices: filled with
// blended colours, then outlined in rgb.
void D3D_fill_H00_Cell(int plane, int palette_mode, const float rgb[3], float height_scale, float range_scale,
                       float width)
{
    const PlaneMap &map = map3D;
    // A range scale near zero is replaced by 1e-7 to keep the division below finite; almost every
    // nonzero value then reaches full height.
    float s2 = std::fabs(range_scale) < 1.19209e-07f ? 1e-7f : range_scale, s3 = height_scale;
    set_bird_frame(plane, s3);
    float L1, L2, th;
    map_frame(plane, map, L1, L2, th);
    // Scaling by the larger magnitude keeps signs and leaves zero at the base plane. With extremes
    // -3 and 8 and range_scale 0.5, k is 0.25: a value of 2 gives 0.5, while 6 gives 1.5 and is
    // clipped to 1.
    double hmax = std::max(std::fabs(map.min), std::fabs(map.max));
    // A map of zeros has no height: every point stays at 0.
    double k = hmax > 0 ? 1.0 / (s2 * hmax) : 0.0;
    const float inv = 1.0f / bird_scale;
    glNewList(1, GL_COMPILE);
    if (map.den)
        for (int q = 0; q < map.ny; ++q)
            for (int p = 0; p < map.nx; ++p) {
                const int pp[4] = {p, p, p + 1, p + 1}, qq[4] = {q, q + 1, q + 1, q};
                float vx[4][3], col[4][3];
                for (int c = 0; c < 4; ++c) {
                    float x, y;
                    map_position(map, L1, L2, th, static_cast<float>(pp[c]), static_cast<float>(qq[c]), x, y);
                    double t = std::max(-1.0, std::min(1.0, map.at(pp[c], qq[c]) * k));
                    vx[c][0] = x * inv;
                    // Height goes on y, and the map's second axis on z. The height scale stretches
                    // the relief without changing colours, since the palette row depends on t
                    // alone.
                    vx[c][1] = static_cast<float>(s3 * t);
                    vx[c][2] = y * inv;
                    palette_colour(Pal3D, bird_palette_row(t), palette_mode, col[c]);
                }
                glEnable(GL_ALPHA_TEST);
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glShadeModel(GL_SMOOTH);
                glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
                glBegin(GL_POLYGON);
                for (int c = 0; c < 4; ++c) {
                    glColor3fv(col[c]);
                    glVertex3fv(vx[c]);
                }
                glEnd();
                glDisable(GL_BLEND);
                glDisable(GL_ALPHA_TEST);
                // Switches to outlines for the second pass; the next cell sets fill mode again,
                // and the call after the loops restores it for whatever is drawn after the list.
                glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
                glColor3fv(rgb);
                glLineWidth(width);
                glBegin(GL_POLYGON);
                for (auto &v : vx) glVertex3fv(v);
                glEnd();
            }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEndList();
    glLineWidth(1);
}

void set_3D_projection_properties(int show)
{
    if (show == 0) {
        if (window_3D_ID != -1) glutDestroyWindow(window_3D_ID);
        window_3D_ID = -1;
        return;
    }
    if (show != 1) return;
    if (window_3D_ID == -1) {
        window_3D_ID = open3Dwindow(main_window);
        set_3Dpalette(&Pal[0][0]);
    }
    glutSetWindow(window_3D_ID);
    // Nothing has been cleared at this point, so a failed computation leaves the previous relief
    // in its list, unlike the flat map.
    if (compute_selected_map(map3D, false) != 0) return;
    D3D_fill_H00_Cell(prj_plane, prj_pal, prj_RGB, prj_3Dlev_scale, prj_seclev_scale, prj_width);
    glutPostRedisplay();
}

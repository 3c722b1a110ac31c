// The "Polyhedral Style" window: six sample drawings of the polyhedral
// styles (poly_type 0..5) in a grid of cells and an "OK" button; a plain
// GLUT window, one at a time.
#pragma once

// The style shown as selected, and the default window size 380 x 300.
void InitPolygonDialog(int type);
// Opens the window at (x, y); `gfx_window` is made current when it closes.
void OpenPolygonWindow(int gfx_window, int x, int y);
// -1 while the window is open, 1 after "OK".
int get_Polygon_ID();
int GetPolygonType();

bool polygon_window_open();
// Destroys the window without a pick (its owner went away).
void close_polygon_window();

// What a left press at mouse (x, y) (y downwards) selects: a style 0..5;
// POLYGON_KEEP inside a row but between or beside the cells; POLYGON_OK on
// the button; POLYGON_NONE elsewhere.
constexpr int POLYGON_KEEP = -1;
constexpr int POLYGON_OK = -2;
constexpr int POLYGON_NONE = -3;
int polygon_hit(int x, int y);

// Draws the window into the current (back) buffer of its context.
void polygon_draw();
// GLUT callbacks of the window.
void polygon_display();
void polygon_reshape(int w, int h);
void polygon_mouse(int button, int state, int x, int y);

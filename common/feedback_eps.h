// The parts of vector EPS that both viewers write from an OpenGL feedback
// buffer in GL_3D_COLOR layout: reading the elements out of the buffer, the
// PostScript prolog with its drawing procedures, and the commands of single
// points, lines and polygons. Each viewer orders the elements its own way.
//
// Feedback values: a token stored as a float, then the element's data; a
// vertex is seven values x, y (window pixels), z (depth, 0 near to 1 far),
// red, green, blue, alpha.
#pragma once

#include <cstdio>

constexpr int FEEDBACK_VERTEX = 7;

// GL's feedback tokens.
enum FeedbackToken {
    FEEDBACK_PASS_THROUGH = 0x0700,  // one value follows
    FEEDBACK_POINT = 0x0701,         // one vertex
    FEEDBACK_LINE = 0x0702,          // two vertices
    FEEDBACK_POLYGON = 0x0703,       // a count n, then n vertices
    FEEDBACK_BITMAP = 0x0704,        // one vertex (a raster position: nothing to draw)
    FEEDBACK_DRAW_PIXEL = 0x0705,    // one vertex (likewise)
    FEEDBACK_COPY_PIXEL = 0x0706,    // one vertex (likewise)
    FEEDBACK_LINE_RESET = 0x0707,    // two vertices, a line that restarts its stipple
};

enum FeedbackKind { FEEDBACK_KIND_POINT = 1, FEEDBACK_KIND_LINE = 2, FEEDBACK_KIND_POLYGON = 3 };

// One drawing element of the buffer.
struct FeedbackElement {
    int kind;        // FeedbackKind
    int count;       // vertices: 1, 2, or the polygon's n (at least 1)
    const float *v;  // `count` vertices of FEEDBACK_VERTEX values
};

// Reads the drawing element at value `pos` of the `size` values of
// `buffer`, passing over pass-through markers and raster positions. Returns
// the position after the element, or -1 at the end of the buffer and where
// the walk must stop: a value that is no token, a polygon of no vertex, or
// an element that the end of the buffer cuts off.
int next_feedback_element(const float *buffer, int size, int pos, FeedbackElement &e);

// Drawing area and background of the page.
struct EpsFrame {
    int viewport[4];  // x, y, width, height in window pixels
    float clear[3];   // background colour
};

// The header, the procedures C, P, S, T and the Gouraud procedures, the line
// width and the background rectangle. The BoundingBox gives the lower-left
// and upper-right corners of the drawing area (x, y, x + width, y + height).
// With `threshold` the page defines it, which the Gouraud procedures read,
// and says what the Gouraud procedures do; without it neither is written.
void write_eps_prolog(FILE *file, const EpsFrame &frame, float line_width, const float *threshold);
// "\ngrestore\n" and "showpage\n".
void write_eps_trailer(FILE *file);

// A point as a disc of radius point_size / 2 in its colour.
void write_eps_point(FILE *file, const float *v, float point_size);
// A line from v0 to v1: one "S" when its end colours agree, otherwise runs
// of short segments, trunc(max(1, largest colour change * length * smooth))
// of them, each in the colour of its middle.
void write_eps_line(FILE *file, const float *v0, const float *v1, float line_smooth);
// A polygon of n vertices in vertex 0's colour: "T" for a triangle, a filled
// path for more vertices.
void write_eps_flat_polygon(FILE *file, const float *v, int n);
// A polygon of n vertices as a fan of n - 2 "gouraudtriangle" commands with
// the vertices' own colours.
void write_eps_gouraud_fan(FILE *file, const float *v, int n);
// Whether some vertex after the first has a red, green or blue value that
// differs from vertex 0's by FLT_EPSILON or more.
bool eps_colours_differ(const float *v, int n);

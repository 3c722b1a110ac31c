// The rotation control: an arcball bound to a 4x4 OpenGL matrix (column
// major, as glMultMatrixf takes it).  Dragging across the ball turns the
// matrix about the axis perpendicular to the drag, in view space.
#include "glui_internal.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace glui_detail;

namespace {
void identity(float* m)
{
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Point on the unit sphere under the window point (x, y).
void sphere_point(double cx, double cy, double r, int x, int y, double p[3])
{
    // Maps the window point to ball units. Window y grows downwards and view y upwards, hence cy -
    // y. With r = 20, a point 10 right of and 10 above the centre gives (0.5, 0.5), so d2 = 0.5
    // and z is about 0.707.
    double px = (x - cx) / r, py = (cy - y) / r;
    double d2 = px * px + py * py;
    // Off the disc there is no sphere above the point, and 1 - d2 would be negative under the
    // root. The point is pulled in to the rim with z = 0, so a drag wholly outside the ball turns
    // about the view's z axis.
    if (d2 > 1.0) {
        double d = std::sqrt(d2);
        p[0] = px / d; p[1] = py / d; p[2] = 0.0;
    } else {
        p[0] = px; p[1] = py; p[2] = std::sqrt(1.0 - d2);
    }
}

// Gram-Schmidt on the three rotation columns, so repeated drags stay a
// rotation.
void orthonormalise(float* m)
{
    // The work is done on a double copy, with c[j] as column j, and m is written at the very end.
    double c[3][3];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) c[j][i] = m[j * 4 + i];
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < j; ++k) {
            // Removes the part of column j that lies along each earlier column, which is already
            // of unit length. Column 0 therefore keeps its direction and the later ones give way.
            double d = c[j][0] * c[k][0] + c[j][1] * c[k][1] + c[j][2] * c[k][2];
            for (int i = 0; i < 3; ++i) c[j][i] -= d * c[k][i];
        }
        double n = std::sqrt(c[j][0] * c[j][0] + c[j][1] * c[j][1] + c[j][2] * c[j][2]);
        // A column that has shrunk to nothing has no direction to normalise; m is left exactly as
        // it came in.
        if (n < 1e-12) return;
        for (int i = 0; i < 3; ++i) c[j][i] /= n;
    }
    // Writes back the 3x3 part alone; the bottom row and the translation column keep their values.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) m[j * 4 + i] = static_cast<float>(c[j][i]);
}
}  // namespace

GLUI_Rotation::GLUI_Rotation(GLUI_Panel* parent, const char* name, float* live_var, int id,
                             GLUI_CB callback)
{
    name_ = name ? name : "";
    user_id = id;
    callback_ = callback;
    alignment_ = GLUI_ALIGN_LEFT;
    identity(matrix_);
    if (live_var) {
        live_type_ = GLUI_LIVE_FLOAT_ARRAY;
        live_ = live_var;
        // The program's 16 floats take the place of the identity. The second copy makes the first
        // read_live() report no change unless the program writes in between.
        std::memcpy(matrix_, live_var, sizeof matrix_);
        std::memcpy(last_live_array_, live_var, sizeof matrix_);
    }
    if (parent) parent->add_child(this);
}

void GLUI_Rotation::reset()
{
    identity(matrix_);
    write_live();
    changed();
}

void GLUI_Rotation::get_float_array_val(float* m16) const
{
    if (m16) std::memcpy(m16, matrix_, sizeof matrix_);
}

// Takes the 16 floats as they are, without orthonormalising. A scale in the rotation columns lasts
// until the next drag that turns the ball, which brings them back to unit length.
void GLUI_Rotation::set_float_array_val(const float* m16)
{
    if (!m16) return;
    std::memcpy(matrix_, m16, sizeof matrix_);
    write_live();
    changed();
}

bool GLUI_Rotation::read_live()
{
    if (live_ == nullptr || live_type_ != GLUI_LIVE_FLOAT_ARRAY) return false;
    if (std::memcmp(live_, last_live_array_, sizeof matrix_) == 0) return false;
    std::memcpy(matrix_, live_, sizeof matrix_);
    std::memcpy(last_live_array_, live_, sizeof matrix_);
    return true;
}

void GLUI_Rotation::write_live()
{
    if (live_ == nullptr || live_type_ != GLUI_LIVE_FLOAT_ARRAY) return;
    std::memcpy(live_, matrix_, sizeof matrix_);
    // Remembers what was just written, or the next read_live() would take the control's own value
    // for one set by the program.
    std::memcpy(last_live_array_, matrix_, sizeof matrix_);
}

int GLUI_Rotation::ball_x() const { return x_ + (w_ - kBall) / 2; }

void GLUI_Rotation::measure()
{
    // The 4 extra pixels hold the sunken frame, which draw() starts 2 pixels outside the ball's
    // square. A long label can widen the control, and ball_x() then centres the ball.
    w_ = std::max({set_w_, kBall + 4, text_width(name_.c_str())});
    h_ = std::max(set_h_, kBall + 4 + kTextH);
}

bool GLUI_Rotation::hit(int x, int y) const
{
    // Tests the ball's whole square, label excluded. Its corners lie off the disc, which
    // sphere_point() handles by using the rim.
    return x >= ball_x() && x < ball_x() + kBall && y >= ball_y() && y < ball_y() + kBall;
}

void GLUI_Rotation::draw()
{
    const bool on = enabled();
    int bx = ball_x(), by = ball_y();
    sunken_box(bx - 2, by - 2, kBall + 4, kBall + 4, kFace);
    // A striped ball turned by the matrix, shaded per vertex from a fixed
    // light; only the faces turned towards the viewer are drawn.
    const double cx = bx + kBall / 2.0, cy = by + kBall / 2.0, r = kBall / 2.0 - 3.0;
    const double light[3] = {-0.45, 0.55, 0.70};
    const int stacks = 12, slices = 16;
    // Row i runs from one pole (i = 0, y = 1) to the other (i = 12, y = -1) and j runs round the y
    // axis. The matrix's 3x3 part turns the point; its translation is not used.
    auto vertex = [&](int i, int j, double out[3]) {
        double th = M_PI * i / stacks, ph = 2.0 * M_PI * j / slices;
        double v[3] = {std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
        for (int row = 0; row < 3; ++row)
            out[row] = matrix_[0 * 4 + row] * v[0] + matrix_[1 * 4 + row] * v[1] +
                       matrix_[2 * 4 + row] * v[2];
    };
    glBegin(GL_QUADS);
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            double p[4][3];
            vertex(i, j, p[0]);
            vertex(i + 1, j, p[1]);
            vertex(i + 1, j + 1, p[2]);
            vertex(i, j + 1, p[3]);
            // The sum of the four z values shows which half of the ball the face is on. Dropping
            // the far half is enough to draw a convex ball without a depth buffer.
            double zc = p[0][2] + p[1][2] + p[2][2] + p[3][2];
            if (zc <= 0.0) continue;
            // Blocks are two slices wide and three stacks high. At i = 0, j = 2 the sum is 1, a
            // light block; at i = 3, j = 2 it is 2, a dark one.
            bool dark = ((j / 2) + (i / 3)) % 2 == 0;
            double base[3] = {dark ? 0.25 : 0.85, dark ? 0.35 : 0.85, dark ? 0.75 : 0.92};
            if (!on) base[0] = base[1] = base[2] = dark ? 0.5 : 0.8;
            for (int k = 0; k < 4; ++k) {
                double l = std::max(0.0, p[k][0] * light[0] + p[k][1] * light[1] + p[k][2] * light[2]);
                double s = 0.25 + 0.75 * l;
                glColor3d(base[0] * s, base[1] * s, base[2] * s);
                glVertex2d(cx + r * p[k][0], cy - r * p[k][1]);
            }
        }
    }
    glEnd();
    int tw = text_width(name_.c_str());
    text(x_ + (w_ - tw) / 2, by + kBall + 2 + kAscent + 1, name_.c_str(), on);
}

// Finds the sphere points a and b under the two pointer positions and applies the rotation that
// carries a to b about their cross product.
void GLUI_Rotation::rotate_by_drag(int x0, int y0, int x1, int y1)
{
    // Must match the centre and radius in draw(), or the spot that was grabbed would not stay
    // under the pointer.
    const double cx = ball_x() + kBall / 2.0, cy = ball_y() + kBall / 2.0, r = kBall / 2.0 - 3.0;
    double a[3], b[3];
    sphere_point(cx, cy, r, x0, y0, a);
    sphere_point(cx, cy, r, x1, y1, b);
    double ax[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    double len = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
    // Without a usable axis the matrix stays as it is, for instance when the pointer moves
    // straight outwards beyond the rim.
    if (len < 1e-9) return;
    for (double& v : ax) v /= len;
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    double d = std::max(-1.0, std::min(1.0, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]));
    double ang = std::acos(d);
    double c = std::cos(ang), s = std::sin(ang), t = 1.0 - c;
    // Axis-angle rotation matrix. For a = (0,0,1) and b = (1,0,0) the axis is (0,1,0), c = 0 and s
    // = 1, so R takes a to (1,0,0), which is b.
    double R[3][3] = {
        {t * ax[0] * ax[0] + c, t * ax[0] * ax[1] - s * ax[2], t * ax[0] * ax[2] + s * ax[1]},
        {t * ax[0] * ax[1] + s * ax[2], t * ax[1] * ax[1] + c, t * ax[1] * ax[2] - s * ax[0]},
        {t * ax[0] * ax[2] - s * ax[1], t * ax[1] * ax[2] + s * ax[0], t * ax[2] * ax[2] + c}};
    float out[16];
    std::memcpy(out, matrix_, sizeof out);
    // Multiplies from the left, which makes the turn happen in view space. Column 3 is included,
    // so a translation in the matrix swings round too.
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 3; ++row)
            out[col * 4 + row] = static_cast<float>(R[row][0] * matrix_[col * 4 + 0] +
                                                    R[row][1] * matrix_[col * 4 + 1] +
                                                    R[row][2] * matrix_[col * 4 + 2]);
    orthonormalise(out);
    std::memcpy(matrix_, out, sizeof out);
}

void GLUI_Rotation::mouse_down(int x, int y)
{
    dragging_ = true;
    last_x_ = x;
    last_y_ = y;
}

void GLUI_Rotation::mouse_drag(int x, int y)
{
    if (!dragging_ || !enabled()) return;
    if (x == last_x_ && y == last_y_) return;
    // Each move turns the ball from the previous pointer position, so the last position must be
    // stored after this call.
    rotate_by_drag(last_x_, last_y_, x, y);
    last_x_ = x;
    last_y_ = y;
    user_changed();
}

void GLUI_Rotation::mouse_up(int, int, bool)
{
    dragging_ = false;
    changed();
}

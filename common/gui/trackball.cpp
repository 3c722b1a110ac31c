// Trackball of the graphics windows.
#include "trackball.h"

#include <GL/freeglut.h>

#include <cassert>
#include <cmath>
#include <cstring>

int tb_step_active, tb_step_mode;

namespace {

// Stays -1 until tbInit or tbUpdate supplies a button; the asserts below use that to catch calls
// made too early.
int tb_button = -1;
bool tb_is_tracking = false;
float tb_spin_angle = 0.0f;
// Not kept at unit length: tb_rotation_matrix normalises it.
float tb_spin_axis[3] = {0, 0, 0};
float tb_view_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
int tb_win_width = 0, tb_win_height = 0;
float tb_last_pos[3] = {0, 0, 0};
int tb_last_time = 0;
bool tb_animate_on = true;
bool tb_idle_installed = false;
int tb_window = 0;  // the window whose button events turn the trackball

int glut_now() { return glutGet(GLUT_ELAPSED_TIME); }
// Aimed at the window by its id. glutPostRedisplay acts on the current
// window, and the spin asks from the idle function, which runs with whatever
// window the last event left current: a dialog, or none at all once a dialog
// has closed itself, and freeglut then ends the program. A window that is
// gone is skipped.
void glut_redisplay(int window)
{
    if (window > 0) glutPostWindowRedisplay(window);
}
void glut_idle(void (*idle)()) { glutIdleFunc(idle); }

// Clock, redraw, idle and window calls go through this table, so tbSetPlatform can replace them
// one by one.
tb_platform platform = {glut_now, glut_redisplay, glut_idle, glutGetWindow};

void redisplay() { platform.post_redisplay(tb_window); }

void set_idle(bool on)
{
    platform.set_idle(on ? _tbSpinIdle : nullptr);
    tb_idle_installed = on;
}

// Cursor position onto the unit sphere; px is forced to 0 for the X
// constraint, py for Y, and the Z constraint puts every point on the rim.
void project_to_sphere(int x, int y, int width, int height, float v[3], int mode)
{
    // In a 200 x 100 window the cursor (150, 50) gives px 0.5, py 0 and pz 0.707, normalised to
    // about (0.577, 0, 0.816). A size of zero counts as 1 to avoid dividing by zero.
    double w = width > 0 ? width : 1, h = height > 0 ? height : 1;
    double px = (2.0 * x - w) / w;
    double py = (h - 2.0 * y) / h;
    if (mode == 1) px = 0.0;
    if (mode == 2) py = 0.0;
    double d = std::sqrt(px * px + py * py);
    // Beyond the unit circle the cosine would turn negative and put the point behind the sphere,
    // so the distance stops at 1.
    if (d > 1.0) d = 1.0;
    if (mode == 3) d = 1.0;
    double pz = std::cos(1.570796325 * d);
    double len = std::sqrt(px * px + py * py + pz * pz);
    if (len == 0.0) len = 1.0;
    v[0] = float(px / len);
    v[1] = float(py / len);
    v[2] = float(pz / len);
}

// tb_view_matrix = R(angle, axis) * tb_view_matrix
void turn(float angle, const float axis[3])
{
    // The product needs its own array, because tb_mult_matrix still reads its inputs while it
    // fills the output.
    float r[16], out[16];
    tb_rotation_matrix(angle, axis, r);
    tb_mult_matrix(r, tb_view_matrix, out);
    std::memcpy(tb_view_matrix, out, sizeof out);
}

}  // namespace

void tbSetPlatform(const tb_platform& p)
{
    // A null member leaves the present function in place, so a caller may replace just some of
    // them.
    if (p.now_ms) platform.now_ms = p.now_ms;
    if (p.post_redisplay) platform.post_redisplay = p.post_redisplay;
    if (p.set_idle) platform.set_idle = p.set_idle;
    if (p.current_window) platform.current_window = p.current_window;
}

void tb_rotation_matrix(float angle, const float axis[3], float out[16])
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(out, identity, sizeof identity);
    double x = axis[0], y = axis[1], z = axis[2];
    double len = std::sqrt(x * x + y * y + z * z);
    // A zero axis, such as two equal cursor points produce, leaves the identity instead of
    // dividing by zero.
    if (len == 0.0 || !std::isfinite(len) || angle == 0.0f) return;
    x /= len;
    y /= len;
    z /= len;
    double a = angle * 3.14159265358979323846 / 180.0;
    double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    // column-major: element 4k + i is row i, column k
    out[0] = float(x * x * t + c);
    out[1] = float(y * x * t + z * s);
    out[2] = float(x * z * t - y * s);
    out[4] = float(x * y * t - z * s);
    out[5] = float(y * y * t + c);
    out[6] = float(y * z * t + x * s);
    out[8] = float(x * z * t + y * s);
    out[9] = float(y * z * t - x * s);
    out[10] = float(z * z * t + c);
}

// Computes out = a * b in column-major order, so b acts first on a column vector. out must not
// overlap a or b.
void tb_mult_matrix(const float a[16], const float b[16], float out[16])
{
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(a[4 * k + row]) * b[4 * col + k];
            out[4 * col + row] = float(sum);
        }
}

void tbInit(int button, const float matrix[16])
{
    tb_button = button;
    tb_spin_angle = 0.0f;
    lastX = lastY = 0;
    std::memcpy(tb_view_matrix, matrix, sizeof tb_view_matrix);
}

// With keep set, the new orientation is the current modelview matrix times `matrix`, so the GL
// context and that matrix must be ready before the call. Either way the spin angle drops to zero.
void tbUpdate(int keep, int button, const float matrix[16])
{
    if (!keep) {
        tbInit(button, matrix);
        return;
    }
    tb_button = button;
    tb_spin_angle = 0.0f;
    float current[16], out[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, current);
    tb_mult_matrix(current, matrix, out);
    std::memcpy(tb_view_matrix, out, sizeof out);
}

void tbReset(const float matrix[16])
{
    tbInit(0, matrix);
    tb_is_tracking = false;
    tb_animate_on = false;
    // The idle function is cleared only if the trackball installed it, so one set elsewhere
    // survives. Animation stays off until tbAnimate(true).
    if (tb_idle_installed) set_idle(false);
}

void tbReshape(int width, int height)
{
    assert(tb_button != -1 && "tb_button != -1");
    tb_win_width = width;
    tb_win_height = height;
}

void tbAnimate(bool on) { tb_animate_on = on; }

void _tbStartMotion(int x, int y, int button, int time, int mode)
{
    (void)button;
    assert(tb_button != -1 && "tb_button != -1");
    tb_is_tracking = true;
    tb_last_time = time;
    project_to_sphere(x, y, tb_win_width, tb_win_height, tb_last_pos, mode);
}

void _tbStopMotion(int button, int time)
{
    (void)button;
    assert(tb_button != -1 && "tb_button != -1");
    tb_is_tracking = false;
    // Equal times mean the cursor was still moving at release, so the spin goes on with its last
    // angle. A last motion at 5000 ms and a release at 5000 keeps spinning; a release at 5001
    // stops it.
    if (time == tb_last_time && tb_animate_on) {
        set_idle(true);
    } else {
        tb_spin_angle = 0.0f;
        if (tb_animate_on && tb_idle_installed) set_idle(false);
    }
}

int tbMouse(int button, int state, int x, int y, int mode, int type)
{
    assert(tb_button != -1 && "tb_button != -1");
    // Button events come from the window the trackball turns, current in its
    // own mouse callback; the redisplays that follow go to it.
    tb_window = platform.current_window();
    int ended = 0;
    // Making both positions equal tells tbFrame that the cursor has not moved since this event.
    newX = lastX = x;
    newY = lastY = y;
    if (button == tb_button) {
        if (state == GLUT_DOWN) {
            _tbStartMotion(x, y, button, platform.now_ms(), mode);
        } else if (state == GLUT_UP) {
            if (type == 0 || type == 1) {
                _tbStopMotion(button, platform.now_ms());
                ended = 1;
            } else if (type == 2) {
                // For type 2 a release does not end the drag: tracking goes on from this point,
                // and the function returns 0.
                _tbStartMotion(x, y, button, platform.now_ms(), mode);
            }
        }
    }
    rotation_ID = type;
    return ended;
}

void tbMotion(int x, int y, int mode)
{
    assert(tb_button != -1 && "tb_button != -1");
    newX = x;
    newY = y;
    if (!tb_is_tracking) return;
    float cur[3];
    project_to_sphere(x, y, tb_win_width, tb_win_height, cur, mode);
    double dx = cur[0] - tb_last_pos[0], dy = cur[1] - tb_last_pos[1], dz = cur[2] - tb_last_pos[2];
    // The angle is 90 degrees times the straight distance between the two sphere points: 0.1 gives
    // 9 degrees, and opposite points, 2 apart, give 180.
    tb_spin_angle = float(90.0 * std::sqrt(dx * dx + dy * dy + dz * dz));
    if (mode >= 0 && mode <= 3) {
        // The cross product of the old and new points is the axis that carries one towards the
        // other. From (0, 0, 1) to (0.6, 0, 0.8) it is (0, 0.6, 0), a turn about Y. Any other mode
        // keeps the previous axis.
        tb_spin_axis[0] = tb_last_pos[1] * cur[2] - tb_last_pos[2] * cur[1];
        tb_spin_axis[1] = tb_last_pos[2] * cur[0] - tb_last_pos[0] * cur[2];
        tb_spin_axis[2] = tb_last_pos[0] * cur[1] - tb_last_pos[1] * cur[0];
    }
    tb_last_time = platform.now_ms();
    // The next event measures from here, so its angle covers just the movement since this one.
    std::memcpy(tb_last_pos, cur, sizeof cur);
    redisplay();
}

void tbClickMotion(int x, int y, int mode, float angle)
{
    float v[3];
    project_to_sphere(x, y, tb_win_width, tb_win_height, v, mode);
    tb_spin_angle = angle;
    // The axis lies in the screen plane at right angles to the direction from the centre to the
    // click: a point (0.6, 0, 0.8) gives (0, 0.6, 0). A click at the exact centre gives a zero
    // axis and no turn.
    tb_spin_axis[0] = -v[1];
    tb_spin_axis[1] = v[0];
    tb_spin_axis[2] = 0.0f;
    redisplay();
}

void tbFrame()
{
    assert(tb_button != -1 && "tb_button != -1");
    float a = tb_spin_angle;
    // For type 0 a cursor at rest must not turn the picture, or every redraw during a held drag
    // would repeat the last angle. Other types apply the angle on every frame, which is what keeps
    // a spin going.
    if (rotation_ID == 0 && newX == lastX && newY == lastY) a = 0.0f;
    turn(a, tb_spin_axis);
    lastX = newX;
    lastY = newY;
}

// Applies the orientation to the current GL matrix without advancing it; tbFrame does the
// advancing.
void tbMatrix()
{
    assert(tb_button != -1 && "tb_button != -1");
    glMultMatrixf(tb_view_matrix);
}

void tbStepAdvance(float angle, const float axis[3]) { turn(angle, axis); }

// Turns on every call, whatever `active` says, and then multiplies the result into the current GL
// matrix.
void tbStepW(int active, int mode, float angle, const float axis[3])
{
    tb_step_active = active;
    tb_step_mode = mode;
    turn(angle, axis);
    glMultMatrixf(tb_view_matrix);
}

void getOrientation(float out[16]) { std::memcpy(out, tb_view_matrix, sizeof tb_view_matrix); }

// Just asks for a redraw; the orientation moves when tbFrame runs.
void _tbSpinIdle() { redisplay(); }

bool tbSpinning() { return tb_idle_installed; }

// Follows the rules of tbFrame to tell the angle its next call would turn by, with 0 for a zero
// axis, which turns nothing.
float tbSpinAngle()
{
    if (rotation_ID == 0 && newX == lastX && newY == lastY) return 0.0f;
    float len = std::sqrt(tb_spin_axis[0] * tb_spin_axis[0] + tb_spin_axis[1] * tb_spin_axis[1] +
                          tb_spin_axis[2] * tb_spin_axis[2]);
    return len > 0.0f ? tb_spin_angle : 0.0f;
}

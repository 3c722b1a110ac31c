// Trackball: the orientation of a viewer's structure as one accumulated
// rotation, turned by a virtual trackball on the left mouse button (Drag,
// Push, Click), and by fixed steps about a screen axis.
//
// The increment of a spinning trackball is applied once per displayed frame
// (tbFrame, called by the display callback before it draws); tbMatrix then
// only multiplies the current modelview matrix by the accumulated rotation,
// so the compass, the structure, a pick and an exported picture of one frame
// all see the orientation that is shown.
#pragma once

// Each viewer defines these under the same names.
extern int newX, newY;    // cursor of the latest event given to the trackball
extern int lastX, lastY;  // cursor at the last frame advance (or button event)
extern int rotation_ID;   // rotation type of the latest button event (0 Drag)

// Recorded by tbStepW.
extern int tb_step_active, tb_step_mode;

void tbInit(int button, const float matrix[16]);
void tbUpdate(int keep, int button, const float matrix[16]);
void tbReshape(int width, int height);
// Button event; mode is the rotation constraint (0 free, 1 X, 2 Y, 3 Z), type
// the rotation type (0 Drag, 1 Push, 2 Click). Returns 1 when a release ended
// a drag (the caller posts a redisplay).
int tbMouse(int button, int state, int x, int y, int mode, int type);
void _tbStartMotion(int x, int y, int button, int time, int mode);
void _tbStopMotion(int button, int time);
void tbMotion(int x, int y, int mode);
void tbClickMotion(int x, int y, int mode, float angle);
void tbAnimate(bool on);
// Resets the trackball to matrix with no spin and no spin idle callback.
void tbReset(const float matrix[16]);

// Once per displayed frame: turns the accumulated rotation by the pending
// increment (in Drag mode only when the cursor moved since the last frame).
void tbFrame();
// Multiplies the current modelview matrix by the accumulated rotation.
void tbMatrix();
// Turns the accumulated rotation by angle degrees about axis, then multiplies
// the current modelview matrix by it.
void tbStepW(int active, int mode, float angle, const float axis[3]);
// The same turn without touching the GL matrices (continuous stepwise
// rotation, once per displayed frame).
void tbStepAdvance(float angle, const float axis[3]);
void getOrientation(float out[16]);
// The spin's idle function: posts a redisplay of the trackball's window.
void _tbSpinIdle();

// True while the spin idle callback is installed.
bool tbSpinning();
// Current increment (degrees) and its axis, as the next frame would apply it.
float tbSpinAngle();

// Where the trackball gets its clock and the window it turns, and posts its
// redisplays; GLUT unless a test replaces them (a null member keeps the
// current one). The window is the one current when a button event comes
// (its own mouse callback); every redisplay, the spin's from the idle
// function too, is posted to that window by its id, whichever window is
// current then.
struct tb_platform {
    int (*now_ms)();
    void (*post_redisplay)(int window);
    void (*set_idle)(void (*idle)());
    int (*current_window)();
};
void tbSetPlatform(const tb_platform& platform);

// R(angle, axis) as glRotatef builds it, column-major; a zero axis gives the
// identity.
void tb_rotation_matrix(float angle, const float axis[3], float out[16]);
// out = a * b for column-major 4x4 matrices (out may alias neither).
void tb_mult_matrix(const float a[16], const float b[16], float out[16]);

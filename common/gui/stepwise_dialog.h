// The dialog "Stepwise Rotation" of both viewers: turns the structure about
// a screen axis by a fixed step, once per axis button or continuously while
// the dialog is open. The dialog only sets the step settings and reports
// through stepwise_dialog_ID (10 an axis button, 1 OK, 2 Cancel); the
// viewer's timer makes the steps.
#pragma once

class GLUI;

// ---- defined by each viewer ----
extern int stepwise_dialog_ID;          // 0 closed, -1 open, 10 step, 1 OK, 2 Cancel
extern float stepw_angle;               // step in degrees
extern int stepw_mode;                  // 0 single step, 1 continuous
extern int stepw_rot_axis;              // 0 X, 1 Y, 2 Z
extern const int stepwise_dialog_slot;  // its slot in the viewer's dialog positions

// The dialog's step, mode and axis (axis X at every opening).
void init_stepwise_dialog(float angle, int mode);
// Opens the window at (x, y) with `window` as its graphics window.
void open_stepwise_dialog(int window, int x, int y);
// The callback: 10, 11, 12 the axis buttons, 1 OK, 2 Cancel. Every one of
// them takes the mode, the axis and the step (clamped to -180..180) into
// the settings; OK and Cancel record the place and close the window.
void stepwise_control(int id);
// The open window (nullptr when closed).
GLUI *stepwise_window();

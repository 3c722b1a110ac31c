// Support of the dialog window tests: TOKA started once per program on a
// fixture structure, the dialogs placed beside "Graphics", and short forms
// of the toolkit's test operations that fail the test when a control is
// missing.
#pragma once

#include <gtest/gtest.h>

#include "glui_test.h"

// Starts TOKA with `fixture` (a path below tests/fixtures/) as its
// command-line file and waits until the structure is shown.
void start_toka_on(const char *fixture);

// The window `title` once it is open and TOKA's timer has made a pass over
// the flag the opening set, so what the timer does for an open dialog has
// been done (nullptr after a timeout).
GLUI *wait_for_window(const char *title);
// Waits until *flag is `value` (the timer has handled a code).
bool wait_for_flag(const int &flag, int value);
// Waits until TOKA's 10 ms timer has made one whole pass that began after
// this call, so every code a dialog set before it has been handled (and a
// change that must wait for OK has had its chance to leak). The timer's
// passes are far apart when a frame takes long to draw, so this waits for
// the pass itself rather than for a fixed time; false after `timeout_ms`.
bool wait_for_timer_pass(int timeout_ms = 5000);

GLUI_Control *control(GLUI *w, const char *label, int nth = 0);
void type_into(GLUI *w, const char *label, const char *text, int nth = 0);
void press(GLUI *w, const char *label, int nth = 0);

// Mean red, green and blue of "Graphics" as the screen shows it.
void graphics_mean(double rgb[3]);

// Support of the tests that open RUMA's windows on the X server: a working
// folder, the bundled rock-salt densities written by the example generator,
// an installation directory of the test's own, and RUMA started with a
// command line. The test program's main() is here too: its exit status is
// the tests' result.
#pragma once

#include <string>
#include <vector>

#include "glui.h"

// A fresh folder of this test process ("/"-terminated).
std::string work_dir();
// The rock-salt density (two_sign: with a negative half) as a DELTO file in
// work_dir().
std::string example(bool two_sign);
// The installation directory work_dir(): the shipped palette and a
// preferences file that puts RUMA's windows where no other test's windows
// are; SELKO names it.
void use_test_installation();
// Starts RUMA with `args` after the program name and runs its loop until the
// first timer tick has dealt with the command line.
void start(const std::vector<std::string> &args);
// A data set is on show.
bool load_done();
// The control labelled `label` in `w` (a failed expectation when missing).
GLUI_Control *control(GLUI *w, const char *label, int nth = 0);
// Opens the Open dialog from the menu, types `name` and presses OK.
void open_through_dialog(const std::string &name);
// Waits for a picture export to end and the timer to show its result box;
// the export's result (-2 written).
int export_result();
// Presses OK in the result box and waits for it to close.
void confirm_result_box();
// Turns the view of the graphics window so that it looks at the cell from
// a corner (35 degrees about y, then 25 about x): no cell face is seen
// edge-on.
void view_from_a_corner();

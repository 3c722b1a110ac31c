// Test interface of the toolkit: find a window's controls by label or id and
// operate them as a user would.  Every operation goes through the window's
// own mouse and keyboard handlers with the pointer where a user would put
// it, so a disabled control, a closed rollout or a clamped spinner behave
// exactly as on the screen.
#ifndef WIDGETS_GLUI_TEST_H
#define WIDGETS_GLUI_TEST_H

#include "glui.h"

#include <functional>
#include <string>
#include <vector>

namespace glui_test {

// Runs freeglut's event loop for about `ms` milliseconds (one pass at least).
void pump(int ms = 0);
// Runs the event loop until `done` is true or `timeout_ms` has passed.
bool pump_until(const std::function<bool()>& done, int timeout_ms);
// Runs the event loop until every GLUT timer that falls due within
// `due_within_ms` of now has run (a program's own timer that re-arms itself
// every `due_within_ms` has then made one whole pass that began after the
// call); false after `timeout_ms`. It waits for the timers themselves, not
// for a time: their passes are far apart when frames take long to draw.
bool pump_past_timers(int due_within_ms, int timeout_ms = 5000);

// The newest open window with this title.
GLUI* window(const char* title);

// Controls by label: an exact match first, then one that is equal once
// blanks around both are dropped.  `nth` counts equal labels in creation order.
GLUI_Control* find(GLUI* w, const char* label, int nth = 0);
GLUI_Control* find_in(GLUI_Control* container, const char* label, int nth = 0);
GLUI_Control* find_id(GLUI* w, int id, int nth = 0);
template <class T>
T* find_as(GLUI* w, const char* label, int nth = 0)
{
    return dynamic_cast<T*>(find(w, label, nth));
}

// Where a user points at the control (window pixels); false when it cannot
// be seen (inside a closed rollout, or the window is closed).
bool point_of(GLUI_Control* c, int* x, int* y);
// The same point on the screen, for tools that send real X events.
bool screen_point_of(GLUI_Control* c, int* x, int* y);

// User operations.  Each returns false when the control cannot be reached.
bool click(GLUI_Control* c);
bool click_at(GLUI* w, int x, int y);
bool press_key(GLUI* w, unsigned char key, int modifiers = 0);
bool press_special(GLUI* w, int key, int modifiers = 0);
// Clicks into the field, selects its text, types `text` and, when `confirm`,
// presses Enter.
bool type_text(GLUI_Control* field, const char* text, bool confirm = true);
// Opens the list, scrolls it to the item and clicks the item.
bool choose_item(GLUI_Control* listbox, const char* text);
bool choose_item_id(GLUI_Control* listbox, int item_id);
// Clicks a spinner arrow `times` times.
bool click_arrow(GLUI_Control* spinner, bool up, int times = 1);
// Presses an arrow of the spinner and drags the mouse `pixels_up` pixels
// upwards (negative: downwards) before releasing.
bool drag_spinner(GLUI_Control* spinner, int pixels_up);
// Drags across the rotation control's ball from its centre by (dx, dy).
bool drag_rotation(GLUI_Control* rotation, int dx, int dy);
// Closes the window as the window manager does.
void wm_close(GLUI* w);

// Lays the window out, waits until GLUT has given it its size, draws it into
// the back buffer and reads it back: RGB rows from the top.
std::vector<unsigned char> screenshot(GLUI* w, int* width, int* height);
bool write_ppm(const std::string& path, const std::vector<unsigned char>& rgb, int width,
               int height);

}  // namespace glui_test

#endif

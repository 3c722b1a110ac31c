// The toolkit's test interface: a virtual user that points, clicks, drags and
// types through the same handlers the GLUT callbacks call.
#include "glui_test.h"

#include "glui_internal.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace glui_detail;

namespace glui_test {

namespace {
// Makes the control's window current and laid out; null if it is closed.
GLUI* ready(GLUI_Control* c)
{
    if (c == nullptr || c->glui_ == nullptr || c->glui_->closed_) return nullptr;
    GLUI* w = c->glui_;
    glutSetWindow(w->window_id_);
    // sync_live() may mark the layout dirty, so it has to come before layout_if_needed().
    w->sync_live();
    w->layout_if_needed();
    return w;
}

// Searches below root, parents before children, for the nth match counted from 0. An exact
// comparison goes first; if it does not reach nth, a second pass starts counting again with both
// sides trimmed.
GLUI_Control* find_from(GLUI_Control* root, const char* label, int nth)
{
    if (root == nullptr || label == nullptr) return nullptr;
    std::vector<GLUI_Control*> list;
    root->glui_->collect(root, list);
    // collect() skips the inside of closed rollouts; look there too.
    std::vector<GLUI_Control*> all;
    std::function<void(GLUI_Control*)> walk = [&](GLUI_Control* c) {
        all.push_back(c);
        for (GLUI_Control* k : c->children_) walk(k);
    };
    walk(root);
    for (int pass = 0; pass < 2; ++pass) {
        int seen = 0;
        std::string want = pass == 0 ? std::string(label) : trim(label);
        for (GLUI_Control* c : all) {
            // Root itself is passed over, so searching a panel for its own label finds something
            // inside it or nothing.
            if (c == root || c->kind() == GLUI_Control::K_COLUMN) continue;
            std::string have = pass == 0 ? c->name_ : trim(c->name_);
            // The count moves on only when the names match, because && stops earlier otherwise:
            // nth = 1 returns the second match.
            if (have == want && seen++ == nth) return c;
        }
    }
    return nullptr;
}

// Makes the window current, as GLUT does before a callback, and calls the handler directly. The
// event has been dealt with when this returns, without a pass of the main loop.
void mouse(GLUI* w, int button, int state, int x, int y)
{
    glutSetWindow(w->window_id_);
    w->handle_mouse(button, state, x, y);
}
}  // namespace

// Runs at least one pass of the main loop, even for ms = 0; a longer wait sleeps between passes
// instead of spinning.
void pump(int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        glutMainLoopEvent();
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
}

bool pump_until(const std::function<bool()>& done, int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The condition is tested before the clock, so one that already holds succeeds at once, even
    // with a timeout of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool pump_past_timers(int due_within_ms, int timeout_ms)
{
    // A timer armed now for longer falls due strictly later, and freeglut
    // runs due timers in the order they fall due, so when this one has run
    // every earlier one has. Each wait has its own number, so a wait that
    // timed out is not ended by its own late timer.
    static int armed = 0, passed = 0;
    const int mine = ++armed;
    // The lambda captures nothing, since GLUT takes a plain function pointer; the number arrives
    // as the timer's value and is kept in a static. A wait of 100 arms a timer for 110 ms, and
    // negative waits count as 0.
    glutTimerFunc(static_cast<unsigned>(due_within_ms < 0 ? 0 : due_within_ms) + 10, [](int n) { passed = n; },
                  mine);
    return pump_until([mine] { return passed == mine; }, timeout_ms);
}

GLUI* window(const char* title) { return GLUI_Master.find_glui(title); }

GLUI_Control* find(GLUI* w, const char* label, int nth)
{
    return w ? find_from(w->main_panel, label, nth) : nullptr;
}

GLUI_Control* find_in(GLUI_Control* container, const char* label, int nth)
{
    return container ? find_from(container, label, nth) : nullptr;
}

// Walks all_ instead of the tree, so controls inside closed rollouts are found as well. Several
// controls may share an id; nth picks among them from 0.
GLUI_Control* find_id(GLUI* w, int id, int nth)
{
    if (w == nullptr) return nullptr;
    int seen = 0;
    for (GLUI_Control* c : w->all_) {
        if (c == w->main_panel || c->kind() == GLUI_Control::K_COLUMN) continue;
        if (c->user_id == id && seen++ == nth) return c;
    }
    return nullptr;
}

// Gives the window point where a user would aim at the control. It fails for a closed window or a
// control that is not visible, but a disabled control still has a point, so tests can click it.
bool point_of(GLUI_Control* c, int* x, int* y)
{
    GLUI* w = ready(c);
    if (w == nullptr || !c->visible()) return false;
    int px = c->x_ + c->w_ / 2, py = c->y_ + c->h_ / 2;
    switch (c->kind()) {
    case GLUI_Control::K_CHECKBOX:
    case GLUI_Control::K_RADIOBUTTON:
        px = c->x_ + 6;
        break;
    case GLUI_Control::K_ROLLOUT:
        // Aims at the title strip, as the middle of an open rollout may lie on one of its
        // children.
        py = c->y_ + kRolloutH / 2;
        break;
    case GLUI_Control::K_EDITTEXT: {
        auto* e = static_cast<GLUI_EditText*>(c);
        px = e->box_x() + e->box_w_ / 2;
        break;
    }
    case GLUI_Control::K_SPINNER: {
        auto* s = static_cast<GLUI_Spinner*>(c);
        px = s->box_x() + s->box_w_ / 2;
        break;
    }
    case GLUI_Control::K_LISTBOX: {
        auto* l = static_cast<GLUI_Listbox*>(c);
        // Halfway between the box's left edge and the control's right edge: with x_ = 10, w_ = 200
        // and box_x() = 90 this gives 150.
        px = l->box_x() + (l->x_ + l->w_ - l->box_x()) / 2;
        break;
    }
    case GLUI_Control::K_ROTATION: {
        auto* r = static_cast<GLUI_Rotation*>(c);
        px = r->ball_x() + GLUI_Rotation::kBall / 2;
        py = r->ball_y() + GLUI_Rotation::kBall / 2;
        break;
    }
    default:
        break;
    }
    *x = px;
    *y = py;
    return true;
}

bool screen_point_of(GLUI_Control* c, int* x, int* y)
{
    int px, py;
    if (!point_of(c, &px, &py)) return false;
    GLUI* w = c->glui_;
    glutSetWindow(w->window_id_);
    *x = glutGet(GLUT_WINDOW_X) + px;
    *y = glutGet(GLUT_WINDOW_Y) + py;
    return true;
}

// The result says that the click was delivered, not that a control reacted to it. A callback run
// by the press may close the window, and then no release is sent.
bool click_at(GLUI* w, int x, int y)
{
    if (w == nullptr || w->closed_) return false;
    mouse(w, GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    if (!w->closed_) mouse(w, GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    return true;
}

bool click(GLUI_Control* c)
{
    int x, y;
    if (!point_of(c, &x, &y)) return false;
    return click_at(c->glui_, x, y);
}

// Modifiers come in as an argument because glutGetModifiers() works only inside a GLUT input
// callback.
bool press_key(GLUI* w, unsigned char key, int modifiers)
{
    if (w == nullptr || w->closed_) return false;
    glutSetWindow(w->window_id_);
    w->handle_key(key, modifiers);
    return true;
}

bool press_special(GLUI* w, int key, int modifiers)
{
    if (w == nullptr || w->closed_) return false;
    glutSetWindow(w->window_id_);
    w->handle_special(key, modifiers);
    return true;
}

// Clicks the field to give it the focus, selects its text and sends one key at a time. Without
// confirm no Enter is sent, so the text is left for a later Enter or loss of focus to commit.
bool type_text(GLUI_Control* field, const char* text, bool confirm)
{
    if (!click(field)) return false;
    GLUI* w = field->glui_;
    press_key(w, 1);  // Ctrl-A selects what is there, so typing replaces it
    // A callback may close the window in the middle of the text, so this is checked before every
    // key. A null text types nothing.
    for (const char* p = text; p && *p && !w->closed_; ++p)
        press_key(w, static_cast<unsigned char>(*p));
    if (confirm && !w->closed_) press_key(w, 13);
    return true;
}

// Opens the list with a click, scrolls until the row shows and clicks it. Success is judged by the
// value the listbox holds afterwards.
bool choose_item_id(GLUI_Control* listbox, int item_id)
{
    auto* box = dynamic_cast<GLUI_Listbox*>(listbox);
    if (box == nullptr) return false;
    int index = box->index_of(item_id);
    if (index < 0 || !click(box)) return false;
    GLUI* w = box->glui_;
    if (w->dropdown_ != box) return false;  // disabled, or nothing to show
    // Scroll with the wheel as a user would, then click the row.
    int guard = 0;
    // Button 3 scrolls up and 4 down. With 8 rows shown from 0, index 10 needs drop_first_ to
    // reach at least 3. The guard ends the loop if the wheel has no effect.
    while ((index < w->drop_first_ || index >= w->drop_first_ + w->drop_rows_) && guard++ < 1000)
        mouse(w, index < w->drop_first_ ? 3 : 4, GLUT_DOWN, w->drop_x_ + 5, w->drop_y_ + 5);
    int row = index - w->drop_first_;
    // Skips the 1 pixel border and aims at the middle of the row: row 3 lies three and a half row
    // heights below it.
    int x = w->drop_x_ + 5, y = w->drop_y_ + 1 + row * kRowH + kRowH / 2;
    click_at(w, x, y);
    return box->int_val_ == item_id;
}

bool choose_item(GLUI_Control* listbox, const char* text)
{
    auto* box = dynamic_cast<GLUI_Listbox*>(listbox);
    if (box == nullptr) return false;
    GLUI_Listbox_Item* item = box->get_item_ptr(text);
    return item != nullptr && choose_item_id(box, item->id);
}

bool click_arrow(GLUI_Control* spinner, bool up, int times)
{
    auto* s = dynamic_cast<GLUI_Spinner*>(spinner);
    if (s == nullptr || ready(s) == nullptr || !s->visible()) return false;
    // Aims 3 pixels inside the top edge for the upper arrow and 3 inside the bottom edge for the
    // lower one.
    int x = s->arrows_x() + kArrowW / 2, y = up ? s->y_ + 3 : s->y_ + s->h_ - 3;
    for (int i = 0; i < times && !s->glui_->closed_; ++i) click_at(s->glui_, x, y);
    return true;
}

bool drag_spinner(GLUI_Control* spinner, int pixels_up)
{
    auto* s = dynamic_cast<GLUI_Spinner*>(spinner);
    if (s == nullptr || ready(s) == nullptr || !s->visible()) return false;
    GLUI* w = s->glui_;
    int x = s->arrows_x() + kArrowW / 2, y = s->y_ + 3;
    mouse(w, GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    int step = pixels_up >= 0 ? 1 : -1;
    // Moves one pixel per event, ending exactly on pixels_up: for -3, d takes -1, -2 and -3. For 0
    // the start equals the end value and no motion is sent. Window y grows downwards, hence y - d.
    for (int d = step; d != pixels_up + step && !w->closed_; d += step) {
        glutSetWindow(w->window_id_);
        w->handle_motion(x, y - d);
    }
    if (!w->closed_) mouse(w, GLUT_LEFT_BUTTON, GLUT_UP, x, y - pixels_up);
    return true;
}

bool drag_rotation(GLUI_Control* rotation, int dx, int dy)
{
    int x, y;
    auto* r = dynamic_cast<GLUI_Rotation*>(rotation);
    if (r == nullptr || !point_of(r, &x, &y)) return false;
    GLUI* w = r->glui_;
    mouse(w, GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    const int n = 8;
    for (int i = 1; i <= n && !w->closed_; ++i) {
        glutSetWindow(w->window_id_);
        // Multiplying before dividing makes the eighth step land exactly on dx, dy despite integer
        // division: dx = 20 gives 2, 5, 7, 10, 12, 15, 17, 20.
        w->handle_motion(x + dx * i / n, y + dy * i / n);
    }
    if (!w->closed_) mouse(w, GLUT_LEFT_BUTTON, GLUT_UP, x + dx, y + dy);
    return true;
}

void wm_close(GLUI* w)
{
    if (w == nullptr || w->closed_) return;
    glutSetWindow(w->window_id_);
    w->handle_wm_close();
}

// Draws the window afresh and returns its pixels as RGB, top row first. For a null or closed
// window the result is empty and width and height are not written.
std::vector<unsigned char> screenshot(GLUI* w, int* width, int* height)
{
    std::vector<unsigned char> rgb;
    if (w == nullptr || w->closed_) return rgb;
    glutSetWindow(w->window_id_);
    w->sync_live();
    w->fit_window();
    if (!w->is_subwindow()) {
        // A resize takes effect in a later pass of the main loop, so this waits until GLUT and the
        // toolkit both report the content's size. After 3 seconds the picture is taken at whatever
        // size there is.
        pump_until([&] {
            glutSetWindow(w->window_id_);
            return glutGet(GLUT_WINDOW_WIDTH) == w->content_w() &&
                   glutGet(GLUT_WINDOW_HEIGHT) == w->content_h() &&
                   w->width() == w->content_w() && w->height() == w->content_h();
        }, 3000);
    }
    // The callbacks run while waiting can leave another window current.
    glutSetWindow(w->window_id_);
    int ww = w->width(), wh = w->height();
    w->render();
    glFinish();
    rgb.resize(static_cast<std::size_t>(ww) * wh * 3);
    std::vector<unsigned char> raw(rgb.size());
    // Rows are packed without padding. With the default alignment of 4, a row 5 pixels wide would
    // take 16 bytes instead of 15 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The fresh frame is still in the back buffer; after the swap its contents there are
    // undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, ww, wh, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    // OpenGL returns the bottom row first, so rows are turned over: with wh = 3, raw row 0 becomes
    // row 2.
    for (int row = 0; row < wh; ++row)
        std::copy(raw.begin() + static_cast<std::ptrdiff_t>(row) * ww * 3,
                  raw.begin() + static_cast<std::ptrdiff_t>(row + 1) * ww * 3,
                  rgb.begin() + static_cast<std::ptrdiff_t>(wh - 1 - row) * ww * 3);
    glutSwapBuffers();
    *width = ww;
    *height = wh;
    return rgb;
}

bool write_ppm(const std::string& path, const std::vector<unsigned char>& rgb, int width,
               int height)
{
    // Refuses a buffer that does not fit the stated size, which includes the empty one
    // screenshot() returns for a closed window.
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * height * 3)
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    // fclose comes first in the test so that the file is closed after a short write too. It also
    // flushes, so a full disk may show up only here.
    return std::fclose(f) == 0 && ok;
}

}  // namespace glui_test

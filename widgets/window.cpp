// Toolkit windows: creation of top-level windows and sub-window strips, the
// GLUT callbacks that drive them, keyboard focus, closing, and the master
// object that routes a graphics window's events so that its strips keep
// their place.
#include "glui_internal.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

using namespace glui_detail;

// Keeps the GLUI objects in windows_, closed ones included, until its destructor deletes them.
// Events reach a window by way of open_windows below, which holds just the open ones.
GLUI_Master_Object GLUI_Master;

namespace {
std::unordered_map<int, GLUI*> open_windows;  // GLUT window id -> open toolkit window

// Null when the current GLUT window is no toolkit window or has been closed, which is why each
// callback below tests the result.
GLUI* current() { return glui_for_window(glutGetWindow()); }

void on_display()
{
    if (GLUI* g = current()) g->handle_display();
}
void on_reshape(int w, int h)
{
    if (GLUI* g = current()) g->handle_reshape(w, h);
}
void on_mouse(int b, int s, int x, int y)
{
    if (GLUI* g = current()) g->handle_mouse(b, s, x, y);
}
void on_motion(int x, int y)
{
    if (GLUI* g = current()) g->handle_motion(x, y);
}
void on_keyboard(unsigned char k, int, int)
{
    // Read here because the modifiers are valid only during the input callback; the handlers take
    // them as an argument and can then be called from elsewhere.
    int mods = glutGetModifiers();
    if (GLUI* g = current()) g->handle_key(k, mods);
}
void on_special(int k, int, int)
{
    int mods = glutGetModifiers();
    if (GLUI* g = current()) g->handle_special(k, mods);
}
// freeglut destroys every window when the process exits; that is no user
// closing a dialog, so it must not act as its Cancel.
bool process_exiting = false;

void on_close()
{
    if (process_exiting) return;
    GLUI* g = current();
    if (g == nullptr || g->closing_) return;  // our own close(): nothing more to do
    g->handle_wm_close();
}

// Each of these calls applies to the current GLUT window, so this has to run straight after a
// window is created, while it is still current.
void register_callbacks()
{
    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutMouseFunc(on_mouse);
    glutMotionFunc(on_motion);
    glutKeyboardFunc(on_keyboard);
    glutSpecialFunc(on_special);
    glutCloseFunc(on_close);
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
}

// Callbacks the toolkit puts on a graphics window.
void gfx_reshape(int w, int h)
{
    int win = glutGetWindow();
    // The strips are placed first, so that a reshape callback asking for the viewport area gets
    // the room that is left at the new size.
    GLUI_Master.relayout_subwindows(win, w, h);
    glutSetWindow(win);
    GLUI_Master_Object::GfxCallbacks& cb = GLUI_Master.gfx(win);
    if (cb.reshape) {
        cb.reshape(w, h);
    } else {
        // Without a callback of the program's own, the viewport is set to the area between the
        // strips, doing for it what GLUT's default does for the whole window.
        int x, y, vw, vh;
        GLUI_Master.get_viewport_area(&x, &y, &vw, &vh);
        glViewport(x, y, vw, vh);
    }
}
void gfx_keyboard(unsigned char k, int x, int y)
{
    GLUI_Master_Object::GfxCallbacks& cb = GLUI_Master.gfx(glutGetWindow());
    if (cb.keyboard) cb.keyboard(k, x, y);
}
void gfx_special(int k, int x, int y)
{
    GLUI_Master_Object::GfxCallbacks& cb = GLUI_Master.gfx(glutGetWindow());
    if (cb.special) cb.special(k, x, y);
}
void gfx_mouse(int b, int s, int x, int y)
{
    GLUI_Master_Object::GfxCallbacks& cb = GLUI_Master.gfx(glutGetWindow());
    if (cb.mouse) cb.mouse(b, s, x, y);
}
void master_idle()
{
    if (GLUI_Master.idle_) GLUI_Master.idle_();
}

// One timer chain serves all windows. The flag is never cleared, because live_tick() arms its own
// successor.
bool live_timer_armed = false;
void live_tick(int)
{
    // Variables the program writes reach their controls without a GLUI idle
    // function: every tenth of a second each open window compares them.
    for (auto& entry : open_windows) {
        GLUI* g = entry.second;
        bool any = false;
        // read_live() stands on the left of || so that it runs for every control; the other way
        // round, the first change would stop the rest from being read.
        for (GLUI_Control* c : g->all_) any = c->read_live() || any;
        if (any) {
            // A new value may need more or less room, so the window is laid out again before it is
            // next used.
            g->layout_dirty_ = true;
            g->post_redisplay();
        }
    }
    // GLUT timers fire once, so each tick has to arm the next. This goes on even while no window
    // is open.
    glutTimerFunc(100, live_tick, 0);
}
}  // namespace

namespace glui_detail {
GLUI* glui_for_window(int window_id)
{
    auto it = open_windows.find(window_id);
    return it == open_windows.end() ? nullptr : it->second;
}

void arm_live_timer()
{
    // Called for every window created; a second chain would compare all the variables twice as
    // often.
    if (live_timer_armed) return;
    live_timer_armed = true;
    glutTimerFunc(100, live_tick, 0);
}
}  // namespace glui_detail

// ==================================================================== GLUI

GLUI::GLUI(const char* title, int window_id, long sub_flags, int parent_window)
    : title_(title ? title : ""), window_id_(window_id), sub_flags_(sub_flags),
      parent_window_(parent_window)
{
    // The main panel has no parent to add it to a window, so its glui_ and its place in all_ are
    // set by hand. Every other control is made below it.
    main_panel = new GLUI_Panel(nullptr, "", GLUI_PANEL_NONE);
    main_panel->glui_ = this;
    main_panel->alignment_ = GLUI_ALIGN_LEFT;
    all_.push_back(main_panel);
}

GLUI::~GLUI()
{
    // all_ is the flat list that owns the controls, main panel included. A parent must therefore
    // not delete its children as well.
    for (GLUI_Control* c : all_) delete c;
}

// ------------------------------------------------------------- add methods

GLUI_Checkbox* GLUI::add_checkbox(const char* name, int* live_var, int id, GLUI_CB callback)
{
    // A null panel stands for the main panel, which panel_or_main() puts in. The other add methods
    // without a panel argument work the same way.
    return add_checkbox_to_panel(nullptr, name, live_var, id, callback);
}
GLUI_Checkbox* GLUI::add_checkbox_to_panel(GLUI_Panel* panel, const char* name, int* live_var,
                                           int id, GLUI_CB callback)
{
    // The new control is not stored here: it gets its panel as parent and links itself in from its
    // constructor. The returned pointer is for the caller's use, not for the caller to delete.
    return new GLUI_Checkbox(panel_or_main(panel), name, live_var, id, callback);
}
GLUI_Button* GLUI::add_button(const char* name, int id, GLUI_CB callback)
{
    return add_button_to_panel(nullptr, name, id, callback);
}
GLUI_Button* GLUI::add_button_to_panel(GLUI_Panel* panel, const char* name, int id,
                                       GLUI_CB callback)
{
    return new GLUI_Button(panel_or_main(panel), name, id, callback);
}
GLUI_Separator* GLUI::add_separator() { return add_separator_to_panel(nullptr); }
GLUI_Separator* GLUI::add_separator_to_panel(GLUI_Panel* panel)
{
    return new GLUI_Separator(panel_or_main(panel));
}
GLUI_RadioGroup* GLUI::add_radiogroup(int* live_var, int id, GLUI_CB callback)
{
    return add_radiogroup_to_panel(nullptr, live_var, id, callback);
}
GLUI_RadioGroup* GLUI::add_radiogroup_to_panel(GLUI_Panel* panel, int* live_var, int id,
                                               GLUI_CB callback)
{
    return new GLUI_RadioGroup(panel_or_main(panel), live_var, id, callback);
}
GLUI_RadioButton* GLUI::add_radiobutton_to_group(GLUI_RadioGroup* group, const char* name)
{
    // A button has no id, callback or live variable of its own here; those were given to the
    // group. A null group gives a null button.
    return group ? new GLUI_RadioButton(group, name) : nullptr;
}
GLUI_Listbox* GLUI::add_listbox(const char* name, int* live_var, int id, GLUI_CB callback)
{
    return add_listbox_to_panel(nullptr, name, live_var, id, callback);
}
GLUI_Listbox* GLUI::add_listbox_to_panel(GLUI_Panel* panel, const char* name, int* live_var,
                                         int id, GLUI_CB callback)
{
    return new GLUI_Listbox(panel_or_main(panel), name, live_var, id, callback);
}
GLUI_Rotation* GLUI::add_rotation(const char* name, float* live_var, int id, GLUI_CB callback)
{
    return add_rotation_to_panel(nullptr, name, live_var, id, callback);
}
GLUI_Rotation* GLUI::add_rotation_to_panel(GLUI_Panel* panel, const char* name,
                                           float* live_var, int id, GLUI_CB callback)
{
    return new GLUI_Rotation(panel_or_main(panel), name, live_var, id, callback);
}
GLUI_Spinner* GLUI::add_spinner(const char* name, int data_type, void* live_var, int id,
                                GLUI_CB callback)
{
    return add_spinner_to_panel(nullptr, name, data_type, live_var, id, callback);
}
GLUI_Spinner* GLUI::add_spinner_to_panel(GLUI_Panel* panel, const char* name, int data_type,
                                         void* live_var, int id, GLUI_CB callback)
{
    return new GLUI_Spinner(panel_or_main(panel), name, data_type, live_var, id, callback);
}
GLUI_EditText* GLUI::add_edittext(const char* name, int data_type, void* live_var, int id,
                                  GLUI_CB callback)
{
    return add_edittext_to_panel(nullptr, name, data_type, live_var, id, callback);
}
GLUI_EditText* GLUI::add_edittext_to_panel(GLUI_Panel* panel, const char* name, int data_type,
                                           void* live_var, int id, GLUI_CB callback)
{
    return new GLUI_EditText(panel_or_main(panel), name, data_type, live_var, id, callback);
}
GLUI_EditText* GLUI::add_edittext_sized(GLUI_Panel* panel, const char* name, int data_type,
                                        char* live_text, std::size_t size, int id,
                                        GLUI_CB callback)
{
    // The field is still created, but with no live variable, so live_text is never read or
    // written.
    if (data_type != GLUI_EDITTEXT_TEXT)  // a number kept in a char array makes no sense
        return add_edittext_to_panel(panel, name, data_type, nullptr, id, callback);
    return new GLUI_EditText(panel_or_main(panel), name, live_text, size, id, callback);
}
GLUI_StaticText* GLUI::add_statictext(const char* name)
{
    return add_statictext_to_panel(nullptr, name);
}
GLUI_StaticText* GLUI::add_statictext_to_panel(GLUI_Panel* panel, const char* name)
{
    return new GLUI_StaticText(panel_or_main(panel), name);
}
GLUI_Panel* GLUI::add_panel(const char* name, int type)
{
    return add_panel_to_panel(nullptr, name, type);
}
GLUI_Panel* GLUI::add_panel_to_panel(GLUI_Panel* panel, const char* name, int type)
{
    return new GLUI_Panel(panel_or_main(panel), name, type);
}
GLUI_Rollout* GLUI::add_rollout(const char* name, int open, int type)
{
    return add_rollout_to_panel(nullptr, name, open, type);
}
GLUI_Rollout* GLUI::add_rollout_to_panel(GLUI_Panel* panel, const char* name, int open, int type)
{
    return new GLUI_Rollout(panel_or_main(panel), name, open, type);
}
void GLUI::add_column(int draw_bar) { add_column_to_panel(nullptr, draw_bar); }
void GLUI::add_column_to_panel(GLUI_Panel* panel, int draw_bar)
{
    // Nothing is returned to the caller, and the window's destructor frees the column with the
    // other controls.
    new GLUI_Column(panel_or_main(panel), draw_bar);
}

// ------------------------------------------------------------------ layout

void GLUI::layout()
{
    // Sizes are worked out first, by measure(), and positions afterwards, by place(), which needs
    // the final width. content_w_ and content_h_ are what the controls need with margins, never
    // below 20 by 12.
    main_panel->measure();
    content_w_ = std::max(20, main_panel->w_ + 2 * kWindowMargin);
    content_h_ = std::max(12, main_panel->h_ + 2 * kWindowMargin);
    int inner_w = main_panel->w_;
    // A top or bottom strip spans its parent, so its panel is stretched to the window's width less
    // the margins. content_w_ keeps the unstretched width.
    if (is_subwindow() && (sub_flags_ & (GLUI_SUBWINDOW_TOP | GLUI_SUBWINDOW_BOTTOM)))
        inner_w = std::max(inner_w, win_w_ - 2 * kWindowMargin);
    main_panel->w_ = inner_w;
    main_panel->place(kWindowMargin, kWindowMargin, inner_w);
    layout_dirty_ = false;
}

void GLUI::layout_if_needed()
{
    if (layout_dirty_) layout();
}

// Lays out again and brings the window to the size of its content. A top-level window asks GLUT
// for a new size; a strip has all strips of its parent placed anew, as its neighbours may have to
// move.
void GLUI::fit_window()
{
    if (closed_) return;
    // Taken before layout() overwrites them, to tell whether the strip has changed size.
    int old_h = content_h_, old_w = content_w_;
    layout();
    if (is_subwindow()) {
        // Without this test every display of a strip would relayout and post another redisplay,
        // and drawing would never come to rest.
        if (content_h_ != old_h || content_w_ != old_w) {
            CurrentWindow keep;
            GLUI_Master.relayout_subwindows(parent_window_);
            // The drawing area of the parent changed: tell its owner.
            glutSetWindow(parent_window_);
            GLUI_Master_Object::GfxCallbacks& cb = GLUI_Master.gfx(parent_window_);
            // The callback gets the parent's full size, which has not changed; the owner can ask
            // get_viewport_area() for what is left between the strips.
            if (cb.reshape) cb.reshape(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
        }
        return;
    }
    // An open dropdown list may reach below the last control, and the window grows to hold it for
    // that time.
    int want_h = std::max(content_h_, drop_need_h_);
    // Compares with the size last asked for, not the size the window has. If the window manager
    // refuses or alters the size, the request is not repeated at every display.
    if (content_w_ != req_w_ || want_h != req_h_) {
        CurrentWindow keep;
        glutSetWindow(window_id_);
        glutReshapeWindow(content_w_, want_h);
        req_w_ = content_w_;
        req_h_ = want_h;
    }
}

void GLUI::render()
{
    begin_frame(win_w_, win_h_);
    if (is_subwindow()) {
        // A strip is set off from the drawing above (or below) it.
        if (sub_flags_ & GLUI_SUBWINDOW_BOTTOM) etched_hline(0, 0, win_w_);
        else if (sub_flags_ & GLUI_SUBWINDOW_TOP) etched_hline(0, win_h_ - 2, win_w_);
    }
    main_panel->draw();
    // Drawn last, so that an open list covers the controls beneath it.
    dropdown_draw(this);
}

void GLUI::handle_display()
{
    if (closed_) return;
    // The order matters: new values can change the layout, the layout decides the window size, and
    // drawing uses all of these.
    sync_live();
    fit_window();
    render();
    glutSwapBuffers();
}

void GLUI::handle_reshape(int w, int h)
{
    win_w_ = w;
    win_h_ = h;
    // The layout of a top or bottom strip depends on the window's width, while that of a top-level
    // window depends on its controls alone.
    if (is_subwindow()) layout_dirty_ = true;
    post_redisplay();
}

// ------------------------------------------------------------------- input

void GLUI::collect(GLUI_Control* c, std::vector<GLUI_Control*>& out)
{
    out.push_back(c);
    // A closed rollout is listed itself but its children are not, which keeps clicks and the Tab
    // key away from them.
    if (c->kind() == GLUI_Control::K_ROLLOUT && !static_cast<GLUI_Rollout*>(c)->open_) return;
    for (GLUI_Control* k : c->children_) collect(k, out);
}

GLUI_Control* GLUI::control_at(int x, int y)
{
    std::vector<GLUI_Control*> list;
    collect(main_panel, list);
    // The last hit in drawing order is the innermost.
    GLUI_Control* found = nullptr;
    for (GLUI_Control* c : list) {
        if (c == main_panel || c->kind() == GLUI_Control::K_COLUMN) continue;
        // Plain panels and radio groups only hold other controls. Leaving them out makes a click
        // on their background count as a click on nothing. Rollouts stay in, since they can be
        // clicked.
        if ((c->kind() == GLUI_Control::K_PANEL || c->kind() == GLUI_Control::K_RADIOGROUP))
            continue;
        if (c->hit(x, y)) found = c;
    }
    return found;
}

// An open dropdown takes every event; otherwise the wheel goes to the control under the pointer,
// and the left button presses a control that then stays captured until the release.
void GLUI::handle_mouse(int button, int state, int x, int y)
{
    if (closed_) return;
    // Hit tests use the stored positions, so values and layout must be up to date before the
    // pointer is looked up.
    sync_live();
    layout_if_needed();
    if (dropdown_) {
        dropdown_mouse(this, button, state, x, y);
        // The press that opened the list captured the listbox, and its release ends up here. Left
        // set, the capture would send later motion to the listbox once the list has closed.
        if (state == GLUT_UP) captured_ = nullptr;
        return;
    }
    if (button == 3 || button == 4) {  // the wheel
        // freeglut reports one notch of the wheel as a press and a release; using the press alone
        // gives one step per notch.
        if (state != GLUT_DOWN) return;
        GLUI_Control* c = control_at(x, y);
        if (c && c->enabled() && c->visible()) c->wheel(button == 3 ? 1 : -1);
        return;
    }
    if (button != GLUT_LEFT_BUTTON) return;
    if (state == GLUT_DOWN) {
        GLUI_Control* c = control_at(x, y);
        if (c == nullptr || !c->enabled()) {
            // A click on empty space or a disabled control takes the focus away, which commits a
            // half-typed edit text.
            set_focus(nullptr, false);
            return;
        }
        if (c->focusable()) set_focus(c, false);
        if (closed_) return;  // committing the old focus may have closed us
        // From here on, drags and the release go to this control even when the pointer has left
        // it.
        captured_ = c;
        c->mouse_down(x, y);
    } else if (captured_) {
        GLUI_Control* c = captured_;
        // Cleared before mouse_up(), whose callback may close the window or send further events,
        // so that the control is not still captured then. The hit test tells the control whether
        // the release fell on it.
        captured_ = nullptr;
        c->mouse_up(x, y, c->hit(x, y));
    }
}

void GLUI::handle_motion(int x, int y)
{
    if (closed_) return;
    if (dropdown_) {
        dropdown_motion(this, x, y);
        return;
    }
    if (captured_) captured_->mouse_drag(x, y);
}

void GLUI::handle_key(unsigned char k, int modifiers)
{
    if (closed_) return;
    sync_live();
    layout_if_needed();
    if (dropdown_) {
        dropdown_key(this, k);
        return;
    }
    // Tab (9) moves the focus and is never passed to a control; with Shift it goes backwards.
    if (k == 9) {
        focus_next((modifiers & GLUT_ACTIVE_SHIFT) != 0);
        return;
    }
    // The program may have disabled or hidden the control since it got the focus, in which case
    // the key is dropped.
    if (focus_ && focus_->enabled() && focus_->visible()) focus_->key(k, modifiers);
}

void GLUI::handle_special(int k, int modifiers)
{
    if (closed_) return;
    sync_live();
    layout_if_needed();
    if (dropdown_) {
        dropdown_special(this, k);
        return;
    }
    if (focus_ && focus_->enabled() && focus_->visible()) focus_->special(k, modifiers);
}

void GLUI::set_focus(GLUI_Control* c, bool by_tab)
{
    if (c == focus_) return;
    GLUI_Control* old = focus_;
    // The focus moves before the old control is told, so a callback run by its commit already sees
    // the new state and can change it again.
    focus_ = c;
    if (old) old->focus_lost();  // an edit text commits here
    if (closed_) return;
    // The commit may have moved the focus elsewhere; then c is no longer focused and must not be
    // told that it is.
    if (c && focus_ == c) c->focus_gained(by_tab);
    post_redisplay();
}

// Gathers the controls that can take the focus right now, finds the present one among them and
// moves one place, wrapping at the ends. The list is built anew each time, so changes in enabling
// or rollouts count at once.
void GLUI::focus_next(bool backwards)
{
    std::vector<GLUI_Control*> list, stops;
    collect(main_panel, list);
    for (GLUI_Control* c : list) {
        if (!c->focusable() || !c->enabled() || !c->visible()) continue;
        if (c->kind() == GLUI_Control::K_RADIOBUTTON) {
            // One stop per radio group: its chosen button (or the first).
            auto* b = static_cast<GLUI_RadioButton*>(c);
            GLUI_RadioGroup* g = b->group();
            int chosen = g->int_val_;
            bool valid = chosen >= 0 && chosen < g->button_count();
            // In a group of three with 2 chosen, the button with index 2 is the stop; with -1
            // chosen, the button with index 0 is.
            if (valid ? b->index_ != chosen : b->index_ != 0) continue;
        }
        stops.push_back(c);
    }
    if (stops.empty()) return;
    int at = -1;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        GLUI_Control* s = stops[i];
        // The focused radio button need not be its group's stop, so any button with the same
        // parent marks the position. Otherwise Tab would start over from the first stop.
        if (s == focus_ ||
            (focus_ && focus_->kind() == GLUI_Control::K_RADIOBUTTON &&
             s->kind() == GLUI_Control::K_RADIOBUTTON && s->parent_ == focus_->parent_))
            at = static_cast<int>(i);
    }
    int n = static_cast<int>(stops.size());
    // Adding n - 1 steps back without going negative: with 4 stops, going back from 0 gives 3.
    // Without a present stop, it starts at the first, or at the last when going backwards.
    int next = (at < 0) ? (backwards ? n - 1 : 0) : (at + (backwards ? n - 1 : 1)) % n;
    set_focus(stops[static_cast<std::size_t>(next)], true);
}

// ------------------------------------------------------- windows and close

void GLUI::post_redisplay()
{
    if (!closed_ && window_id_ > 0) glutPostWindowRedisplay(window_id_);
}

void GLUI::post_update_main_gfx()
{
    if (main_gfx_window_ > 0) glutPostWindowRedisplay(main_gfx_window_);
}

// Does for one window what live_tick() does for all open ones. The handlers call it before acting,
// so they do not work on values up to a tenth of a second old.
void GLUI::sync_live()
{
    bool any = false;
    for (GLUI_Control* c : all_) any = c->read_live() || any;
    if (any) {
        layout_dirty_ = true;
        post_redisplay();
    }
}

// Detaches the window from events and destroys its GLUT window, but not this object. The object
// and its controls stay alive in the master, so a control's callback may close the window it is
// running in.
void GLUI::close()
{
    if (closed_) return;
    // Set first, so that a nested close() or a late event returns at once, and the relayout below
    // passes over this strip.
    closed_ = true;
    focus_ = captured_ = nullptr;
    dropdown_ = nullptr;
    open_windows.erase(window_id_);
    // During a close by the window manager freeglut is already destroying the window, so it is not
    // destroyed again here.
    if (!in_wm_close_) {
        closing_ = true;
        glutDestroyWindow(window_id_);  // freeglut destroys it on its next pass
    }
    if (is_subwindow()) {  // the strips left take up the room
        CurrentWindow keep;
        GLUI_Master.relayout_subwindows(parent_window_);
    }
}

void GLUI::hide()
{
    if (closed_ || hidden_) return;
    CurrentWindow keep;
    glutSetWindow(window_id_);
    glutHideWindow();
    hidden_ = true;
}

void GLUI::show()
{
    if (closed_) return;
    CurrentWindow keep;
    glutSetWindow(window_id_);
    glutShowWindow();
    hidden_ = false;
    post_redisplay();
}

void GLUI::handle_wm_close()
{
    if (closed_) return;
    // Tells close(), perhaps called from the hook or a button's callback, that the GLUT window is
    // going away by itself.
    in_wm_close_ = true;
    if (close_cb_) {
        close_cb_(close_id_);
    } else {
        // The window manager's close counts as the window's Cancel (or its
        // Close, or its OK when it has neither).
        GLUI_Button* chosen = nullptr;
        // The labels form the outer loop, so an enabled Cancel wins over an OK that was added
        // earlier. Names are compared without surrounding blanks.
        for (const char* label : {"Cancel", "Close", "OK"}) {
            for (GLUI_Control* c : all_) {
                if (c->kind() == GLUI_Control::K_BUTTON && trim(c->name_) == label &&
                    c->enabled()) {
                    chosen = static_cast<GLUI_Button*>(c);
                    break;
                }
            }
            if (chosen) break;
        }
        if (chosen) chosen->press();
    }
    // freeglut destroys the window whatever the hook did.
    if (!closed_) close();
    // Cleared last, because close() reads it.
    in_wm_close_ = false;
}

// =========================================================== master object

GLUI_Master_Object::~GLUI_Master_Object()
{
    // Closed windows are still in the list, so they are freed here along with the open ones.
    for (GLUI* g : windows_) delete g;
    windows_.clear();
}

void GLUI_Master_Object::init_glut_options()
{
    // Called on each route into the toolkit that needs it; the flag keeps the exit handler from
    // being registered more than once.
    if (options_set_) return;
    options_set_ = true;
    // Registered after glutInit, so it runs before freeglut's own exit handler.
    std::atexit([] { process_exiting = true; });
    // Closing one window must not end the program.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
}

GLUI* GLUI_Master_Object::create_glui(const char* name, long, int x, int y)
{
    init_glut_options();
    CurrentWindow keep;
    // The initial mode, position and size are global to GLUT. They are saved here and put back
    // below, so that windows the program creates later are not affected.
    int mode = glutGet(GLUT_INIT_DISPLAY_MODE);
    int ix = glutGet(GLUT_INIT_WINDOW_X), iy = glutGet(GLUT_INIT_WINDOW_Y);
    int iw = glutGet(GLUT_INIT_WINDOW_WIDTH), ih = glutGet(GLUT_INIT_WINDOW_HEIGHT);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowPosition(x, y);
    // A provisional size; fit_window() asks for the real one, once the controls have been added.
    glutInitWindowSize(100, 100);
    int id = glutCreateWindow(name ? name : "");
    register_callbacks();
    glutInitDisplayMode(static_cast<unsigned>(mode));
    glutInitWindowPosition(ix, iy);
    glutInitWindowSize(iw, ih);

    GLUI* g = new GLUI(name, id, 0, 0);
    g->win_w_ = g->win_h_ = 100;
    windows_.push_back(g);
    open_windows[id] = g;
    arm_live_timer();
    return g;
}

GLUI* GLUI_Master_Object::create_glui_subwindow(int parent_window, long flags)
{
    init_glut_options();
    long side = flags & (GLUI_SUBWINDOW_TOP | GLUI_SUBWINDOW_BOTTOM | GLUI_SUBWINDOW_LEFT |
                         GLUI_SUBWINDOW_RIGHT);
    // Other flag bits have been masked off by now; with no side given, the strip goes to the
    // bottom.
    if (side == 0) side = GLUI_SUBWINDOW_BOTTOM;
    CurrentWindow keep;
    glutSetWindow(parent_window);
    // GLUT keeps the old current window when the id is unknown, so the comparison shows whether
    // the parent exists.
    if (glutGetWindow() != parent_window) return nullptr;
    int pw = std::max(1, glutGet(GLUT_WINDOW_WIDTH)), ph = std::max(1, glutGet(GLUT_WINDOW_HEIGHT));
    int mode = glutGet(GLUT_INIT_DISPLAY_MODE);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    // A provisional 12 pixel strip at the lower edge: y = 468 for a parent 480 high.
    // relayout_subwindows() below gives it its real place.
    int id = glutCreateSubWindow(parent_window, 0, std::max(0, ph - 12), pw, 12);
    register_callbacks();
    glutInitDisplayMode(static_cast<unsigned>(mode));

    GLUI* g = new GLUI("", id, side, parent_window);
    g->win_w_ = pw;
    g->win_h_ = 12;
    // Has to be in the list before relayout_subwindows(), which finds the strips there. The order
    // of this list also decides which strip takes its room first.
    windows_.push_back(g);
    open_windows[id] = g;
    relayout_subwindows(parent_window);
    arm_live_timer();
    return g;
}

// Finds the window's record or adds one without callbacks, so the caller always gets a record and
// needs to test just the function pointers in it.
GLUI_Master_Object::GfxCallbacks& GLUI_Master_Object::gfx(int window_id)
{
    for (GfxCallbacks& c : gfx_)
        if (c.window == window_id) return c;
    gfx_.push_back(GfxCallbacks());
    gfx_.back().window = window_id;
    return gfx_.back();
}

// Places the open strips in order of creation, each taking its room from what the earlier ones
// left. A negative pw or ph means that GLUT is asked for the parent's size.
void GLUI_Master_Object::relayout_subwindows(int parent_window, int pw, int ph)
{
    CurrentWindow keep;
    glutSetWindow(parent_window);
    if (glutGetWindow() != parent_window) return;
    if (pw < 0) pw = glutGet(GLUT_WINDOW_WIDTH);
    if (ph < 0) ph = glutGet(GLUT_WINDOW_HEIGHT);
    int top = 0, bottom = 0, left = 0, right = 0;
    for (GLUI* g : windows_) {
        if (g->closed_ || !g->is_subwindow() || g->parent_window_ != parent_window) continue;
        int x, y, w, h;
        if (g->sub_flags_ & (GLUI_SUBWINDOW_TOP | GLUI_SUBWINDOW_BOTTOM)) {
            // In a 640 by 480 parent with a left strip 100 wide, a bottom strip made later and 30
            // high gets x = 100, y = 450 and width 540. The width must be set before layout(),
            // which stretches the panel to it.
            g->win_w_ = std::max(1, pw - left - right);
            g->layout();
            w = g->win_w_;
            h = g->content_h_;
            x = left;
            if (g->sub_flags_ & GLUI_SUBWINDOW_TOP) { y = top; top += h; }
            else { y = ph - bottom - h; bottom += h; }
        } else {
            g->win_h_ = std::max(1, ph - top - bottom);
            g->layout();
            w = g->content_w_;
            h = g->win_h_;
            y = top;
            if (g->sub_flags_ & GLUI_SUBWINDOW_LEFT) { x = left; left += w; }
            else { x = pw - right - w; right += w; }
        }
        g->sub_x_ = x;
        g->sub_y_ = y;
        g->win_w_ = w;
        g->win_h_ = h;
        glutSetWindow(g->window_id_);
        glutPositionWindow(x, y);
        // GLUT does not accept a window size below 1.
        glutReshapeWindow(std::max(1, w), std::max(1, h));
        g->layout();
        g->post_redisplay();
        // The calls above made the strip current; the parent is made current again before the next
        // strip.
        glutSetWindow(parent_window);
    }
}

void GLUI_Master_Object::get_viewport_area(int* x, int* y, int* w, int* h)
{
    int win = glutGetWindow();
    int pw = glutGet(GLUT_WINDOW_WIDTH), ph = glutGet(GLUT_WINDOW_HEIGHT);
    int top = 0, bottom = 0, left = 0, right = 0;
    for (GLUI* g : windows_) {
        if (g->closed_ || !g->is_subwindow() || g->parent_window_ != win) continue;
        // The sums below use the content sizes, which are out of date while the layout is dirty.
        if (g->layout_dirty_) g->layout();
        if (g->sub_flags_ & GLUI_SUBWINDOW_TOP) top += g->content_h_;
        else if (g->sub_flags_ & GLUI_SUBWINDOW_BOTTOM) bottom += g->content_h_;
        else if (g->sub_flags_ & GLUI_SUBWINDOW_LEFT) left += g->content_w_;
        else right += g->content_w_;
    }
    if (x) *x = left;
    // OpenGL counts y from the bottom edge, so the viewport starts above the bottom strips. With
    // 30 pixels of bottom strip and 20 of top strip in a height of 480, y is 30 and h is 430.
    if (y) *y = bottom;
    if (w) *w = std::max(0, pw - left - right);
    if (h) *h = std::max(0, ph - top - bottom);
}

void GLUI_Master_Object::auto_set_viewport()
{
    int x, y, w, h;
    get_viewport_area(&x, &y, &w, &h);
    glViewport(x, y, w, h);
}

void GLUI_Master_Object::set_glutReshapeFunc(void (*f)(int, int))
{
    init_glut_options();
    gfx(glutGetWindow()).reshape = f;
    // Installed even when f is null, unlike the keyboard, special and mouse handlers below,
    // because the strips must follow the window's size in any case.
    glutReshapeFunc(gfx_reshape);
}

void GLUI_Master_Object::set_glutKeyboardFunc(void (*f)(unsigned char, int, int))
{
    init_glut_options();
    gfx(glutGetWindow()).keyboard = f;
    // Applies to the current window, whose record was just updated. A null f takes the GLUT
    // handler off again.
    glutKeyboardFunc(f ? gfx_keyboard : nullptr);
}

void GLUI_Master_Object::set_glutSpecialFunc(void (*f)(int, int, int))
{
    init_glut_options();
    gfx(glutGetWindow()).special = f;
    glutSpecialFunc(f ? gfx_special : nullptr);
}

void GLUI_Master_Object::set_glutMouseFunc(void (*f)(int, int, int, int))
{
    init_glut_options();
    gfx(glutGetWindow()).mouse = f;
    glutMouseFunc(f ? gfx_mouse : nullptr);
}

void GLUI_Master_Object::set_glutIdleFunc(void (*f)(void))
{
    // GLUT has one idle function for the whole program, so this is kept in the master and not in a
    // window's record.
    idle_ = f;
    glutIdleFunc(f ? master_idle : nullptr);
}

void GLUI_Master_Object::sync_live_all()
{
    for (GLUI* g : windows_)
        if (!g->closed_) g->sync_live();
}

void GLUI_Master_Object::close_all()
{
    // The loop runs over a copy, so it does not depend on windows_ staying the same while windows
    // close.
    std::vector<GLUI*> copy = windows_;
    for (GLUI* g : copy)
        if (!g->closed_) g->close();
}

void GLUI_Master_Object::reshape() { relayout_subwindows(glutGetWindow()); }

GLUI* GLUI_Master_Object::find_glui(const char* title) const
{
    if (title == nullptr) return nullptr;
    // Searches from the newest window back. When a title is used again, the latest open window is
    // found, and closed ones still in the list are passed over.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (!(*it)->closed_ && (*it)->title_ == title) return *it;
    return nullptr;
}

GLUI* GLUI_Master_Object::glui_of_window(int window_id) const
{
    return glui_for_window(window_id);
}

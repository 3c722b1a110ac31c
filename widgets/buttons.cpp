// Push buttons, check boxes and radio buttons.
#include "glui_internal.h"

#include <algorithm>
#include <cmath>

using namespace glui_detail;

// ============================================================= GLUI_Button

GLUI_Button::GLUI_Button(GLUI_Panel* parent, const char* name, int id, GLUI_CB callback)
{
    // A std::string can't be built from a null pointer, so a null name becomes an empty label.
    name_ = name ? name : "";
    user_id = id;
    callback_ = callback;
    alignment_ = GLUI_ALIGN_LEFT;
    if (parent) parent->add_child(this);
}

// A width set by the program replaces the default, but the label with 16 spare pixels is the lower
// bound: a set width of 40 with a label of 50 gives 66.
void GLUI_Button::measure()
{
    int want = set_w_ > 0 ? set_w_ : kButtonW;
    w_ = std::max(want, text_width(name_.c_str()) + 16);
    h_ = std::max(set_h_, kButtonH);
}

void GLUI_Button::draw()
{
    const bool on = enabled();
    // Drawn sunken only while the pointer is over the button, so the user sees whether letting go
    // will fire it.
    const bool down = pressed_ && armed_;
    if (down) {
        fill(x_, y_, w_, h_, kFace);
        hline(x_, y_, w_, kDark);
        vline(x_, y_, h_, kDark);
        hline(x_ + 1, y_ + 1, w_ - 2, kShadow);
        vline(x_ + 1, y_ + 1, h_ - 2, kShadow);
        hline(x_, y_ + h_ - 1, w_, kLight);
        vline(x_ + w_ - 1, y_, h_, kLight);
    } else {
        raised_box(x_, y_, w_, h_);
    }
    int tw = text_width(name_.c_str());
    int d = down ? 1 : 0;
    // The y given to text is the baseline, not the top: in a button 20 high it lies 14 pixels
    // down. When pressed, the label moves one pixel right and down with the face.
    text(x_ + (w_ - tw) / 2 + d, y_ + (h_ + 9) / 2 + d, name_.c_str(), on);
    if (has_focus()) focus_rect(x_ + 4, y_ + 4, w_ - 8, h_ - 8);
}

// pressed_ says that the press began here, armed_ that the pointer is still over the button. Both
// must hold at release.
void GLUI_Button::mouse_down(int, int)
{
    pressed_ = armed_ = true;
    changed();
}

void GLUI_Button::mouse_drag(int x, int y)
{
    bool in = hit(x, y);
    // Redraws on crossing the edge, not on each motion. Coming back over the button arms it again.
    if (in != armed_) {
        armed_ = in;
        changed();
    }
}

void GLUI_Button::mouse_up(int, int, bool inside)
{
    // Decided before the flags are cleared on the next line.
    bool fire = pressed_ && armed_ && inside;
    pressed_ = armed_ = false;
    changed();
    // Comes last because the callback may close the dialog that holds this button.
    if (fire) press();
}

// Space and Enter (13) press at once, without the sunken look. The key counts as handled even when
// the button is disabled.
bool GLUI_Button::key(unsigned char k, int)
{
    if (k == ' ' || k == 13) {
        press();
        return true;
    }
    return false;
}

// Shared end of the mouse and key paths, so the check for a disabled button stands here once.
void GLUI_Button::press()
{
    if (!enabled()) return;
    user_changed();
}

// =========================================================== GLUI_Checkbox

GLUI_Checkbox::GLUI_Checkbox(GLUI_Panel* parent, const char* name, int* live_var, int id,
                             GLUI_CB callback)
{
    bind_int_control(name, live_var, id, callback);
    if (parent) parent->add_child(this);
}

void GLUI_Checkbox::measure()
{
    // The box, a gap of 6, the label, and 2 more pixels for the right end of the focus rectangle,
    // which draw puts 2 pixels beyond the text.
    w_ = std::max(set_w_, kCheckBox + 6 + text_width(name_.c_str()) + 2);
    h_ = std::max(set_h_, kCheckH);
}

void GLUI_Checkbox::draw()
{
    const bool on = enabled();
    int by = y_ + (h_ - kCheckBox) / 2;
    sunken_box(x_, by, kCheckBox, kCheckBox, (on && !pressed_) ? kWhite : kFace);
    if (int_val_) {
        // A check mark of three-pixel-thick strokes.
        Color c = on ? kBlack : kShadow;
        int x0 = x_ + 3, y0 = by + 5;
        // The columns start at y0, y0 + 1 and y0 + 2; the next loop climbs from y0 + 1 to y0 - 2,
        // which makes the short and the long stroke.
        for (int i = 0; i < 3; ++i) vline(x0 + i, y0 + i, 3, c);
        for (int i = 0; i < 4; ++i) vline(x0 + 3 + i, y0 + 1 - i, 3, c);
    }
    int tx = x_ + kCheckBox + 6;
    text(tx, y_ + (h_ + 9) / 2, name_.c_str(), on);
    if (has_focus()) focus_rect(tx - 2, y_, text_width(name_.c_str()) + 4, h_);
}

void GLUI_Checkbox::mouse_down(int, int)
{
    pressed_ = true;
    changed();
}

void GLUI_Checkbox::mouse_up(int, int, bool inside)
{
    pressed_ = false;
    changed();
    // A release outside the box leaves the value alone, so a press can be taken back by moving
    // away.
    if (inside) toggle_by_user();
}

bool GLUI_Checkbox::key(unsigned char k, int)
{
    if (k == ' ') {
        toggle_by_user();
        return true;
    }
    return false;
}

void GLUI_Checkbox::toggle_by_user()
{
    if (!enabled()) return;
    // Whatever is not zero counts as checked: a bound variable holding 7 goes to 0 at the first
    // toggle and to 1 at the next.
    int_val_ = int_val_ ? 0 : 1;
    float_val_ = static_cast<float>(int_val_);
    user_changed();
}

// ======================================================== GLUI_RadioButton

GLUI_RadioButton::GLUI_RadioButton(GLUI_RadioGroup* group, const char* name)
{
    name_ = name ? name : "";
    alignment_ = GLUI_ALIGN_LEFT;
    if (group) {
        // Taken before the button joins the group, so the count so far is its index and the first
        // button gets 0.
        index_ = group->button_count();
        group->add_child(this);
    }
}

void GLUI_RadioButton::measure()
{
    w_ = std::max(set_w_, kCheckBox + 6 + text_width(name_.c_str()) + 2);
    h_ = std::max(set_h_, kCheckH);
}

void GLUI_RadioButton::draw()
{
    const bool on = enabled();
    // The choice is kept in the group's value alone. The buttons hold no flag of their own that
    // could disagree with it.
    const bool chosen = group() && group()->int_val_ == index_;
    // A sunken round well, set pixel by pixel so the ring is even: dark on
    // the upper left, light on the lower right, with a dot when chosen.
    const int bx = x_, by = y_ + (h_ - kCheckBox) / 2;
    const Color inside = (on && !pressed_) ? kWhite : kFace;
    for (int py = 0; py < kCheckBox; ++py) {
        for (int px = 0; px < kCheckBox; ++px) {
            // Distance from the centre pixel (6, 6). Pixel (6, 2) is 4 away and belongs to the
            // well, (6, 0) is 6 away and to the outer ring, and the corner (0, 0) is about 8.5
            // away and keeps the background.
            double dx = px - 6.0, dy = py - 6.0, d = std::sqrt(dx * dx + dy * dy);
            bool upper_left = dx + dy < 0.0;
            Color c;
            if (chosen && d <= 2.3) c = on ? kBlack : kShadow;
            else if (d <= 4.6) c = inside;
            else if (d <= 5.6) c = upper_left ? kDark : kMidLight;
            else if (d <= 6.6) c = upper_left ? kShadow : kLight;
            else continue;
            fill(bx + px, by + py, 1, 1, c);
        }
    }
    int tx = x_ + kCheckBox + 6;
    text(tx, y_ + (h_ + 9) / 2, name_.c_str(), on);
    if (has_focus()) focus_rect(tx - 2, y_, text_width(name_.c_str()) + 4, h_);
}

void GLUI_RadioButton::mouse_down(int, int)
{
    pressed_ = true;
    changed();
}

void GLUI_RadioButton::mouse_up(int, int, bool inside)
{
    pressed_ = false;
    changed();
    if (inside && group()) group()->select_by_user(index_);
}

bool GLUI_RadioButton::key(unsigned char k, int)
{
    if (k == ' ' && group()) {
        group()->select_by_user(index_);
        return true;
    }
    return false;
}

bool GLUI_RadioButton::special(int k, int)
{
    GLUI_RadioGroup* g = group();
    if (g == nullptr) return false;
    int n = g->button_count();
    int to = index_;
    if (k == GLUT_KEY_UP || k == GLUT_KEY_LEFT) to = index_ - 1;
    else if (k == GLUT_KEY_DOWN || k == GLUT_KEY_RIGHT) to = index_ + 1;
    else return false;
    // No wrapping at the ends: Down on the last of three buttons gives 3 and changes nothing, but
    // the key still counts as handled.
    if (to < 0 || to >= n) return true;
    GLUI_RadioButton* b = g->button(to);
    // The focus moves along with the choice, so the next arrow key starts from the new button.
    if (b && glui_) glui_->set_focus(b, false);
    g->select_by_user(to);
    return true;
}

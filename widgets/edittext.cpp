// Edit texts (text, integer and float) and spinners, which edit their number
// through the same field.  Numbers are limited (clamped or wrapped) every
// time they are stored, whoever stores them: the user, the program, the live
// variable or a change of the limits.
#include "glui_internal.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace glui_detail;

namespace {
// Bytes of a text live variable given as a bare pointer: a GLUI_String.
constexpr std::size_t kDefaultTextSize = GLUI_String::SIZE;

bool is_number_type(int t) { return t == GLUI_EDITTEXT_INT || t == GLUI_EDITTEXT_FLOAT; }
}  // namespace

// =========================================================== GLUI_EditText

GLUI_EditText::GLUI_EditText(GLUI_Panel* parent, const char* name, int data_type,
                             void* live_var, int id, GLUI_CB callback)
{
    name_ = name ? name : "";
    // A type that is not one of the two number types makes a text field.
    data_type_ = is_number_type(data_type) ? data_type : GLUI_EDITTEXT_TEXT;
    user_id = id;
    callback_ = callback;
    alignment_ = GLUI_ALIGN_LEFT;
    if (live_var) {
        live_ = live_var;
        if (data_type_ == GLUI_EDITTEXT_INT) {
            live_type_ = GLUI_LIVE_INT;
            int_val_ = last_live_int_ = *static_cast<int*>(live_var);
            float_val_ = static_cast<float>(int_val_);
        } else if (data_type_ == GLUI_EDITTEXT_FLOAT) {
            live_type_ = GLUI_LIVE_FLOAT;
            float_val_ = last_live_float_ = *static_cast<float*>(live_var);
            // Turns a NaN or infinity into a finite number. The line below remembers that number
            // and not the variable's content, so the next read_live sees a difference and writes
            // the finite value back.
            set_number(float_val_);
            last_live_float_ = float_val_;
        } else {
            live_type_ = GLUI_LIVE_TEXT;
            live_size_ = kDefaultTextSize;
            const char* p = static_cast<const char*>(live_var);
            // Looks at no more than live_size_ - 1 bytes, so a buffer without a terminating zero
            // is not read beyond its end.
            text_.assign(p, strnlen(p, live_size_ - 1));
            last_live_text_ = text_;
        }
    }
    if (is_number_type(data_type_)) format_value();
    caret_ = anchor_ = text_.size();
    // Joins the parent last, when value, text and caret already agree.
    if (parent) parent->add_child(this);
}

GLUI_EditText::GLUI_EditText(GLUI_Panel* parent, const char* name, char* live_text,
                             std::size_t size, int id, GLUI_CB callback)
    : GLUI_EditText(parent, name, GLUI_EDITTEXT_TEXT, nullptr, id, callback)
{
    // The constructor above got a null variable, as it would have assumed the size of a
    // GLUI_String. The buffer is bound here with the size the caller gave; a size of 0 leaves the
    // field unbound.
    if (live_text && size > 0) {
        live_ = live_text;
        live_type_ = GLUI_LIVE_TEXT;
        live_size_ = size;
        text_.assign(live_text, strnlen(live_text, size - 1));
        last_live_text_ = text_;
        caret_ = anchor_ = text_.size();
    }
}

double GLUI_EditText::limit(double v) const
{
    // NaN compares false with everything and would slip through the tests below, so it is replaced
    // first.
    if (std::isnan(v)) v = (limit_type_ != GLUI_LIMIT_NONE) ? low_ : 0.0;
    if (limit_type_ == GLUI_LIMIT_CLAMP) {
        v = std::max(low_, std::min(high_, v));
    } else if (limit_type_ == GLUI_LIMIT_WRAP) {
        // Both ends belong to an integer range, hence the 1: 0 to 9 has ten values, so 10 wraps to
        // 0. A float range of 0 to 360 has length 360, so 370 wraps to 10.
        double range = high_ - low_ + (data_type_ == GLUI_EDITTEXT_INT ? 1.0 : 0.0);
        // An empty range can't be a divisor, and fmod of an infinity is NaN; both cases give the
        // low limit.
        if (!(range > 0.0) || std::isinf(v)) {
            v = low_;
        } else if (v < low_ || v > high_) {
            v = low_ + std::fmod(v - low_, range);
            // fmod keeps the sign of its first operand: in 0 to 9, -1 stays -1 and becomes 9 by
            // adding the range of 10.
            if (v < low_) v += range;
            if (v > high_) v = low_;
        }
    }
    return v;
}

// Common way for numbers into the field: limits the value, sets int_val_, float_val_ and the text
// together, and moves the caret to the end. It does not write the live variable or call back; the
// callers do that.
void GLUI_EditText::set_number(double v)
{
    v = limit(v);
    if (data_type_ == GLUI_EDITTEXT_INT) {
        // Converting a double outside the range of int is undefined, and without limits nothing
        // else bounds the value.
        v = std::max(static_cast<double>(INT_MIN), std::min(static_cast<double>(INT_MAX), v));
        int_val_ = static_cast<int>(v);
        float_val_ = static_cast<float>(int_val_);
    } else {
        v = std::max(-static_cast<double>(FLT_MAX), std::min(static_cast<double>(FLT_MAX), v));
        float_val_ = static_cast<float>(v);
        // The float may round beyond a limit that is not a float itself.
        if (limit_type_ == GLUI_LIMIT_CLAMP) {
            // A low limit of 16777217, set through set_int_limits, has no float of its own and
            // rounds to 16777216, below the limit. One step to the neighbouring float gives
            // 16777218, which is allowed.
            if (float_val_ < low_) float_val_ = std::nextafter(float_val_, FLT_MAX);
            if (float_val_ > high_) float_val_ = std::nextafter(float_val_, -FLT_MAX);
        }
        // The integer copy of a float value drops the fraction (2.9 gives 2) and stops at the ends
        // of int.
        double t = std::max(-2147483648.0, std::min(2147483647.0, static_cast<double>(float_val_)));
        int_val_ = static_cast<int>(t);
    }
    format_value();
}

// Rebuilds the text from the stored number, which throws away what was typed. A text field keeps
// its text and just gets the caret at the end.
void GLUI_EditText::format_value()
{
    if (data_type_ == GLUI_EDITTEXT_INT) text_ = std::to_string(int_val_);
    else if (data_type_ == GLUI_EDITTEXT_FLOAT) text_ = format_float(float_val_);
    caret_ = anchor_ = text_.size();
    scroll_ = 0;
    keep_caret_visible();
}

void GLUI_EditText::set_int_val(int value)
{
    if (is_number_type(data_type_)) set_number(value);
    else set_text(std::to_string(value).c_str());
    // The program's value replaces unfinished typing, so losing the focus later has nothing to
    // commit.
    edited_ = false;
    write_live();
    changed();
}

void GLUI_EditText::set_float_val(float value)
{
    if (is_number_type(data_type_)) set_number(value);
    else set_text(format_float(value).c_str());
    edited_ = false;
    write_live();
    changed();
}

void GLUI_EditText::set_text(const char* text)
{
    std::string t = text ? text : "";
    if (is_number_type(data_type_)) {
        // Reads the number at the start of the text: "12abc" gives 12, and text without a number
        // gives 0, which is then limited.
        set_number(std::strtod(t.c_str(), nullptr));
    } else {
        // Cut to what the buffer holds beside its terminating zero: a size of 8 keeps 7 bytes.
        if (live_type_ == GLUI_LIVE_TEXT && live_size_ > 0 && t.size() > live_size_ - 1)
            t.resize(live_size_ - 1);
        text_ = t;
        caret_ = anchor_ = text_.size();
        scroll_ = 0;
        keep_caret_visible();
    }
    edited_ = false;
    write_live();
    changed();
}

const char* GLUI_EditText::get_text()
{
    // Takes over a change the program made to its variable before answering. The returned pointer
    // is into text_ and lasts until the text next changes.
    sync_live();
    return text_.c_str();
}

int GLUI_EditText::get_int_val()
{
    sync_live();
    // A text field has no stored number, so its text is read on each call; text that doesn't start
    // with a number gives 0.
    if (data_type_ == GLUI_EDITTEXT_TEXT) return std::atoi(text_.c_str());
    return int_val_;
}

float GLUI_EditText::get_float_val()
{
    sync_live();
    if (data_type_ == GLUI_EDITTEXT_TEXT) return std::strtof(text_.c_str(), nullptr);
    return float_val_;
}

// The call below sets the limit type and limits the value once; the number is then limited again
// with the limits stored here. Limits given in reverse order are swapped.
void GLUI_EditText::set_int_limits(int low, int high, int limit_type)
{
    set_float_limits(static_cast<float>(low), static_cast<float>(high), limit_type);
    // Integer limits are kept exactly (a float would round big ones).
    low_ = std::min(low, high);
    high_ = std::max(low, high);
    if (is_number_type(data_type_)) {
        set_number(data_type_ == GLUI_EDITTEXT_INT ? int_val_ : float_val_);
        write_live();
    }
}

void GLUI_EditText::set_float_limits(float low, float high, int limit_type)
{
    low_ = std::min(low, high);
    high_ = std::max(low, high);
    limit_type_ = limit_type;
    if (is_number_type(data_type_)) {
        // A value already in the field may lie outside the new limits, so it is stored again and
        // written back to the live variable.
        set_number(data_type_ == GLUI_EDITTEXT_INT ? int_val_ : float_val_);
        edited_ = false;
        write_live();
    }
    changed();
}

// Compares the live variable with the value last exchanged with it and returns true when the field
// took over a new one. Such a change wins over unfinished typing and does not call back.
bool GLUI_EditText::read_live()
{
    if (live_ == nullptr) return false;
    if (live_type_ == GLUI_LIVE_INT) {
        int v = *static_cast<int*>(live_);
        if (v == last_live_int_) return false;
        set_number(v);
        edited_ = false;
        write_live();  // a value beyond the limits goes back limited
        return true;
    }
    if (live_type_ == GLUI_LIVE_FLOAT) {
        float v = *static_cast<float*>(live_);
        // Compares bits, not values: a NaN is unequal even to itself and would look like a new
        // change on each call.
        if (std::memcmp(&v, &last_live_float_, sizeof v) == 0) return false;
        set_number(v);
        edited_ = false;
        write_live();
        return true;
    }
    if (live_type_ == GLUI_LIVE_TEXT) {
        const char* p = static_cast<const char*>(live_);
        // Bounded like the first read, so a program that fills the buffer to its last byte causes
        // no read beyond it.
        std::size_t n = strnlen(p, live_size_ - 1);
        if (last_live_text_.size() == n && std::memcmp(last_live_text_.data(), p, n) == 0)
            return false;
        text_.assign(p, n);
        last_live_text_ = text_;
        caret_ = anchor_ = text_.size();
        scroll_ = 0;
        edited_ = false;
        return true;
    }
    return false;
}

void GLUI_EditText::write_live() { GLUI_Control::write_live(); }

// Makes the typed text the value, for Enter and for losing the focus. Typing is free until then;
// set_number limits the result and rewrites the text.
void GLUI_EditText::commit(bool)
{
    if (data_type_ == GLUI_EDITTEXT_INT) {
        errno = 0;
        // Stops at the first character that doesn't fit: "12-3" gives 12 and an empty field 0.
        long v = std::strtol(text_.c_str(), nullptr, 10);
        set_number(static_cast<double>(v));
    } else if (data_type_ == GLUI_EDITTEXT_FLOAT) {
        set_number(std::strtod(text_.c_str(), nullptr));
    }
    // Cleared before the callback runs, so a callback that takes the focus away doesn't commit the
    // same text again.
    edited_ = false;
    if (!enabled()) {
        // Nothing reaches the program from a disabled field.
        changed();
        return;
    }
    user_changed();
}

// Filters single characters, not the order they come in: "1-2" can be typed into a number field,
// and commit then reads 1.
bool GLUI_EditText::char_allowed(unsigned char c) const
{
    if (c < 32 || c == 127) return false;
    if (data_type_ == GLUI_EDITTEXT_INT) return (c >= '0' && c <= '9') || c == '-' || c == '+';
    if (data_type_ == GLUI_EDITTEXT_FLOAT)
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    return true;
}

// The selection lies between anchor_ and caret_, in either order; equal positions mean there is
// none.
void GLUI_EditText::erase_selection()
{
    if (anchor_ == caret_) return;
    std::size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    text_.erase(a, b - a);
    caret_ = anchor_ = a;
    edited_ = true;
}

void GLUI_EditText::insert_text(const char* s)
{
    // Comes first so that the bytes of the replaced selection count as room for the new ones.
    erase_selection();
    std::string add;
    for (const char* p = s; *p; ++p)
        if (char_allowed(static_cast<unsigned char>(*p))) add += *p;
    if (live_type_ == GLUI_LIVE_TEXT && live_size_ > 0) {
        // Never more than the live variable can hold.
        std::size_t room = (live_size_ - 1 > text_.size()) ? live_size_ - 1 - text_.size() : 0;
        // A buffer of 8 holding 5 bytes has room for 2, so the rest of a longer insertion is
        // dropped.
        if (add.size() > room) add.resize(room);
    }
    // The selection is gone even when nothing is inserted; erase_selection has already marked the
    // field as edited.
    if (add.empty()) return;
    text_.insert(caret_, add);
    caret_ += add.size();
    anchor_ = caret_;
    edited_ = true;
    keep_caret_visible();
}

std::size_t GLUI_EditText::caret_from_x(int x) const
{
    int px = box_x() + 4;
    for (std::size_t i = scroll_; i < text_.size(); ++i) {
        int cw = glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, static_cast<unsigned char>(text_[i]));
        // The left half of a glyph puts the caret before it, the right half after it: for one 8
        // wide starting at 100, x 103 is before and 104 after.
        if (x < px + cw / 2) return i;
        px += cw;
    }
    return text_.size();
}

// scroll_ is the index of the first character shown. This also pulls caret and anchor back into a
// text that became shorter, so it has to follow each change of text or caret.
void GLUI_EditText::keep_caret_visible()
{
    if (caret_ > text_.size()) caret_ = text_.size();
    if (anchor_ > text_.size()) anchor_ = text_.size();
    if (scroll_ > caret_) scroll_ = caret_;
    int room = text_area_w() - 8;
    // With so little width, as before the field is laid out, scrolling could hide the text without
    // showing the caret, so scroll_ stays.
    if (room < 4) return;
    // Drops characters on the left one by one until the part up to the caret fits.
    while (scroll_ < caret_ &&
           text_width(text_.substr(scroll_), caret_ - scroll_) > room)
        ++scroll_;
}

void GLUI_EditText::measure()
{
    label_w_ = name_.empty() ? 0 : text_width(name_.c_str()) + kLabelGap;
    // A set width can't squeeze the box below its minimum: the label and the smallest box come
    // first.
    int min_w = label_w_ + kMinFieldBoxW;
    w_ = set_w_ > 0 ? std::max(set_w_, min_w) : label_w_ + kEditBoxW;
    h_ = std::max(set_h_, kFieldH);
    box_w_ = w_ - label_w_;
}

// Shared with the spinner, which passes a box without its arrows. The clip keeps long text off the
// border and must be popped at the end.
void GLUI_EditText::draw_field(int bx, int by, int bw, int bh)
{
    const bool on = enabled();
    sunken_box(bx, by, bw, bh, on ? kWhite : kFace);
    int wh = glui_ ? glui_->height() : 0;
    push_clip(bx + 2, by + 2, bw - 4, bh - 4, wh);
    int tx = bx + 4, base = by + (bh + 9) / 2;
    std::size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    const bool focus = has_focus() && on;
    // A selection shows only in an enabled field that has the focus; otherwise the text is drawn
    // in one piece.
    if (!focus || a == b) {
        text(tx, base, text_.c_str() + std::min(scroll_, text_.size()), on);
    } else {
        // Three runs: before, inside and after the selection.
        std::size_t s0 = std::max(a, scroll_), s1 = std::max(b, scroll_);
        int x0 = tx + text_width(text_.substr(scroll_), s0 - scroll_);
        int x1 = tx + text_width(text_.substr(scroll_), s1 - scroll_);
        fill(x0, by + 3, x1 - x0, bh - 6, kSelection);
        text_n(tx, base, text_.c_str() + scroll_, s0 - scroll_, kBlack);
        text_n(x0, base, text_.c_str() + s0, s1 - s0, kWhite);
        text_n(x1, base, text_.c_str() + s1, text_.size() - s1, kBlack);
    }
    if (focus && caret_ >= scroll_) {
        int cx = tx + text_width(text_.substr(scroll_), caret_ - scroll_);
        vline(cx, by + 3, bh - 6, kBlack);
    }
    pop_clip();
}

void GLUI_EditText::draw()
{
    const bool on = enabled();
    if (!name_.empty()) text(x_, y_ + (h_ + 9) / 2, name_.c_str(), on);
    draw_field(box_x(), y_, box_w_, h_);
}

// The label doesn't count as part of the field: a click on it hits nothing here.
bool GLUI_EditText::hit(int x, int y) const
{
    return x >= box_x() && x < x_ + w_ && y >= y_ && y < y_ + h_;
}

// Puts both ends at the click, which drops the old selection and starts a new one for mouse_drag
// to extend.
void GLUI_EditText::mouse_down(int x, int)
{
    caret_ = anchor_ = caret_from_x(x);
    changed();
}

void GLUI_EditText::mouse_drag(int x, int)
{
    int bx = box_x();
    // Each motion left of the box brings back one hidden character, so the selection can grow
    // beyond the visible part. The anchor stays where the press was.
    if (x < bx && scroll_ > 0) --scroll_;
    caret_ = caret_from_x(x);
    keep_caret_visible();
    changed();
}

// Enter commits even unchanged text. The other keys edit the text alone, and the value follows at
// commit.
bool GLUI_EditText::key(unsigned char k, int)
{
    switch (k) {
    case 13:
        commit(true);
        return true;
    case 8:  // Backspace
        if (anchor_ != caret_) erase_selection();
        else if (caret_ > 0) { text_.erase(--caret_, 1); anchor_ = caret_; edited_ = true; }
        break;
    case 127:  // Delete
        if (anchor_ != caret_) erase_selection();
        else if (caret_ < text_.size()) { text_.erase(caret_, 1); edited_ = true; }
        break;
    case 1:  // Ctrl-A: select everything
        anchor_ = 0;
        caret_ = text_.size();
        break;
    default: {
        // Tells the caller that the key was not used, such as Tab, Escape or a letter in a number
        // field.
        if (!char_allowed(k)) return false;
        char s[2] = {static_cast<char>(k), '\0'};
        insert_text(s);
        break;
    }
    }
    keep_caret_visible();
    changed();
    return true;
}

bool GLUI_EditText::special(int k, int modifiers)
{
    const bool extend = (modifiers & GLUT_ACTIVE_SHIFT) != 0;
    switch (k) {
    case GLUT_KEY_LEFT:
        // With a selection, Left without Shift goes to its left end and no further: a selection
        // from 2 to 5 puts the caret at 2. Right does the same at the other end.
        if (!extend && anchor_ != caret_) caret_ = std::min(anchor_, caret_);
        else if (caret_ > 0) --caret_;
        break;
    case GLUT_KEY_RIGHT:
        if (!extend && anchor_ != caret_) caret_ = std::max(anchor_, caret_);
        else if (caret_ < text_.size()) ++caret_;
        break;
    case GLUT_KEY_HOME:
        caret_ = 0;
        break;
    case GLUT_KEY_END:
        caret_ = text_.size();
        break;
    case GLUT_KEY_DELETE:
        return key(127, modifiers);
    default:
        return false;
    }
    // With Shift the anchor stays and the selection grows or shrinks; without it the selection
    // collapses to the caret.
    if (!extend) anchor_ = caret_;
    keep_caret_visible();
    changed();
    return true;
}

void GLUI_EditText::focus_gained(bool by_tab)
{
    // Arriving by Tab selects the whole text, so typing replaces it. Otherwise the caret stays
    // where it is.
    if (by_tab) {
        anchor_ = 0;
        caret_ = text_.size();
    }
    keep_caret_visible();
    changed();
}

void GLUI_EditText::focus_lost()
{
    anchor_ = caret_;
    // Only typed changes are committed, so passing through a field does not call back.
    if (edited_) commit(false);
    changed();
}

// ============================================================ GLUI_Spinner

namespace {
// The spinner whose arrow is held, or null. One is enough, as there is one mouse.
GLUI_Spinner* repeating = nullptr;
unsigned repeat_serial = 0;

// GLUT can't cancel a timer, so a tick checks whether it still belongs to the current press. One
// from an earlier press finds no spinner or another token and ends its chain.
void repeat_tick(int token)
{
    GLUI_Spinner* s = repeating;
    if (s == nullptr || static_cast<unsigned>(token) != s->repeat_token_ || s->arrow_ == 0 ||
        s->dragging_ || s->glui_ == nullptr || s->glui_->closed_)
        return;
    // Tells mouse_up that the hold has already stepped, so the release adds no step.
    s->repeated_ = true;
    s->step_by_user(s->arrow_);
    // Set again without another look at the state: if the callback closed the window or the button
    // was released, the next tick notices.
    glutTimerFunc(60, repeat_tick, token);
}
}  // namespace

GLUI_Spinner::GLUI_Spinner(GLUI_Panel* parent, const char* name, int data_type, void* live_var,
                           int id, GLUI_CB callback)
    : GLUI_EditText(parent, name, data_type == GLUI_SPINNER_FLOAT ? GLUI_SPINNER_FLOAT
                                                                  : GLUI_SPINNER_INT,
                    live_var, id, callback)
{
}

void GLUI_Spinner::set_speed(float speed)
{
    // Zero, negative, infinite and NaN speeds become 1, so step() can count on a positive speed.
    speed_ = (speed > 0.0f && std::isfinite(speed)) ? speed : 1.0f;
}

double GLUI_Spinner::step() const
{
    // An integer step is a whole number of at least 1: a speed of 0.4 gives 1 and 2.6 gives 3.
    if (data_type_ == GLUI_SPINNER_INT) return std::max(1.0, std::round(static_cast<double>(speed_)));
    return 0.1 * speed_;
}

void GLUI_Spinner::step_by_user(int steps)
{
    if (!enabled()) return;
    double s = step();
    double v = (data_type_ == GLUI_SPINNER_INT) ? int_val_ : float_val_;
    v += steps * s;
    // Rounds to a multiple of the step, which keeps small errors from adding up: 0.23 plus a step
    // of 0.1 is 0.33 and becomes 0.3.
    if (data_type_ == GLUI_SPINNER_FLOAT && s > 0.0) v = std::round(v / s) * s;  // on the step grid
    int old_i = int_val_;
    float old_f = float_val_;
    set_number(v);
    // A step that the limits swallow, such as Up at a clamped maximum, changes nothing and doesn't
    // call back.
    if (int_val_ != old_i || float_val_ != old_f) user_changed();
}

void GLUI_Spinner::measure()
{
    label_w_ = name_.empty() ? 0 : text_width(name_.c_str()) + kLabelGap;
    int min_w = label_w_ + kMinFieldBoxW + kArrowW;
    w_ = set_w_ > 0 ? std::max(set_w_, min_w) : label_w_ + kSpinBoxW + kArrowW;
    h_ = std::max(set_h_, kFieldH);
    box_w_ = w_ - label_w_ - kArrowW;
}

void GLUI_Spinner::draw()
{
    const bool on = enabled();
    if (!name_.empty()) text(x_, y_ + (h_ + 9) / 2, name_.c_str(), on);
    draw_field(box_x(), y_, box_w_, h_);
    int ax = arrows_x(), half = h_ / 2;
    for (int i = 0; i < 2; ++i) {
        // With an odd height the lower arrow gets the extra pixel: 21 is split into 10 and 11.
        int ay = y_ + i * half, ah = (i == 0) ? half : h_ - half;
        bool down = (arrow_ == (i == 0 ? 1 : -1)) && !dragging_;
        if (down) sunken_box(ax, ay, kArrowW, ah, kFace);
        else raised_box(ax, ay, kArrowW, ah);
        arrow(ax + (down ? 1 : 0), ay + (down ? 1 : 0), kArrowW, ah, i == 0, on);
    }
}

// A press on an arrow doesn't step yet. It may turn into a click, a hold or a drag: the release
// makes the step of a click, and holding steps after 400 ms and then about every 60 ms.
void GLUI_Spinner::mouse_down(int x, int y)
{
    if (x >= arrows_x()) {
        arrow_ = (y < y_ + h_ / 2) ? 1 : -1;
        dragging_ = false;
        repeated_ = false;
        press_y_ = y;
        press_value_ = (data_type_ == GLUI_SPINNER_INT) ? int_val_ : float_val_;
        // A fresh number for each press, also across spinners, by which repeat_tick tells its own
        // press from an older one.
        repeat_token_ = ++repeat_serial;
        repeating = this;
        glutTimerFunc(400, repeat_tick, static_cast<int>(repeat_token_));
        changed();
        return;
    }
    GLUI_EditText::mouse_down(x, y);
}

void GLUI_Spinner::mouse_drag(int x, int y)
{
    if (arrow_ == 0) {
        GLUI_EditText::mouse_drag(x, y);
        return;
    }
    int dy = press_y_ - y;  // upwards is positive
    // Movements under 3 pixels still count as a click, so a slightly unsteady hand gets its single
    // step. Once dragging has begun, the repeat timer stops.
    if (!dragging_ && std::abs(dy) >= 3) {
        dragging_ = true;
        glutSetCursor(GLUT_CURSOR_UP_DOWN);
    }
    if (!dragging_ || !enabled()) return;
    double s = step();
    // One step for each 2 pixels, counted from the value at the press and not from the last
    // motion: from 10 with step 1, moving up 7 pixels gives 13, and moving back gives 10 again.
    double v = press_value_ + std::trunc(dy / 2.0) * s;
    if (data_type_ == GLUI_SPINNER_FLOAT && s > 0.0) v = std::round(v / s) * s;
    int old_i = int_val_;
    float old_f = float_val_;
    set_number(v);
    if (int_val_ != old_i || float_val_ != old_f) user_changed();
}

void GLUI_Spinner::mouse_up(int x, int y, bool inside)
{
    if (arrow_ == 0) {
        GLUI_EditText::mouse_up(x, y, inside);
        return;
    }
    int a = arrow_;
    bool was_drag = dragging_, was_repeat = repeated_;
    // The state is cleared before the last step, so a callback started by it finds no arrow held.
    arrow_ = 0;
    dragging_ = false;
    repeated_ = false;
    // Makes a tick that is still on its way stale.
    ++repeat_token_;
    if (repeating == this) repeating = nullptr;
    if (was_drag) glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
    // Just a plain click steps here; a drag or a hold has already set the value.
    if (!was_drag && !was_repeat) step_by_user(a);
    changed();
}

// Page Up and Page Down make ten steps in one change, so there is at most one callback. Other
// keys, such as Left and Home, edit the text.
bool GLUI_Spinner::special(int k, int modifiers)
{
    if (k == GLUT_KEY_UP) { step_by_user(1); return true; }
    if (k == GLUT_KEY_DOWN) { step_by_user(-1); return true; }
    if (k == GLUT_KEY_PAGE_UP) { step_by_user(10); return true; }
    if (k == GLUT_KEY_PAGE_DOWN) { step_by_user(-10); return true; }
    return GLUI_EditText::special(k, modifiers);
}

// Uses the sign of the direction alone, so one wheel event is one step whatever its size.
void GLUI_Spinner::wheel(int direction) { step_by_user(direction > 0 ? 1 : -1); }

// The control base class and the containers: panels, rollouts, radio groups,
// columns and separators, and GLUI-style layout.  Controls are stacked top to
// bottom in their container; a column break starts a new column to the
// right; each control is aligned left, centred or right in its column.
#include "glui_internal.h"

#include <algorithm>
#include <cstring>

using namespace glui_detail;

// ============================================================ GLUI_Control

GLUI_Control::~GLUI_Control() = default;

// Keeps both forms of the value in step, copies it to the bound variable and asks for a redraw.
// The callback is not run here; user_changed() does that, so a callback may set values without
// calling itself again.
void GLUI_Control::set_int_val(int value)
{
    int_val_ = value;
    float_val_ = static_cast<float>(value);
    write_live();
    changed();
}

int GLUI_Control::get_int_val()
{
    sync_live();
    return int_val_;
}

void GLUI_Control::set_float_val(float value)
{
    float_val_ = value;
    // Clamps before the cast, because converting a float outside the int range is undefined;
    // 2147483520 is the largest float below 2^31. The cast drops the fraction, so 2.9 gives 2 and
    // -2.9 gives -2. A NaN comes out of std::min as the upper bound.
    int_val_ = static_cast<int>(std::max(-2147483648.0f, std::min(2147483520.0f, value)));
    write_live();
    changed();
}

float GLUI_Control::get_float_val()
{
    // The program may have written the bound variable since the last look, so it is read before
    // the value is returned.
    sync_live();
    return float_val_;
}

void GLUI_Control::set_text(const char* text)
{
    text_ = text ? text : "";
    write_live();
    layout_changed();
}

const char* GLUI_Control::get_text()
{
    sync_live();
    return text_.c_str();
}

void GLUI_Control::set_name(const char* name)
{
    name_ = name ? name : "";
    layout_changed();
}

// Switches the whole subtree on, including children that were disabled one by one; their earlier
// state is not remembered.
void GLUI_Control::enable()
{
    enabled_ = true;
    for (GLUI_Control* c : children_) c->enable();
    changed();
}

void GLUI_Control::disable()
{
    enabled_ = false;
    for (GLUI_Control* c : children_) c->disable();
    if (glui_) {
        // A control that cannot be used gives up the focus and the mouse.
        for (GLUI_Control* f = glui_->focus_; f; f = f->parent_)
            if (f == this) { glui_->focus_ = nullptr; break; }
        // The captured control may lie at any depth below this one, hence the walk up through the
        // parents.
        for (GLUI_Control* f = glui_->captured_; f; f = f->parent_)
            if (f == this) { glui_->captured_ = nullptr; break; }
        if (glui_->dropdown_) {
            for (GLUI_Control* f = glui_->dropdown_; f; f = f->parent_)
                if (f == this) { glui_->dropdown_ = nullptr; break; }
        }
    }
    changed();
}

// A control is usable when it and every container above it are enabled. The walk matters for a
// control added to a panel after the panel was disabled: its own flag may still be on.
bool GLUI_Control::enabled() const
{
    for (const GLUI_Control* c = this; c; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

void GLUI_Control::set_w(int w)
{
    // The panels' measure() takes this as a lower bound, so 0 lets the content alone decide the
    // width.
    set_w_ = std::max(0, w);
    layout_changed();
}

void GLUI_Control::set_h(int h)
{
    set_h_ = std::max(0, h);
    layout_changed();
}

void GLUI_Control::set_alignment(int alignment)
{
    // An unknown value leaves the previous alignment in place.
    if (alignment == GLUI_ALIGN_CENTER || alignment == GLUI_ALIGN_RIGHT ||
        alignment == GLUI_ALIGN_LEFT)
        alignment_ = alignment;
    layout_changed();
}

void GLUI_Control::set_int_limits(int, int, int) {}
void GLUI_Control::set_float_limits(float, float, int) {}

// Takes over a change the program made to the bound variable. The new value may need a different
// width, so the layout is marked as well.
void GLUI_Control::sync_live()
{
    if (read_live()) layout_changed();
}

void GLUI_Control::measure()
{
    w_ = set_w_;
    h_ = set_h_;
}

void GLUI_Control::place(int x, int y, int)
{
    x_ = x;
    y_ = y;
}

// The right and bottom edges are excluded, so two controls that touch never both claim a pixel.
bool GLUI_Control::hit(int x, int y) const
{
    return x >= x_ && x < x_ + w_ && y >= y_ && y < y_ + h_;
}

// Compares the variable with the value last exchanged, not with the control's own value, so a
// write by the program is noticed once. The setter then stores the accepted value back through
// write_live().
bool GLUI_Control::read_live()
{
    if (live_ == nullptr) return false;
    switch (live_type_) {
    case GLUI_LIVE_INT: {
        int v = *static_cast<int*>(live_);
        if (v == last_live_int_) return false;
        last_live_int_ = v;
        set_int_val(v);
        return true;
    }
    case GLUI_LIVE_FLOAT: {
        float v = *static_cast<float*>(live_);
        // Compares bits instead of values: a NaN differs from itself under ==, so it would count
        // as a change on every call.
        if (std::memcmp(&v, &last_live_float_, sizeof v) == 0) return false;
        last_live_float_ = v;
        set_float_val(v);
        return true;
    }
    case GLUI_LIVE_TEXT: {
        const char* p = static_cast<const char*>(live_);
        // Reading stops at the terminator or after live_size_ - 1 bytes, so a buffer without a
        // terminator is not overrun: a size of 8 yields at most 7 characters, a size of 0 none.
        std::size_t n = strnlen(p, live_size_ ? live_size_ - 1 : 0);
        if (last_live_text_.size() == n && std::memcmp(last_live_text_.data(), p, n) == 0)
            return false;
        // A terminated copy is needed, since the buffer may lack a terminator and set_text()
        // writes back into it.
        std::string s(p, n);
        last_live_text_ = s;
        set_text(s.c_str());
        return true;
    }
    default:
        return false;
    }
}

// Hands the value to the program and records it as last exchanged, so the next read_live() does
// not take it for a change made by the program.
void GLUI_Control::write_live()
{
    if (live_ == nullptr) return;
    switch (live_type_) {
    case GLUI_LIVE_INT:
        *static_cast<int*>(live_) = int_val_;
        last_live_int_ = int_val_;
        break;
    case GLUI_LIVE_FLOAT:
        *static_cast<float*>(live_) = float_val_;
        last_live_float_ = float_val_;
        break;
    case GLUI_LIVE_TEXT: {
        if (live_size_ == 0) break;
        std::size_t n = std::min(text_.size(), live_size_ - 1);
        char* p = static_cast<char*>(live_);
        std::memcpy(p, text_.data(), n);
        p[n] = '\0';
        // Remembers the text as cut, not in full. With a size of 8 and 10 characters only 7 are
        // stored; comparing those with all 10 later would look like an outside change and shorten
        // text_.
        last_live_text_.assign(text_.data(), n);
        break;
    }
    default:
        break;
    }
}

// Looks at the rollouts above the control, not at the control itself: a closed rollout still shows
// its title bar, while nothing inside it can be seen.
bool GLUI_Control::visible() const
{
    for (const GLUI_Control* p = parent_; p; p = p->parent_)
        if (p->kind() == K_ROLLOUT && !static_cast<const GLUI_Rollout*>(p)->open_) return false;
    return true;
}

bool GLUI_Control::has_focus() const { return glui_ && glui_->focus_ == this; }

// Follows a change made by the user. The bound variable is written before the callback, so the
// callback finds the new value there too; the main graphics update is posted last, after whatever
// the callback did. A control without a window does neither.
void GLUI_Control::user_changed()
{
    write_live();
    changed();
    if (glui_ == nullptr) return;
    if (callback_) {
        // The callback runs with this control's window current. A closed window is left alone, as
        // its id may no longer be valid for GLUT.
        if (!glui_->closed_ && glutGetWindow() != glui_->window_id_)
            glutSetWindow(glui_->window_id_);
        callback_(user_id);
    }
    glui_->post_update_main_gfx();
}

void GLUI_Control::changed()
{
    if (glui_) glui_->post_redisplay();
}

void GLUI_Control::layout_changed()
{
    if (glui_) {
        glui_->layout_dirty_ = true;
        glui_->post_redisplay();
    }
}

// Only the child itself receives the window pointer, not controls already below it. A container
// must therefore be attached before it is filled, which the constructors ensure by attaching at
// once.
void GLUI_Control::add_child(GLUI_Control* child)
{
    child->parent_ = this;
    child->glui_ = glui_;
    children_.push_back(child);
    if (glui_) glui_->all_.push_back(child);
    layout_changed();
}

// ============================================================== GLUI_Panel

GLUI_Panel::GLUI_Panel(GLUI_Panel* parent, const char* name, int type)
{
    name_ = name ? name : "";
    type_ = (type == GLUI_PANEL_NONE || type == GLUI_PANEL_RAISED) ? type : GLUI_PANEL_EMBOSSED;
    alignment_ = GLUI_ALIGN_CENTER;
    if (parent) parent->add_child(this);
}

// Sets the inner margins that measure() and place() share. A title needs 17 pixels above the
// content without a frame and 20 in an embossed one; a raised panel does not draw its name and
// reserves no room for it.
void GLUI_Panel::padding()
{
    const bool titled = !name_.empty();
    switch (type_) {
    case GLUI_PANEL_NONE:
        pad_left_ = pad_right_ = pad_bottom_ = 0;
        pad_top_ = titled ? kTextH + 2 : 0;
        break;
    case GLUI_PANEL_RAISED:
        pad_left_ = pad_right_ = 6;
        pad_top_ = pad_bottom_ = 6;
        break;
    default:  // embossed: a groove, with the title set into its top line
        pad_left_ = pad_right_ = 7;
        pad_top_ = titled ? kTextH + 5 : 8;
        pad_bottom_ = 7;
        break;
    }
}

// Measures the children first and then sums them up per column. Spacing goes between controls
// only: heights 20, 22 and 15 give 20 + 3 + 22 + 3 + 15 = 63. col_w_ ends up one entry longer than
// column_bar_, because a bar stands between two columns. place_children() walks the same list and
// must use the same spacing.
void GLUI_Panel::measure_children()
{
    const int spacing = (kind() == K_RADIOGROUP) ? 1 : kSpacing;
    col_w_.clear();
    column_bar_.clear();
    int cw = 0, ch = 0, n = 0;
    content_h_ = 0;
    for (GLUI_Control* c : children_) {
        if (c->kind() == K_COLUMN) {
            col_w_.push_back(cw);
            column_bar_.push_back(static_cast<GLUI_Column*>(c)->bar_);
            content_h_ = std::max(content_h_, ch);
            cw = ch = n = 0;
            continue;
        }
        c->measure();
        cw = std::max(cw, c->w_);
        ch += (n > 0 ? spacing : 0) + c->h_;
        ++n;
    }
    col_w_.push_back(cw);
    content_h_ = std::max(content_h_, ch);
    // Columns of 50 and 70 pixels give 50 + 10 + 70 = 130. An empty column has no width but still
    // costs its gap.
    content_w_ = 0;
    for (std::size_t i = 0; i < col_w_.size(); ++i)
        content_w_ += col_w_[i] + (i > 0 ? kColumnGap : 0);
}

void GLUI_Panel::measure()
{
    padding();
    measure_children();
    int title_w = 0;
    if (!name_.empty() && type_ != GLUI_PANEL_RAISED) title_w = text_width(name_.c_str()) + 20;
    w_ = std::max({set_w_, content_w_ + pad_left_ + pad_right_, title_w});
    h_ = std::max(set_h_, content_h_ + pad_top_ + pad_bottom_);
}

void GLUI_Panel::place_children(int inner_x, int inner_y, int inner_w)
{
    const int spacing = (kind() == K_RADIOGROUP) ? 1 : kSpacing;
    // Works on a copy, so that placing twice does not add the slack to col_w_ twice. With columns
    // 50 and 70 and 160 pixels available, the last one grows by 30 to 100.
    std::vector<int> widths = col_w_;
    int extra = inner_w - content_w_;
    if (extra > 0 && !widths.empty()) widths.back() += extra;  // the last column takes the slack
    column_x_.clear();
    std::size_t col = 0;
    int cx = inner_x, cy = inner_y;
    for (GLUI_Control* c : children_) {
        if (c->kind() == K_COLUMN) {
            int colw = widths[col];
            // Puts the bar near the middle of the gap: a column at 10 that is 50 wide has its bar
            // at 64, and the next column starts at 70.
            column_x_.push_back(cx + colw + kColumnGap / 2 - 1);
            cx += colw + kColumnGap;
            cy = inner_y;
            ++col;
            continue;
        }
        int colw = widths[col];
        int px = cx;
        if (c->alignment_ == GLUI_ALIGN_CENTER) px = cx + (colw - c->w_) / 2;
        else if (c->alignment_ == GLUI_ALIGN_RIGHT) px = cx + colw - c->w_;
        c->place(px, cy, colw);
        cy += c->h_ + spacing;
    }
    content_top_ = inner_y;
    content_bottom_ = inner_y + content_h_;
}

// Needs the paddings and sizes from a preceding measure().
void GLUI_Panel::place(int x, int y, int)
{
    x_ = x;
    y_ = y;
    place_children(x + pad_left_, y + pad_top_, w_ - pad_left_ - pad_right_);
    // Replaces the bottom set by place_children(), so that column bars reach down the full panel
    // when a set height exceeds the content.
    content_bottom_ = y_ + h_ - pad_bottom_;
}

void GLUI_Panel::draw()
{
    const bool on = enabled();
    const bool titled = !name_.empty();
    if (type_ == GLUI_PANEL_RAISED) {
        thin_raised_rect(x_, y_, w_, h_);
    } else if (type_ == GLUI_PANEL_EMBOSSED) {
        // The frame's top line runs through the middle of the title line, 7 pixels down.
        int top = titled ? y_ + kTextH / 2 : y_;
        etched_rect(x_, top, w_, y_ + h_ - top);
        if (titled) {
            int tw = text_width(name_.c_str());
            // Wipes out the groove behind the title, so it must come after the frame and before
            // the text.
            fill(x_ + 6, y_, tw + 6, kTextH, kFace);
            text(x_ + 9, y_ + kAscent + 1, name_.c_str(), on);
        }
    } else if (titled) {
        text(x_, y_ + kAscent + 1, name_.c_str(), on);
    }
    // column_x_ comes from placing and column_bar_ from measuring, so both lengths bound the loop.
    for (std::size_t i = 0; i < column_x_.size() && i < column_bar_.size(); ++i)
        if (column_bar_[i])
            etched_vline(column_x_[i], content_top_, std::max(0, content_bottom_ - content_top_));
    for (GLUI_Control* c : children_)
        if (c->kind() != K_COLUMN) c->draw();
}

// ============================================================ GLUI_Rollout

GLUI_Rollout::GLUI_Rollout(GLUI_Panel* parent, const char* name, int open, int type)
    : GLUI_Panel(parent, name, type)
{
    open_ = open != 0;
}

void GLUI_Rollout::open()
{
    if (open_) return;
    open_ = true;
    layout_changed();
}

void GLUI_Rollout::close()
{
    if (!open_) return;
    open_ = false;
    if (glui_) {
        // Focus on a control that is about to be hidden moves to the rollout, where the keyboard
        // can open it again. Focus already on the rollout stays untouched.
        for (GLUI_Control* f = glui_->focus_; f; f = f->parent_)
            if (f == this && glui_->focus_ != this) { glui_->set_focus(this, false); break; }
    }
    layout_changed();
}

// Children are measured even while closed, so the width stays the same when the rollout is toggled
// and place() finds valid columns. Closed, the height is the title bar alone, whatever set_h()
// asked for.
void GLUI_Rollout::measure()
{
    pad_left_ = pad_right_ = 7;
    pad_top_ = kRolloutH + 5;
    pad_bottom_ = 7;
    measure_children();
    int title_w = text_width(name_.c_str()) + 36;
    w_ = std::max({set_w_, content_w_ + pad_left_ + pad_right_, title_w});
    h_ = open_ ? std::max(set_h_, content_h_ + pad_top_ + pad_bottom_) : kRolloutH;
}

// Children of a closed rollout get positions too, and these can overlap the controls below it. A
// hit() on such a child means nothing unless visible() holds.
void GLUI_Rollout::place(int x, int y, int column_w)
{
    GLUI_Panel::place(x, y, column_w);
}

void GLUI_Rollout::draw()
{
    const bool on = enabled();
    if (open_) etched_rect(x_, y_ + kRolloutH / 2, w_, h_ - kRolloutH / 2);
    if (pressed_) {
        sunken_box(x_, y_, w_, kRolloutH, kFace);
    } else {
        raised_box(x_, y_, w_, kRolloutH);
    }
    int d = pressed_ ? 1 : 0;
    text(x_ + 8 + d, y_ + 14 + d, name_.c_str(), on);
    arrow(x_ + w_ - 20 + d, y_ + 4 + d, 12, kRolloutH - 8, open_, on);
    if (has_focus()) focus_rect(x_ + 4, y_ + 4, w_ - 8, kRolloutH - 8);
    if (open_) {
        for (std::size_t i = 0; i < column_x_.size() && i < column_bar_.size(); ++i)
            if (column_bar_[i])
                etched_vline(column_x_[i], content_top_,
                             std::max(0, content_bottom_ - content_top_));
        for (GLUI_Control* c : children_)
            if (c->kind() != K_COLUMN) c->draw();
    }
}

// Only the title bar belongs to the rollout itself; the area below it is left to the children.
bool GLUI_Rollout::hit(int x, int y) const
{
    return x >= x_ && x < x_ + w_ && y >= y_ && y < y_ + kRolloutH;
}

void GLUI_Rollout::mouse_down(int, int)
{
    pressed_ = true;
    changed();
}

// Toggles only if the button is released over the title bar, so a press can be abandoned by moving
// away. That case still needs the redraw below to lift the bar again.
void GLUI_Rollout::mouse_up(int, int, bool inside)
{
    pressed_ = false;
    if (inside) {
        if (open_) close(); else open();
    }
    changed();
}

bool GLUI_Rollout::key(unsigned char k, int)
{
    if (k == ' ' || k == 13) {
        if (open_) close(); else open();
        return true;
    }
    return false;
}

// Takes the starting value from the variable and marks it as already exchanged, so the first
// read_live() reports no change. Without a variable the control keeps its own value.
void GLUI_Control::bind_int_control(const char* name, int* live_var, int id, GLUI_CB callback)
{
    name_ = name ? name : "";
    user_id = id;
    callback_ = callback;
    alignment_ = GLUI_ALIGN_LEFT;
    if (live_var) {
        live_type_ = GLUI_LIVE_INT;
        live_ = live_var;
        int_val_ = last_live_int_ = *live_var;
    }
}

// ========================================================= GLUI_RadioGroup

GLUI_RadioGroup::GLUI_RadioGroup(GLUI_Panel* parent, int* live_var, int id, GLUI_CB callback)
    : GLUI_Panel(parent, "", GLUI_PANEL_NONE)
{
    // Runs after the panel constructor and thereby replaces its centred alignment with left.
    bind_int_control("", live_var, id, callback);
}

void GLUI_RadioGroup::set_int_val(int value)
{
    int_val_ = value;
    write_live();
    changed();
}

int GLUI_RadioGroup::button_count() const
{
    int n = 0;
    for (GLUI_Control* c : children_)
        if (c->kind() == K_RADIOBUTTON) ++n;
    return n;
}

// Searches by the button's own index, since columns may stand between the buttons; nullptr when no
// button has it.
GLUI_RadioButton* GLUI_RadioGroup::button(int index) const
{
    for (GLUI_Control* c : children_)
        if (c->kind() == K_RADIOBUTTON && static_cast<GLUI_RadioButton*>(c)->index_ == index)
            return static_cast<GLUI_RadioButton*>(c);
    return nullptr;
}

void GLUI_RadioGroup::measure()
{
    pad_left_ = pad_right_ = pad_top_ = pad_bottom_ = 0;
    measure_children();
    w_ = std::max(set_w_, content_w_);
    h_ = std::max(set_h_, content_h_);
}

void GLUI_RadioGroup::draw()
{
    for (std::size_t i = 0; i < column_x_.size() && i < column_bar_.size(); ++i)
        if (column_bar_[i])
            etched_vline(column_x_[i], content_top_, std::max(0, content_bottom_ - content_top_));
    for (GLUI_Control* c : children_)
        if (c->kind() != K_COLUMN) c->draw();
}

bool GLUI_RadioGroup::read_live() { return GLUI_Control::read_live(); }

// Unlike set_int_val(), this goes through user_changed() and so reaches the callback, even if the
// same button is chosen again.
void GLUI_RadioGroup::select_by_user(int index)
{
    if (!enabled()) return;
    int_val_ = index;
    float_val_ = static_cast<float>(index);
    user_changed();
}

// ===================================================== separators, columns

GLUI_Separator::GLUI_Separator(GLUI_Panel* parent)
{
    alignment_ = GLUI_ALIGN_LEFT;
    if (parent) parent->add_child(this);
}

void GLUI_Separator::measure()
{
    w_ = std::max(set_w_, 4);
    h_ = kSeparatorH;
}

// Widening here is undone by the next measure(), which starts again from the small minimum, so a
// separator never keeps its column wide.
void GLUI_Separator::place(int x, int y, int column_w)
{
    x_ = x;
    y_ = y;
    w_ = std::max(w_, column_w);  // a separator spans its column
}

void GLUI_Separator::draw() { etched_hline(x_, y_ + kSeparatorH / 2 - 1, w_); }

// A column is only a marker among the children: the panels test its kind and neither measure nor
// draw it.
GLUI_Column::GLUI_Column(GLUI_Panel* parent, int draw_bar)
{
    bar_ = draw_bar != 0;
    if (parent) parent->add_child(this);
}

// ========================================================= GLUI_StaticText

GLUI_StaticText::GLUI_StaticText(GLUI_Panel* parent, const char* name)
{
    name_ = name ? name : "";
    alignment_ = GLUI_ALIGN_LEFT;
    if (parent) parent->add_child(this);
}

void GLUI_StaticText::set_text(const char* text) { set_name(text); }

void GLUI_StaticText::measure()
{
    w_ = std::max(set_w_, text_width(name_.c_str()));
    h_ = std::max(set_h_, kTextH);
}

void GLUI_StaticText::draw() { text(x_, y_ + kAscent + 1, name_.c_str(), enabled()); }

// List boxes and their drop-down item list.  The list opens over the
// window's controls, below the box when it fits there, and scrolls (wheel,
// arrows of its scroll bar, dragging the thumb, keys) when the window is too
// small for all the items.
#include "glui_internal.h"

#include <algorithm>
#include <cstring>

using namespace glui_detail;

// ============================================================ GLUI_Listbox

GLUI_Listbox::GLUI_Listbox(GLUI_Panel* parent, const char* name, int* live_var, int id,
                           GLUI_CB callback)
{
    // The list is still empty here, so a starting value has no text to show until add_item()
    // supplies the item with that id.
    bind_int_control(name, live_var, id, callback);
    if (parent) parent->add_child(this);
}

int GLUI_Listbox::add_item(int id, const char* text)
{
    GLUI_Listbox_Item item;
    item.id = id;
    item.text = text ? text : "";
    items_.push_back(item);
    // The new item may be the one the current value already names. Equal ids are accepted, but
    // lookups find the first.
    update_text();
    layout_changed();
    return 1;
}

// Removing the current item leaves the value as it is and shows an empty text; adding an item with
// that id again brings a text back.
int GLUI_Listbox::delete_item(int id)
{
    int i = index_of(id);
    if (i < 0) return 0;
    items_.erase(items_.begin() + i);
    // The open list's row count and scroll position were worked out for the old number of items,
    // so it is closed.
    if (glui_ && glui_->dropdown_ == this) dropdown_close(glui_);
    update_text();
    layout_changed();
    return 1;
}

int GLUI_Listbox::delete_item(const char* text)
{
    GLUI_Listbox_Item* item = get_item_ptr(text);
    return item ? delete_item(item->id) : 0;
}

void GLUI_Listbox::delete_all()
{
    items_.clear();
    if (glui_ && glui_->dropdown_ == this) dropdown_close(glui_);
    update_text();
    layout_changed();
}

// The pointer refers into the item storage, so adding or deleting items may invalidate it.
GLUI_Listbox_Item* GLUI_Listbox::get_item_ptr(int id)
{
    int i = index_of(id);
    return i < 0 ? nullptr : &items_[static_cast<std::size_t>(i)];
}

GLUI_Listbox_Item* GLUI_Listbox::get_item_ptr(const char* text)
{
    if (text == nullptr) return nullptr;
    for (GLUI_Listbox_Item& item : items_)
        if (std::strcmp(item.text.c_str(), text) == 0) return &item;
    return nullptr;
}

int GLUI_Listbox::index_of(int item_id) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == item_id) return static_cast<int>(i);
    return -1;
}

void GLUI_Listbox::update_text()
{
    int i = index_of(int_val_);
    curr_text = (i < 0) ? "" : items_[static_cast<std::size_t>(i)].text.c_str();
}

// An id without an item is accepted: the value is kept and the text shown is empty.
void GLUI_Listbox::set_int_val(int value)
{
    int_val_ = value;
    float_val_ = static_cast<float>(value);
    update_text();
    write_live();
    changed();
}

bool GLUI_Listbox::read_live() { return GLUI_Control::read_live(); }

void GLUI_Listbox::choose_by_user(int item_id)
{
    if (!enabled()) return;
    int_val_ = item_id;
    float_val_ = static_cast<float>(item_id);
    // The text must be current before user_changed(), because the callback may look at it.
    update_text();
    user_changed();
}

// Sizes the box for the widest item, so choosing another one never changes the layout. An item 80
// pixels wide gives 80 + 10 + 13 + 4 = 107; short lists get at least 60.
void GLUI_Listbox::measure()
{
    label_w_ = name_.empty() ? 0 : text_width(name_.c_str()) + kLabelGap;
    int widest = 0;
    for (const GLUI_Listbox_Item& item : items_)
        widest = std::max(widest, text_width(item.text.c_str()));
    int box = std::max(60, widest + 10 + kArrowW + 4);
    w_ = std::max(set_w_, label_w_ + box);
    h_ = std::max(set_h_, kFieldH);
}

void GLUI_Listbox::draw()
{
    const bool on = enabled();
    if (!name_.empty()) text(x_, y_ + (h_ + 9) / 2, name_.c_str(), on);
    int bx = box_x(), bw = x_ + w_ - bx;
    sunken_box(bx, y_, bw, h_, on ? kWhite : kFace);
    int ax = x_ + w_ - kArrowW - 2;
    raised_box(ax, y_ + 2, kArrowW, h_ - 4);
    arrow(ax, y_ + 2, kArrowW, h_ - 4, false, on);
    int tw = ax - bx - 4;
    int wh = glui_ ? glui_->height() : 0;
    // Keeps a long text from running over the arrow button.
    push_clip(bx + 2, y_ + 2, tw, h_ - 4, wh);
    if (has_focus() && on) {
        fill(bx + 3, y_ + 3, tw - 2, h_ - 6, kSelection);
        text(bx + 5, y_ + (h_ + 9) / 2, curr_text.c_str(), true, kWhite);
    } else {
        text(bx + 5, y_ + (h_ + 9) / 2, curr_text.c_str(), on);
    }
    pop_clip();
}

// The label is left out: only the box reacts to the mouse.
bool GLUI_Listbox::hit(int x, int y) const
{
    return x >= box_x() && x < x_ + w_ && y >= y_ && y < y_ + h_;
}

void GLUI_Listbox::mouse_down(int, int)
{
    if (glui_ && !items_.empty()) dropdown_open(glui_, this);
}

bool GLUI_Listbox::key(unsigned char k, int)
{
    if ((k == ' ' || k == 13) && glui_ && !items_.empty()) {
        dropdown_open(glui_, this);
        return true;
    }
    return false;
}

// Moves the choice without opening the list, and each move counts as a user change. An unknown
// current value goes to the first item with Up or Down.
bool GLUI_Listbox::special(int k, int)
{
    if (items_.empty()) return false;
    int i = index_of(int_val_);
    int n = static_cast<int>(items_.size());
    int to;
    switch (k) {
    case GLUT_KEY_UP: to = (i < 0) ? 0 : std::max(0, i - 1); break;
    case GLUT_KEY_DOWN: to = (i < 0) ? 0 : std::min(n - 1, i + 1); break;
    case GLUT_KEY_HOME: to = 0; break;
    case GLUT_KEY_END: to = n - 1; break;
    default: return false;
    }
    // At either end the index stays put and no callback runs, yet the key still counts as used.
    if (to != i) choose_by_user(items_[static_cast<std::size_t>(to)].id);
    return true;
}

// ======================================================= the drop-down list

namespace glui_detail {

namespace {
// These helpers read the open list's box, so dropdown_ must be set before any of them is called.
int item_count(GLUI* w) { return static_cast<int>(w->dropdown_->items_.size()); }
bool scrolls(GLUI* w) { return item_count(w) > w->drop_rows_; }
int list_h(GLUI* w) { return w->drop_rows_ * kRowH + 2; }
// The first pixel right of the rows, leaving out the border and any scroll bar. A list at x 10 and
// 100 wide gives 109 without a bar and 95 with one.
int rows_right(GLUI* w) { return w->drop_x_ + w->drop_w_ - (scrolls(w) ? kScrollW + 1 : 1); }

bool inside_list(GLUI* w, int x, int y)
{
    return x >= w->drop_x_ && x < w->drop_x_ + w->drop_w_ && y >= w->drop_y_ &&
           y < w->drop_y_ + list_h(w);
}

// Turns a pixel into an item index, held within the rows shown and the items present. With the
// list at y 50 and item 3 on top, y 90 gives (90 - 50 - 1) / 16 = 2, so item 5.
int row_at(GLUI* w, int y)
{
    int r = (y - w->drop_y_ - 1) / kRowH;
    r = std::max(0, std::min(w->drop_rows_ - 1, r));
    return std::min(item_count(w) - 1, w->drop_first_ + r);
}

void clamp_first(GLUI* w)
{
    int max_first = std::max(0, item_count(w) - w->drop_rows_);
    w->drop_first_ = std::max(0, std::min(max_first, w->drop_first_));
}

// Scrolls just far enough to show the highlighted item: with 8 rows from item 0, highlighting item
// 9 makes item 2 the first.
void show_hot(GLUI* w)
{
    if (w->drop_hot_ < w->drop_first_) w->drop_first_ = w->drop_hot_;
    if (w->drop_hot_ >= w->drop_first_ + w->drop_rows_)
        w->drop_first_ = w->drop_hot_ - w->drop_rows_ + 1;
    clamp_first(w);
}

// Track of the scroll bar between its two arrow boxes, and the thumb in it.
void thumb(GLUI* w, int* track_y, int* track_h, int* thumb_y, int* thumb_h)
{
    // With 20 items in 8 rows the list is 130 high, the track 100 and the thumb 100 * 8 / 20 = 40.
    // First item 6 of at most 12 puts the thumb 60 * 6 / 12 = 30 below the track's top.
    int n = item_count(w);
    *track_y = w->drop_y_ + 1 + kScrollW;
    *track_h = std::max(1, list_h(w) - 2 - 2 * kScrollW);
    *thumb_h = std::max(8, *track_h * w->drop_rows_ / std::max(1, n));
    *thumb_h = std::min(*thumb_h, *track_h);
    int span = std::max(1, n - w->drop_rows_);
    *thumb_y = *track_y + (*track_h - *thumb_h) * w->drop_first_ / span;
}

void choose(GLUI* w, int index)
{
    // The box is remembered because closing clears dropdown_. Closing comes first, so the callback
    // runs with the list already gone.
    GLUI_Listbox* box = w->dropdown_;
    dropdown_close(w);
    if (index >= 0 && index < static_cast<int>(box->items_.size()))
        box->choose_by_user(box->items_[static_cast<std::size_t>(index)].id);
}
}  // namespace

void dropdown_open(GLUI* w, GLUI_Listbox* box)
{
    if (!box->enabled() || box->items_.empty()) return;
    int n = static_cast<int>(box->items_.size());
    int wh = w->is_subwindow() ? w->height() : std::max(w->content_h(), 1);
    int ww = w->is_subwindow() ? w->width() : std::max(w->content_w(), 1);
    // Whole rows that fit on each side, less the list's two border pixels. With height 200 and a
    // box at y 100, 20 high, 4 rows fit below and 6 above. Ten items fit neither way, so a
    // subwindow opens 6 rows upwards; another window grows to 100 + 20 + 128 + 2 + 6 = 256 and
    // shows 8 below.
    int below = (wh - (box->y_ + box->h_) - 2) / kRowH;
    int above = (box->y_ - 2) / kRowH;
    int rows;
    bool down;
    if (n <= below) { rows = n; down = true; }
    else if (n <= above) { rows = n; down = false; }
    else if (below >= above) { rows = std::max(1, below); down = true; }
    else { rows = std::max(1, above); down = false; }
    const int want = std::min(n, 8);
    w->drop_need_h_ = 0;
    if (rows < want && !w->is_subwindow()) {
        // Too little room for a usable list: the window grows while it is open.
        rows = want;
        down = true;
        w->drop_need_h_ = box->y_ + box->h_ + rows * kRowH + 2 + kWindowMargin;
    }
    // Must be set, with drop_rows_, before clamp_first() below counts the items.
    w->dropdown_ = box;
    w->drop_rows_ = rows;
    int widest = 0;
    for (const GLUI_Listbox_Item& item : box->items_)
        widest = std::max(widest, text_width(item.text.c_str()));
    int bw = box->x_ + box->w_ - box->box_x();
    w->drop_w_ = std::max(bw, widest + 12 + (n > rows ? kScrollW : 0));
    // Shifts the list left to stay inside the window; if it is wider than the window, its left
    // edge stays at 0.
    w->drop_x_ = std::max(0, std::min(box->box_x(), ww - w->drop_w_));
    w->drop_y_ = down ? box->y_ + box->h_ : box->y_ - (rows * kRowH + 2);
    if (w->drop_y_ < 0) w->drop_y_ = 0;
    int cur = box->index_of(box->int_val_);
    w->drop_hot_ = cur < 0 ? 0 : cur;
    // Puts the current item about halfway down: item 10 in 8 rows starts the list at 6, before
    // clamping at the ends.
    w->drop_first_ = w->drop_hot_ - rows / 2;
    clamp_first(w);
    w->drop_thumb_drag_ = false;
    if (w->drop_need_h_ > 0) w->fit_window();
    w->post_redisplay();
}

void dropdown_close(GLUI* w)
{
    w->dropdown_ = nullptr;
    w->drop_thumb_drag_ = false;
    if (w->drop_need_h_ > 0) {
        // Cleared before fitting, so the window no longer reserves the extra height.
        w->drop_need_h_ = 0;
        w->fit_window();
    }
    w->post_redisplay();
}

void dropdown_scroll(GLUI* w, int rows)
{
    if (!w->dropdown_) return;
    w->drop_first_ += rows;
    clamp_first(w);
    w->post_redisplay();
}

// Returns true whenever a list is open, even if nothing happened, so that the controls underneath
// do not get the event.
bool dropdown_mouse(GLUI* w, int button, int state, int x, int y)
{
    if (!w->dropdown_) return false;
    if (button == 3 || button == 4) {
        // GLUT reports a wheel step as a press and a release of button 3 or 4; acting on the press
        // alone avoids scrolling twice.
        if (state == GLUT_DOWN) dropdown_scroll(w, button == 3 ? -3 : 3);
        return true;
    }
    if (button != GLUT_LEFT_BUTTON) return true;
    const bool in_rows = inside_list(w, x, y) && x < rows_right(w);
    const bool in_bar = inside_list(w, x, y) && !in_rows && scrolls(w);
    if (state == GLUT_DOWN) {
        if (in_rows) {
            w->drop_hot_ = row_at(w, y);
            w->post_redisplay();
        } else if (in_bar) {
            int ty, th, py, ph;
            // The arrow boxes are tested first, then the track above and below the thumb, which
            // pages by the rows shown. What remains is the thumb itself.
            thumb(w, &ty, &th, &py, &ph);
            if (y < w->drop_y_ + 1 + kScrollW) dropdown_scroll(w, -1);
            else if (y >= w->drop_y_ + list_h(w) - 1 - kScrollW) dropdown_scroll(w, 1);
            else if (y < py) dropdown_scroll(w, -w->drop_rows_);
            else if (y >= py + ph) dropdown_scroll(w, w->drop_rows_);
            else w->drop_thumb_drag_ = true;
        } else {
            dropdown_close(w);  // a press outside closes the list and goes no further
        }
        return true;
    }
    // Release.
    if (w->drop_thumb_drag_) {
        // Ends the drag without choosing, even if the pointer has strayed over the rows.
        w->drop_thumb_drag_ = false;
        return true;
    }
    // Choosing on release lets the user press, slide to another row and let go. A release outside
    // the rows leaves the list open.
    if (in_rows) choose(w, row_at(w, y));
    return true;
}

void dropdown_motion(GLUI* w, int x, int y)
{
    if (!w->dropdown_) return;
    if (w->drop_thumb_drag_) {
        int ty, th, py, ph;
        thumb(w, &ty, &th, &py, &ph);
        int span = std::max(1, th - ph);
        int n = item_count(w);
        // The reverse of thumb(), with the thumb centred on the pointer: 50 pixels down a track of
        // 100 with a thumb of 40, 20 items in 8 rows give (50 - 20) * 12 / 60 = 6. Positions past
        // the ends are clamped.
        w->drop_first_ = (y - ty - ph / 2) * std::max(0, n - w->drop_rows_) / span;
        clamp_first(w);
        w->post_redisplay();
        return;
    }
    if (inside_list(w, x, y) && x < rows_right(w)) {
        int r = row_at(w, y);
        // Mouse movement is frequent, so a redraw is asked for only when the highlight changes
        // row.
        if (r != w->drop_hot_) {
            w->drop_hot_ = r;
            w->post_redisplay();
        }
    }
}

void dropdown_key(GLUI* w, unsigned char k)
{
    if (!w->dropdown_) return;
    // Enter and space take the highlighted item; Escape and Tab close the list and leave the value
    // alone.
    if (k == 13 || k == ' ') choose(w, w->drop_hot_);
    else if (k == 27 || k == 9) dropdown_close(w);
}

// Moves only the highlight; unlike the closed box's keys, it changes no value until the item is
// chosen.
void dropdown_special(GLUI* w, int k)
{
    if (!w->dropdown_) return;
    int n = item_count(w);
    switch (k) {
    case GLUT_KEY_UP: w->drop_hot_ = std::max(0, w->drop_hot_ - 1); break;
    case GLUT_KEY_DOWN: w->drop_hot_ = std::min(n - 1, w->drop_hot_ + 1); break;
    case GLUT_KEY_PAGE_UP: w->drop_hot_ = std::max(0, w->drop_hot_ - w->drop_rows_); break;
    case GLUT_KEY_PAGE_DOWN: w->drop_hot_ = std::min(n - 1, w->drop_hot_ + w->drop_rows_); break;
    case GLUT_KEY_HOME: w->drop_hot_ = 0; break;
    case GLUT_KEY_END: w->drop_hot_ = n - 1; break;
    default: return;
    }
    show_hot(w);
    w->post_redisplay();
}

void dropdown_draw(GLUI* w)
{
    GLUI_Listbox* box = w->dropdown_;
    if (!box) return;
    int x = w->drop_x_, y = w->drop_y_, lw = w->drop_w_, lh = list_h(w);
    // The white area inset by one pixel leaves the black as a border.
    fill(x, y, lw, lh, kBlack);
    fill(x + 1, y + 1, lw - 2, lh - 2, kWhite);
    int right = rows_right(w);
    // Clips the rows so that long texts do not reach the border or the scroll bar.
    push_clip(x + 1, y + 1, right - x - 1, lh - 2, w->height());
    for (int r = 0; r < w->drop_rows_; ++r) {
        int i = w->drop_first_ + r;
        if (i >= item_count(w)) break;
        int ry = y + 1 + r * kRowH;
        const char* t = box->items_[static_cast<std::size_t>(i)].text.c_str();
        if (i == w->drop_hot_) {
            fill(x + 1, ry, right - x - 1, kRowH, kSelection);
            text(x + 4, ry + 12, t, true, kWhite);
        } else {
            text(x + 4, ry + 12, t, true, kBlack);
        }
    }
    pop_clip();
    if (scrolls(w)) {
        int bx = right;
        fill(bx, y + 1, kScrollW, lh - 2, kMidLight);
        raised_box(bx, y + 1, kScrollW, kScrollW);
        arrow(bx, y + 1, kScrollW, kScrollW, true, true);
        raised_box(bx, y + lh - 1 - kScrollW, kScrollW, kScrollW);
        arrow(bx, y + lh - 1 - kScrollW, kScrollW, kScrollW, false, true);
        int ty, th, py, ph;
        thumb(w, &ty, &th, &py, &ph);
        raised_box(bx, py, kScrollW, ph);
    }
}

}  // namespace glui_detail

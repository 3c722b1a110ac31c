// Shared pieces of the toolkit's source files: metrics, colours, drawing
// primitives and small helpers.  Not part of the programming interface.
#ifndef WIDGETS_GLUI_INTERNAL_H
#define WIDGETS_GLUI_INTERNAL_H

#include "glui.h"

#include <string>

namespace glui_detail {

// ------------------------------------------------------------------ metrics
constexpr int kWindowMargin = 6;    // around the window's controls
constexpr int kSpacing = 3;         // between controls stacked in a column
constexpr int kColumnGap = 10;      // between columns (a bar sits in the middle)
constexpr int kTextH = 15;          // a line of text
constexpr int kAscent = 10;         // baseline below the top of a text line
constexpr int kButtonH = 22;
constexpr int kButtonW = 100;       // default width of a button
constexpr int kCheckH = 17;
constexpr int kCheckBox = 13;
constexpr int kFieldH = 20;         // edit texts, spinners, list boxes
constexpr int kEditBoxW = 100;      // default width of an edit box
constexpr int kSpinBoxW = 60;
// The narrowest box a width set by the caller leaves: room for a number such
// as "0.06" or "-12.5" with the box's margins.
constexpr int kMinFieldBoxW = 50;
constexpr int kArrowW = 13;         // spinner and list box arrows
constexpr int kLabelGap = 4;        // between a label and its box
constexpr int kSeparatorH = 8;
constexpr int kRolloutH = 20;       // title bar of a rollout
constexpr int kRowH = 16;           // a row of an open list box
constexpr int kScrollW = 14;

// ------------------------------------------------------------------ colours
struct Color { unsigned char r, g, b; };
constexpr Color kFace{212, 208, 200};
constexpr Color kLight{255, 255, 255};
constexpr Color kMidLight{228, 226, 222};
constexpr Color kShadow{128, 128, 128};
constexpr Color kDark{64, 64, 64};
constexpr Color kBlack{0, 0, 0};
constexpr Color kWhite{255, 255, 255};
constexpr Color kSelection{10, 36, 106};
constexpr Color kDisabledText{128, 128, 128};

// ------------------------------------------------------------------ drawing
// Coordinates are window pixels with y growing downwards; (x, y, w, h) boxes.
void begin_frame(int w, int h);
void color(Color c);
void fill(int x, int y, int w, int h, Color c);
void hline(int x, int y, int w, Color c);
void vline(int x, int y, int h, Color c);
void raised_box(int x, int y, int w, int h);   // a button face
void sunken_box(int x, int y, int w, int h, Color inside);  // an edit field
void etched_rect(int x, int y, int w, int h);   // an embossed frame
void thin_raised_rect(int x, int y, int w, int h);
void etched_hline(int x, int y, int w);
void etched_vline(int x, int y, int h);
void focus_rect(int x, int y, int w, int h);
void arrow(int x, int y, int w, int h, bool up, bool enabled);
void push_clip(int x, int y, int w, int h, int window_h);
void pop_clip();

int text_width(const char* s);
int text_width(const std::string& s, std::size_t n);
// Draws text with its baseline at y; greyed and embossed when disabled.
void text(int x, int y, const char* s, bool enabled = true, Color c = kBlack);
void text_n(int x, int y, const char* s, std::size_t n, Color c);

// ------------------------------------------------------------------ helpers
GLUI* glui_for_window(int window_id);
// Keeps the current GLUT window and makes it current again on leaving.
class CurrentWindow {
public:
    CurrentWindow() : saved_(glutGetWindow()) {}
    ~CurrentWindow();
    CurrentWindow(const CurrentWindow&) = delete;
    CurrentWindow& operator=(const CurrentWindow&) = delete;
private:
    int saved_;
};
// Shortest text that reads back as the same float.
std::string format_float(float v);
std::string trim(const std::string& s);
void arm_live_timer();

// The open item list of a list box, drawn over the window's controls.
void dropdown_open(GLUI* w, GLUI_Listbox* box);
void dropdown_close(GLUI* w);
bool dropdown_mouse(GLUI* w, int button, int state, int x, int y);
void dropdown_motion(GLUI* w, int x, int y);
void dropdown_key(GLUI* w, unsigned char k);
void dropdown_special(GLUI* w, int k);
void dropdown_draw(GLUI* w);
void dropdown_scroll(GLUI* w, int rows);

}  // namespace glui_detail

#endif

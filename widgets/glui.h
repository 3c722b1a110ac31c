// The suite's widget toolkit: windows, panels and controls drawn with plain
// OpenGL and GLUT bitmap fonts inside GLUT windows.  The programming
// interface follows the GLUI 2 conventions the viewers are written against:
// a master object that creates windows, add_* methods that stack controls
// top to bottom, live variables and one `void cb(int id)` callback per
// control.
//
// Semantics kept on purpose:
//  - a user's change writes the live variable first, then calls the callback,
//    then asks the main graphics window to redisplay;
//  - set_int_val / set_float_val / set_text update the control and its live
//    variable and never call the callback;
//  - an edit text calls back when Enter is pressed or when it loses the focus
//    after an edit;
//  - a disabled control, or one inside a disabled container, ignores the user.
//
// Windows that are closed stay allocated as inert objects, so a handle kept by
// the program (or a second close()) stays harmless.
#ifndef WIDGETS_GLUI_H
#define WIDGETS_GLUI_H

#include <GL/freeglut.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// ---------------------------------------------------------------- constants

// Flags of create_glui_subwindow: where the strip is attached.
constexpr long GLUI_SUBWINDOW = 2;
constexpr long GLUI_SUBWINDOW_TOP = 4;
constexpr long GLUI_SUBWINDOW_BOTTOM = 8;
constexpr long GLUI_SUBWINDOW_LEFT = 16;
constexpr long GLUI_SUBWINDOW_RIGHT = 32;

// Panel borders.
constexpr int GLUI_PANEL_NONE = 0;
constexpr int GLUI_PANEL_EMBOSSED = 1;
constexpr int GLUI_PANEL_RAISED = 2;

// Alignment of a control inside its column.
constexpr int GLUI_ALIGN_CENTER = 1;
constexpr int GLUI_ALIGN_RIGHT = 2;
constexpr int GLUI_ALIGN_LEFT = 3;

// Data types of edit texts and spinners.
constexpr int GLUI_EDITTEXT_TEXT = 1;
constexpr int GLUI_EDITTEXT_INT = 2;
constexpr int GLUI_EDITTEXT_FLOAT = 3;
constexpr int GLUI_SPINNER_INT = GLUI_EDITTEXT_INT;
constexpr int GLUI_SPINNER_FLOAT = GLUI_EDITTEXT_FLOAT;

// Kinds of live variable.
constexpr int GLUI_LIVE_NONE = 0;
constexpr int GLUI_LIVE_INT = 1;
constexpr int GLUI_LIVE_FLOAT = 2;
constexpr int GLUI_LIVE_TEXT = 3;
constexpr int GLUI_LIVE_DOUBLE = 4;
constexpr int GLUI_LIVE_FLOAT_ARRAY = 5;

// What a numeric control does with a value outside its limits.
constexpr int GLUI_LIMIT_NONE = 0;
constexpr int GLUI_LIMIT_CLAMP = 1;
constexpr int GLUI_LIMIT_WRAP = 2;

// ------------------------------------------------------------- GLUI_String

// A fixed 300-byte text (299 characters and the terminator).  Every copy
// into it is bounded; a longer text is cut.
class GLUI_String {
public:
    enum { SIZE = 300 };
    char string[SIZE];

    GLUI_String() { string[0] = '\0'; }
    GLUI_String(const char* text) { set(text); }
    GLUI_String& operator=(const char* text) { set(text); return *this; }

    void set(const char* text)
    {
        if (text == nullptr) { string[0] = '\0'; return; }
        std::size_t n = std::strlen(text);
        if (n > SIZE - 1) n = SIZE - 1;
        std::memmove(string, text, n);
        string[n] = '\0';
    }
    operator char*() { return string; }
    operator const char*() const { return string; }
    const char* c_str() const { return string; }
    std::size_t length() const { return std::strlen(string); }
};

// --------------------------------------------------------------- callbacks

typedef void (*GLUI_Update_CB)(int id);
typedef GLUI_Update_CB GLUI_CB;

class GLUI;
class GLUI_Panel;
class GLUI_Master_Object;

// ------------------------------------------------------------ GLUI_Control

// Base of every control and container.  The members after "toolkit
// internals" are shared by the toolkit's own source files and its test
// interface; programs use the methods above them.
class GLUI_Control {
public:
    virtual ~GLUI_Control();

    // Values.  A program's set_* never calls the callback.
    virtual void set_int_val(int value);
    virtual int get_int_val();
    virtual void set_float_val(float value);
    virtual float get_float_val();
    virtual void set_text(const char* text);
    virtual const char* get_text();

    // Label (buttons, check boxes, panel titles, edit-text labels...).
    virtual void set_name(const char* name);
    const char* get_name() const { return name_.c_str(); }

    // A disabled control ignores the user; for a container, every control
    // inside it is enabled or disabled with it.
    void enable();
    void disable();
    bool enabled() const;  // its own flag and that of every container above

    // Width in pixels (never below what the text needs; set_w(1) means
    // "as narrow as the text"), height, alignment in the column.
    void set_w(int w);
    void set_h(int h);
    void set_alignment(int alignment);
    int get_alignment() const { return alignment_; }

    virtual void set_int_limits(int low, int high, int limit_type = GLUI_LIMIT_CLAMP);
    virtual void set_float_limits(float low, float high, int limit_type = GLUI_LIMIT_CLAMP);

    int get_id() const { return user_id; }
    void set_id(int id) { user_id = id; }
    GLUI* get_glui() const { return glui_; }
    GLUI_Control* get_parent() const { return parent_; }

    // Reads the live variable into the control if the program changed it.
    void sync_live();

    int user_id = -1;

    // ---------------------------------------------------- toolkit internals
    enum Kind {
        K_PANEL, K_ROLLOUT, K_RADIOGROUP, K_RADIOBUTTON, K_BUTTON, K_CHECKBOX,
        K_LISTBOX, K_SPINNER, K_EDITTEXT, K_STATICTEXT, K_SEPARATOR, K_COLUMN,
        K_ROTATION
    };
    virtual Kind kind() const = 0;
    virtual bool is_container() const { return false; }
    virtual bool focusable() const { return false; }

    // Layout: measure() sets w_, h_ from the content; place() gives the
    // control its position (window pixels, y down) and the column width.
    virtual void measure();
    virtual void place(int x, int y, int column_w);
    virtual void draw() {}

    // Input, in window pixels.
    virtual void mouse_down(int /*x*/, int /*y*/) {}
    virtual void mouse_drag(int /*x*/, int /*y*/) {}
    virtual void mouse_up(int /*x*/, int /*y*/, bool /*inside*/) {}
    virtual void wheel(int /*direction*/) {}
    virtual bool key(unsigned char /*k*/, int /*modifiers*/) { return false; }
    virtual bool special(int /*k*/, int /*modifiers*/) { return false; }
    virtual void focus_gained(bool /*by_tab*/) {}
    virtual void focus_lost() {}

    // The control's input area (default: its whole box).
    virtual bool hit(int x, int y) const;
    // Live variable to control (true if the control changed) and back.
    virtual bool read_live();
    virtual void write_live();

    bool visible() const;     // false inside a closed rollout
    bool has_focus() const;
    void user_changed();      // live variable, then callback, then redisplay
    void changed();           // appearance changed: redisplay
    void layout_changed();    // size may have changed: relayout and redisplay
    void add_child(GLUI_Control* child);

    GLUI* glui_ = nullptr;
    GLUI_Control* parent_ = nullptr;
    std::vector<GLUI_Control*> children_;
    std::string name_;
    GLUI_CB callback_ = nullptr;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    int set_w_ = 0, set_h_ = 0;
    int alignment_ = GLUI_ALIGN_LEFT;
    bool enabled_ = true;

    int int_val_ = 0;
    float float_val_ = 0.0f;
    std::string text_;

    int live_type_ = GLUI_LIVE_NONE;
    void* live_ = nullptr;
    std::size_t live_size_ = 0;  // bytes of a text live variable
    int last_live_int_ = 0;
    float last_live_float_ = 0.0f;
    std::string last_live_text_;
    float last_live_array_[16] = {};

protected:
    GLUI_Control() = default;
    // Common set-up of a control with an optional int live variable: its
    // label, id, callback and left alignment.
    void bind_int_control(const char* name, int* live_var, int id, GLUI_CB callback);
    GLUI_Control(const GLUI_Control&) = delete;
    GLUI_Control& operator=(const GLUI_Control&) = delete;
};

// -------------------------------------------------------------- containers

class GLUI_Panel : public GLUI_Control {
public:
    GLUI_Panel(GLUI_Panel* parent, const char* name, int type = GLUI_PANEL_EMBOSSED);
    int get_type() const { return type_; }

    // toolkit internals
    Kind kind() const override { return K_PANEL; }
    bool is_container() const override { return true; }
    void measure() override;
    void place(int x, int y, int column_w) override;
    void draw() override;

    int type_ = GLUI_PANEL_EMBOSSED;
    int pad_left_ = 0, pad_right_ = 0, pad_top_ = 0, pad_bottom_ = 0;
    std::vector<int> column_x_;  // bars to draw between columns (x, window)
    std::vector<bool> column_bar_;
    int content_top_ = 0, content_bottom_ = 0;
    void padding();
    void measure_children();
    void place_children(int inner_x, int inner_y, int inner_w);
    std::vector<int> col_w_;
    int content_w_ = 0, content_h_ = 0;

protected:
    GLUI_Panel() = default;
};

class GLUI_Rollout : public GLUI_Panel {
public:
    GLUI_Rollout(GLUI_Panel* parent, const char* name, int open = true,
                 int type = GLUI_PANEL_EMBOSSED);
    void open();
    void close();
    bool is_open() const { return open_; }

    // toolkit internals
    Kind kind() const override { return K_ROLLOUT; }
    bool focusable() const override { return true; }
    void measure() override;
    void place(int x, int y, int column_w) override;
    void draw() override;
    bool hit(int x, int y) const override;  // the title bar
    void mouse_down(int x, int y) override;
    void mouse_up(int x, int y, bool inside) override;
    bool key(unsigned char k, int modifiers) override;
    bool open_ = true;
    bool pressed_ = false;
};

class GLUI_RadioButton;

class GLUI_RadioGroup : public GLUI_Panel {
public:
    GLUI_RadioGroup(GLUI_Panel* parent, int* live_var = nullptr, int id = -1,
                    GLUI_CB callback = nullptr);
    void set_int_val(int value) override;
    int button_count() const;

    // toolkit internals
    Kind kind() const override { return K_RADIOGROUP; }
    void measure() override;
    void draw() override;
    bool read_live() override;
    void select_by_user(int index);
    GLUI_RadioButton* button(int index) const;
};

// ---------------------------------------------------------------- controls

class GLUI_RadioButton : public GLUI_Control {
public:
    GLUI_RadioButton(GLUI_RadioGroup* group, const char* name);
    GLUI_RadioGroup* group() const { return static_cast<GLUI_RadioGroup*>(parent_); }
    int index() const { return index_; }

    // toolkit internals
    Kind kind() const override { return K_RADIOBUTTON; }
    bool focusable() const override { return true; }
    void measure() override;
    void draw() override;
    void mouse_down(int x, int y) override;
    void mouse_up(int x, int y, bool inside) override;
    bool key(unsigned char k, int modifiers) override;
    bool special(int k, int modifiers) override;
    int index_ = 0;
    bool pressed_ = false;
};

class GLUI_Button : public GLUI_Control {
public:
    GLUI_Button(GLUI_Panel* parent, const char* name, int id = -1, GLUI_CB callback = nullptr);

    // toolkit internals
    Kind kind() const override { return K_BUTTON; }
    bool focusable() const override { return true; }
    void measure() override;
    void draw() override;
    void mouse_down(int x, int y) override;
    void mouse_drag(int x, int y) override;
    void mouse_up(int x, int y, bool inside) override;
    bool key(unsigned char k, int modifiers) override;
    void press();  // what a click does
    bool pressed_ = false;
    bool armed_ = false;
};

class GLUI_Checkbox : public GLUI_Control {
public:
    GLUI_Checkbox(GLUI_Panel* parent, const char* name, int* live_var = nullptr,
                  int id = -1, GLUI_CB callback = nullptr);

    // toolkit internals
    Kind kind() const override { return K_CHECKBOX; }
    bool focusable() const override { return true; }
    void measure() override;
    void draw() override;
    void mouse_down(int x, int y) override;
    void mouse_up(int x, int y, bool inside) override;
    bool key(unsigned char k, int modifiers) override;
    void toggle_by_user();
    bool pressed_ = false;
};

class GLUI_StaticText : public GLUI_Control {
public:
    GLUI_StaticText(GLUI_Panel* parent, const char* name);
    void set_text(const char* text) override;
    const char* get_text() override { return name_.c_str(); }

    // toolkit internals
    Kind kind() const override { return K_STATICTEXT; }
    void measure() override;
    void draw() override;
};

class GLUI_Separator : public GLUI_Control {
public:
    explicit GLUI_Separator(GLUI_Panel* parent);

    // toolkit internals
    Kind kind() const override { return K_SEPARATOR; }
    void measure() override;
    void place(int x, int y, int column_w) override;
    void draw() override;
};

class GLUI_Column : public GLUI_Control {
public:
    GLUI_Column(GLUI_Panel* parent, int draw_bar = true);
    bool draws_bar() const { return bar_; }

    // toolkit internals
    Kind kind() const override { return K_COLUMN; }
    void measure() override { w_ = h_ = 0; }
    bool bar_ = true;
};

// Item of a list box.
struct GLUI_Listbox_Item {
    int id = 0;
    GLUI_String text;
};

class GLUI_Listbox : public GLUI_Control {
public:
    GLUI_Listbox(GLUI_Panel* parent, const char* name, int* live_var = nullptr,
                 int id = -1, GLUI_CB callback = nullptr);
    // Items have a program-chosen id; the value of the list box is the id of
    // the chosen item.
    int add_item(int id, const char* text);
    int delete_item(int id);
    int delete_item(const char* text);
    void delete_all();
    GLUI_Listbox_Item* get_item_ptr(int id);
    GLUI_Listbox_Item* get_item_ptr(const char* text);
    int get_item_count() const { return static_cast<int>(items_.size()); }
    // Text of the chosen item ("" when no item has the current value).
    const char* get_text() override { return curr_text.c_str(); }
    void set_int_val(int value) override;

    GLUI_String curr_text;

    // toolkit internals
    Kind kind() const override { return K_LISTBOX; }
    bool focusable() const override { return true; }
    void measure() override;
    void draw() override;
    bool hit(int x, int y) const override;
    void mouse_down(int x, int y) override;
    bool key(unsigned char k, int modifiers) override;
    bool special(int k, int modifiers) override;
    bool read_live() override;
    void choose_by_user(int item_id);
    int index_of(int item_id) const;
    void update_text();
    int box_x() const { return x_ + label_w_; }
    std::vector<GLUI_Listbox_Item> items_;
    int label_w_ = 0;
};

class GLUI_EditText : public GLUI_Control {
public:
    GLUI_EditText(GLUI_Panel* parent, const char* name, int data_type = GLUI_EDITTEXT_TEXT,
                  void* live_var = nullptr, int id = -1, GLUI_CB callback = nullptr);
    // A text live variable of known size (the bytes of the array).
    GLUI_EditText(GLUI_Panel* parent, const char* name, char* live_text, std::size_t size,
                  int id = -1, GLUI_CB callback = nullptr);

    void set_int_val(int value) override;
    void set_float_val(float value) override;
    void set_text(const char* text) override;
    const char* get_text() override;
    int get_int_val() override;
    float get_float_val() override;
    void set_int_limits(int low, int high, int limit_type = GLUI_LIMIT_CLAMP) override;
    void set_float_limits(float low, float high, int limit_type = GLUI_LIMIT_CLAMP) override;
    int get_data_type() const { return data_type_; }

    // toolkit internals
    Kind kind() const override { return K_EDITTEXT; }
    bool focusable() const override { return true; }
    void measure() override;
    void draw() override;
    bool hit(int x, int y) const override;
    void mouse_down(int x, int y) override;
    void mouse_drag(int x, int y) override;
    bool key(unsigned char k, int modifiers) override;
    bool special(int k, int modifiers) override;
    void focus_gained(bool by_tab) override;
    void focus_lost() override;
    bool read_live() override;
    void write_live() override;

    // Shared with the spinner, which edits its number through the same code.
    int data_type_ = GLUI_EDITTEXT_TEXT;
    int limit_type_ = GLUI_LIMIT_NONE;
    double low_ = 0.0, high_ = 0.0;
    std::size_t caret_ = 0, anchor_ = 0, scroll_ = 0;  // anchor: other end of the selection
    bool edited_ = false;       // typed since the last commit
    int label_w_ = 0, box_w_ = 0;
    int box_x() const { return x_ + label_w_; }
    virtual int text_area_w() const { return box_w_; }
    void commit(bool from_enter);  // parse, clamp, live variable, callback
    void set_number(double v);     // clamp, store, reformat (no callback)
    double limit(double v) const;
    void format_value();
    bool char_allowed(unsigned char c) const;
    void insert_text(const char* s);
    void erase_selection();
    std::size_t caret_from_x(int x) const;
    void keep_caret_visible();
    void draw_field(int bx, int by, int bw, int bh);
};

class GLUI_Spinner : public GLUI_EditText {
public:
    GLUI_Spinner(GLUI_Panel* parent, const char* name, int data_type = GLUI_SPINNER_INT,
                 void* live_var = nullptr, int id = -1, GLUI_CB callback = nullptr);
    void set_speed(float speed);
    float get_speed() const { return speed_; }

    // toolkit internals
    Kind kind() const override { return K_SPINNER; }
    void measure() override;
    void draw() override;
    void mouse_down(int x, int y) override;
    void mouse_drag(int x, int y) override;
    void mouse_up(int x, int y, bool inside) override;
    bool special(int k, int modifiers) override;
    void wheel(int direction) override;
    int text_area_w() const override { return box_w_; }
    double step() const;          // one click of an arrow
    void step_by_user(int steps);
    int arrows_x() const { return box_x() + box_w_; }
    float speed_ = 1.0f;
    int arrow_ = 0;               // 1 up, -1 down while pressed
    bool dragging_ = false;
    int press_y_ = 0;
    double press_value_ = 0.0;
    unsigned repeat_token_ = 0;
    bool repeated_ = false;       // the held arrow has auto-repeated
};

class GLUI_Rotation : public GLUI_Control {
public:
    GLUI_Rotation(GLUI_Panel* parent, const char* name, float* live_var = nullptr,
                  int id = -1, GLUI_CB callback = nullptr);
    void reset();
    void set_spin(float damping) { spin_ = damping; }
    void get_float_array_val(float* m16) const;
    void set_float_array_val(const float* m16);

    // toolkit internals
    Kind kind() const override { return K_ROTATION; }
    void measure() override;
    void draw() override;
    bool hit(int x, int y) const override;
    void mouse_down(int x, int y) override;
    void mouse_drag(int x, int y) override;
    void mouse_up(int x, int y, bool inside) override;
    bool read_live() override;
    void write_live() override;
    void rotate_by_drag(int x0, int y0, int x1, int y1);
    float matrix_[16];
    float spin_ = 0.0f;
    int last_x_ = 0, last_y_ = 0;
    bool dragging_ = false;
    int ball_x() const;
    int ball_y() const { return y_ + 2; }
    static constexpr int kBall = 64;
};

// -------------------------------------------------------------------- GLUI

// One toolkit window: a top-level GLUT window or a strip attached to one.
class GLUI {
public:
    GLUI_Panel* main_panel = nullptr;

    GLUI_Checkbox* add_checkbox(const char* name, int* live_var = nullptr, int id = -1,
                                GLUI_CB callback = nullptr);
    GLUI_Checkbox* add_checkbox_to_panel(GLUI_Panel* panel, const char* name,
                                         int* live_var = nullptr, int id = -1,
                                         GLUI_CB callback = nullptr);
    GLUI_Button* add_button(const char* name, int id = -1, GLUI_CB callback = nullptr);
    GLUI_Button* add_button_to_panel(GLUI_Panel* panel, const char* name, int id = -1,
                                     GLUI_CB callback = nullptr);
    GLUI_Separator* add_separator();
    GLUI_Separator* add_separator_to_panel(GLUI_Panel* panel);
    GLUI_RadioGroup* add_radiogroup(int* live_var = nullptr, int id = -1,
                                    GLUI_CB callback = nullptr);
    GLUI_RadioGroup* add_radiogroup_to_panel(GLUI_Panel* panel, int* live_var = nullptr,
                                             int id = -1, GLUI_CB callback = nullptr);
    GLUI_RadioButton* add_radiobutton_to_group(GLUI_RadioGroup* group, const char* name);
    GLUI_Listbox* add_listbox(const char* name, int* live_var = nullptr, int id = -1,
                              GLUI_CB callback = nullptr);
    GLUI_Listbox* add_listbox_to_panel(GLUI_Panel* panel, const char* name,
                                       int* live_var = nullptr, int id = -1,
                                       GLUI_CB callback = nullptr);
    GLUI_Rotation* add_rotation(const char* name, float* live_var = nullptr, int id = -1,
                                GLUI_CB callback = nullptr);
    GLUI_Rotation* add_rotation_to_panel(GLUI_Panel* panel, const char* name,
                                         float* live_var = nullptr, int id = -1,
                                         GLUI_CB callback = nullptr);
    GLUI_Spinner* add_spinner(const char* name, int data_type = GLUI_SPINNER_INT,
                              void* live_var = nullptr, int id = -1, GLUI_CB callback = nullptr);
    GLUI_Spinner* add_spinner_to_panel(GLUI_Panel* panel, const char* name,
                                       int data_type = GLUI_SPINNER_INT, void* live_var = nullptr,
                                       int id = -1, GLUI_CB callback = nullptr);

    // Edit texts.  A text live variable given as a char array or GLUI_String
    // is written with its size as the bound; a bare char* is taken to be a
    // GLUI_String-sized buffer (300 bytes).
    GLUI_EditText* add_edittext(const char* name, int data_type = GLUI_EDITTEXT_TEXT,
                                void* live_var = nullptr, int id = -1, GLUI_CB callback = nullptr);
    GLUI_EditText* add_edittext_to_panel(GLUI_Panel* panel, const char* name,
                                         int data_type = GLUI_EDITTEXT_TEXT,
                                         void* live_var = nullptr, int id = -1,
                                         GLUI_CB callback = nullptr);
    template <std::size_t N>
    GLUI_EditText* add_edittext(const char* name, int data_type, char (&live_text)[N],
                                int id = -1, GLUI_CB callback = nullptr)
    {
        return add_edittext_sized(nullptr, name, data_type, live_text, N, id, callback);
    }
    template <std::size_t N>
    GLUI_EditText* add_edittext_to_panel(GLUI_Panel* panel, const char* name, int data_type,
                                         char (&live_text)[N], int id = -1,
                                         GLUI_CB callback = nullptr)
    {
        return add_edittext_sized(panel, name, data_type, live_text, N, id, callback);
    }
    GLUI_EditText* add_edittext(const char* name, int data_type, GLUI_String& live_text,
                                int id = -1, GLUI_CB callback = nullptr)
    {
        return add_edittext_sized(nullptr, name, data_type, live_text.string,
                                  GLUI_String::SIZE, id, callback);
    }
    GLUI_EditText* add_edittext_to_panel(GLUI_Panel* panel, const char* name, int data_type,
                                         GLUI_String& live_text, int id = -1,
                                         GLUI_CB callback = nullptr)
    {
        return add_edittext_sized(panel, name, data_type, live_text.string,
                                  GLUI_String::SIZE, id, callback);
    }
    GLUI_EditText* add_edittext_sized(GLUI_Panel* panel, const char* name, int data_type,
                                      char* live_text, std::size_t size, int id,
                                      GLUI_CB callback);

    GLUI_StaticText* add_statictext(const char* name);
    GLUI_StaticText* add_statictext_to_panel(GLUI_Panel* panel, const char* name);
    GLUI_Panel* add_panel(const char* name, int type = GLUI_PANEL_EMBOSSED);
    GLUI_Panel* add_panel_to_panel(GLUI_Panel* panel, const char* name,
                                   int type = GLUI_PANEL_EMBOSSED);
    GLUI_Rollout* add_rollout(const char* name, int open = true, int type = GLUI_PANEL_EMBOSSED);
    GLUI_Rollout* add_rollout_to_panel(GLUI_Panel* panel, const char* name, int open = true,
                                       int type = GLUI_PANEL_EMBOSSED);
    void add_column(int draw_bar = true);
    void add_column_to_panel(GLUI_Panel* panel, int draw_bar = true);

    // The graphics window redisplayed after a user's change.
    void set_main_gfx_window(int window_id) { main_gfx_window_ = window_id; }
    int get_main_gfx_window() const { return main_gfx_window_; }
    int get_glut_window_id() const { return window_id_; }
    const char* get_title() const { return title_.c_str(); }

    void enable() { main_panel->enable(); }
    void disable() { main_panel->disable(); }
    void sync_live();
    void close();
    void hide();
    void show();
    bool is_closed() const { return closed_; }
    bool is_subwindow() const { return sub_flags_ != 0; }

    // What a close by the window manager does: cb(id) when set; otherwise a
    // click on the window's "Cancel" button, or on "OK" when there is no
    // Cancel; with neither, the window just closes.
    void set_close_callback(GLUI_CB callback, int id)
    {
        close_cb_ = callback;
        close_id_ = id;
    }

    // ---------------------------------------------------- toolkit internals
    GLUI(const char* title, int window_id, long sub_flags, int parent_window);
    ~GLUI();
    GLUI(const GLUI&) = delete;
    GLUI& operator=(const GLUI&) = delete;

    void layout();            // measure and place every control now
    void layout_if_needed();
    void fit_window();        // layout, then the GLUT window to the content size
    void render();            // draw into the current (back) buffer
    void handle_display();
    void handle_reshape(int w, int h);
    void handle_mouse(int button, int state, int x, int y);
    void handle_motion(int x, int y);
    void handle_key(unsigned char k, int modifiers);
    void handle_special(int k, int modifiers);
    void handle_wm_close();
    void set_focus(GLUI_Control* c, bool by_tab);
    void focus_next(bool backwards);
    void post_redisplay();
    void post_update_main_gfx();
    void forget(GLUI_Control* c);
    GLUI_Control* control_at(int x, int y);
    void collect(GLUI_Control* c, std::vector<GLUI_Control*>& out);
    GLUI_Panel* panel_or_main(GLUI_Panel* p) { return p ? p : main_panel; }
    int content_w() const { return content_w_; }
    int content_h() const { return content_h_; }
    int width() const { return win_w_; }
    int height() const { return win_h_; }

    std::string title_;
    int window_id_ = 0;
    int main_gfx_window_ = -1;
    long sub_flags_ = 0;
    int parent_window_ = 0;
    bool closed_ = false;
    bool closing_ = false;    // close() under way: the destroy is ours
    bool in_wm_close_ = false;
    bool hidden_ = false;
    bool layout_dirty_ = true;
    int content_w_ = 0, content_h_ = 0;
    int win_w_ = 0, win_h_ = 0;
    int req_w_ = -1, req_h_ = -1;     // size last asked of GLUT
    int sub_x_ = 0, sub_y_ = 0;       // place of a sub-window in its parent
    GLUI_Control* focus_ = nullptr;
    GLUI_Control* captured_ = nullptr;  // control under a pressed mouse button
    GLUI_Listbox* dropdown_ = nullptr;  // list box whose item list is open
    int drop_first_ = 0, drop_hot_ = -1, drop_x_ = 0, drop_y_ = 0, drop_w_ = 0, drop_rows_ = 0;
    bool drop_thumb_drag_ = false;
    int drop_need_h_ = 0;  // window height an open list needs (0: none)
    GLUI_CB close_cb_ = nullptr;
    int close_id_ = -1;
    std::vector<GLUI_Control*> all_;  // every control, owned
};

// ----------------------------------------------------------- master object

class GLUI_Master_Object {
public:
    GLUI_Master_Object() = default;
    ~GLUI_Master_Object();  // frees every window's controls at exit
    GLUI_Master_Object(const GLUI_Master_Object&) = delete;
    GLUI_Master_Object& operator=(const GLUI_Master_Object&) = delete;
    GLUI* create_glui(const char* name, long flags = 0, int x = -1, int y = -1);
    GLUI* create_glui_subwindow(int parent_window, long flags = GLUI_SUBWINDOW_BOTTOM);

    // Area of the current GLUT window that its sub-windows leave for
    // drawing, in GL viewport coordinates (origin at the bottom left).
    void get_viewport_area(int* x, int* y, int* w, int* h);
    void auto_set_viewport();

    // Callbacks of a graphics window, registered on the current window; the
    // toolkit sees each event first so that its sub-windows keep their place.
    void set_glutReshapeFunc(void (*f)(int width, int height));
    void set_glutKeyboardFunc(void (*f)(unsigned char key, int x, int y));
    void set_glutSpecialFunc(void (*f)(int key, int x, int y));
    void set_glutMouseFunc(void (*f)(int button, int state, int x, int y));
    void set_glutIdleFunc(void (*f)(void));
    void set_glutDisplayFunc(void (*f)(void)) { glutDisplayFunc(f); }

    void sync_live_all();
    void close_all();
    void reshape();  // re-places the sub-windows of the current window

    // Every window made so far (closed ones too), oldest first.
    const std::vector<GLUI*>& windows() const { return windows_; }
    GLUI* find_glui(const char* title) const;  // newest open window with the title
    GLUI* glui_of_window(int window_id) const;

    // toolkit internals
    void init_glut_options();
    void relayout_subwindows(int parent_window, int pw = -1, int ph = -1);
    struct GfxCallbacks {
        int window = 0;
        void (*reshape)(int, int) = nullptr;
        void (*keyboard)(unsigned char, int, int) = nullptr;
        void (*special)(int, int, int) = nullptr;
        void (*mouse)(int, int, int, int) = nullptr;
    };
    GfxCallbacks& gfx(int window_id);
    std::vector<GLUI*> windows_;
    std::vector<GfxCallbacks> gfx_;
    void (*idle_)(void) = nullptr;
    bool options_set_ = false;
};

extern GLUI_Master_Object GLUI_Master;

#endif

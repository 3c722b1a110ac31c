// Controls operated as a user would, through the test interface: live
// variables change first, then the callback is called with the control's id.
#include "gallery.h"
#include "support.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using namespace glui_test;

namespace {
class Controls : public WidgetTest {
protected:
    void SetUp() override
    {
        w = build_gallery(20, 20);
        pump(30);
    }
    Gallery& g = gallery();
    GLUI* w = nullptr;
};

struct UserCase {
    const char* what;
    std::function<bool(GLUI*)> act;
    int id;                                 // expected callback id
    std::function<bool(const Gallery&)> ok;  // expected live-variable state
};
}  // namespace

TEST_F(Controls, GalleryOpensWithItsControls)
{
    ASSERT_EQ(window("Widget Gallery"), w);
    ASSERT_TRUE(pump_until([&] {
        glutSetWindow(w->get_glut_window_id());
        return glutGet(GLUT_WINDOW_WIDTH) == w->content_w() &&
               glutGet(GLUT_WINDOW_HEIGHT) == w->content_h();
    }, 3000)) << "the window takes the size of its controls";
    for (const char* label : {"OK", "Cancel", "Show axes", "Dashed lines", "More", "Count:",
                              "Scale:", "Percent:", "Angle:", "Name:", "Colour:",
                              "Light direction", "Inside"})
        EXPECT_NE(find(w, label), nullptr) << label;
    EXPECT_EQ(find_id(w, G_COLOUR), g.colours);
    EXPECT_EQ(find(w, "no such label"), nullptr);
}

TEST_F(Controls, UserChangesReachLiveVariableThenCallback)
{
    // The callback must see the new value already in the live variable.
    const UserCase cases[] = {
        {"check box", [](GLUI* w) { return click(find(w, "Show axes")); }, G_AXES,
         [](const Gallery& g) { return g.show_axes == 1; }},
        {"radio button", [](GLUI* w) { return click(find(w, "Dashed lines")); }, G_LINES,
         [](const Gallery& g) { return g.line_type == 2; }},
        {"int edit text", [](GLUI* w) { return type_text(find(w, "Percent:"), "42"); }, G_PERCENT,
         [](const Gallery& g) { return g.percent == 42; }},
        {"float edit text", [](GLUI* w) { return type_text(find(w, "Angle:"), "-12.5"); }, G_ANGLE,
         [](const Gallery& g) { return g.angle == -12.5f; }},
        {"text edit text", [](GLUI* w) { return type_text(find(w, "Name:"), "Rutile"); }, G_NAME,
         [](const Gallery& g) { return std::strcmp(g.name, "Rutile") == 0; }},
        {"list box", [](GLUI* w) { return choose_item(find(w, "Colour:"), "Magenta"); }, G_COLOUR,
         [](const Gallery& g) { return g.colour == 5; }},
        {"int spinner arrow", [](GLUI* w) { return click_arrow(find(w, "Count:"), true, 2); },
         G_COUNT, [](const Gallery& g) { return g.count == 7; }},
        {"float spinner typed", [](GLUI* w) { return type_text(find(w, "Scale:"), "0.25"); },
         G_SCALE, [](const Gallery& g) { return g.scale == 0.25f; }},
        {"spinner drag", [](GLUI* w) { return drag_spinner(find(w, "Count:"), -6); }, G_COUNT,
         [](const Gallery& g) { return g.count == 4; }},
        {"rotation drag", [](GLUI* w) { return drag_rotation(find(w, "Light direction"), 20, 0); },
         G_LIGHT, [](const Gallery& g) { return g.light[0] < 0.99f && g.light[8] != 0.0f; }},
        {"button", [](GLUI* w) { return click(find(w, "OK")); }, G_OK,
         [](const Gallery&) { return true; }},
    };
    for (const UserCase& c : cases) {
        SCOPED_TRACE(c.what);
        g.calls.clear();
        ASSERT_TRUE(c.act(w));
        ASSERT_FALSE(g.calls.empty());
        EXPECT_EQ(g.calls.back(), c.id);
        EXPECT_TRUE(c.ok(g));
    }
    EXPECT_STREQ(g.colours->get_text(), "Magenta");
    EXPECT_STREQ(g.colours->get_item_ptr(5)->text, "Magenta");
    EXPECT_EQ(g.colours->get_item_ptr(99), nullptr);
}

TEST_F(Controls, CallbackSeesLiveValueAlreadyStored)
{
    static int seen = -1;
    static int* var = nullptr;
    int value = 0;
    var = &value;
    GLUI* d = GLUI_Master.create_glui("Order", 0, 700, 20);
    d->add_checkbox("Box", &value, 7, [](int) { seen = *var; });
    ASSERT_TRUE(click(find(d, "Box")));
    EXPECT_EQ(seen, 1);
}

TEST_F(Controls, ProgramSettersUpdateLiveVariablesWithoutCallback)
{
    g.calls.clear();
    g.axes->set_int_val(1);
    g.lines->set_int_val(0);
    g.colours->set_int_val(3);
    g.count_spinner->set_int_val(9);
    g.scale_spinner->set_float_val(0.75f);
    g.percent_edit->set_int_val(64);
    g.angle_edit->set_float_val(45.5f);
    g.name_edit->set_text("Calcite");
    float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    g.ball->set_float_array_val(m);
    EXPECT_TRUE(g.calls.empty());
    EXPECT_EQ(g.show_axes, 1);
    EXPECT_EQ(g.line_type, 0);
    EXPECT_EQ(g.colour, 3);
    EXPECT_STREQ(g.colours->get_text(), "Yellow");
    EXPECT_EQ(g.count, 9);
    EXPECT_EQ(g.scale, 0.75f);
    EXPECT_EQ(g.percent, 64);
    EXPECT_EQ(g.angle, 45.5f);
    EXPECT_STREQ(g.name, "Calcite");
    EXPECT_EQ(std::memcmp(g.light, m, sizeof m), 0);
    EXPECT_STREQ(g.angle_edit->get_text(), "45.5");
    // And the program's writes to live variables reach the controls.
    g.count = 3;
    g.show_axes = 0;
    std::strcpy(g.name, "Pyrite");
    EXPECT_EQ(g.count_spinner->get_int_val(), 3);
    EXPECT_EQ(g.axes->get_int_val(), 0);
    EXPECT_STREQ(g.name_edit->get_text(), "Pyrite");
    EXPECT_TRUE(g.calls.empty());
}

TEST_F(Controls, DisabledControlsNeitherChangeNorCallBack)
{
    g.calls.clear();
    EXPECT_TRUE(click(g.disabled_button));
    EXPECT_TRUE(click(g.inside));  // inside the disabled panel
    EXPECT_EQ(g.inside->get_int_val(), 0);
    EXPECT_TRUE(type_text(g.locked, "8"));
    EXPECT_TRUE(click_arrow(g.locked, true, 3));
    EXPECT_TRUE(drag_spinner(g.locked, 20));
    EXPECT_EQ(g.locked->get_int_val(), 0);
    g.colours->disable();
    EXPECT_FALSE(choose_item(g.colours, "Cyan"));
    EXPECT_EQ(g.colour, 2);
    g.axes->disable();
    EXPECT_TRUE(click(g.axes));
    EXPECT_EQ(g.show_axes, 0);
    EXPECT_TRUE(g.calls.empty());

    // Enabling the panel enables what is in it.
    g.disabled_panel->enable();
    EXPECT_TRUE(click(g.inside));
    EXPECT_EQ(g.inside->get_int_val(), 1);
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0], G_INSIDE);
}

TEST_F(Controls, EditTextCallsBackOnEnterOrWhenLeft)
{
    GLUI_Control* name = find(w, "Name:");
    g.calls.clear();
    ASSERT_TRUE(type_text(name, "Halite", false));
    EXPECT_TRUE(g.calls.empty()) << "no call while typing";
    EXPECT_STREQ(g.name, "Quartz");
    press_key(w, 9);  // Tab moves the focus on
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0], G_NAME);
    EXPECT_STREQ(g.name, "Halite");

    // Typed, then the user clicks OK: the field commits before OK's call.
    g.calls.clear();
    ASSERT_TRUE(type_text(find(w, "Percent:"), "77", false));
    ASSERT_TRUE(click(find(w, "OK")));
    ASSERT_EQ(g.calls.size(), 2u);
    EXPECT_EQ(g.calls[0], G_PERCENT);
    EXPECT_EQ(g.calls[1], G_OK);
    EXPECT_EQ(g.percent, 77);

    // Leaving a field without having edited it calls nothing.
    g.calls.clear();
    ASSERT_TRUE(click(name));
    ASSERT_TRUE(click(find(w, "Colour:")));
    press_key(w, 27);  // Esc closes the list again
    EXPECT_TRUE(g.calls.empty());
}

TEST_F(Controls, CaretEditingKeys)
{
    struct Keys {
        const char* typed;
        std::vector<int> special;  // GLUT special keys, then
        std::vector<unsigned char> keys;
        const char* expect;
    };
    const Keys cases[] = {
        {"abcd", {GLUT_KEY_HOME}, {127}, "bcd"},
        {"abcd", {GLUT_KEY_HOME, GLUT_KEY_END}, {8}, "abc"},
        {"abcd", {GLUT_KEY_LEFT, GLUT_KEY_LEFT}, {8, 'X'}, "aXcd"},
        {"abcd", {GLUT_KEY_HOME, GLUT_KEY_RIGHT}, {'-'}, "a-bcd"},
        {"abcd", {GLUT_KEY_END}, {8, 8, 8, 8, 8}, ""},
    };
    GLUI_Control* name = find(w, "Name:");
    for (const Keys& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(type_text(name, c.typed, false));
        for (int k : c.special) press_special(w, k);
        for (unsigned char k : c.keys) press_key(w, k);
        press_key(w, 13);
        EXPECT_STREQ(g.name, c.expect);
    }
    // A text live variable never receives more than it can hold.
    std::string longer(100, 'x');
    ASSERT_TRUE(type_text(name, longer.c_str()));
    EXPECT_EQ(std::strlen(g.name), sizeof g.name - 1);
    // A numeric field takes no letters.
    ASSERT_TRUE(type_text(find(w, "Percent:"), "1a2"));
    EXPECT_EQ(g.percent, 12);
}

TEST_F(Controls, TabWalksTheFocusThroughEnabledControls)
{
    ASSERT_TRUE(click(find(w, "OK")));
    press_key(w, 9);
    EXPECT_EQ(w->focus_, g.cancel) << "the disabled button is skipped";
    press_key(w, 9);
    EXPECT_EQ(w->focus_, g.axes);
    press_key(w, 9);
    EXPECT_EQ(w->focus_, g.lines->button(1)) << "a radio group is one stop, at its choice";
    press_key(w, 9, GLUT_ACTIVE_SHIFT);
    EXPECT_EQ(w->focus_, g.axes);
    g.calls.clear();
    press_key(w, ' ');  // space toggles the focused check box
    EXPECT_EQ(g.show_axes, 1);
    EXPECT_EQ(g.calls, std::vector<int>{G_AXES});
}

TEST_F(Controls, RolloutOpensAndClosesAndHidesItsControls)
{
    GLUI_Control* inner = find(w, "In rollout");
    ASSERT_NE(inner, nullptr);
    w->layout();
    int open_h = w->content_h();
    int x, y;
    EXPECT_TRUE(point_of(inner, &x, &y));
    ASSERT_TRUE(click(g.more));  // the title bar closes it
    EXPECT_FALSE(g.more->is_open());
    w->layout();
    EXPECT_FALSE(point_of(inner, &x, &y)) << "nothing inside a closed rollout can be reached";
    EXPECT_LE(w->content_h(), open_h);
    g.more->open();
    EXPECT_TRUE(point_of(inner, &x, &y));
}

TEST_F(Controls, LongListScrollsToTheChosenItem)
{
    int chosen = 0;
    GLUI* d = GLUI_Master.create_glui("Symbols", 0, 700, 20);
    GLUI_Listbox* list = d->add_listbox("Std. symbol: ", &chosen, 10, nullptr);
    for (int i = 0; i < 230; ++i) list->add_item(i, ("G" + std::to_string(i + 1)).c_str());
    d->add_button("OK", 1);
    ASSERT_TRUE(choose_item(list, "G200"));
    EXPECT_EQ(chosen, 199);
    EXPECT_STREQ(list->get_text(), "G200");
    EXPECT_TRUE(choose_item_id(list, 3));
    EXPECT_EQ(chosen, 3);
    // Keys move the choice of a focused list box.
    press_special(d, GLUT_KEY_DOWN);
    EXPECT_EQ(chosen, 4);
}

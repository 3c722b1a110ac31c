// Real X events from xdotool reach a button and an edit text the same way a
// user's mouse and keyboard do.
#include "oracle.h"
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace glui_test;

namespace {
std::vector<int>& calls()
{
    static std::vector<int> c;
    return c;
}
void record(int id) { calls().push_back(id); }

bool have_xdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

bool xdotool(const std::string& args)
{
    std::string cmd = "xdotool " + args;
    return std::system(cmd.c_str()) == 0;
}

class RealEvents : public WidgetTest {};
}  // namespace

TEST_F(RealEvents, XdotoolClicksAButtonAndTypesIntoAnEditText)
{
    if (!have_xdotool()) SKIP_OR_FAIL_WITHOUT("xdotool");
    calls().clear();
    int value = 3;
    // Above y = 600, where the tests that run beside it (those without the
    // window lock) open no window: one mapped over this window would take
    // the real clicks and keys.
    GLUI* d = GLUI_Master.create_glui("Real events", 0, 1400, 100);
    GLUI_Button* press = d->add_button("Press", 1, record);
    GLUI_EditText* field = d->add_edittext("Value: ", GLUI_EDITTEXT_INT, &value, 2, record);
    field->set_int_limits(0, 500);
    d->fit_window();
    glutSetWindow(d->get_glut_window_id());
    glutPopWindow();
    ASSERT_TRUE(pump_until([&] {
        glutSetWindow(d->get_glut_window_id());
        return glutGet(GLUT_WINDOW_WIDTH) == d->content_w() && glutGet(GLUT_WINDOW_X) >= 1400;
    }, 3000));
    pump(100);

    int x, y;
    ASSERT_TRUE(screen_point_of(press, &x, &y));
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
    ASSERT_TRUE(pump_until([] { return !calls().empty(); }, 5000)) << "no click arrived";
    EXPECT_EQ(calls(), std::vector<int>{1});

    ASSERT_TRUE(screen_point_of(field, &x, &y));
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
    // Keys go to the focused control: type only once the click has focused the field.
    ASSERT_TRUE(pump_until([&] { return field->has_focus(); }, 5000)) << "the click did not focus the field";
    ASSERT_TRUE(xdotool("key ctrl+a"));
    ASSERT_TRUE(xdotool("type 123"));
    ASSERT_TRUE(xdotool("key Return"));
    ASSERT_TRUE(pump_until([&] { return value == 123; }, 5000)) << "value is " << value;
    EXPECT_EQ(calls(), (std::vector<int>{1, 2}));
    EXPECT_EQ(field->get_int_val(), 123);
}

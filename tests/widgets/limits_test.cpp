// Numeric controls never hold a value outside their limits, whoever stores
// it (user, program, live variable) and also after the limits change.
#include "support.h"

#include <functional>
#include <vector>

using namespace glui_test;

namespace {
struct Limits : public WidgetTest {
    static std::vector<int>& calls()
    {
        static std::vector<int> c;
        return c;
    }
    static void cb(int id) { calls().push_back(id); }

    void SetUp() override
    {
        calls().clear();
        w = GLUI_Master.create_glui("Limits", 0, 20, 20);
        spin = w->add_spinner("Count: ", GLUI_SPINNER_INT, &count, 1, cb);
        spin->set_int_limits(0, 10);
        fspin = w->add_spinner("Level: ", GLUI_SPINNER_FLOAT, &level, 2, cb);
        fspin->set_float_limits(0.0f, 1.0f);
        fspin->set_speed(0.1f);
        angle_edit = w->add_edittext("Angle: ", GLUI_EDITTEXT_FLOAT, &angle, 3, cb);
        angle_edit->set_float_limits(-180.0f, 180.0f);
        pct_edit = w->add_edittext("Percent: ", GLUI_EDITTEXT_INT, &pct, 4, cb);
        pct_edit->set_int_limits(0, 100);
        pump(20);
    }
    GLUI* w = nullptr;
    GLUI_Spinner *spin = nullptr, *fspin = nullptr;
    GLUI_EditText *angle_edit = nullptr, *pct_edit = nullptr;
    int count = 5, pct = 50;
    float level = 0.5f, angle = 0.0f;
};

struct IntCase {
    const char* what;
    std::function<void(Limits&)> act;
    int expect;
};
}  // namespace

TEST_F(Limits, IntSpinnerStaysInsideItsLimits)
{
    const IntCase cases[] = {
        {"arrow up past the top", [](Limits& t) { click_arrow(t.spin, true, 20); }, 10},
        {"arrow down past the bottom", [](Limits& t) { click_arrow(t.spin, false, 20); }, 0},
        {"drag far up", [](Limits& t) { drag_spinner(t.spin, 200); }, 10},
        {"drag far down", [](Limits& t) { drag_spinner(t.spin, -200); }, 0},
        {"typed above", [](Limits& t) { type_text(t.spin, "99"); }, 10},
        {"typed below", [](Limits& t) { type_text(t.spin, "-5"); }, 0},
        {"program set_int_val", [](Limits& t) { t.spin->set_int_val(50); }, 10},
        {"program writes the live variable",
         [](Limits& t) { t.count = -7; t.spin->get_int_val(); }, 0},
        {"limits narrowed at run time", [](Limits& t) {
             t.spin->set_int_val(10);
             t.spin->set_int_limits(3, 4);
         }, 4},
        {"limits 0..0", [](Limits& t) {
             t.spin->set_int_limits(0, 0);
             click_arrow(t.spin, true, 3);
             type_text(t.spin, "2");
         }, 0},
        {"limits given high first", [](Limits& t) {
             t.spin->set_int_limits(8, 2);
             type_text(t.spin, "9");
         }, 8},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(*this);
        EXPECT_EQ(spin->get_int_val(), c.expect);
        EXPECT_EQ(count, c.expect) << "the live variable holds the limited value";
    }
}

TEST_F(Limits, ChangingLimitsCallsNoCallback)
{
    spin->set_int_limits(7, 9);
    pct_edit->set_int_limits(60, 70);
    angle_edit->set_float_limits(10.0f, 20.0f);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(pct, 60);
    EXPECT_EQ(angle, 10.0f);
    EXPECT_TRUE(calls().empty());
}

TEST_F(Limits, FloatControlsClampTypedAndSteppedValues)
{
    struct FloatCase {
        const char* typed;
        float expect;
    };
    const FloatCase angles[] = {{"500", 180.0f}, {"-1e9", -180.0f}, {"1e999", 180.0f},
                                {"12.25", 12.25f}, {"--5", 0.0f}};
    for (const FloatCase& c : angles) {
        SCOPED_TRACE(c.typed);
        type_text(angle_edit, c.typed);
        EXPECT_EQ(angle, c.expect);
    }
    click_arrow(fspin, true, 200);
    EXPECT_EQ(level, 1.0f);
    drag_spinner(fspin, -300);
    EXPECT_EQ(level, 0.0f);
    click_arrow(fspin, true, 3);
    EXPECT_FLOAT_EQ(level, 0.03f) << "speed 0.1 gives steps of 0.01";
    type_text(pct_edit, "250");
    EXPECT_EQ(pct, 100);
    level = 7.0f;  // the program writes the live variable out of range
    EXPECT_EQ(fspin->get_float_val(), 1.0f);
    EXPECT_EQ(level, 1.0f);
}

TEST_F(Limits, EveryValueSeenByTheCallbackIsInsideTheLimits)
{
    static std::vector<int> seen;
    seen.clear();
    GLUI* d = GLUI_Master.create_glui("Observed", 0, 400, 20);
    static int v = 0;
    v = 0;
    GLUI_Spinner* s = d->add_spinner("Observed: ", GLUI_SPINNER_INT, &v, 9,
                                     [](int) { seen.push_back(v); });
    s->set_int_limits(-3, 3);
    drag_spinner(s, 40);
    click_arrow(s, true, 5);
    drag_spinner(s, -40);
    click_arrow(s, false, 5);
    ASSERT_FALSE(seen.empty());
    for (int x : seen) {
        EXPECT_GE(x, -3);
        EXPECT_LE(x, 3);
    }
    EXPECT_EQ(v, -3);
}

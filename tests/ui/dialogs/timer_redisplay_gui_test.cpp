// The 10 ms timer redraws "Graphics" only when one of its rows applied a
// change: a dialog that is open and waits (or a code that waits in its flag)
// costs no frame, one change costs one frame, and the continuous stepwise
// rotation keeps the picture turning.
#include "frame_drawing.h"
#include "property_dialogs_fixture.h"
#include "stepwise_dialog.h"
#include "view_handlers.h"
#include "view_state.h"

namespace {

int frames = 0;

void counting_display()
{
    ++frames;
    qarvel_Display();
}

class TimerRedisplay : public PropertyDialogs {
protected:
    static void SetUpTestSuite()
    {
        PropertyDialogs::SetUpTestSuite();
        show("cif/rutile.cif", "Ti", "O", 2.1f);
        glutSetWindow(main_window);
        glutDisplayFunc(counting_display);
    }

    void SetUp() override
    {
        PropertyDialogs::SetUp();
        rotation_type = 0;  // Drag: the model turns only while dragged
        tools_mode = 0;
    }

    // Runs the event loop until "Graphics" has drawn what was pending (a
    // whole pass of the timer without a frame), then counts from zero.
    static void settle()
    {
        for (int i = 0; i < 40; ++i) {
            frames = 0;
            ASSERT_TRUE(wait_for_timer_pass());
            if (frames == 0) return;
        }
        FAIL() << "Graphics never stopped drawing";
    }

    // The frames "Graphics" draws in `passes` passes of the timer once it is
    // idle.
    static int idle_frames_over(int passes)
    {
        settle();
        for (int i = 0; i < passes; ++i) EXPECT_TRUE(wait_for_timer_pass());
        return frames;
    }

    // Whether "Graphics" goes on drawing frame after frame while it turns:
    // three frames within five seconds. The time is a bound, not a rate: a
    // loaded machine draws slower, a model that stopped turning not at all.
    static bool keeps_turning()
    {
        pump(50);
        frames = 0;
        for (int waited = 0; waited < 5000 && frames < 3; waited += 50) pump(50);
        return frames >= 3;
    }
};

TEST_F(TimerRedisplay, NothingOpenAndDragDrawsNothing)
{
    EXPECT_EQ(idle_frames_over(20), 0);
    rotation_type = 2;  // Click: the model turns on every tick
    EXPECT_TRUE(keeps_turning()) << frames << " frames";
    rotation_type = 0;
}

TEST_F(TimerRedisplay, AnOpenDialogThatWaitsDrawsNothing)
{
    const struct {
        int command;
        const char *title;
    } dialogs[] = {
        {6, "Search Bonds"},   {9, "Lattice Plane"}, {10, "General"},   {11, "Atoms"},
        {12, "Bonds"},         {13, "Polyhedra"},    {14, "Unit Cell"}, {36, "Orientation"},
        {37, "Boundary"},      {41, "Stepwise Rotation"}, {91, "Preferences"},
    };
    for (const auto &d : dialogs) {
        GLUI *w = open_window(d.command, d.title);
        ASSERT_NE(w, nullptr) << d.title;
        EXPECT_EQ(idle_frames_over(20), 0) << d.title << " is open and idle";
        check_Dialog_ID();
        pump(50);
    }
}

TEST_F(TimerRedisplay, OneChangeDrawsOneFrame)
{
    GLUI *w = open_window(14, "Unit Cell");
    ASSERT_NE(w, nullptr);
    // The dialog reports "Show unit cell edges" switched (the toolkit's own
    // redraw after a click is left out: the timer's frame is counted alone).
    const int shown = SHCL;
    GLUI_Control *edges = find(w, "Show unit cell edges");
    ASSERT_NE(edges, nullptr);
    edges->set_int_val(shown != 0 ? 0 : 1);
    settle();
    ucell_prop_dialog_ID = 500;
    ASSERT_TRUE(wait_for_flag(ucell_prop_dialog_ID, -1)) << "the timer applied no change";
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(wait_for_timer_pass());
    EXPECT_NE(SHCL, shown);
    EXPECT_EQ(frames, 1) << "the edges switched: one frame";
    // A palette that waits for its pick draws nothing either.
    press(w, "Palette");
    ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 2000));
    EXPECT_EQ(idle_frames_over(20), 0) << "the palette waits";
}

TEST_F(TimerRedisplay, ACodeWaitingForOkDrawsNothingUntilOk)
{
    GLUI *w = open_window(11, "Atoms");
    ASSERT_NE(w, nullptr);
    press(w, "Preview");
    ASSERT_TRUE(click_arrow(find(w, "Slices: "), false, 1));
    pump(30);
    ASSERT_GE(atoms_prop_dialog_ID, 200) << "the code waits in the flag";
    EXPECT_EQ(idle_frames_over(20), 0);
    press(w, "OK");
    ASSERT_TRUE(pump_until([] { return atoms_prop_dialog_ID == 0; }, 2000));
    pump(100);
    EXPECT_GE(frames, 1) << "OK applies the waiting change";
}

TEST_F(TimerRedisplay, TheContinuousStepwiseRotationKeepsDrawing)
{
    GLUI *w = open_window(41, "Stepwise Rotation");
    ASSERT_NE(w, nullptr);
    press(w, "Continuous");
    press(w, "X axis");
    ASSERT_TRUE(pump_until([] { return stepwise_active == 1; }, 2000));
    EXPECT_TRUE(keeps_turning()) << frames << " frames";
    press(w, "Cancel");
    ASSERT_TRUE(pump_until([] { return stepwise_dialog_ID == 0; }, 2000));
    EXPECT_EQ(stepwise_active, 0);
    EXPECT_EQ(idle_frames_over(20), 0);
}

}  // namespace

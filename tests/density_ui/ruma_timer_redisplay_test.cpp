// RUMA's 10 ms timer redraws the graphics window only when one of its rows
// applied a change: a dialog that is open and waits costs no frame, one
// change costs one frame, and the Click and continuous stepwise rotations
// keep the picture turning.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "density_settings.h"
#include "glui_test.h"
#include "palette_window.h"
#include "ruma_shell.h"
#include "ruma_window_support.h"
#include "stepwise_dialog.h"
#include "view_handlers.h"

using namespace glui_test;

namespace {

int frames = 0;

void counting_display()
{
    ++frames;
    RUMA_Display();
}

// RUMA's timer is always armed, due at most 10 ms from now: waits for one
// whole pass of it that began after the call.
bool timer_pass() { return pump_past_timers(10); }

// Runs the event loop until the graphics window has drawn what was pending
// (a whole pass of the timer without a frame), then counts from zero.
void settle()
{
    for (int i = 0; i < 40; ++i) {
        frames = 0;
        ASSERT_TRUE(timer_pass());
        if (frames == 0) return;
    }
    FAIL() << "the graphics window never stopped drawing";
}

// The frames the graphics window draws in `passes` passes of the timer once
// it is idle.
int idle_frames_over(int passes)
{
    settle();
    for (int i = 0; i < passes; ++i) EXPECT_TRUE(timer_pass());
    return frames;
}

// Whether the graphics window goes on drawing frame after frame while the
// model turns: three frames within five seconds. The time is a bound, not a
// rate: a loaded machine draws slower, a model that stopped turning not at
// all.
bool keeps_turning()
{
    pump(50);
    frames = 0;
    for (int waited = 0; waited < 5000 && frames < 3; waited += 50) pump(50);
    return frames >= 3;
}

void start_counting()
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    glutSetWindow(main_window);
    glutDisplayFunc(counting_display);
    rotation_type = 0;  // Drag: the model turns only while dragged
}

GLUI *open_by_command(int command, const char *title)
{
    RUMA_control(command);
    pump_until([&] { return window(title) != nullptr; }, 5000);
    return window(title);
}

}  // namespace

TEST(RumaTimerRedisplay, AnOpenDialogThatWaitsDrawsNothing)
{
    start_counting();
    EXPECT_EQ(idle_frames_over(20), 0) << "nothing open";
    const struct {
        int command;
        const char *title;
    } dialogs[] = {
        {1, "Open"},          {6, "2D Projection"}, {7, "Preferences"}, {10, "General"},
        {11, "Isosurfaces"},  {12, "Slices"},       {13, "Unit Cell"},  {25, "Orientation"},
        {54, "Stepwise Rotation"},
    };
    for (const auto &d : dialogs) {
        GLUI *w = open_by_command(d.command, d.title);
        ASSERT_NE(w, nullptr) << d.title;
        EXPECT_EQ(idle_frames_over(20), 0) << d.title << " is open and idle";
        if (d.command == 1) {
            ASSERT_TRUE(click(control(w, "Cancel")));
            ASSERT_TRUE(pump_until([] { return openfile_dialog_ID == 0; }, 2000));
        }
        check_Dialog_ID();
        pump(50);
    }
}

TEST(RumaTimerRedisplay, OneChangeDrawsOneFrameAndAWaitingPaletteNone)
{
    start_counting();
    GLUI *w = open_by_command(13, "Unit Cell");
    ASSERT_NE(w, nullptr);
    // The dialog reports "Show unit cell edges" switched (the toolkit's own
    // redraw after a click is left out: the timer's frame is counted alone).
    const int shown = unit_cell_show;
    GLUI_Control *edges = control(w, "Show unit cell edges");
    ASSERT_NE(edges, nullptr);
    edges->set_int_val(shown != 0 ? 0 : 1);
    settle();
    unitcell_dialog_ID = 500;
    ASSERT_TRUE(pump_until([] { return unitcell_dialog_ID == -1; }, 3000)) << "the timer applied no change";
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(timer_pass());
    EXPECT_NE(unit_cell_show, shown);
    EXPECT_EQ(frames, 1) << "the edges switched: one frame";
    ASSERT_TRUE(click(control(w, "Palette")));
    ASSERT_TRUE(pump_until([] { return palette_window_open(); }, 2000));
    EXPECT_EQ(idle_frames_over(20), 0) << "the palette waits";
}

TEST(RumaTimerRedisplay, ClickAndContinuousStepwiseRotationKeepDrawing)
{
    start_counting();
    rotation_type = 2;  // Click: the model turns on every tick
    EXPECT_TRUE(keeps_turning()) << frames << " frames";
    rotation_type = 0;
    EXPECT_EQ(idle_frames_over(20), 0);
    GLUI *w = open_by_command(54, "Stepwise Rotation");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(click(control(w, "Continuous")));
    ASSERT_TRUE(click(control(w, "X axis")));
    ASSERT_TRUE(pump_until([] { return stepwise_active == 1; }, 2000));
    EXPECT_TRUE(keeps_turning()) << frames << " frames";
    ASSERT_TRUE(click(control(w, "Cancel")));
    ASSERT_TRUE(pump_until([] { return stepwise_dialog_ID == 0; }, 2000));
    EXPECT_EQ(idle_frames_over(20), 0);
}

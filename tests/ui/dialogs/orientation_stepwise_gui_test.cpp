// The Orientation and Stepwise Rotation dialogs on zincite: Apply installs
// the view along a lattice direction, Cancel brings back the view of the
// opening, all-zero indices do nothing; an axis button turns the view by
// the step, Cancel keeps the typed step and ends the rotation.
#include <GL/freeglut.h>

#include <cmath>
#include <cstring>

#include "dialog_gui_support.h"
#include "scene_settings.h"
#include "toka_shell.h"
#include "toka_view_calls.h"

namespace {

using namespace glui_test;

class ViewDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_toka_on("cif/zno_hexagonal.cif"); }
    static void view(float out[16]) { getOrientation(out); }
};

TEST_F(ViewDialogs, ApplyLooksAlongTheDirectionAndCancelRestoresTheView)
{
    float start[16];
    view(start);
    qarvel_control(36);
    GLUI *w = wait_for_window("Orientation");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(orientation, 1) << "the graphics window ignores clicks while the dialog is open";
    // [1 0 0] with (0 0 1) upwards: a along the line of sight, c up.
    type_into(w, "u: ", "1");
    type_into(w, "w: ", "0");
    type_into(w, "l: ", "1");
    type_into(w, "k: ", "0");
    press(w, "Apply");
    ASSERT_TRUE(wait_for_flag(orient_dialog_ID, -1));
    float v[16];
    view(v);
    // column-major: the screen's z row is (v[2], v[6], v[10]), its y row (v[1], v[5], v[9])
    EXPECT_NEAR(v[2], 1.0f, 1e-5f);
    EXPECT_NEAR(v[6], 0.0f, 1e-5f);
    EXPECT_NEAR(v[10], 0.0f, 1e-5f);
    EXPECT_NEAR(v[9], 1.0f, 1e-5f);
    press(w, "Cancel");
    ASSERT_TRUE(wait_for_flag(orient_dialog_ID, 0));
    EXPECT_EQ(orientation, 0);
    view(v);
    EXPECT_EQ(std::memcmp(v, start, sizeof v), 0) << "Cancel restores the view of the opening exactly";
}

TEST_F(ViewDialogs, AllZeroIndicesMakeApplyDoNothing)
{
    float start[16], v[16];
    view(start);
    qarvel_control(36);
    GLUI *w = wait_for_window("Orientation");
    ASSERT_NE(w, nullptr);
    // The fields show the indices of the last Apply.
    EXPECT_EQ(control(w, "u: ")->get_int_val(), 1);
    EXPECT_EQ(control(w, "l: ")->get_int_val(), 1);
    for (const char *f : {"u: ", "v: ", "w: "}) type_into(w, f, "0");
    press(w, "Apply");
    ASSERT_TRUE(wait_for_timer_pass());
    EXPECT_EQ(orient_dialog_ID, -1);
    view(v);
    EXPECT_EQ(std::memcmp(v, start, sizeof v), 0);
    // A valid direction with a manual upward direction of (0 0 0): nothing.
    type_into(w, "w: ", "1");
    for (const char *f : {"h: ", "k: ", "l: "}) type_into(w, f, "0");
    press(w, "Apply");
    ASSERT_TRUE(wait_for_timer_pass());
    view(v);
    EXPECT_EQ(std::memcmp(v, start, sizeof v), 0);
    // With automatic selection the same Apply works.
    press(w, "Automatic selection");
    EXPECT_FALSE(control(w, "h: ")->enabled());
    press(w, "Apply");
    ASSERT_TRUE(wait_for_flag(orient_dialog_ID, -1));
    view(v);
    EXPECT_NEAR(v[10], 1.0f, 1e-5f) << "the view along [0 0 1]";
    press(w, "OK");
    ASSERT_TRUE(wait_for_flag(orient_dialog_ID, 0));
    float kept[16];
    view(kept);
    EXPECT_EQ(std::memcmp(v, kept, sizeof v), 0) << "OK keeps the applied view";
}

TEST_F(ViewDialogs, TheProjectionRadioSwapsOnlyTheLabels)
{
    qarvel_control(36);
    GLUI *w = wait_for_window("Orientation");
    ASSERT_NE(w, nullptr);
    GLUI_Control *first = control(w, "u: ");
    GLUI_Control *second = control(w, "h: ");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int u = first->get_int_val(), h = second->get_int_val();
    press(w, "Project along the normal to (hkl)");
    EXPECT_STREQ(first->get_name(), "h: ");
    EXPECT_STREQ(second->get_name(), "u: ");
    EXPECT_EQ(first->get_int_val(), u);
    EXPECT_EQ(second->get_int_val(), h);
    press(w, "Project along [uvw]");
    EXPECT_STREQ(first->get_name(), "u: ");
    press(w, "Cancel");
    ASSERT_TRUE(wait_for_flag(orient_dialog_ID, 0));
}

// Zincite is hexagonal like alpha-quartz: after Apply of [1 1 0] with (0 0 1)
// upwards, "Current orientation" names the screen axes in the lattice: Z
// along [1 1 0], Y along [0 0 1], X along [-1 1 0].
TEST_F(ViewDialogs, CurrentOrientationNamesTheScreenAxesInTheLattice)
{
    qarvel_control(36);
    GLUI *w = wait_for_window("Orientation");
    ASSERT_NE(w, nullptr);
    press(w, "Manual selection");
    const char *fields[6][2] = {{"u: ", "1"}, {"v: ", "1"}, {"w: ", "0"}, {"h: ", "0"}, {"k: ", "0"}, {"l: ", "1"}};
    for (const auto &f : fields) type_into(w, f[0], f[1]);
    press(w, "Apply");
    ASSERT_TRUE(wait_for_flag(orient_dialog_ID, -1));
    GLUI_Control *panel = control(w, "Current orientation");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->children_.size(), 3u);
    const char *rows[3] = {"X:    -0.7071    +0.7071    +0.0000", "Y:    +0.0000    +0.0000    +1.0000",
                           "Z:    +0.7071    +0.7071    +0.0000"};
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(panel->children_[size_t(i)]->get_name(), rows[i]);
    press(w, "Cancel");
    ASSERT_TRUE(wait_for_flag(orient_dialog_ID, 0));
}

TEST_F(ViewDialogs, ContinuousRotationRunsUntilTheDialogCloses)
{
    qarvel_control(41);
    GLUI *w = wait_for_window("Stepwise Rotation");
    ASSERT_NE(w, nullptr);
    press(w, "Continuous");
    type_into(w, "Step (deg): ", "1");
    press(w, "X axis");
    ASSERT_TRUE(wait_for_flag(stepwise_dialog_ID, -1));
    float a[16], b[16];
    getOrientation(a);
    EXPECT_TRUE(pump_until([&] {
        getOrientation(b);
        return std::memcmp(a, b, sizeof a) != 0;
    }, 5000)) << "the view keeps turning";
    press(w, "OK");
    ASSERT_TRUE(wait_for_flag(stepwise_dialog_ID, 0));
    EXPECT_EQ(stepw_mode, 1);
    getOrientation(a);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(wait_for_timer_pass());
    getOrientation(b);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << "closing the dialog ends the rotation";
    stepw_mode = 0;
}

TEST_F(ViewDialogs, StepwiseTurnsByTheStepAndCancelKeepsIt)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tbUpdate(0, 0, identity);
    const float old_step = stepw_angle;
    qarvel_control(41);
    GLUI *w = wait_for_window("Stepwise Rotation");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(rotation_tipe_radio->enabled());
    EXPECT_FALSE(bZ->enabled());
    EXPECT_FLOAT_EQ(control(w, "Step (deg): ")->get_float_val(), old_step);
    type_into(w, "Step (deg): ", "400");
    EXPECT_FLOAT_EQ(control(w, "Step (deg): ")->get_float_val(), 180.0f) << "clamped";
    type_into(w, "Step (deg): ", "90");
    press(w, "Z axis");
    ASSERT_TRUE(wait_for_flag(stepwise_dialog_ID, -1));
    EXPECT_EQ(stepwise_active, 1);
    float v[16];
    getOrientation(v);
    // a quarter turn about the axis out of the screen: x goes to +-y
    EXPECT_NEAR(v[0], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(v[1]), 1.0f, 1e-5f);
    EXPECT_NEAR(v[10], 1.0f, 1e-5f);
    type_into(w, "Step (deg): ", "-30");
    press(w, "Cancel");
    ASSERT_TRUE(wait_for_flag(stepwise_dialog_ID, 0));
    EXPECT_FLOAT_EQ(stepw_angle, -30.0f) << "Cancel keeps the typed step";
    EXPECT_EQ(stepw_rot_axis, 2);
    EXPECT_EQ(stepwise_active, 0);
    EXPECT_TRUE(rotation_tipe_radio->enabled());
    EXPECT_TRUE(bZ->enabled());
    stepw_angle = old_step;
}

}  // namespace

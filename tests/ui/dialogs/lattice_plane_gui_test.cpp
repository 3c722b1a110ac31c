// The Lattice Plane dialog on zincite (hexagonal, a = 3.2496, c = 5.2042):
// d shown as the indices are entered, (0 0 0) changes nothing, previews and
// a Cancel that gives the opening plane back exactly, OK showing the plane.
#include <cmath>
#include <string>

#include "dialog_gui_support.h"
#include "lattice_plane_dialog.h"
#include "scene_settings.h"
#include "settings_copy.h"
#include "toka_shell.h"
#include "toka_view_calls.h"

namespace {

using namespace glui_test;

// Expected spacings are computed from these lengths, so they must agree with the cell in the
// fixture file.
constexpr double kA = 3.2496, kC = 5.2042;

// There is no TearDown: each test must close its dialog and wait for the ID to be 0. The tests
// also share one plane, and they toggle "Show lattice plane" on the assumption that it starts
// hidden.
class LatticePlane : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_toka_on("cif/zno_hexagonal.cif"); }
    static GLUI *open_dialog()
    {
        qarvel_control(9);
        return wait_for_window("Lattice Plane");
    }
    // Covers the settings and also the geometry derived from them (Normal, cPlane1, cPlane2,
    // cPNum), so a restore that forgets to rebuild the plane is noticed. Callers use take() at the
    // moment to compare with and same() later.
    static SettingsCopy plane()
    {
        SettingsCopy c;
        c.add(show_hkl).add(origin_hkl).add(show_hkl_inv).add(show_hkl_out).add(hkl).add(hkl_rgb).add(hkl_trans)
            .add(hkl_out_width).add(Normal).add(cPlane1).add(cPlane2).add(cPNum);
        return c;
    }
};

// In the hexagonal cell 1/d^2 = 4/3 (h^2 + hk + k^2)/a^2 + l^2/c^2, so (1 1 0) gives 4/a^2 and d =
// a/2. In the cubic cell d = a / sqrt(h^2 + k^2 + l^2), so (2 0 0) gives 4/2 = 2.
TEST(LatticePlaneSpacing, HexagonalAndCubicCells)
{
    const float hex[6] = {float(kA), float(kA), float(kC), 90, 90, 120};
    const float cubic[6] = {4, 4, 4, 90, 90, 90};
    struct Case {
        const float *cell;
        int h, k, l;
        double d;
    } cases[] = {
        {hex, 1, 0, 0, kA * std::sqrt(3.0) / 2},
        {hex, 1, 1, 0, kA / 2},
        {hex, 0, 0, 1, kC},
        {hex, 0, 0, 2, kC / 2},
        {cubic, 1, 1, 1, 4 / std::sqrt(3.0)},
        {cubic, 2, 0, 0, 2},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(lattice_plane_spacing(c.cell, c.h, c.k, c.l), c.d, 1e-5 * c.d) << c.h << c.k << c.l;
    // With all indices zero 1/d^2 is 0, so the spacing is infinite rather than an error value.
    EXPECT_TRUE(std::isinf(lattice_plane_spacing(hex, 0, 0, 0)));
}

TEST_F(LatticePlane, SpacingIsShownAsTheIndicesAreEntered)
{
    GLUI *w = open_dialog();
    ASSERT_NE(w, nullptr);
    const int before[3] = {hkl[0], hkl[1], hkl[2]};
    type_into(w, "h: ", "1");
    type_into(w, "k: ", "0");
    type_into(w, "l: ", "0");
    char expected[64];
    // For (1 0 0) this is 3.2496 x 0.86603 = 2.81424, padded to eight characters. The text must
    // match the dialog's exactly, as find() looks for it.
    std::snprintf(expected, sizeof expected, "d = %8.5f Angstrom", kA * std::sqrt(3.0) / 2);
    EXPECT_STREQ(hkl_d_text(), expected);
    EXPECT_NE(find(w, expected), nullptr) << "the d line shows " << hkl_d_text();
    type_into(w, "k: ", "1");
    std::snprintf(expected, sizeof expected, "d = %8.5f Angstrom", kA / 2);
    EXPECT_NE(find(w, expected), nullptr) << "the d line shows " << hkl_d_text();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(hkl[i], before[i]) << "the plane waits for Apply";
    press(w, "Cancel");
    ASSERT_TRUE(wait_for_flag(hkl_prop_dialog_ID, 0));
}

TEST_F(LatticePlane, ZeroIndicesMakeApplyDoNothing)
{
    GLUI *w = open_dialog();
    ASSERT_NE(w, nullptr);
    // The plane is shown first so that there is drawn geometry which a wrong Apply could alter.
    press(w, "Show lattice plane");
    ASSERT_TRUE(wait_for_flag(hkl_prop_dialog_ID, -1));
    SettingsCopy shown = plane();
    shown.take();
    for (const char *f : {"h: ", "k: ", "l: "}) type_into(w, f, "0");
    EXPECT_NE(find(w, "d =      inf Angstrom"), nullptr) << "the d line shows " << hkl_d_text();
    press(w, "Apply");
    // The ID is already -1 from the earlier change, so waiting for that value would return without
    // showing that Apply was handled.
    ASSERT_TRUE(wait_for_timer_pass());
    EXPECT_EQ(hkl_prop_dialog_ID, -1);
    EXPECT_TRUE(shown.same()) << "(0 0 0) names no plane";
    press(w, "OK");
    ASSERT_TRUE(wait_for_flag(hkl_prop_dialog_ID, 0));
    EXPECT_TRUE(shown.same()) << "OK keeps the last plane's indices";
    // close again with the plane hidden
    w = open_dialog();
    ASSERT_NE(w, nullptr);
    // The button toggles, so this press hides the plane again, as the following tests expect.
    press(w, "Show lattice plane");
    press(w, "OK");
    ASSERT_TRUE(wait_for_flag(hkl_prop_dialog_ID, 0));
    EXPECT_EQ(show_hkl, 0);
}

TEST_F(LatticePlane, CancelAfterPreviewsRestoresTheOpeningPlane)
{
    SettingsCopy opening = plane();
    opening.take();
    double before[3];
    graphics_mean(before);
    GLUI *w = open_dialog();
    ASSERT_NE(w, nullptr);
    press(w, "Show lattice plane");
    type_into(w, "h: ", "0");
    type_into(w, "k: ", "0");
    type_into(w, "l: ", "1");
    // Indices take effect only on Apply, while the colour, opacity and origin changes below are
    // previewed without it.
    press(w, "Apply");
    type_into(w, "Red (%): ", "100");
    type_into(w, "Green (%): ", "0");
    type_into(w, "Opacity (%): ", "100");
    press(w, "Movable");
    ASSERT_TRUE(wait_for_flag(hkl_prop_dialog_ID, -1));
    EXPECT_FALSE(control(w, "Show (-h -k -l) plane")->enabled());
    EXPECT_EQ(show_hkl, 1);
    EXPECT_EQ(hkl[2], 1);
    EXPECT_FLOAT_EQ(hkl_rgb[0], 1.0f);
    EXPECT_EQ(origin_hkl, 1);
    double shown[3];
    graphics_mean(shown);
    // The plane covers only part of the window, so even a full red moves the mean colour little;
    // hence the small limit.
    EXPECT_GT(std::fabs(shown[0] - before[0]) + std::fabs(shown[1] - before[1]), 0.002)
        << "the previewed plane is drawn";
    press(w, "Cancel");
    ASSERT_TRUE(wait_for_flag(hkl_prop_dialog_ID, 0));
    EXPECT_TRUE(opening.same()) << "Cancel gives back the settings and the geometry of the opening";
    double after[3];
    graphics_mean(after);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[c], before[c], 1e-6);
}

TEST_F(LatticePlane, WithoutPreviewOnlyOkApplies)
{
    GLUI *w = open_dialog();
    ASSERT_NE(w, nullptr);
    // A dialog opens with Preview on, so this press turns it off.
    press(w, "Preview");
    const float green = hkl_rgb[1];
    type_into(w, "Green (%): ", "10");
    press(w, "Show lattice plane");
    // Nothing is meant to change here, so there is no flag to wait for; a timer pass gives a wrong
    // preview the time to appear.
    ASSERT_TRUE(wait_for_timer_pass());
    EXPECT_FLOAT_EQ(hkl_rgb[1], green);
    EXPECT_EQ(show_hkl, 0);
    press(w, "OK");
    ASSERT_TRUE(wait_for_flag(hkl_prop_dialog_ID, 0));
    EXPECT_FLOAT_EQ(hkl_rgb[1], 0.1f);
    EXPECT_EQ(show_hkl, 1);
    // The next opening has Preview on again and shows the applied values.
    w = open_dialog();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(control(w, "Preview")->get_int_val(), 1);
    EXPECT_EQ(control(w, "Green (%): ")->get_int_val(), 10);
    // Cancel returns to the plane of this opening, which the OK above left shown, so a test added
    // after this one would not start with it hidden.
    press(w, "Cancel");
    ASSERT_TRUE(wait_for_flag(hkl_prop_dialog_ID, 0));
}

}  // namespace

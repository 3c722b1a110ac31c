// The palette's colour model, its percentages and where a press lands.
#include <gtest/gtest.h>

#include "palette_window.h"
#include "percent_colour_rows.h"

namespace {

// Checks the palette's conversions between RGB and hue, lightness and saturation, the percentages
// typed for colours, and the map from a press to a part of the window. Hue is in degrees, the
// other values run from 0 to 1, and one case type serves both directions, with input and expected
// result swapped. The last parts work on state held by the palette itself, which InitPaletteDialog
// must set before it is read.
struct HlsCase {
    float rgb[3];
    float hue, light, sat;
};

TEST(PaletteColourModel, RgbToHls)
{
    // Worked through for 0.2, 0.4, 0.6: lightness is (0.6 + 0.2) / 2 = 0.4, saturation 0.4 / 0.8 =
    // 0.5, and hue 240 + 60 * (0.2 - 0.4) / 0.4 = 210. Above lightness 0.5 the divisor changes:
    // 0.9, 0.7, 0.8 gives 0.2 / (2 - 1.6) = 0.5.
    const HlsCase cases[] = {
        {{1.0f, 0.0f, 0.0f}, 0.0f, 0.5f, 1.0f},    // pure red: the left edge, at the top
        {{0.3f, 0.3f, 0.3f}, 1.0f, 0.3f, 0.0f},    // a grey keeps hue 1
        {{0.0f, 1.0f, 0.0f}, 120.0f, 0.5f, 1.0f},
        {{0.0f, 0.0f, 1.0f}, 240.0f, 0.5f, 1.0f},
        {{1.0f, 0.0f, 1.0f}, 300.0f, 0.5f, 1.0f},  // negative before the 360 is added
        {{0.2f, 0.4f, 0.6f}, 210.0f, 0.4f, 0.5f},
        {{0.9f, 0.7f, 0.8f}, 330.0f, 0.8f, 0.5f},  // lightness above 0.5
    };
    for (const HlsCase &c : cases) {
        // -5 matches no expected value, so an output that the conversion leaves unset fails the
        // check.
        float h = -5.0f, l = -5.0f, s = -5.0f;
        palette_rgb_to_hls(c.rgb, h, l, s);
        EXPECT_NEAR(h, c.hue, 1e-3) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
        EXPECT_NEAR(l, c.light, 1e-6) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
        EXPECT_NEAR(s, c.sat, 1e-6) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
    }
}

TEST(PaletteColourModel, HlsToRgb)
{
    const HlsCase cases[] = {
        {{1.0f, 0.0f, 0.0f}, 0.0f, 0.5f, 1.0f},
        {{0.3f, 0.3f, 0.3f}, 1.0f, 0.3f, 0.0f},
        {{1.0f, 1.0f, 0.0f}, 60.0f, 0.5f, 1.0f},
        {{0.0f, 1.0f, 1.0f}, 180.0f, 0.5f, 1.0f},
        {{1.0f, 0.0f, 0.0f}, 360.0f, 0.5f, 1.0f},  // 360 wraps to 0
        {{0.5f, 0.5f, 0.5f}, 77.0f, 0.5f, 0.0f},   // saturation 0: grey whatever the hue
        {{1.0f, 1.0f, 1.0f}, 0.0f, 1.0f, 1.0f},
        {{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 1.0f},
    };
    for (const HlsCase &c : cases) {
        float rgb[3];
        palette_hls_to_rgb(c.hue, c.light, c.sat, rgb);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[k], c.rgb[k], 1e-5) << "hue " << c.hue << " component " << k;
    }
}

TEST(PaletteColourModel, RoundTripWithinOneHundredth)
{
    int checked = 0;
    for (int r = 0; r <= 10; ++r)
        for (int g = 0; g <= 10; ++g)
            for (int b = 0; b <= 10; ++b) {
                // Steps of 0.1 cover the greys, black and white too, where hue is undefined and a
                // conversion could divide by zero.
                const float rgb[3] = {r * 0.1f, g * 0.1f, b * 0.1f};
                float h = 0.0f, l, s, back[3];
                palette_rgb_to_hls(rgb, h, l, s);
                palette_hls_to_rgb(h, l, s, back);
                // ASSERT ends the test at the first bad component instead of reporting up to 3993
                // of them.
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(back[k], rgb[k], 0.01) << r << " " << g << " " << b << " component " << k;
                ++checked;
            }
    EXPECT_EQ(checked, 11 * 11 * 11);
}

TEST(PaletteColourModel, HueOutsideOneTurnIsBroughtBack)
{
    // m1 0, m2 1: the ramp up to 60, the plateau to 180, the ramp down to 240
    EXPECT_NEAR(palette_hls_value(0.0f, 1.0f, 30.0f), 0.5f, 1e-6);
    // 390 - 360 and -330 + 360 both come to 30, which is halfway up the ramp: 30 / 60 = 0.5.
    EXPECT_NEAR(palette_hls_value(0.0f, 1.0f, 390.0f), 0.5f, 1e-6);
    EXPECT_NEAR(palette_hls_value(0.0f, 1.0f, -330.0f), 0.5f, 1e-6);
    EXPECT_NEAR(palette_hls_value(0.0f, 1.0f, 120.0f), 1.0f, 1e-6);
    // On the way down the value is (240 - 210) / 60 = 0.5; past 240 it stays at m1.
    EXPECT_NEAR(palette_hls_value(0.0f, 1.0f, 210.0f), 0.5f, 1e-6);
    EXPECT_NEAR(palette_hls_value(0.0f, 1.0f, 300.0f), 0.0f, 1e-6);
}

TEST(PaletteColourModel, SeedingSetsHueLightnessSaturation)
{
    float red[3] = {1.0f, 0.0f, 0.0f};
    InitPaletteDialog(red);
    float h, l, s;
    get_palette_hls(h, l, s);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_FLOAT_EQ(l, 0.5f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    // Seeding the colour opens no window, so the id is still -1.
    EXPECT_EQ(get_palette_ID(), -1);
    float out[3];
    GetPaletteRGB(out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
}

TEST(PercentColour, TruncatedTowardsZero)
{
    const struct {
        float c;
        int percent;
    } cases[] = {{0.0f, 0}, {0.5f, 50}, {0.999f, 99}, {0.555f, 55}, {0.37f, 37}, {1.0f, 100}, {0.009f, 0}};
    // 0.999 gives 99 and not 100: the fraction is dropped, not rounded.
    for (const auto &c : cases) EXPECT_EQ(colour_to_percent(c.c), c.percent) << c.c;
    // A typed percentage must survive the trip through float. A colour landing just below the
    // whole percent would be truncated to v - 1.
    for (int v = 0; v <= 100; ++v) EXPECT_EQ(colour_to_percent(percent_to_colour(v)), v) << "typed " << v;
    EXPECT_FLOAT_EQ(percent_to_colour(55), 0.55f);
    EXPECT_FLOAT_EQ(percent_to_colour(50), 0.5f);
}

TEST(PaletteWindow, WherePressesLand)
{
    float grey[3] = {0.5f, 0.5f, 0.5f};
    // The regions depend on the window size, so the palette is seeded before any press is looked
    // up.
    InitPaletteDialog(grey);  // the default 390 x 230 window
    const struct {
        int x, y, region;
    } cases[] = {
        {1, 1, PALETTE_FIELD},     {229, 229, PALETTE_FIELD}, {0, 100, PALETTE_NONE},  {100, 0, PALETTE_NONE},
        {230, 100, PALETTE_NONE},  {231, 100, PALETTE_STRIP}, {259, 1, PALETTE_STRIP}, {260, 100, PALETTE_NONE},
        {240, 230, PALETTE_NONE},  {282, 219, PALETTE_OK},    {368, 189, PALETTE_OK},  {281, 219, PALETTE_NONE},
        {369, 219, PALETTE_NONE},  {300, 220, PALETTE_NONE},  {300, 188, PALETTE_NONE}, {300, 150, PALETTE_NONE},
    };
    for (const auto &c : cases) EXPECT_EQ(palette_region(c.x, c.y), c.region) << c.x << ", " << c.y;
}

}  // namespace

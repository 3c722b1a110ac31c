// Smoothing of a captured tile and the assembly of tiles into the raw image.
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "raster_tiles.h"

namespace {

// A picture-wide pattern, so any misplaced row or column shows.
unsigned char pattern(int x, int y, int c) { return static_cast<unsigned char>((x * 3 + y * 5 + c * 101) % 251); }

TEST(RasterTiles, TwoByTwoTilesJoinWithoutSeams)
{
    const int tw = 400, th = 300, scale = 2, W = tw * scale, H = th * scale;
    FILE *raw = std::tmpfile();
    ASSERT_NE(raw, nullptr);
    std::vector<unsigned char> tile(size_t(3) * tw * th);
    for (int i = 0; i < scale; ++i)
        for (int j = 0; j < scale; ++j) {
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x)
                    for (int c = 0; c < 3; ++c)
                        tile[size_t(3) * (size_t(y) * tw + x) + c] = pattern(j * tw + x, i * th + y, c);
            ASSERT_EQ(place_tile(raw, tile.data(), tw, th, j, i, scale), 0);
        }
    std::rewind(raw);
    std::vector<unsigned char> all(size_t(3) * W * H);
    ASSERT_EQ(std::fread(all.data(), 1, all.size(), raw), all.size());
    EXPECT_EQ(std::fgetc(raw), EOF);
    std::fclose(raw);
    size_t wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                wrong += all[size_t(3) * (size_t(y) * W + x) + c] != pattern(x, y, c);
    EXPECT_EQ(wrong, 0u);
}

std::vector<unsigned char> grey_tile(int tw, int th, unsigned char v) { return std::vector<unsigned char>(size_t(3) * tw * th, v); }

TEST(RasterTiles, SmoothingLeavesOneColourAndLevelOneUnchanged)
{
    auto tile = grey_tile(7, 5, 137);
    smooth_tile(tile.data(), 7, 5, 10);
    EXPECT_EQ(tile, grey_tile(7, 5, 137));
    auto bright = grey_tile(7, 5, 0);
    bright[3 * (2 * 7 + 3)] = 255;
    auto copy = bright;
    smooth_tile(bright.data(), 7, 5, 1);
    EXPECT_EQ(bright, copy);
}

// One pass over a single bright pixel in a dark tile, worked by hand. The
// pixels are visited from the bottom row up, so the row below the bright
// pixel and its left neighbour see it at full brightness; the bright pixel
// itself becomes the mean of its (partly brightened) neighbours, rounded
// toward its old value: 240 + (135 - 8 * 240) / 8 = 240 - 223 = 17.
TEST(RasterTiles, OnePassOverABrightPixelByHand)
{
    const int tw = 7, th = 5;
    auto tile = grey_tile(tw, th, 0);
    auto at = [&](int x, int y) { return int(tile[size_t(3) * (size_t(y) * tw + x)]); };
    tile[size_t(3) * (2 * tw + 3)] = 240;
    smooth_tile(tile.data(), tw, th, 2);
    struct {
        int x, y, v;
    } expect[] = {
        {2, 1, 30}, {3, 1, 33}, {4, 1, 34}, {5, 1, 4}, {6, 1, 0}, {1, 2, 3},
        {2, 2, 38}, {3, 2, 17}, {4, 2, 11}, {2, 3, 7}, {3, 3, 9}, {3, 0, 0},
    };
    for (const auto &e : expect) EXPECT_EQ(at(e.x, e.y), e.v) << e.x << "," << e.y;
    // Green and blue were zero everywhere and stay so.
    for (size_t i = 0; i < tile.size(); i += 3) EXPECT_EQ(tile[i + 1] + tile[i + 2], 0);
}

TEST(RasterTiles, CornerAndEdgePixelsAverageTheirNeighboursInside)
{
    // Corner (0,0) has 3 neighbours inside; all bright: it becomes bright.
    auto tile = grey_tile(4, 4, 200);
    tile[0] = 0;
    smooth_tile(tile.data(), 4, 4, 2);
    EXPECT_EQ(tile[0], 200);
}

TEST(RasterTiles, PlacementFailsOnAReadOnlyStream)
{
    FILE *ro = std::fopen("/dev/null", "rb");
    ASSERT_NE(ro, nullptr);
    std::vector<unsigned char> tile(3 * 4 * 4, 1);
    EXPECT_NE(place_tile(ro, tile.data(), 4, 4, 1, 1, 2), 0);
    std::fclose(ro);
}

}  // namespace

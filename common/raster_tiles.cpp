// Smoothing and placement of the tiles of a raster export.
#include "raster_tiles.h"

#include <sys/types.h>

void smooth_tile(unsigned char *tile, int tw, int th, int smoothing)
{
    if (!tile || tw <= 0 || th <= 0) return;
    for (int pass = 1; pass < smoothing; ++pass) {
        for (int y = 0; y < th; ++y) {
            for (int x = 0; x < tw; ++x) {
                // The index is formed in 64 bits, so 3 * tw * th may exceed the range of int.
                unsigned char *px = tile + 3 * (int64_t(y) * tw + x);
                int sum[3] = {0, 0, 0};
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    const int yy = y + dy;
                    if (yy < 0 || yy >= th) continue;
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx;
                        if ((dx == 0 && dy == 0) || xx < 0 || xx >= tw) continue;
                        const unsigned char *q = tile + 3 * (int64_t(yy) * tw + xx);
                        for (int c = 0; c < 3; ++c) sum[c] += q[c] - px[c];
                        ++n;
                    }
                }
                if (n == 0) continue;  // a tile of one pixel
                // The truncated mean difference cannot carry v past its smallest or largest
                // neighbour, so the result stays within 0 to 255 without clamping. A corner value
                // 10 with neighbours 10, 20 and 21 sums to 21 and becomes 10 + 21 / 3 = 17.
                for (int c = 0; c < 3; ++c) px[c] = static_cast<unsigned char>(px[c] + sum[c] / n);
            }
        }
    }
}

int place_tile(FILE *raw, const unsigned char *tile, int tw, int th, int column, int row, int scale)
{
    if (!raw || !tile || tw <= 0 || th <= 0 || scale <= 0) return -1;
    const int64_t width = int64_t(tw) * scale;
    const size_t row_bytes = size_t(3) * size_t(tw);
    for (int r = 0; r < th; ++r) {
        const int64_t y = int64_t(row) * th + r;
        const int64_t at = 3 * (y * width + int64_t(column) * tw);
        // Rows of one tile are not adjacent in the file when scale exceeds 1, so each row needs
        // its own seek. With 100 x 50 tiles and scale 2, tile (1, 1) starts at 3 * (50 * 200 +
        // 100) = 30300.
        if (fseeko(raw, off_t(at), SEEK_SET) != 0) return -1;
        if (std::fwrite(tile + size_t(r) * row_bytes, 1, row_bytes, raw) != row_bytes) return -1;
    }
    return 0;
}

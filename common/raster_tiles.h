// Pieces of the tiled raster export that need no window: the smoothing of a
// captured tile and its placement in the raw image file (the layout of
// picture_writers.h: RGB bytes, rows from the bottom, no padding).
#pragma once

#include <cstdint>
#include <cstdio>

// Smooths a tile of tw x th RGB pixels (rows from the bottom) in place,
// `smoothing` - 1 passes (1 means none). A pass visits the pixels in buffer
// order and each channel value v becomes v + (sum over the other pixels of
// its 3 x 3 neighbourhood inside the tile of (neighbour - v)) / n, divided
// with truncation toward zero, n the number of those neighbours; pixels see
// the already smoothed values of the pixels before them.
void smooth_tile(unsigned char *tile, int tw, int th, int smoothing);

// Writes a tile of tw x th pixels into the raw image of a picture made of
// scale x scale tiles, at tile column `column` (from the left) and tile row
// `row` (from the bottom). Offsets are 64-bit. 0 written, -1 failed.
int place_tile(FILE *raw, const unsigned char *tile, int tw, int th, int column, int row, int scale);

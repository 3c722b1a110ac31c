// The tiled window dump both viewers use for raster pictures: the scene is
// rendered scale x scale times, each time with the viewport shifted so that
// the drawing area shows one tile of a picture scale times its size; each
// tile is read from the back buffer, smoothed and placed into a temporary
// raw image, which a picture writer then turns into the picture file.
#pragma once

struct RasterDump {
    int tx, ty, tw, th;        // drawing area of the window
    int scale;                 // tiles per side; lowered to what the viewport allows
    int smoothing;             // 1 none, n: n - 1 smoothing passes per tile
    void (*load_projection)(); // loads the window's projection into the current matrix;
                               // null: the window keeps the projection it has
    void (*render)();          // clears nothing; draws the frame (no trackball advance)
    float clear[3];            // background colour
};

enum RasterDumpResult {
    RASTER_WRITTEN = 0,
    RASTER_NO_TEMPORARY = -1,  // no temporary raw image or no tile memory
    RASTER_NOT_WRITTEN = -2,   // the picture file could not be written
};

// Renders the tiles and writes picture type `format` (0 to 8) to `name`.
// Prints "Window dump...", the tile numbers and "Save image...".
int dump_raster_picture(RasterDump &job, int format, const char *name);

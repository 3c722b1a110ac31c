// Picture export of the graphics window, run by the display callback on the
// frame after the Export Graphics dialog asked for it (run_img_export = 1):
// raster pictures by tiles (types 0 to 8) and vector EPS (type 9).
#pragma once

extern int img_scale;      // tiles per side, 1 to 10
extern int img_smoothing;  // 1 to 10: smoothing passes + 1

// The raster dump with the picture tessellation. 0 written, -1 no
// temporary file or tile memory, -2 the picture file was not written.
int qarvel_window_dump1();

// Runs the pending export of img_format into img_fName and clears
// run_img_export; returns the result the timer shows, which it also stores
// in chk_image_ID: -2 written, -3 no memory for vector EPS, -4 the picture
// could not be written (also a picture type outside 0 to 9).
int qarvel_picture_export();

// What the exports render: the frame of the graphics window unless a test
// puts its own scene here.
extern void (*picture_export_render)();

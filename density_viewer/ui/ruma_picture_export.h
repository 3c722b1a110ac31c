// RUMA's picture export: the "Export Graphics" dialog, the timer's applier,
// the raster dumps of the three windows, vector EPS and the result box.
//
// The export crosses four places on the one thread: Save in the dialog sets
// image_dialog_ID 10; the timer's set_image_export_properties sizes a map
// window to 400 x 400 for a raster picture of it (run_img_export 2, which
// the next tick turns into 1) or asks at once (run_img_export 1); the next
// display of "Graphics" runs ruma_picture_export, which stores its result in
// chk_image_ID; the timer then shows the result box.
#pragma once

#include <cstdio>

extern int img_scale;      // 1..10: the picture is img_scale times the window's size
extern int img_smoothing;  // 1..10: smoothing passes + 1 of every tile

// ---- the dialog ----
// Builds "Export Graphics" for img_fName and img_format over `gfx_window`.
void open_export_dialog(int gfx_window);
// The dialog's callback: 20, 21, 22 choose the source window, 10 Save,
// 2 Cancel (also a close by the window manager).
void image_export_control(int id);
// Applier of image_dialog_ID (the timer).
void set_image_export_properties();

// ---- the export, run by the display of "Graphics" ----
// Runs the pending export of img_format from the window img_exp_from and
// clears run_img_export. Returns and stores in chk_image_ID: -2 written,
// -3 no memory for vector EPS, -4 not written (no temporary file, a writer
// failed, a window that is gone, or a picture type outside 0..9).
int ruma_picture_export();
// Raster dumps of img_format 0..8 into img_fName: 0 written, -1 no
// temporary file or tile memory, -2 the picture file was not written.
int RUMA_window_dump();
int RUMA_2Dwindow_dump();
int RUMA_3Dwindow_dump();

// ---- vector EPS ----
// Writes img_fName from the window img_exp_from as vector EPS: -2 written,
// -3 out of memory, -4 the file could not be written.
int out_EPS();
// Writes the page of `size` feedback values for the current viewport and
// clear colour: sorted 1 far to near (the graphics window), otherwise in
// the buffer's order. 0, or -2 when the sorting records could not be had
// (the page then holds its prolog and trailer). The caller closes the file.
int run_eps(FILE *file, const float *buffer, int size, int sorted);
// The same for a given drawing area and background.
struct EpsFrame;
int write_ruma_eps(FILE *file, const float *buffer, int size, int sorted, const EpsFrame &frame);
// Writes the elements far to near: 0, or -2 on no memory.
int write_sorted_feedback(FILE *file, const float *buffer, int size);
// Writes the element at value `pos` and returns the position of the next
// one, -1 where the walk ends.
int write_eps_element(FILE *file, const float *buffer, int size, int pos);
// qsort order of the sorting records: the farthest first.
int compare(const void *a, const void *b);

// ---- the result box (shared with TOKA) ----
void msg_export_dialog(int gfx_window, int source, int kind);

// ---- the map windows' scene code and reshapes (their own file) ----
void D2D_reshape(int w, int h);
void D2D_RenderScene();
void D3D_reshape(int w, int h);
void D3D_RenderScene();

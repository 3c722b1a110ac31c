// The windows "2D Map" and "Bird's-Eye View" (their GLUT callbacks and the
// scene code their displays and the picture export share) and the two
// dialogs that set them up: "2D Projection" and "Contour Lines".
#pragma once

// ---- view of the two map windows (kept for the whole run) ----
extern float map_zoom;        // zoom of the 2-D map
extern float bird_angle_x;    // bird's-eye turn about the screen x axis, degrees
extern float bird_angle_y;    // and about the y axis
extern float bird_distance;   // extra distance from the viewer
extern float win3D_aspect;    // width / height of the bird's-eye window

// Callbacks of "2D Map". The reshape keeps the window square with the new
// width (the export calls it with 400 to fix the size before a dump).
void D2D_display();
void D2D_reshape(int w, int h);
void D2DMouse(int button, int state, int x, int y);
void D2DMotion(int x, int y);
// Draws the 2-D scene (colour bar, then the map copies) into the current
// window: lists 2, and 3, 4, 5, 1 per copy.
void D2D_RenderScene();

// Callbacks of "Bird's-Eye View"; the reshape also sets the frustum.
void D3D_display();
void D3D_reshape(int w, int h);
void D3DMouse(int button, int state, int x, int y);
void D3DMotion(int x, int y);
// Loads the bird's-eye frustum for the window's aspect into the projection.
void D3D_projection();
// Draws the height field (list 1) into the current window.
void D3D_RenderScene();

// ---- "2D Projection" (dialog slot 8, flag proj_dialog_ID) ----
void open_proj_dialog(int gfx_window, int x, int y);
// The dialog's outline colour (its working copy; the spinners as read by
// its "Palette" button).
void get_proj_colors(float *rgb);
// A palette pick for the outline colour: stored, shown in the spinners and
// the buttons the request disabled enabled again (only the colour is kept
// when the dialog was closed meanwhile).
void set_proj_colors(float *rgb);
// "Apply", "Close" and "Settings" enabled again (the Contour Lines dialog
// was closed).
void enable_proj_buttons();

// ---- "Contour Lines" (dialog slot 1, flag cont_dialog_ID) ----
void open_contour_dialog(int gfx_window, int x, int y);
void set_contour_dialog(int stype, float *max, float *min, int *count, float step, float *rgb, float width,
                        int show_only);
void get_contour_dialog(int &stype, float *max, float *min, int *count, float &step, float *rgb, float &width,
                        int &show_only);
void get_contour_colors(float *rgb);
void init_contour_dialog();
void contour_control(int id);
// A palette pick for the line colour, as set_proj_colors.
void set_contour_colors(float *rgb);
// The count of levels a step gives over min..max: (max - min) / step
// truncated, within 0..100; -1 when the step is not above 0 (refused).
int contour_count_of_step(float max, float min, float step);

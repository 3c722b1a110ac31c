// Handlers of the graphics window that both viewers share: the reshape that
// keeps the drawing width a multiple of 4 and sets viewport and projection,
// the translate, magnify and rotate drags of the mouse tools and the status
// text of the stepwise rotation. They work on variables each viewer defines
// under the same names.
#pragma once

class GLUI_StaticText;

// ---- defined by each viewer ----
extern int tx, ty, tw, th;        // drawing area below the window's sub-windows
extern float xy_aspect;           // tw / th
extern int projection_type;       // 0 perspective, 1 parallel
extern float obj_pos[3];          // model translation
extern float scale;               // zoom of the parallel projection
extern int last_x, last_y;        // cursor of the last drag step
extern int rotation_mode;         // 0 free, 1 X, 2 Y, 3 Z
extern int stepwise_active;       // a stepwise rotation has started
extern int stepw_rot_axis;        // 0 X, 1 Y, 2 Z
extern char statustext[55];       // left status text
extern GLUI_StaticText* statusbar;
extern float l_direction[16];     // light rotation (OpenGL order)
extern float l_position[4], l_dir[3], l_ambient[4], l_diffuse[4];  // light 0

// Width rounded to a multiple of 4: remainder 1 rounds down, 2 and 3 round
// up. A width that would round to 0 stays as it is.
int view_round_width(int width);

// Loads the projection of projection_type into the current matrix: the
// perspective frustum ends at far_plane, the parallel box at 10.
void view_set_projection(float far_plane);

// Reshape: reads the drawing area from the toolkit, rounds its width (the
// window is reshaped when it changes), sets viewport, xy_aspect and the
// projection and tells the trackball the size. A drawing area of zero width
// or height changes nothing. Returns true when it set the viewport.
bool view_reshape(float far_plane);

// Mouse-tool drags (cursor x, y in window pixels; y grows downwards). Each
// updates last_x/last_y and posts a redisplay.
void view_translate_drag(int x, int y);
void view_magnify_drag(int x, int y);
void view_rotate_drag(int x, int y);

// Left status text during a stepwise rotation.
void updateStatusBar1();

// Light 0: the modelview matrix loaded with l_direction (so the position is
// turned by it in eye space), position, spot direction, ambient and diffuse
// colours, and a local viewer. The modelview matrix is left as l_direction.
void view_set_light0();

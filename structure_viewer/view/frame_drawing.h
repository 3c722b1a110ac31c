// Frame drawing of the graphics window: the display and reshape callbacks,
// one frame from the six display lists under the view transform, light 0 and
// the materials of the four object classes.
#pragma once

void qarvel_Display();
void qarvel_Reshape(int width, int height);
void qarvel_RenderScene();
void set_lights();
void set_material(int kind);

// Loads the projection of projection_type into the current matrix
// (perspective far plane 100).
void set_projection();

// The frame's drawing for the picking pass: the same matrices, with the
// objects near the pick ray drawn in immediate mode (selection mode must be
// on and the pick matrix loaded by the caller).
void render_scene_for_pick();
// The same with one object of each way of drawing, whatever the pick
// region (pick_filter::one_of_each_kind): the pick warm-up.
void render_scene_for_pick_warm_up();

// display_lists_generation() when the last frame was drawn; -1 before the
// first frame.
int shown_lists_generation();

// Turns the view by its pending increment (trackball spin or continuous
// stepwise rotation); the display callback calls it once per frame.
void advance_view_for_frame();

// The GL state every frame relies on (colour material, lighting, normals,
// two-sided light, depth test, polygon offset); main sets it once.
void init_view_gl_state();

// Called after a frame is drawn and before the buffers swap (tests read the
// back buffer there). Null by default.
extern void (*frame_hook)();

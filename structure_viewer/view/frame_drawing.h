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

// Called by a pending picture export from the display callback, before the
// frame is drawn; returns the result the raster export reports (0 success).
// Null until a picture export is linked.
extern int (*picture_export_hook)();

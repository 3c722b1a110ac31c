// Frame drawing, projection and lighting of the graphics window.
#include "frame_drawing.h"

#include <GL/freeglut.h>

#include "scene_settings.h"
#include "trackball.h"
#include "view_state.h"

int (*picture_export_hook)();

void set_projection() { view_set_projection(100.0f); }

void qarvel_RenderScene() {}

void qarvel_Display()
{
    glClearColor(BKCL[0], BKCL[1], BKCL[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    qarvel_RenderScene();
    glutSwapBuffers();
}

void qarvel_Reshape(int width, int height)
{
    (void)width;
    (void)height;
    view_reshape(100.0f);
}

void set_lights() {}
void set_material(int kind) { (void)kind; }

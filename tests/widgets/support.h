// Helpers shared by the toolkit's tests.
#ifndef TESTS_WIDGETS_SUPPORT_H
#define TESTS_WIDGETS_SUPPORT_H

#include "glui.h"
#include "glui_test.h"

#include <gtest/gtest.h>

#include <vector>

// Every window of a test is closed when the test ends.
class WidgetTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        GLUI_Master.close_all();
        for (int id : gfx_windows_) glutDestroyWindow(id);
        glui_test::pump(20);
    }
    // A plain GLUT graphics window (RGB, double-buffered, depth).
    int make_gfx_window(const char* title, int x, int y, int w, int h)
    {
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowPosition(x, y);
        glutInitWindowSize(w, h);
        int id = glutCreateWindow(title);
        glutDisplayFunc([] {
            glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glutSwapBuffers();
        });
        gfx_windows_.push_back(id);
        return id;
    }
    std::vector<int> gfx_windows_;
};

#endif

// The OpenGL half of vector EPS that both viewers share: rendering a frame
// into a feedback buffer, and writing the EPS file whole or not at all.
#pragma once

#include <cstdio>
#include <functional>
#include <vector>

// Renders `draw` in feedback mode (GL_3D_COLOR) of the current window:
// clears colour and depth, then draws between a push and a pop of the
// model-view matrix. The buffer starts at 200 values and doubles, drawing
// again, until the frame fits. Returns the number of values (0: an empty
// scene), or -1 when no buffer of the size needed could be had.
int capture_feedback(const std::function<void()> &draw, std::vector<float> &buffer);

// Results of a vector EPS export, the values of chk_image_ID.
enum VectorEpsResult {
    VECTOR_EPS_WRITTEN = -2,
    VECTOR_EPS_NO_MEMORY = -3,
    VECTOR_EPS_NOT_WRITTEN = -4,
};

// Writes the file `path` through `write`, which returns 0 when it wrote
// the page, -2 when it ran out of memory for its records (the page is then
// left with its prolog and trailer) and anything else when it failed. The
// file appears whole or not at all; a path that cannot be created is
// reported on the console. Prints "Save image...".
int save_vector_eps(const char *path, const std::function<int(FILE *)> &write);

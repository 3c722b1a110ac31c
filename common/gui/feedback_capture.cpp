// Feedback capture and the EPS file of a vector export.
#include "feedback_capture.h"

#include <GL/gl.h>

#include <cstdint>
#include <new>

#include "file_writer.h"

int capture_feedback(const std::function<void()> &draw, std::vector<float> &buffer)
{
    GLint count = -1;
    // The largest buffer GL can be handed: its size is a GLsizei.
    constexpr size_t most = size_t(1) << 30;
    for (size_t capacity = 200; count < 0; capacity *= 2) {
        if (capacity > most) return -1;
        // The old buffer goes before the new one is taken, so the memory
        // needed is the final buffer's, not one and a half times it.
        std::vector<float>().swap(buffer);
        try {
            buffer.assign(capacity, 0.0f);
        } catch (const std::bad_alloc &) {
            std::vector<float>().swap(buffer);
            return -1;
        }
        glFeedbackBuffer(GLsizei(capacity), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        draw();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        count = glRenderMode(GL_RENDER);
    }
    return count;
}

int save_vector_eps(const char *path, const std::function<int(FILE *)> &write)
{
    std::printf("Save image...\n");
    SafeFileWriter file(path);
    if (!file.ok()) {
        file.commit();  // reports why
        return VECTOR_EPS_NOT_WRITTEN;
    }
    const int w = write(file.stream());
    if (w == -2) {
        // The page holds its prolog and trailer; it is kept, and the box
        // tells that the vector data did not fit.
        return file.commit() == 0 ? VECTOR_EPS_NO_MEMORY : VECTOR_EPS_NOT_WRITTEN;
    }
    if (w != 0 && !std::ferror(file.stream())) return VECTOR_EPS_NOT_WRITTEN;
    // A page that failed in a write is told by the commit, with the reason.
    const bool written = file.commit() == 0;
    return w == 0 && written ? VECTOR_EPS_WRITTEN : VECTOR_EPS_NOT_WRITTEN;
}

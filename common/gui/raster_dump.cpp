// Tiled window dump into a raw image and a picture file.
#include "raster_dump.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "picture_writers.h"
#include "raster_tiles.h"

namespace {

// Reads the drawing area of the current frame as one tile and places it.
int capture_tile(const RasterDump &job, FILE *raw, int column, int row, std::vector<unsigned char> &tile)
{
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(job.tx, job.ty, job.tw, job.th, GL_RGB, GL_UNSIGNED_BYTE, tile.data());
    smooth_tile(tile.data(), job.tw, job.th, job.smoothing);
    return place_tile(raw, tile.data(), job.tw, job.th, column, row, job.scale);
}

// The raw image is written before the picture, so a full disk or a
// file-size limit stops it first: the picture is named with the reason, as a
// failed write of the picture itself is.
void raw_image_failed(const char *name, int why)
{
    std::fprintf(stderr, "Failed to write the tile into the window dump\n");
    std::printf("\nThe file (%s) was not written: %s\n", name,
                why ? std::strerror(why) : "the window dump could not be written");
}

}  // namespace

int dump_raster_picture(RasterDump &job, int format, const char *name)
{
    if (job.tw <= 0 || job.th <= 0) return RASTER_NO_TEMPORARY;
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    if (dims[0] > 0 && std::max(job.scale * job.tw, job.scale * job.th) > dims[0])
        job.scale = dims[0] / std::max(job.tw, job.th);
    job.scale = std::max(job.scale, 1);
    FILE *raw = std::tmpfile();
    if (!raw) {
        std::fprintf(stderr, "Failed to open file for window dump\n");
        return RASTER_NO_TEMPORARY;
    }
    std::vector<unsigned char> tile;
    try {
        tile.resize(size_t(3) * size_t(job.tw) * size_t(job.th));
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "Failed to allocate memory for image\n");
        std::fclose(raw);
        return RASTER_NO_TEMPORARY;
    }
    std::printf("Window dump...\n");
    int result = RASTER_WRITTEN;
    for (int i = 0; i < job.scale && result == RASTER_WRITTEN; ++i) {
        std::printf("%i :  ", i);
        for (int j = 0; j < job.scale; ++j) {
            std::printf("%i ", j);
            glViewport(job.tx - j * job.tw, job.ty - i * job.th, job.tw * job.scale, job.th * job.scale);
            if (job.load_projection) {
                glMatrixMode(GL_PROJECTION);
                glLoadIdentity();
                job.load_projection();
            }
            glMatrixMode(GL_MODELVIEW);
            glClearColor(job.clear[0], job.clear[1], job.clear[2], 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            job.render();
            errno = 0;
            if (capture_tile(job, raw, j, i, tile) != 0) {
                raw_image_failed(name, errno);
                result = RASTER_NO_TEMPORARY;
                break;
            }
        }
        std::printf("\n");
    }
    // The last tile rows may still stand in the stream's buffer.
    errno = 0;
    if (result == RASTER_WRITTEN && std::fflush(raw) != 0) {
        raw_image_failed(name, errno);
        result = RASTER_NO_TEMPORARY;
    }
    if (result == RASTER_WRITTEN) {
        std::rewind(raw);
        std::printf("Save image...\n");
        if (write_picture_file(format, name, raw, job.tw * job.scale, job.th * job.scale) != 0)
            result = RASTER_NOT_WRITTEN;
    }
    std::fclose(raw);
    // The window's own viewport and projection again.
    glViewport(job.tx, job.ty, job.tw, job.th);
    if (job.load_projection) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        job.load_projection();
    }
    glMatrixMode(GL_MODELVIEW);
    return result;
}

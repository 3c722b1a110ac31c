// picture-gradient-tool OUTDIR WIDTH HEIGHT: writes the synthetic gradient
// of picture_test_image.h in every raster picture type, as OUTDIR/grad.EXT,
// for check_pictures.py to read back with independent readers. Exit status
// 0 only when every picture was written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "picture_test_image.h"
#include "picture_writers.h"

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: picture-gradient-tool OUTDIR WIDTH HEIGHT\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    static const char *ext[9] = {"bmp", "eps", "jpg", "jp2", "ppm", "raw", "rgb", "tga", "tif"};
    int failed = 0;
    for (int type = 0; type < 9; ++type) {
        FILE *raw = gradient_raw_file(w, h);
        if (!raw) return 1;
        const std::string name = dir + "/grad." + ext[type];
        if (write_picture_file(type, name.c_str(), raw, w, h) != 0) {
            std::fprintf(stderr, "type %d: %s not written\n", type, name.c_str());
            ++failed;
        }
        std::fclose(raw);
    }
    return failed ? 1 : 0;
}

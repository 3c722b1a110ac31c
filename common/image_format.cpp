// Picture type of a file-name extension, shared by both viewers' choosers.
#include "image_format.h"

#include <cstring>

int check_image_file_format(char *ext)
{
    static const struct {
        const char *form;
        int type;
    } forms[] = {
        {"bmp", 0}, {"BMP", 0}, {"eps", 1}, {"EPS", 1}, {"jpg", 2},  {"JPG", 2},
        {"jpeg", 2}, {"JPEG", 2}, {"jp2", 3}, {"JP2", 3}, {"ppm", 4}, {"PPM", 4},
        {"raw", 5}, {"RAW", 5}, {"rgb", 6}, {"RGB", 6}, {"tga", 7},  {"TGA", 7},
        {"tif", 8}, {"TIF", 8}, {"tiff", 8}, {"TIFF", 8},
    };
    if (ext == nullptr) return -1;
    for (const auto &f : forms)
        if (std::strstr(ext, f.form) != nullptr) return f.type;
    return -1;
}

const char *picture_extension(int type)
{
    static const char *const ext[] = {".bmp", ".eps", ".jpg", ".jp2", ".ppm",
                                      ".raw", ".rgb", ".tga", ".tif", ".eps"};
    return type >= 0 && type < 10 ? ext[type] : "";
}

// Picture type of a file-name extension, shared by both viewers' choosers.
#include "image_format.h"

#include "format_keys.h"

int check_image_file_format(char *ext)
{
    static const FormatKey forms[] = {
        {"bmp", 0}, {"eps", 1}, {"jpg", 2}, {"jpeg", 2}, {"jp2", 3}, {"ppm", 4},
        {"raw", 5}, {"rgb", 6}, {"tga", 7}, {"tif", 8},  {"tiff", 8},
    };
    return first_format_key(ext, forms, sizeof forms / sizeof forms[0]);
}

const char *picture_extension(int type)
{
    // Types 2 and 8 have two spellings in the table above but one default here. Type 9 repeats
    // ".eps", which check_image_file_format maps back to 1, so the pair does not round-trip for 9.
    static const char *const ext[] = {".bmp", ".eps", ".jpg", ".jp2", ".ppm",
                                      ".raw", ".rgb", ".tga", ".tif", ".eps"};
    return type >= 0 && type < 10 ? ext[type] : "";
}

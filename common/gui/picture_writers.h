// Picture file writers shared by both viewers. Each turns a raw image held
// in an open binary stream into a picture file.
//
// The raw image: width x height pixels, three bytes per pixel (red, green,
// blue), rows from the bottom row of the picture upwards, no padding; pixel
// (x, y), y counted from the bottom, lies at byte 3 * (x + y * width).
//
// Every writer reads the raw image from the start of the stream, writes the
// picture whole or not at all (a temporary file beside the target is renamed
// over it only when every write succeeded), and tells whether it did.
#pragma once

#include <cstdint>
#include <cstdio>

// Picture types, the values of img_format.
enum PictureType {
    PICTURE_BMP = 0,
    PICTURE_EPS = 1,
    PICTURE_JPEG = 2,
    PICTURE_JPEG2000 = 3,
    PICTURE_PPM = 4,
    PICTURE_RAW = 5,
    PICTURE_SGI = 6,
    PICTURE_TGA = 7,
    PICTURE_TIFF = 8,
    PICTURE_VECTOR_EPS = 9,
};

// Image name written into the header of SGI RGB pictures; each viewer sets
// its own text (at most 79 characters are kept). TOKA's is "RGB file".
extern const char *sgi_image_name;

// Writes the raw image as picture type `format` (0 BMP, 1 raster EPS,
// 4 PPM, 5 RAW, 6 SGI RGB, 7 TGA, 8 TIFF) into the file `name`.
// 0 written; -1 not written (unknown type, a picture too large for the
// format's size fields, a short raw image, or a file that could not be
// written, which is reported on the console).
int WriteBitmap(const char *name, FILE *raw, int width, int height, int format);

// Writes the raw image as a 24-bit BMP file into the open stream `out`
// (the body of a BMP picture). 0 written, -1 failed.
int CreateBMPtemp(FILE *out, FILE *raw, int width, int height);

// JPEG (quality 100, baseline, Adobe marker, smoothing factor 1).
// 0 written, -1 not written. A library error never ends the program.
int write_JPEG_file(const char *name, FILE *raw, int width, int height);

// JPEG 2000 (JP2, lossless), encoded straight from the raw image.
// 0 written, 1 not written (the reason on standard error).
int write_JPEG2000_file(const char *name, FILE *raw, int width, int height);

// The writer step of a raster export: picture type 0 to 8 by the writer
// above that serves it. 0 written, -1 not written (type outside 0 to 8
// included).
int write_picture_file(int format, const char *name, FILE *raw, int width, int height);

// Whether a picture of width x height fits the size fields of `format`
// (BMP and TIFF keep the file size or offsets in 32 bits and are refused
// at 4 GiB; TGA, SGI RGB and TIFF keep the width and height in 16 bits;
// JPEG is limited to 65500 pixels a side).
bool picture_size_fits(int format, int width, int height);

// Size in bytes of the raw image of width x height pixels.
inline int64_t raw_image_bytes(int width, int height)
{
    return int64_t(3) * width * height;
}

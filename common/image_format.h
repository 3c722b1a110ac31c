// Picture type of a file-name extension, shared by both viewers' choosers.
#pragma once

// Picture type of the extension text `ext` by substring tests in this order:
// "bmp", "BMP" 0; "eps", "EPS" 1; "jpg", "JPG", "jpeg", "JPEG" 2; "jp2",
// "JP2" 3; "ppm", "PPM" 4; "raw", "RAW" 5; "rgb", "RGB" 6; "tga", "TGA" 7;
// "tif", "TIF", "tiff", "TIFF" 8. -1 when none is found. Prints nothing.
int check_image_file_format(char *ext);

// Default extension of picture type 0 to 9 (the values of img_format; the
// vector EPS type 9 is written as ".eps" too); "" for any other type.
const char *picture_extension(int type);

// Picture type of a file-name extension, shared by both viewers' choosers.
#pragma once

// Picture type of the extension text `ext` by substring tests in this order,
// each in any case (first_format_key): "bmp" 0; "eps" 1; "jpg", "jpeg" 2;
// "jp2" 3; "ppm" 4; "raw" 5; "rgb" 6; "tga" 7; "tif", "tiff" 8, so that
// x.tif, X.TIF and x.Tif are all TIFF. -1 when none is found. Prints nothing.
int check_image_file_format(char *ext);

// Default extension of picture type 0 to 9 (the values of img_format; the
// vector EPS type 9 is written as ".eps" too); "" for any other type.
const char *picture_extension(int type);

// The drivers' FORMAT argument: a whole number within the range of int.
#pragma once

#include <cstdio>

#include "int_words.h"

// True with the number in `id`; false after the line that says why the
// argument is not one.
inline bool format_argument(const char *format, int &id)
{
    const fortran_io::IntScan r = fortran_io::whole_int(format, id);
    if (r == fortran_io::IntScan::none) {
        std::printf("The format \"%s\" is not a number\n", format);
        return false;
    }
    if (r == fortran_io::IntScan::out_of_range) {
        std::printf("%s\n", fortran_io::int_range_message("format", format).c_str());
        return false;
    }
    return true;
}

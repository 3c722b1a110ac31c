// The drivers' refusal to write over a file they read, as the console
// programs refuse it: "./a.cif", "a.cif" and a link to it are one file.
#pragma once

#include <cstdio>
#include <initializer_list>

#include "same_file.h"

// True, after the line "The output (OUT) is the input (IN): it is not
// written over", when OUT names one of the inputs (null ones are skipped).
inline bool output_is_an_input(const char *out, std::initializer_list<const char *> inputs)
{
    for (const char *in : inputs)
        if (in != nullptr && fortran_io::same_file(out, in)) {
            std::printf("The output (%s) is the input (%s): it is not written over\n", out, in);
            return true;
        }
    return false;
}

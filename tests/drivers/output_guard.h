// The drivers' refusal to write over a file they read, as the console
// programs refuse it: "./a.cif", "a.cif" and a link to it are one file. The
// readers note every file they open (the input's companions, a scene's data
// file, the installation files); the drivers note their input, and check
// each output against all of them once the input is read.
#pragma once

#include <cstdio>
#include <string>

#include "files_read.h"
#include "output_check.h"

// Notes the driver's input file (the windows do not: Save may write over
// the scene they show).
inline void note_input(const char *in)
{
    if (in != nullptr) fortran_io::note_file_read(in, "input");
}

// True, after the line that says why ("The output (OUT) is the input (IN):
// it is not written over", with the file's role in place of "input" for a
// companion or an installation file, or the kind of a name that is no
// regular file), when OUT may not be written.
inline bool output_refused(const char *out)
{
    const std::string why = fortran_io::output_refusal(out);
    if (why.empty()) return false;
    std::printf("%s\n", why.c_str());
    return true;
}

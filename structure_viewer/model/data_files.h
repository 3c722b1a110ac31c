// Access to the data files of the installation directory.
#pragma once

#include <cstdio>
#include <string>

// Full path of a data file: the installation-directory prefix followed
// directly by the name.
std::string data_file_path(const char *name);

// Opens a data file read-only and notes it as read (no output may replace
// it). A folder, a named pipe or a device is not opened. When it is not
// opened, the full path is reported as "The file (%s) was not opened", with
// ": it is a named pipe" (a folder, a device) after it, and the result is
// null; it never waits for input.
FILE *try_open_data_file(const char *name);

// The same, but a file that is not opened ends the program with status 1.
FILE *open_data_file(const char *name);

// Readers of plainly written numbers in data-file lines, for the common forms
// where they give what sscanf gives without its cost. Each moves p past the
// number and returns true, or leaves p and returns false for any other form
// (the caller then uses sscanf itself).
//
// An optional sign and at most nine decimal digits, not a 0 followed by a
// digit or x (which "%i" reads as octal or hexadecimal).
bool read_plain_int(const char *&p, int &out);
// An optional '-', digits with at most one '.', at most 2^24 as the digits'
// integer and at most 10 decimals, not followed by a letter (an exponent):
// m and 10^k are then exact floats and the one division m / 10^k rounds
// exactly as "%f" does.
bool read_plain_float(const char *&p, float &out);

// Access to the data files of the installation directory.
#pragma once

#include <cstdio>
#include <string>

// Full path of a data file: the installation-directory prefix followed
// directly by the name.
std::string data_file_path(const char *name);

// Opens a data file read-only. When it cannot be opened, the full path is
// reported as "The file (%s) was not opened" and the program ends with status
// 1; it never waits for input.
FILE *open_data_file(const char *name);

// Whether two file names lead to one file, as a Fortran OPEN refuses to
// connect one file to two units: the console programs use it to keep the
// files they write off the files they read.
#pragma once

#include <string>

namespace fortran_io {

// True when a and b name the same file: the same device and inode where both
// exist (so "./x", "x", a path through a symbolic link and a hard link all
// count), and the same absolute, normalised path where neither exists yet.
// An empty name is no file.
bool same_file(const std::string& a, const std::string& b);

}  // namespace fortran_io

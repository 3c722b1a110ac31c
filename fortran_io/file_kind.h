// What kind of file a name leads to, so that every program can refuse an
// input that is not a regular file before it opens it: a folder reads as
// nothing, a named pipe can be opened only once (and blocks until a writer
// comes), and a device such as /dev/zero never ends.
#pragma once

#include <string>

namespace fortran_io {

// Empty when the name leads to a regular file, or to nothing that exists
// (the caller's own open reports a missing file in its own words); otherwise
// the reason to refuse it: "it is a folder", "it is a named pipe",
// "it is a device" or "it is a socket". Symbolic links are followed. The
// name is only looked up, never opened, so a pipe is not blocked on.
std::string not_a_regular_file(const std::string& path);

}  // namespace fortran_io

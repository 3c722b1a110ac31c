// The one check every writer of every program makes before it writes a file.
#pragma once

#include <string>

namespace fortran_io {

// Empty when `out` may be written; otherwise the line that says why not:
// the name exists and is not a regular file once links are followed
// ("The output (OUT) is not written: it is a named pipe"), or it names a file
// this run reads ("The output (OUT) is the ROLE (PATH): it is not written
// over"). Nothing is opened, so a pipe is not blocked on.
std::string output_refusal(const std::string& out);

}  // namespace fortran_io

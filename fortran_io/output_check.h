// The one check every writer of every program makes before it writes a file,
// and the file that a name to be written leads to.
#pragma once

#include <string>

namespace fortran_io {

// Empty when `out` may be written; otherwise the line that says why not:
// the name exists and is not a regular file once links are followed
// ("The output (OUT) is not written: it is a named pipe"), or it names a file
// this run reads ("The output (OUT) is the ROLE (PATH): it is not written
// over"). Nothing is opened, so a pipe is not blocked on.
std::string output_refusal(const std::string& out);

// The name a write of `out` replaces: `out` itself unless it is a symbolic
// link, else the end of its chain of links (each relative link read from the
// folder that holds it). For a dangling link that is the missing file the
// last link names, which the write creates. Empty when the links lead round
// in a loop. A writer makes its temporary file beside this name and renames
// it onto it, so the links stay and the file they name gets the content.
std::string output_target(const std::string& out);

}  // namespace fortran_io

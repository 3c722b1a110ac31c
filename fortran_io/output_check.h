// The one check every writer of every program makes before it writes a file,
// and the file that a name to be written leads to.
#pragma once

#include <string>

namespace fortran_io {

// Empty when `out` may be written; otherwise the line that says why not:
// the name exists and is not a regular file once links are followed
// ("The output (OUT) is not written: it is a named pipe"); it names a file
// this run reads or an installation file of the suite ("The output (OUT) is
// the ROLE (PATH): it is not written over"); or this user may not write it,
// an existing file that the user may not write or a new name in a folder
// where the user may not make one ("The output (OUT) is not written:
// Permission denied", the system's reason; root may, as the system lets
// root). Nothing is opened, so a pipe is not blocked on.
std::string output_refusal(const std::string& out);

// The folder part of `path` with its "/" ("dir/" for "dir/name", "/" for
// "/name"), or "." for a bare name.
std::string folder_of(const std::string& path);

// The name a write of `out` replaces: `out` itself unless it is a symbolic
// link, else the end of its chain of links (each relative link read from the
// folder that holds it). For a dangling link that is the missing file the
// last link names, which the write creates. Empty when the links lead round
// in a loop. A writer makes its temporary file beside this name and renames
// it onto it, so the links stay and the file they name gets the content.
std::string output_target(const std::string& out);

}  // namespace fortran_io

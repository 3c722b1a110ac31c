// The files a run reads, each with its role, so that no program writes over
// one of them: the input, its companion files, a scene's data file and the
// installation files (space-group table, elements, preferences, templates).
#pragma once

#include <string>

namespace fortran_io {

struct FileRead {
    std::string path;  // the name it was read under
    std::string role;  // "input", "companion grid", "space-group table", ...
};

// Notes that this run reads `path` in `role`. Noting a file twice keeps the
// first role. An empty name is not noted.
void note_file_read(const std::string& path, const std::string& role);

// Forgets every file noted in `role` (a window that shows another structure
// forgets the companions of the one before).
void forget_files_read(const std::string& role);

// The noted file that `out` names (under any spelling or link), or a FileRead
// with an empty path when none is.
FileRead file_read_as(const std::string& out);

}  // namespace fortran_io

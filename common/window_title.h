// Window titles from file names, shared by both viewers.
#pragma once

#include <cstddef>

// The file-name part of a path: after its last '\', else after its last '/',
// else the whole path.
const char *file_name_part(const char *path);

// Title of the graphics window for the shown file: "Graphics: NAME" with the
// file-name part of `path`, or "Graphics" when the path is empty; cut to
// `size` - 1 characters (the viewers use 300-character titles).
void graphics_window_title(const char *path, char *title, std::size_t size);

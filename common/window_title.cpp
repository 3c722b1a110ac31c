/*
 * Cuts a path down to its file name and builds the window title from it.
 */
#include "window_title.h"

#include <cstdio>
#include <cstring>

const char *file_name_part(const char *path)
{
    const char *cut = std::strrchr(path, '\\');
    // A '/' counts only without any '\', so a\b/c gives b/c.
    if (cut == nullptr) cut = std::strrchr(path, '/');
    return cut ? cut + 1 : path;
}

void graphics_window_title(const char *path, char *title, std::size_t size)
{
    if (size == 0) return;
    if (path == nullptr || path[0] == '\0')
        std::snprintf(title, size, "Graphics");
    else
        std::snprintf(title, size, "Graphics: %s", file_name_part(path));
}

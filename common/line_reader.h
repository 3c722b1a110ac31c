// Line reading shared by the structure and density viewers' text readers.
#pragma once

#include <cstdio>

// Reads one line of `file` into `buffer` of capacity `n`.
//
// A line ends at LF, at CR, or at CR followed by LF (both consumed; after a
// lone CR the next character stays in the stream). At most n - 1 characters
// are kept, the line end counted among them as one '\n' when there is room;
// the rest of a longer line is read and dropped, so exactly one line is
// consumed. The end of the file ends a line without storing anything. The
// text is always NUL-terminated (for n >= 1). Returns `buffer`.
char *get_line(char *buffer, int n, FILE *file);

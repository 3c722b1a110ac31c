// Line reading shared by the structure and density viewers' text readers.
#pragma once

#include <cstdio>
#include <string>

// Reads one line of `file` into `buffer` of capacity `n`.
//
// A line ends at LF, at CR, or at CR followed by LF (both consumed; after a
// lone CR the next character stays in the stream). At most n - 1 characters
// are kept, the line end counted among them as one '\n' when there is room;
// the rest of a longer line is read and dropped, so exactly one line is
// consumed. The end of the file ends a line without storing anything. A read
// error ends the file as its end does: the line stops there, and once the
// stream holds the error nothing more is read (the lines are empty). The text
// is always NUL-terminated (for n >= 1). Returns `buffer`.
char *get_line(char *buffer, int n, FILE *file);

// True once `file` has no line left: its end was reached or a read of it
// failed (a folder opened as a file, an I/O error). A read error sets the
// stream's error flag, never its end-of-file flag, so a loop that runs until
// feof would run for ever; loops over the lines of a file test this instead.
bool lines_ended(FILE *file);

// Reads the next line as get_line does. False, with the buffer empty, when
// the file had no line left: lines_ended before the call, or the file ended
// (or failed) before anything of a line was read. `n` is at least 1.
bool get_next_line(char *buffer, int n, FILE *file);

// The next line whole, at any length, into `line` without its end (the ends
// as get_line takes them). False, with `line` empty, when the file had no
// line left, as get_next_line tells it.
bool get_next_line(std::string &line, FILE *file);

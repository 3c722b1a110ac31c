// What the drivers' picture runs share: their numeric arguments and their
// end, which keeps the exit status.
#pragma once

#include <cstdio>
#include <cstdlib>

// True when `text` is a whole number from lo to hi; it is stored in `out`.
inline bool number_in(const char *text, int lo, int hi, int &out)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

// Ends the process with `status`. The window system's exit handlers would
// replace the status, so they are not run.
[[noreturn]] inline void finish(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// The matcher of file-name extensions against a format table, shared by
// every table of both viewers that finds a format from a name, read or
// written.
#pragma once

#include <cstddef>

// A key of a format table and the code it gives.
struct FormatKey {
    const char *key;
    int code;
};

// The code of the first of `count` keys, in table order, that the
// extension `ext` holds, in upper, lower or mixed case (x.cube, X.CUBE and
// w.Cubed hold "cube"); -1 when it holds none or `ext` is null.
int first_format_key(const char *ext, const FormatKey *keys, std::size_t count);

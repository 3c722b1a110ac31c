// The matcher of file-name extensions against a format table.
#include "format_keys.h"

#include <cstring>

int first_format_key(const char *ext, const FormatKey *keys, std::size_t count)
{
    if (ext == nullptr) return -1;
    for (std::size_t i = 0; i < count; ++i)
        if (strcasestr(ext, keys[i].key) != nullptr) return keys[i].code;
    return -1;
}

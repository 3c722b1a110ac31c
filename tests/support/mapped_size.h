// The address space this process maps now, as /proc/self/statm counts it
// (0 when it cannot be read). The memory probes step their limits from it.
#pragma once

#include <cstddef>
#include <cstdio>

#include <unistd.h>

inline std::size_t mapped_now()
{
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

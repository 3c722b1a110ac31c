// The address space this process maps now, as /proc/self/statm counts it
// (0 when it cannot be read). The memory probes step their limits from it.
#pragma once

#include <cstddef>
#include <cstdio>

#include <sys/resource.h>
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

// Limits the address space of this process to what it maps now plus
// `headroom` bytes, so that any larger allocation fails (the sanitizers'
// reserved shadow is part of what it maps now); false when it cannot.
inline bool limit_address_space(std::size_t headroom)
{
    const std::size_t now = mapped_now();
    if (now == 0) return false;
    rlimit r;
    r.rlim_cur = r.rlim_max = static_cast<rlim_t>(now + headroom);
    return setrlimit(RLIMIT_AS, &r) == 0;
}

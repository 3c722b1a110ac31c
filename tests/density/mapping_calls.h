// The C library's own mmap and mremap (their next definitions), for test
// programs that put themselves in front of them to make them fail.
#pragma once

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstddef>

inline void *next_mmap(void *addr, std::size_t length, int prot, int flags, int fd, off_t offset)
{
    static const auto real =
        reinterpret_cast<void *(*)(void *, std::size_t, int, int, int, off_t)>(dlsym(RTLD_NEXT, "mmap"));
    return real(addr, length, prot, flags, fd, offset);
}

// mremap, with the new address `where` that MREMAP_FIXED takes.
inline void *next_mremap(void *old, std::size_t old_size, std::size_t new_size, int flags, void *where)
{
    static const auto real =
        reinterpret_cast<void *(*)(void *, std::size_t, std::size_t, int, ...)>(dlsym(RTLD_NEXT, "mremap"));
    return (flags & MREMAP_FIXED) ? real(old, old_size, new_size, flags, where) : real(old, old_size, new_size, flags);
}

// The process's address space: whether a block of it can be had now.
#pragma once

#include <sys/mman.h>

#include <cstddef>

// Whether the process can map `bytes` more now, as the C library's allocator
// maps a large block (address space, counted against the process's limit and
// the system's commit). Only looked at: the mapping is given back untouched.
inline bool address_space_holds(std::size_t bytes)
{
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, bytes);
    return true;
}

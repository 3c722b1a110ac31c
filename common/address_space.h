// The process's address space: whether a block of it can be had now.
#pragma once

#include <sys/mman.h>

#include <cstddef>

// Address space that the probes below keep free beyond the block asked for:
// once a viewer has started (prepare_graphics_memory sets it), what the GL
// library and the toolkits take for the windows opened later (the message
// box that reports a refusal, the dialogs, the file chooser), so that a
// piece of work that passes the probe leaves room for them. 0 in programs
// that open no windows.
inline std::size_t address_space_reserve = 0;

// Whether the process can map `bytes` more now, with address_space_reserve
// free beside it, as the C library's allocator maps a large block (address
// space, counted against the process's limit and the system's commit). Only
// looked at: the mapping is given back untouched.
inline bool address_space_holds(std::size_t bytes)
{
    const std::size_t asked = bytes + address_space_reserve;
    if (asked == 0) return true;
    void *p = mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, asked);
    return true;
}

// Whether `bytes` more leave the reserve free: true without a look where no
// reserve is kept (the allocation itself then finds whether memory lasts).
// For the allocations of a piece of work that grows, asked per block.
inline bool address_space_keeps_reserve(std::size_t bytes)
{
    return address_space_reserve == 0 || address_space_holds(bytes);
}

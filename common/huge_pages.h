// Transparent huge pages for a viewer's large working memory.
//
// Reading and building a structure of a few thousand atoms touches one to two
// megabytes of fresh memory: the static atom and bond tables and the
// builder's lists on the heap. Taken in 4 KiB pages that is several hundred
// page faults, which on a virtual machine cost more than the build itself.
// Where the kernel offers transparent huge pages on request, the functions
// here ask for them over 2 MiB blocks that the program is about to fill, so
// that each block costs one fault. Where the kernel does not offer them, or
// the allocator is not the C library's (sanitizer builds), they change
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// The whole 2 MiB blocks inside [begin, end): begin rounded up, end rounded
// down to a block boundary; {0, 0} when no whole block fits.
struct HugeBlocks {
    std::uintptr_t first;
    std::uintptr_t second;
};
HugeBlocks whole_huge_blocks(std::uintptr_t begin, std::uintptr_t end);

// The kernel's setting for transparent huge pages, from the text of
// /sys/kernel/mm/transparent_hugepage/enabled (the chosen word is in
// brackets): true when a mapping may ask for them ("always" or "madvise").
bool huge_pages_on_request(const char *setting_text);
// The same for this machine, read once per process (false when the file is
// missing).
bool huge_pages_offered();

// Asks for huge pages over the whole 2 MiB blocks of [begin, end), which must
// lie in one private anonymous mapping that nothing has touched yet. Returns
// the number of bytes advised (0 when none fits or the kernel refused).
std::size_t advise_huge_blocks(const void *begin, const void *end);

// Sets the C library's allocator up so that the next `reserve` bytes of small
// and large blocks come from huge pages: large blocks stay on the program
// break instead of separate mappings, freed memory is kept for reuse, the
// break is extended by `reserve` at once and its whole 2 MiB blocks are
// advised before any block is handed out from them. Later small blocks are
// taken from the advised blocks first. Call it first thing in main. Returns
// the number of bytes advised; 0 when the machine offers no huge pages or the
// allocator is not the C library's, in which case nothing is changed.
std::size_t prefer_huge_pages_for_heap(std::size_t reserve);

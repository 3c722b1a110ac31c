// Transparent huge pages for a viewer's large working memory.
#include "huge_pages.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Builds whose allocator is not the C library's: the break and the
// allocator's settings have nothing to do with where their blocks lie.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HUGE_PAGES_FOREIGN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HUGE_PAGES_FOREIGN_ALLOCATOR 1
#endif
#endif

HugeBlocks whole_huge_blocks(std::uintptr_t begin, std::uintptr_t end)
{
    const std::uintptr_t mask = kHugePageBytes - 1;
    if (end <= begin || begin > UINTPTR_MAX - mask) return {0, 0};
    const std::uintptr_t first = (begin + mask) & ~mask;
    const std::uintptr_t second = end & ~mask;
    if (second <= first) return {0, 0};
    return {first, second};
}

bool huge_pages_on_request(const char *setting_text)
{
    return setting_text &&
           (std::strstr(setting_text, "[always]") || std::strstr(setting_text, "[madvise]"));
}

bool huge_pages_offered()
{
    // Read once per process: the tables and the heap are set up at start-up
    // from the same answer.
    static const bool offered = [] {
        const int fd = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        char text[128];
        const ssize_t n = read(fd, text, sizeof text - 1);
        close(fd);
        if (n <= 0) return false;
        text[n] = '\0';
        return huge_pages_on_request(text);
    }();
    return offered;
}

std::size_t advise_huge_blocks(const void *begin, const void *end)
{
    const HugeBlocks b = whole_huge_blocks(reinterpret_cast<std::uintptr_t>(begin),
                                           reinterpret_cast<std::uintptr_t>(end));
    if (b.second == b.first) return 0;
    const std::size_t bytes = b.second - b.first;
    if (madvise(reinterpret_cast<void *>(b.first), bytes, MADV_HUGEPAGE) != 0) return 0;
    return bytes;
}

#ifndef HUGE_PAGES_FOREIGN_ALLOCATOR
namespace {

// The block below the first advised one, kept for the life of the process so
// that the allocator hands out later blocks from the advised memory.
void *g_below_advised = nullptr;

// Puts the thresholds back to the values the C library starts with, where no
// huge pages could be taken after all.
void restore_allocator_defaults()
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

} // namespace
#endif

std::size_t prefer_huge_pages_for_heap(std::size_t reserve)
{
#ifdef HUGE_PAGES_FOREIGN_ALLOCATOR
    (void)reserve;
    return 0;
#else
    if (g_below_advised || !huge_pages_offered()) return 0;
    const std::size_t page = 4096;
    if (reserve < 3 * kHugePageBytes) reserve = 3 * kHugePageBytes;
    // The trim threshold below is an int: a reserve that large is no start-up
    // reserve.
    if (reserve > (std::size_t(256) << 20)) return 0;
    // Blocks up to the largest threshold the library accepts stay on the
    // break, where they are taken from the advised memory; freed memory is
    // given back only beyond twice the reserve.
    if (mallopt(M_MMAP_THRESHOLD, 32 << 20) != 1 || mallopt(M_TRIM_THRESHOLD, int(2 * reserve)) != 1) {
        restore_allocator_defaults();
        return 0;
    }
    // Extend the break by the reserve at once: a block of that size is taken
    // from the top of the heap and given back to it.
    void *const big = std::malloc(reserve);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(big);
    const std::uintptr_t brk_now = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const bool on_break = big && brk_now != std::uintptr_t(-1) && at < brk_now &&
                          brk_now - at >= reserve && brk_now - at < reserve + (1u << 20);
    std::free(big);
    if (!on_break) {
        restore_allocator_defaults();
        return 0;
    }
    // The big block went back to the top of the heap, from which the next
    // blocks are cut. Only the allocator's headers at its two ends were
    // written: the whole blocks between the page after its start and the
    // page before its end are untouched (a touched page would keep its block
    // in small pages).
    const HugeBlocks b = whole_huge_blocks(at + page, ((at + reserve) & ~(page - 1)) - page);
    const std::size_t advised = b.second > b.first
        ? advise_huge_blocks(reinterpret_cast<void *>(b.first), reinterpret_cast<void *>(b.second))
        : 0;
    if (advised == 0) {
        restore_allocator_defaults();
        return 0;
    }
    // Fill the gap up to the first advised block with one block that is never
    // written, so that later blocks start in the advised memory.
    g_below_advised = std::malloc(b.first - at - 64);
    return advised;
#endif
}

// The heap set-up for huge pages, in a program built without the sanitizers
// (whose allocators are not the C library's): after the set-up, small and
// large blocks come from advised memory, keep what is written to them, and
// the allocator goes on working once the advised memory is used up.
// Exits 0 when every check holds, else prints each failure and exits 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "huge_pages.h"
#include "smaps_flags.h"

namespace {

int failures = 0;

void check(bool ok, const char *what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

bool advised_at(const void *p)
{
    return mapping_flags_at(reinterpret_cast<std::uintptr_t>(p)).huge;
}

} // namespace

int main()
{
    const bool offered = huge_pages_offered();
    const std::size_t reserve = std::size_t(8) << 20;
    const std::size_t advised = prefer_huge_pages_for_heap(reserve);
    std::printf("huge pages offered: %s; advised %zu bytes\n", offered ? "yes" : "no", advised);
    if (offered)
        check(advised >= 2 * kHugePageBytes && advised <= reserve,
              "the reserve's whole blocks are advised");
    else
        check(advised == 0, "nothing is advised where the machine offers no huge pages");
    check(prefer_huge_pages_for_heap(reserve) == 0, "a second set-up changes nothing");

    // Small blocks, a block above the usual threshold for a separate mapping
    // and one well beyond the advised memory.
    std::vector<unsigned char *> small;
    for (int i = 0; i < 2000; ++i) small.push_back(static_cast<unsigned char *>(std::malloc(40 + i % 90)));
    unsigned char *const large = static_cast<unsigned char *>(std::malloc(300 * 1024));
    unsigned char *const beyond = static_cast<unsigned char *>(std::malloc(reserve + (3u << 20)));
    check(large && beyond, "the large blocks are given");
    for (unsigned char *p : small) check(p != nullptr, "every small block is given");
    if (failures) return 1;
    if (offered) {
        check(advised_at(small.front()), "the first small block lies in advised memory");
        check(advised_at(small.back()), "the last small block lies in advised memory");
        check(advised_at(large) && advised_at(large + 300 * 1024 - 1),
              "the 300 KiB block lies in advised memory");
    }
    // What is written stays written, in every block.
    for (std::size_t i = 0; i < small.size(); ++i) std::memset(small[i], int(i & 0xff), 40);
    for (std::size_t k = 0; k < 300 * 1024; ++k) large[k] = static_cast<unsigned char>(k * 7);
    for (std::size_t k = 0; k < reserve + (3u << 20); k += 4096) beyond[k] = static_cast<unsigned char>(k >> 12);
    bool same = true;
    for (std::size_t i = 0; i < small.size(); ++i)
        for (int k = 0; k < 40; ++k) same = same && small[i][k] == (i & 0xff);
    for (std::size_t k = 0; k < 300 * 1024; ++k) same = same && large[k] == static_cast<unsigned char>(k * 7);
    for (std::size_t k = 0; k < reserve + (3u << 20); k += 4096)
        same = same && beyond[k] == static_cast<unsigned char>(k >> 12);
    check(same, "every block keeps what was written to it");
    for (unsigned char *p : small) std::free(p);
    std::free(large);
    std::free(beyond);
    // The freed memory is handed out again.
    void *again = std::malloc(1u << 20);
    check(again != nullptr, "a block is given after the frees");
    std::free(again);
    if (failures == 0) std::printf("all checks hold\n");
    return failures ? 1 : 0;
}

// Huge-page blocks: the block arithmetic, the kernel's setting and the advice
// on a mapping of our own.
#include "huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "smaps_flags.h"

namespace {

constexpr std::uintptr_t H = kHugePageBytes;

TEST(HugePages, WholeBlocksAreTheAlignedBlocksInsideTheRange)
{
    struct Case {
        std::uintptr_t begin, end, first, second;
    } cases[] = {
        {0, 2 * H, 0, 2 * H},                // exactly two blocks
        {1, 2 * H, H, 2 * H},                // begin rounded up
        {H, 3 * H - 1, H, 2 * H},            // end rounded down
        {H + 1, 2 * H + 4096, 0, 0},          // no whole block inside
        {5 * H, 5 * H, 0, 0},                // empty range
        {3 * H, 2 * H, 0, 0},                // reversed range
        {UINTPTR_MAX - 10, UINTPTR_MAX, 0, 0}, // rounding up would overflow
        {7 * H - 4096, 10 * H + 4096, 7 * H, 10 * H},
    };
    for (const Case &c : cases) {
        const HugeBlocks b = whole_huge_blocks(c.begin, c.end);
        EXPECT_EQ(b.first, c.first) << std::hex << c.begin << ".." << c.end;
        EXPECT_EQ(b.second, c.second) << std::hex << c.begin << ".." << c.end;
    }
}

TEST(HugePages, TheKernelSettingIsTheBracketedWord)
{
    const struct {
        const char *text;
        bool offered;
    } cases[] = {
        {"always [madvise] never\n", true},
        {"[always] madvise never\n", true},
        {"always madvise [never]\n", false},
        {"always madvise never\n", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(huge_pages_on_request(c.text), c.offered) << (c.text ? c.text : "(no text)");
}

TEST(HugePages, AdviceMarksOnlyTheWholeBlocksOfAMapping)
{
    // Five blocks of address space, with the range given to the advice
    // starting and ending off the block boundaries.
    const std::size_t length = 5 * H;
    char *const base = static_cast<char *>(
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    const HugeBlocks expected = whole_huge_blocks(reinterpret_cast<std::uintptr_t>(base) + 4096,
                                                  reinterpret_cast<std::uintptr_t>(base) + length - 4096);
    ASSERT_GE(expected.second - expected.first, 3 * H);
    const std::size_t advised = advise_huge_blocks(base + 4096, base + length - 4096);
    if (huge_pages_offered()) {
        EXPECT_EQ(advised, expected.second - expected.first);
        const MappingFlags inside = mapping_flags_at(expected.first);
        EXPECT_TRUE(inside.huge) << inside.line;
        EXPECT_EQ(inside.begin, expected.first);
        EXPECT_EQ(inside.end, expected.second);
        const MappingFlags before = mapping_flags_at(expected.first - 1);
        EXPECT_FALSE(before.huge) << before.line;
    } else {
        EXPECT_FALSE(mapping_flags_at(expected.first).huge);
    }
    // Nothing fits: nothing is advised.
    EXPECT_EQ(advise_huge_blocks(base + 4096, base + H), 0u);
    munmap(base, length);
}

} // namespace

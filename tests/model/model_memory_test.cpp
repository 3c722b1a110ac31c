// The model's tables in one huge-page block.
#include <gtest/gtest.h>

#include "huge_pages.h"
#include "model_globals.h"
#include "smaps_flags.h"

namespace {

std::uintptr_t at(const void *p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(ModelMemory, TheTablesShareOneAlignedBlock)
{
    const ModelTablesBlock t = model_tables_block();
    EXPECT_EQ(t.begin % kHugePageBytes, 0u) << std::hex << t.begin;
    // A whole block from the start, so that the mapping covers it.
    EXPECT_GE(t.end - t.begin, kHugePageBytes);
    // Each table starts in the block's first huge page (the sanitizers' red
    // zones may push the end of the last one beyond it).
    for (const void *table : {static_cast<const void *>(m), static_cast<const void *>(bAtom),
                              static_cast<const void *>(lAtom)}) {
        EXPECT_GE(at(table), t.begin);
        EXPECT_LT(at(table), t.begin + kHugePageBytes);
    }
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LE(t.end - t.begin, kHugePageBytes + 64);
    EXPECT_LE(at(lAtom + MAX_ATOMS_IN_ASYMM), t.begin + kHugePageBytes);
    EXPECT_LE(at(m + MAX_NUM_OF_ATOMS), t.begin + kHugePageBytes);
    EXPECT_LE(at(bAtom + MAX_NUM_OF_BONDS), t.begin + kHugePageBytes);
#endif
}

TEST(ModelMemory, PreparationAsksForAHugePageOverTheTables)
{
    const ModelTablesBlock t = model_tables_block();
    const std::size_t advised = prepare_model_memory();
    const MappingFlags tables = mapping_flags_at(at(m));
    ASSERT_TRUE(tables.found);
    if (!huge_pages_offered()) {
        EXPECT_EQ(advised, 0u);
        EXPECT_FALSE(tables.huge) << tables.line;
        return;
    }
    EXPECT_GE(advised, kHugePageBytes);
    EXPECT_TRUE(tables.huge) << tables.line;
    EXPECT_EQ(tables.begin, t.begin) << tables.line;
    EXPECT_EQ(tables.end, t.begin + kHugePageBytes) << tables.line;
    // The tables work as before.
    m[MAX_NUM_OF_ATOMS - 1].x = 1.5f;
    bAtom[0].a1 = 7;
    EXPECT_EQ(m[MAX_NUM_OF_ATOMS - 1].x, 1.5f);
    EXPECT_EQ(bAtom[0].a1, 7);
}

} // namespace

// The copy of the model a failed read gives back: displayed atoms whose
// neighbour lists go past the part kept in the record.
#include <gtest/gtest.h>

#include <vector>

#include "model_globals.h"
#include "structure_snapshot.h"

namespace {

void set_list(int i, const std::vector<int> &nb)
{
    m[i].nnb = static_cast<int16_t>(nb.size());
    for (std::size_t k = 0; k < nb.size(); ++k) m[i].nb[static_cast<int>(k)] = static_cast<int16_t>(nb[k]);
}

std::vector<int> list_of(int i)
{
    std::vector<int> out;
    for (int k = 0; k < m[i].nnb; ++k) out.push_back(m[i].nb[k]);
    return out;
}

}  // namespace

TEST(StructureSnapshot, DisplayedAtomsComeBackWithTheirLongNeighbourLists)
{
    for (int i = 0; i < 3; ++i) m[i] = atomtag{};
    const std::vector<int> a = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    const std::vector<int> b = {7, 8, 9};
    const std::vector<int> c = {1, 2, 3, 4, 5, 6, 7, 8};
    set_list(0, a);
    set_list(1, b);
    set_list(2, c);
    const StructureSnapshot before = take_structure_snapshot();
    EXPECT_EQ(take_structure_snapshot().bytes, before.bytes);

    // The read that fails: atom 0 loses its list (and its block), atom 1
    // gets a long one, atom 2 a different one.
    m[0] = atomtag{};
    set_list(1, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49});
    set_list(2, {9, 9, 9, 9, 9, 9, 9, 9, 9});
    restore_structure_snapshot(before);

    EXPECT_EQ(list_of(0), a);
    EXPECT_EQ(list_of(1), b);
    EXPECT_EQ(list_of(2), c);
    EXPECT_EQ(take_structure_snapshot().bytes, before.bytes);
    // Each list writes to its own entries.
    m[1].nnb = 8;
    m[1].nb[7] = 99;
    m[2].nb[7] = 98;
    EXPECT_EQ(m[0].nb[7], 18);
    EXPECT_EQ(m[1].nb[7], 99);
    EXPECT_EQ(m[2].nb[7], 98);
    for (int i = 0; i < 3; ++i) m[i] = atomtag{};
}

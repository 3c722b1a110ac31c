// Hidden objects: applying del_Object after a rebuild and "show all".
#include <gtest/gtest.h>

#include <cstring>

#include "hidden_objects.h"
#include "model_globals.h"

namespace {

// Rebuilds the shared globals from scratch, because they outlive each test: six atoms, three bonds
// and two polyhedra, all 'y' except atom 4.
void small_model()
{
    nXYZ = 6;
    for (int i = 0; i < nXYZ; ++i) {
        m[i] = atomtag{};
        m[i].state = 'y';
    }
    // An atom the rebuild itself left out, so the tests can tell 'n' apart from the 'd' of a
    // hidden object.
    m[4].state = 'n';
    nBonds = 3;
    for (int i = 0; i < nBonds; ++i) bAtom[i].state = 'y';
    tp.clear();
    for (int i = 0; i < 2; ++i) {
        auto *p = new polygontag{};
        p->state = 'y';
        tp.add(p);
    }
    // Slot 0 holds the count, so zeroing it empties a list; indices left in later slots no longer
    // count.
    for (auto &list : del_Object) list[0] = 0;
}

// Bumps the count first, then writes at that slot: on an empty list the index lands in slot 1.
// List 0 is for atoms, 1 for bonds, 2 for polyhedra.
void hide(int which, int index) { del_Object[which][++del_Object[which][0]] = index; }

}  // namespace

TEST(HiddenObjects, ListedObjectsHiddenAndStaleIndicesSkipped)
{
    small_model();
    hide(0, 5);
    hide(0, 9);   // beyond nXYZ
    hide(0, -3);  // corrupt entry
    hide(1, 2);
    hide(2, 0);
    hide(2, 7);   // beyond the polyhedra built
    check_deleted_atoms();
    EXPECT_EQ(m[5].state, 'd');
    EXPECT_EQ(m[4].state, 'n');
    EXPECT_EQ(m[0].state, 'y');
    EXPECT_EQ(bAtom[2].state, 'd');
    EXPECT_EQ(bAtom[1].state, 'y');
    EXPECT_EQ(tp[0].state, 'd');
    EXPECT_EQ(tp[1].state, 'y');
    // Counts 5, 9 and -3: skipped entries are not removed.
    EXPECT_EQ(del_Object[0][0], 3);  // the lists stay
}

TEST(HiddenObjects, CorruptCountsStayInsideTheLists)
{
    small_model();
    del_Object[0][0] = 100000;
    del_Object[1][0] = -7;
    // Every slot names atom 1, so a count cut down to the list's size still hides a known atom.
    for (int k = 1; k <= MAX_DELETED; ++k) del_Object[0][k] = 1;
    // Bond 0 would turn 'd' if the count of -7 were taken as entries to read.
    del_Object[1][1] = 0;
    check_deleted_atoms();
    EXPECT_EQ(m[1].state, 'd');
    EXPECT_EQ(bAtom[0].state, 'y');
    reset_all_deleted_objects();
    EXPECT_EQ(m[1].state, 'y');
    EXPECT_EQ(del_Object[0][0], 0);
    EXPECT_EQ(del_Object[1][0], 0);
}

TEST(HiddenObjects, ShowAllRestoresAndKeepsSpins)
{
    small_model();
    hide(0, 1);
    hide(1, 0);
    hide(2, 1);
    check_deleted_atoms();
    m[3].has_spin = 1;
    m[3].spin[2] = 2.0f;
    // Set by hand to match the one atom flagged above.
    num_Spin = 1;
    reset_all_deleted_objects();
    EXPECT_EQ(m[1].state, 'y');
    EXPECT_EQ(bAtom[0].state, 'y');
    EXPECT_EQ(tp[1].state, 'y');
    EXPECT_EQ(m[4].state, 'n');  // not listed: keeps what the rebuild gave it
    for (auto &list : del_Object) EXPECT_EQ(list[0], 0);
    // Showing objects renumbers nothing, so the spin vectors stay valid.
    EXPECT_EQ(num_Spin, 1);
    EXPECT_EQ(m[3].has_spin, 1);
    clear_spin_vectors();
    EXPECT_EQ(num_Spin, 0);
    EXPECT_EQ(m[3].has_spin, 0);
}

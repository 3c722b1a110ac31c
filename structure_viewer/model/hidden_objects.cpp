/*
 * Marks the atoms, bonds and polyhedra listed in del_Object as hidden or shown by writing their
 * state letters. Each row keeps its count in entry 0 and its indices from entry 1 on.
 */
#include "hidden_objects.h"

#include "model_globals.h"

namespace {

int list_count(int which)
{
    // The clamp keeps k within the row, whose last entry is MAX_DELETED.
    int c = del_Object[which][0];
    if (c < 0) c = 0;
    if (c > MAX_DELETED) c = MAX_DELETED;
    return c;
}

void set_listed_states(char state)
{
    const int natoms = nXYZ < MAX_NUM_OF_ATOMS ? nXYZ : MAX_NUM_OF_ATOMS;
    const int nbonds = nBonds < MAX_NUM_OF_BONDS ? nBonds : MAX_NUM_OF_BONDS;
    for (int k = 1; k <= list_count(0); ++k) {
        const int i = del_Object[0][k];
        if (i >= 0 && i < natoms) m[i].state = state;
    }
    for (int k = 1; k <= list_count(1); ++k) {
        const int i = del_Object[1][k];
        if (i >= 0 && i < nbonds) bAtom[i].state = state;
    }
    for (int k = 1; k <= list_count(2); ++k) {
        const int i = del_Object[2][k];
        if (i >= 0 && i < tp.count()) tp[static_cast<unsigned>(i)].state = state;
    }
}

}  // namespace

void check_deleted_atoms() { set_listed_states('d'); }

void reset_all_deleted_objects()
{
    // The states must be restored first, because the walk reads the counts that are zeroed next.
    set_listed_states('y');
    for (auto &list : del_Object) list[0] = 0;
}

void clear_spin_vectors()
{
    num_Spin = 0;
    const int natoms = nXYZ < MAX_NUM_OF_ATOMS ? nXYZ : MAX_NUM_OF_ATOMS;
    for (int i = 0; i < natoms; ++i) m[i].has_spin = 0;
}

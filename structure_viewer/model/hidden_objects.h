// Objects hidden by the user (del_Object): applied after every rebuild and
// undone by "show all".
#pragma once

// Sets state 'd' on every listed atom, bond and polyhedron that exists.
void check_deleted_atoms();

// Shows every listed object again and empties the three lists. Spin
// vectors are kept: showing hidden objects changes no atom numbers.
void reset_all_deleted_objects();

// Removes every spin vector (for rebuilds that renumber the atoms).
void clear_spin_vectors();

// A copy of the shown structure and its scene settings, taken before a file
// is read into the model so that a failed read can give the previous
// structure back.
#pragma once

#include <vector>

struct StructureSnapshot {
    std::vector<unsigned char> bytes;
};

// Copies the structure as read, the displayed atoms (molecules keep theirs
// between rebuilds), the hidden objects and every scene setting a read resets.
StructureSnapshot take_structure_snapshot();

// Puts the copy back. The caller then rebuilds the displayed crystal.
void restore_structure_snapshot(const StructureSnapshot &snapshot);

// The rebuild pipeline: turns the structure as read into the displayed
// crystal (atoms, bonds, hydrogen-bond marks, polyhedra, hidden objects) and
// has the view rebuild its display lists.
#pragma once

#include <cstdio>
#include <functional>

#include "molecule_formats.h"

// mode 0: full rebuild with the console summary; 1: silent rebuild; 2: after
// a file was read (a scene file's spin vectors are read again from
// FileName). Returns the result of set_display_List.
int load_data(int mode);

// is_molecule_format (molecule_formats.h): the rebuild keeps the atoms and
// bonds of such a format's structure.

// The format whose rules the rebuild follows: fileID, or for a scene file
// that holds a molecule, and for a cube whose grid is a molecule's box, the
// molecule's format (scene_molecule).
int rebuild_format();

// True when the last load_data stopped at a capacity: 9000 displayed atoms,
// 12000 bonds or 2500 polyhedra (what fitted was kept and reported).
bool load_data_passed_limits();

// Polyhedron centres: fills poly_list / nPoly and the polyhedron roles of m.
void CalcPolyNum();

// Reads the VECTA block(s) of a scene file into the spin vectors of m;
// returns the number of spin entries of the last block.
int get_spin_from_file(char *path);

// The rest of one VECTA block of a scene file, from the line after its
// keyword: the count; when it is above 0 the arrow size into `size` and the
// arrow colour into `rgb`, then up to that many entries (an index into m and
// a vector), each handed to `entry`. The count and the indices go through
// the range-checked reader ("VECTA count", "VECTA atom index", read as "%i"
// reads them): one beyond int is reported, flags the read and ends the
// block. The entries end at the first that does not scan. Returns the count,
// or -1 when the count, the size or the colour did not scan (the stream
// stands where the scan stopped).
int read_spin_block(FILE *f, float &size, float (&rgb)[3],
                    const std::function<void(int index, const float (&v)[3])> &entry);

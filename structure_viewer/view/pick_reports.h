// The measurements and reports a left release runs on the selection: the
// console lines, and the status-bar text in `infotext`.
#pragma once

// Distance: index 0 the two picked atoms, 1 the picked bond, n >= 2 the
// centre of the picked polyhedron and its (n-2)-th neighbour. Returns the
// distance in Å (0 when the selection does not fit the index).
double calcAtomDist(int index);
// Bond angle at the second of three picked atoms; torsion angle of four.
void calcAtomAngle();
void calcAtomTorsAngle();
// Report on the one picked object; polyhedron report with the bond-valence
// sum, whose two numbers are read from standard input.
void output_object_info();
void output_poly_and_BVS_info();

// What the release of the left button runs for the active tool, with the
// modifiers held then (GLUT_ACTIVE_SHIFT, GLUT_ACTIVE_CTRL; a modifier counts
// only when held alone). The select tool with CTRL on one atom opens the
// Define Vector dialog.
void report_picks_on_release(int modifiers);

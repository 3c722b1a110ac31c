// The distance limits of bonding, as one comparison for every search that
// uses them: TOKA's bond search over the displayed atoms, its crystal
// builder's neighbour search and hydrogen-bond marks, and the bonds of RUMA's
// structure-model overlay, so that both viewers bond the same pairs of one
// scene file.
//
// Their distances come from single-precision positions (display coordinates,
// or fractional images shifted by whole cells), so the images of one pair,
// the same pair moved by a lattice translation or a symmetry operation, give
// distances that differ in their last bits. A distance within BOND_LIMIT_TOL
// of a limit counts as at the limit, so that every image of a pair falls on
// the same side of it. The tolerance lies well above that rounding (some
// 1e-5 A for coordinates of a hundred A) and halfway between two steps of
// the fourth decimal: a distance and a limit given to 1e-4 A differ by a
// whole number of steps, never by about the tolerance, so a limit one step
// beside a distance is not blurred onto it (2.0 A is not bonded under a
// maximum of 1.9999 A on any image).
#pragma once

constexpr double BOND_LIMIT_TOL = 5e-5;  // A

// True when the distance d (A) is longer than the limit by more than the
// tolerance.
inline bool beyond_limit(double d, double limit) { return d > limit + BOND_LIMIT_TOL; }

// True when a pair at distance d (A) is bonded under the window (min, max]:
// beyond the minimum and not beyond the maximum.
inline bool in_bond_window(double d, double min, double max) { return beyond_limit(d, min) && !beyond_limit(d, max); }

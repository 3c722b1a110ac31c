// The frame of three axis vectors given by a file (lattice vectors, grid
// steps): the cell they span and whether they are mirrored.
//
// Both viewers keep a cell as lengths and angles, which always stand for a
// right-handed frame. A file whose three axes make a left-handed frame (a
// negative triple product) would be shown as the mirror image of what it
// holds if its places were kept as they are. Its readers mirror it along
// one axis instead: that axis's vector is negated and every place along it
// is turned round (a fraction f becomes -f in a periodic cell, 1 - f in a
// box whose points reach both faces). Which axis is chosen here, once, so
// that a density and the atoms of the same file are mirrored alike.
#pragma once

// The triple product v[0] . (v[1] x v[2]).
double axes_triple_product(const double v[3][3]);

// |v[0] . (v[1] x v[2])| / (|v[0]| |v[1]| |v[2]|): 1 for orthogonal axes, 0
// for axes that span no volume, not a number where a length is 0 or the
// product overflows. A reader refuses axes where it is not above its bound.
double axes_volume_fraction(const double v[3][3]);

// The axis (0, 1, 2) along which a left-handed frame is mirrored, or -1 for
// a right-handed one (and one that spans no volume). The axis is the one
// that points most steeply down its own coordinate direction (the smallest
// v[k][k] / |v[k]|, a grid written downward along it); where none points
// down, the third.
int mirrored_axis(const double v[3][3]);

// Lengths and angles (alpha between the second and third vector, beta
// between the first and third, gamma between the first and second, in
// degrees) of the cell the three vectors span.
void cell_of_axes(const double v[3][3], double cell[6]);

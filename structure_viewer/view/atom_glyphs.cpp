// Atom and vector glyphs.
#include "atom_glyphs.h"

float termMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
ellipsoid_axes ellAtom[3000];
float V[3];
float VV[3][3];

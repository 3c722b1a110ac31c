// Reports on one picked object: an atom with its coordinates and operation,
// a bond with its length, a coordination polyhedron with its ligands,
// distances, volume and distortion, and the bond-valence sum.
#pragma once

#include <cstdio>
#include <vector>

#include "measurements.h"

// Report on the object of pick name `name` (atoms 1..nXYZ, then bonds, then
// polyhedra); other names (lattice plane, compass) give nothing.
MeasureResult report_picked_object(int name);

// Atom report of displayed atom i.
MeasureResult report_atom(int i);

// Polyhedron report of polyhedron k; returns the centre-to-ligand distances
// in neighbour-list order.
std::vector<double> report_polyhedron(int k);

// Polyhedron report of polyhedron k, then the bond-valence tool: asks for a
// bond-valence parameter R0 and an oxidation number V on `in` and prints the
// sum and the expected bond length. End of input or an entry that is not a
// number ends the tool with a message.
void report_bond_valence(int k, FILE *in);

// Polyhedron measures of polyhedron k of tp.
double _calc_Poly_Vol(int k);                  // volume, Å^3
double _calc_Poly_elong(int k, float volume);  // quadratic elongation; -1 when unsupported
double _calc_Poly_var(int k, float volume);    // bond-angle variance, deg^2; -1 when unsupported

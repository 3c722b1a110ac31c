// Displacement parameters: reciprocal-cell quantities for the ellipsoids and
// the completion of isotropic and anisotropic values of the atoms.
//
// Conventions: Btype 0 stores U_ij (Å², CIF convention, scaled by the
// reciprocal lengths in the metric); any other Btype stores the
// dimensionless beta_ij = 2 pi^2 a*_i a*_j U_ij. The isotropic value is U
// when use_iso is 1, else B = 8 pi^2 U.
#pragma once

struct atomtypetag;

// G, TR, RTS and RVS from the cell of cCellX. A cell without volume leaves
// them all zero.
void calc_param_for_therm();

// Completes the isotropic and anisotropic values of lAtom[0 .. nAtom-1].
void check_iso_uniso_parameters();

// The isotropic value (of the kind use_iso states) that
// check_iso_uniso_parameters puts in place of a zero one of `at`: the
// equivalent of its tensor where the tensor's diagonal is given, else the
// default B = 1 A^2 (U = 1/(8 pi^2) A^2).
float completed_iso(const atomtypetag &at);

// The six anisotropic values (of the kind Btype) that stand for the
// displacement of `at`: its own tensor where the diagonal is given, else the
// tensor of its isotropic value. The completion derives the same tensor for
// an atom that has an isotropic value and no tensor; the ellipsoids draw an
// atom from it.
void displacement_tensor(const atomtypetag &at, float aniso[6]);

// Replaces placeholder tensors (diagonal 0.001, no off-diagonal terms) of
// atoms with an isotropic value by the tensor of that isotropic value.
void check_iso_uniso_parameters1();

// Equivalent isotropic U (Å²) of a tensor of the kind btype, in the cell of
// cCellX.
double equivalent_u(const float aniso[6], int btype);

// Tensor of kind btype that describes the isotropic displacement u (Å²).
void tensor_from_u(double u, int btype, float aniso[6]);

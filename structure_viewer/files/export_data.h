// TOKA's structure exports: CIF, PDB, the HOLMAR instruction file and XMol
// xyz, and the Chem3D writer that no command reaches.
//
// The CIF and HOLMAR exports write the asymmetric unit of lAtom, the others
// the displayed atoms of m. Before a CIF or HOLMAR export the shell sets
// export_mode: 1 isotropic, 2 also anisotropic displacement parameters.
// Every writer writes beside its target and renames over it only when the
// whole file was written: 0 written, -1 failed (reported on the console,
// nothing left at the path that was not there before).
#pragma once

#include "space_groups.h"

// Writes export type 0 CIF, 1 PDB, 2 HOLMAR instruction file, 3 XMol xyz
// into `path`: the writer's result. Any other type writes nothing and is
// returned as it is.
int export_data(int type, char *path);

int exportCIFfile(char *path);
int exportPDBfile(char *path);
int exportHOLMARfile(char *path);
int exportXYZfile(char *path);
int exportCHEM3Dfile(char *path);

// ---- helpers the exports share ----

// 8 pi^2 as a 32-bit float: U to B.
constexpr float kExportEightPi2 = 78.95684f;
// 2 pi^2: U (scaled by the reciprocal lengths) to the dimensionless beta.
constexpr double kExportTwoPi2 = 19.739208802178716;

// Axis setting 2..6 of an orthorhombic group (16..74) in the current cell,
// whose operations in sPos hold for the standard axes; 0 for the standard
// axes and every other group.
int export_axis_setting();

// axis_setting_matrix (the signed permutation of an axis setting into the
// standard axes) comes from space_groups.h.

// Operation `op` (for the standard axes) written for the axis setting k:
// R' = P^-1 R P, t' = P^-1 t wrapped into [0, 1). R'[i][j] is the
// coefficient of input j in output i.
void operation_in_setting(int op, int k, int R[3][3], double t[3]);

// The six anisotropic values of atom i as U_ij (Å², CIF convention) and as
// the dimensionless beta_ij, whatever Btype stores. Needs TR of the current
// cell (calc_param_for_therm).
void aniso_as_u(int i, double u[6]);
void aniso_as_beta(int i, double beta[6]);

// Isotropic value of atom i as U (Å²).
double iso_as_u_value(int i);

// True when the tensor of atom i is only the image of its isotropic value
// (filled in by the rebuild for atoms that had no tensor of their own). A
// tensor the structure file gave or the structure editor's user typed is
// never derived, however isotropic; one of unknown origin (a scene file's)
// counts as derived when it equals the image of the isotropic value.
bool aniso_is_derived(int i);

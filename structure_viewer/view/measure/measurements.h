// Distances, bond angles and torsion angles between displayed atoms, with
// standard uncertainties (s.u.) by first-order propagation, and their
// console and status-bar texts.
//
// Each measurement prints its console lines on standard output and returns
// the status-bar text; the window shows that text and redraws (the
// measurement itself touches no window, so headless programs call it too).
#pragma once

#include <string>

#include "model_records.h"

// What a measurement leaves for the window.
struct MeasureResult {
    double value = 0.0;        // Å or degrees
    double su = 0.0;           // its s.u.
    std::string status;        // the status-bar text
    bool show_status = false;  // shown (and the window redrawn) when set
};

// The kinds of distance line.
enum DistanceKind {
    DISTANCE_PAIR = 0,    // two picked atoms
    DISTANCE_BOND = 1,    // a picked bond ("BOND:" line)
    DISTANCE_LIGAND = 2,  // centre to ligand in a polyhedron report
};

// Distance between displayed atoms i and j. Pair and bond distances also
// list both atoms; a ligand distance prints its one line only.
MeasureResult measure_distance(int i, int j, DistanceKind kind);
// Bond angle i-j-k at the displayed atom j; lists the three atoms.
MeasureResult measure_angle(int i, int j, int k);
// Torsion angle i-j-k-l (0 to 180 degrees); lists the four atoms.
MeasureResult measure_torsion(int i, int j, int k, int l);

// The atom line of displayed atom i: site number, label, element, fractional
// coordinates, `gap`, lattice translation and the text of its operation.
std::string atom_line(int i, const char *gap = " ");

// ---- s.u. of a geometric quantity ----
// Each atom enters with its fractional position, the site it is an image of
// and the rotation that made the image; the s.u. is propagated from the
// coordinate s.u. of the sites (an atom and its image share them) and from
// the s.u. of the cell's free parameters.
//
// The crystal system ties cell parameters together: a cubic cell has the
// one parameter a (a = b = c), tetragonal and hexagonal axes a (= b) and c,
// rhombohedral axes a (= b = c) and alpha (= beta = gamma); angles that the
// system fixes at 90 or 120 degrees are exact. A free parameter moves every
// cell value tied to it (dir) and takes the s.u. the file gives for it.
struct CellFreeParameter {
    double dir[6];  // change of a, b, c, alpha, beta, gamma per unit step
    double su;      // s.u. of the parameter (Å or degrees)
};
// The free parameters with a non-zero s.u. of cell[6] with cell_su[6] in
// space group `group` (1 to 230; any other number: all six independent) in
// its setting `setting` (as cCellX.SGset), which names a monoclinic group's
// unique axis. Returns their count (at most 6).
int cell_free_parameters(int group, int setting, const float *cell, const float *cell_su,
                         CellFreeParameter out[6]);

struct SuAtom {
    double f[3];       // fractional position
    int site;          // key of the independent coordinates
    int R[3][3];       // d f / d (site coordinates)
    double sigma[3];   // fractional s.u. of the site's x, y, z
};
enum QuantityKind { QUANTITY_DISTANCE, QUANTITY_ANGLE, QUANTITY_TORSION };
// Value (Å or degrees; a torsion angle without its sign) and s.u. of the
// quantity of n = 2, 3 or 4 atoms for cell[6] (Å, degrees) with cell_su[6]
// in space group `group` and setting `setting`.
void quantity_with_su(QuantityKind kind, const SuAtom *atoms, int n, const float *cell,
                      const float *cell_su, int group, int setting, double &value, double &su);

// The same for model positions p (display units: Cartesian Å / scale) of
// independent atoms with fractional s.u. s (no symmetry images), in the
// space group and setting of cCellX.
void calc_D2_esd2(vectorftag p1, vectorftag p2, vectorftag s1, vectorftag s2, float *cell,
                  float *cell_su, float scale, double &d2, double &var);
void calc_angle_esd2(vectorftag p1, vectorftag p2, vectorftag p3, vectorftag s1, vectorftag s2,
                     vectorftag s3, float *cell, float *cell_su, float scale, double &angle, double &su);
void calc_tors_esd2(vectorftag p1, vectorftag p2, vectorftag p3, vectorftag p4, vectorftag s1,
                    vectorftag s2, vectorftag s3, vectorftag s4, float *cell, float *cell_su, float scale,
                    double &angle, double &su);

// ---- printed forms ----
// A value with its s.u. in parentheses in units of the last decimal:
// "%8.5f" ... "%4.1f" for distances (s.u. in Å), "%8.3f" ... "%6.1f" for
// angles (s.u. in degrees). The form is chosen from the s.u. as it will
// print: the most decimals at which the rounded s.u. is at most 14 units;
// one that rounds to 15 or more is rounded again one decimal up, where a 15
// reads 2. "(0)" when the s.u. rounds to nothing at the most decimals,
// "(>1.0)" when it reaches 1.0 at one decimal.
std::string distance_with_su(double d, double su);
std::string angle_with_su(double angle, double su);

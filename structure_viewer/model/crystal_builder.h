// The crystal builder: turns the asymmetric unit, the symmetry operations,
// the bond specifications and the drawing range into the list of atoms to
// display (`BR`, fractional coordinates), each with its bonded neighbours.
//
// All state is process-wide and belongs to the GUI thread. The working lists
// (`C`, `Q`, `NN`, `NB`, `_lAtom`, `_bini`, `BR`) live in model_globals; they
// are filled by `_build_crystal` and emptied by `_get_XYZ_in_range`.
#pragma once

#include "model_records.h"

// ---- builder state ----
extern float cell_param[6];            // a, b, c, alpha, beta, gamma
extern int SGN;                        // space-group number
extern int SGS;                        // setting
extern int file_format_ID;             // 17 switches off wrapping into the cell
extern symmpostag _sPos[MAX_SYMM_POS];
extern int _nPos;
extern int _nAtom;
extern int _bond_sNum;
extern float brange[6];                // xmin, xmax, ymin, ymax, zmin, zmax
extern int Box[6];                     // translation bounds x lo, x hi, y lo, ...
extern double Mat[3][3];               // orthogonalisation matrix
extern int Trans[3];                   // step of the last symmetry image
extern int nC, nQ, nNN, nNB, nBR;
extern clastertag cE;                  // site whose neighbours are sought

// Tolerances of the comparison tests.
constexpr double BUILDER_BOX_TOL = 1e-5;
constexpr double BUILDER_LOOSE_TOL = 0.001;
constexpr double BUILDER_STRICT_TOL = 1.1920928955078125e-07;
constexpr double BUILDER_BOND_FLOOR = 0.1;

// ---- entry ----
// Number of atoms in BR, or -1 when the build met the capacity of
// MAX_NUM_OF_ATOMS. On -1 BR still holds the atoms that fitted (nBR of them),
// with neighbour lists that point only at atoms inside BR.
int _build_crystal(cellparamtag cell, symmpostag *sPos, int nPos, atomtypetag *lAtom, int nAtom,
                   bondsinitag *bini, int bond_sNum, float *range, int fileID);
// The next build writes its result straight into dest[0..capacity) (BR
// then reads and writes there), so that _get_XYZ_in_range(dest) has nothing
// to copy. The request holds for one build.
void crystal_builder_result_into(atomtag *dest, int capacity);

// Copies the nBR records of BR into dest and empties the seven builder lists.
// When dest is m and nXYZ holds the builder's overflow result (-1), nXYZ
// becomes the number of atoms copied.
void _get_XYZ_in_range(atomtag *dest);

// True when the last build stopped at MAX_NUM_OF_ATOMS (the pipeline tells
// the user); false after a complete build.
bool crystal_builder_overflowed();

// ---- steps of the build ----
void _get_plot_range_box();
void _calc_ortho_matrix();
int _collect_sell_info();
int _build_claster();
int build_in_plot_range_box();

vectorftag _make_symmetry_operation(int i, vectorftag p);
double _calc_b_distance(double x1, double y1, double z1, double x2, double y2, double z2);
double _check_is_it_neighbour(vectorftag &p1, vectorftag &p2, double max, double min);
int _init_claster_queue_list();
int _get_neighbors_atoms_list();
int _check_neighbors_atoms_in_claster(int b);

// ---- comparison tests ----
int _check_atom_inside_box(vectorftag q);
// `site` >= 0 limits a test to images of that asymmetric-unit atom: two
// atoms that share a position (a mixed site) are both kept.
int _check_atom_dublicat(vectorftag &q, int n, int site = -1);
int _check_dublicat_in_neighbour_list(vectorftag q, int n, int site = -1);
int _check_dublicat_in_claster(vectorftag &q, int n, int site = -1);
int _check_diblicat(vectorftag q, int n, int site = -1);
int _check_in_list(int site, int atom, int b);

// ---- older atom generator (writes m/nXYZ directly; not used by the build) ----
int checkDublicate(float x, float y, float z);
int Inside(float x, float y, float z);
int CheckRange(float x, float y, float z, float *shift);
void addAtom(int site, float x, float y, float z, int sym);
void multiXYZ();

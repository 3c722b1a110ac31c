// RUMA's structure-model overlay: a structure read from a TOKA scene file
// (*.tko), its atom instances inside the drawn cells and its bonds. The
// records are RUMA's own (they share the structure viewer's global names, so
// they live in the namespace ruma and RUMA never links TOKA's model).
// No GL here: lists/density_lists.h compiles list 13 from these records.
#pragma once

#include "model_records.h"

namespace ruma {

constexpr int MODEL_MAX_ATOMS = MAX_ATOMS_IN_ASYMM;   // as many as TOKA holds
constexpr int MODEL_MAX_INSTANCES = MAX_NUM_OF_ATOMS;
constexpr int MODEL_MAX_BONDS = MAX_NUM_OF_BONDS;
constexpr int MODEL_MAX_TYPES = MAX_ATOM_TYPES;

struct modelcelltag {
    int SGnum = 0, SGset = 0;
    float a = 0, b = 0, c = 0, alpha = 90, beta = 90, gamma = 90;
};
struct modelatomtag {
    char label[8];
    float x, y, z;
    float radius;
    float red, green, blue;
    char symbol[4];
};
struct modeltypetag {
    float red, green, blue;
    float radius;
    char symbol[4];
};
struct modelbondspectag {
    int mode;          // 0 A1-A2, 1 A1-any, 2 any-any, -1 not resolved
    char a1[3];
    char a2[5];
    float max, min;
};
struct modelsitetag {
    int atom;
    float x, y, z;           // fractional, then Cartesian Å
    float bx, by, bz;        // Cartesian position in the frame of the density (Å)
    char flag;               // 'y' drawn and bonded, 'n' left out
};
struct modelbondtag {
    int a1, a2;
    double length;           // scene units (Å / max_P)
    double angle;            // degrees from +z
};

extern modelcelltag mcCell;
extern symmpostag msPos[MAX_SYMM_POS];
extern int mnPos;
extern modelatomtag lAtom[MODEL_MAX_ATOMS];
extern int nAtom;
extern modeltypetag AtomT[MODEL_MAX_TYPES];
extern int tAtom;
extern modelbondspectag bini[MAX_BONDS_SPEC];
extern int bond_sNum;
extern modelsitetag m[MODEL_MAX_INSTANCES];
extern int nXYZ;
extern modelbondtag bAtom[MODEL_MAX_BONDS];
extern int nBonds;
extern float matrix[9];      // fractional -> Cartesian Å, row-major
extern float bound[6];
// The molecule format the scene's MOLEC line names, 0 for a crystal: a
// molecule's atoms are drawn each once where the scene puts them.
extern int scene_molecule;

}  // namespace ruma

// Drawing settings read from the scene file and edited by the Model dialog.
extern int model_type;       // 0 ball-and-stick, 4 stick
extern int radii_type;
extern int bonds_type;       // 0 one colour, 1 two colours
extern int atoms_stack, atoms_slice, bonds_stack, bonds_slice;
extern float bRadii[2];
extern float BNCL[3];
extern int range_ID;         // 1 when the drawing range is the inner boundaries
// Overlay state.
extern char mod_fName[512];
extern int mod_format;
extern int show_model;
extern int start_TOKA;       // 1 once a model is loaded and accepted

// Empties the model records and their counts and clears start_TOKA (at
// start-up, for every new density and before a model file is read).
void set_initital_model_parameters();
// Reads the scene file; 0 read (whatever blocks it held), -1 when it cannot
// be opened, a table limit is exceeded or a MOLEC line names no molecule
// format. An empty SYMOP block stands for the identity (with a console
// warning); a file without CELLP has a zero cell.
int readModelfile(const char *path);
void make_orto_matrix();
// Whether the model cell agrees with the density cell (lengths within 0.01 Å).
bool model_cell_matches();
int is_inside_bounds(float x, float y, float z);
// Instances of the atoms: a crystal's images inside `bound`, a molecule's
// atoms each once where they stand; 0, or -1 past 9000 instances.
int make_model_atom_pos();
// Cartesian and box positions of the flagged instances.
void make_orto_model_atom(const int *npix);
// Bonds of the flagged instances; 0, or -1 past 12000 bonds.
int searchBonds(float scale);
void get_atom_R_and_colors();
// The geometry of create_Atom_list without GL: bound, instances, range flags,
// positions, bonds. Returns the instance result (0 or -1); `bonds_ok` tells
// whether the bond search fitted.
int build_model_geometry(bool &bonds_ok);

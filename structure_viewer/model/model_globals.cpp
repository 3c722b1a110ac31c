// Definitions of the model's process-wide state (declared in model_globals.h).
#include "model_globals.h"

char Title[70];
cellparamtag cCellX;
symmpostag sPos[MAX_SYMM_POS];
int nPos;
char sOperation[MAX_SYMM_POS][3][10];
int origID;
atomtypetag lAtom[MAX_ATOMS_IN_ASYMM];
int nAtom;
atomkindtag AtomT[MAX_ATOM_TYPES];
int tAtom;
bondsinitag bini[MAX_BONDS_SPEC];
int bond_sNum;
float range[6] = {0, 1, 0, 1, 0, 1};
int Btype;
int use_iso;
int use_aniso;
int radii_type;
int fileID;
int CSSR_ID;
int mol_bond;
int hydrogen_bonds_id;
int MODL = 1;
int num_Spin;
float spin_H = 1.0f;
float spin_RGB[3] = {0.8f, 0.8f, 0.8f};

atomtag m[MAX_NUM_OF_ATOMS];
int nXYZ;
bondtag bAtom[MAX_NUM_OF_BONDS];
int nBonds;
int poly_list[MAX_POLYHEDRA];
int nPoly;
polygontag p;
int del_Object[3][MAX_DELETED + 1];
double ortho_M[3][3];
float uCell[8][3];
float uAxis[3][3];
float origin[3];
float o_range[8][3];
float o_center[3];
double G[6];
double TR[6];
float RVS[3][3];
float RTS[3][3];

elementtag dPar[NUM_ELEMENTS];

spgrtag spgr_table[MAX_SPGR_TABLE];
int spgr_count;

// The builder's seven lists are constructed in this order, then tp on its
// own, so that they are destroyed in reverse order at exit.
recordTable<clastertag> C;
objVector<clastertag> Q;
recordTable<clastertag> NN;
recordTable<neighbtag> NB;
recordView<atomtypetag> _lAtom;
objVector<bondsinitag> _bini;
recordTable<atomtag> BR;
objVector<polygontag> tp;

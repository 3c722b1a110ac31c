// Process-wide state of TOKA's structure model. Every part of the viewer
// reads and writes these variables directly; they are defined once in
// model_globals.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model_records.h"

// ---- the structure as read ----
extern char Title[70];
extern cellparamtag cCellX;
extern symmpostag sPos[MAX_SYMM_POS];
extern int nPos;
extern char sOperation[MAX_SYMM_POS][3][10];
extern int origID;
extern atomtypetag lAtom[MAX_ATOMS_IN_ASYMM];
extern int nAtom;
extern atomkindtag AtomT[MAX_ATOM_TYPES];
extern int tAtom;
extern bondsinitag bini[MAX_BONDS_SPEC];
extern int bond_sNum;
extern float range[6];
extern int Btype;
extern int use_iso;
extern int use_aniso;
extern int radii_type;
extern int fileID;
extern int CSSR_ID;
// The molecule format (2, 11, 13, 14 or 21) of the molecule a scene file
// holds, which the rebuild follows while fileID is 0; for a cube (fileID 9)
// whose grid is a box, 2: its atoms are a molecule. 0 for a crystal.
extern int scene_molecule;
extern int mol_bond;
extern int hydrogen_bonds_id;
extern int MODL;
extern int num_Spin;
extern float spin_H;
extern float spin_RGB[3];

// ---- the displayed crystal ----
extern atomtag m[MAX_NUM_OF_ATOMS];
extern int nXYZ;
extern bondtag bAtom[MAX_NUM_OF_BONDS];
extern int nBonds;
extern int poly_list[MAX_POLYHEDRA];
extern int nPoly;
extern objVector<polygontag> tp;
extern polygontag p;
extern int del_Object[3][MAX_DELETED + 1];
extern double ortho_M[3][3];
extern float uCell[8][3];
extern float uAxis[3][3];
extern float origin[3];
extern float o_range[8][3];
extern float o_center[3];
extern double G[6];
extern double TR[6];
extern float RVS[3][3];
extern float RTS[3][3];

// ---- where the tables lie ----
// The addresses spanned by lAtom, m and bAtom (with the padding that ends
// their shared block).
struct ModelTablesBlock {
    std::uintptr_t begin;
    std::uintptr_t end;
};
ModelTablesBlock model_tables_block();
// The heap taken in huge pages at start-up: the builder's lists for the
// largest structures the tables hold.
constexpr std::size_t kModelHeapReserve = std::size_t(8) << 20;
// Asks for huge pages over the model's tables and the next kModelHeapReserve
// bytes of the heap, where the machine offers them (see huge_pages.h). Call
// it first thing in main, before anything touches the tables. Returns the
// bytes advised.
std::size_t prepare_model_memory();

// ---- element table (read once at start-up) ----
extern elementtag dPar[NUM_ELEMENTS];

// ---- crystal builder working lists (empty between builds) ----
extern recordTable<clastertag> C;
extern objVector<clastertag> Q;
extern recordTable<clastertag> NN;
extern recordTable<neighbtag> NB;
extern recordView<atomtypetag> _lAtom;
extern objVector<bondsinitag> _bini;
extern recordTable<atomtag> BR;

// ---- space-group table of the structure editor ----
struct spgrtag {
    char symbol[20];
    int nset;            // settings offered (1..10; 6 for groups 16..74)
    int nop;             // operator count of setting 1
    char name[10][300];  // blank-separated symbol of setting k at k-1
};
constexpr int MAX_SPGR_TABLE = 400;
constexpr int MAX_SPGR_SETTINGS = 10;
extern spgrtag spgr_table[MAX_SPGR_TABLE];
extern int spgr_count;

// Definitions of the model's process-wide state (declared in model_globals.h).
#include "model_globals.h"

#include <algorithm>

#include "huge_pages.h"

// The asymmetric unit, the displayed atoms and their bonds fill from the
// start of their tables as a structure is read and built: a few thousand
// atoms touch over a megabyte of them. The three tables share one 2 MiB
// block of the zeroed data, aligned to it and padded to its end, so that the
// block can be taken as one huge page (prepare_model_memory). The compiler
// keeps them in the order written, after a marker that carries the block's
// alignment (the tables keep their own, so that the address sanitizer still
// guards them).
#if defined(__clang__)
#define MODEL_TABLE __attribute__((section(".bss.model_tables")))
#else
#define MODEL_TABLE __attribute__((section(".bss.model_tables"), no_reorder))
#endif
alignas(kHugePageBytes) static MODEL_TABLE __attribute__((used)) char model_tables_start[1];
MODEL_TABLE atomtag m[MAX_NUM_OF_ATOMS];
MODEL_TABLE bondtag bAtom[MAX_NUM_OF_BONDS];
MODEL_TABLE atomtypetag lAtom[MAX_ATOMS_IN_ASYMM];
// The padding takes the block to its end or a little beyond (the marker and
// the tables' alignment come on top), so that the mapping covers all of it.
static_assert(sizeof m + sizeof bAtom + sizeof lAtom + 64 < kHugePageBytes,
              "the model's tables fit one huge page");
static MODEL_TABLE __attribute__((used)) char
    model_tables_end[kHugePageBytes - sizeof m - sizeof bAtom - sizeof lAtom];

char Title[70];
cellparamtag cCellX;
symmpostag sPos[MAX_SYMM_POS];
int nPos;
char sOperation[MAX_SYMM_POS][3][10];
int origID;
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
int scene_molecule;
int mol_bond;
int hydrogen_bonds_id;
int MODL = 1;
int num_Spin;
float spin_H = 1.0f;
float spin_RGB[3] = {0.8f, 0.8f, 0.8f};

int nXYZ;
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

ModelTablesBlock model_tables_block()
{
    const auto at = [](const void *p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uintptr_t begin = at(model_tables_start);
    const std::uintptr_t end = std::max({at(m + MAX_NUM_OF_ATOMS), at(bAtom + MAX_NUM_OF_BONDS),
                                         at(lAtom + MAX_ATOMS_IN_ASYMM),
                                         at(model_tables_end + sizeof model_tables_end)});
    return {begin, end};
}

std::size_t prepare_model_memory()
{
    std::size_t advised = 0;
    if (huge_pages_offered()) {
        const ModelTablesBlock t = model_tables_block();
        advised = advise_huge_blocks(reinterpret_cast<const void *>(t.begin),
                                     reinterpret_cast<const void *>(t.end));
    }
    return advised + prefer_huge_pages_for_heap(kModelHeapReserve);
}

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

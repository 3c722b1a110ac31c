// Display lists of the structure.
#include "display_lists.h"

#include <GL/freeglut.h>

#include "model_globals.h"
#include "view_state.h"

int poly_outline_name() { return nXYZ + nBonds + nPoly; }
int hkl_plane_name() { return poly_outline_name() + 1; }
int compass_name() { return poly_outline_name() + 2; }

bool is_picked(int name)
{
    for (int i = 0; i < objNum && i < MAX_PICKED_OBJECTS; ++i)
        if (pick_obj[i] == name) return true;
    return false;
}

namespace {
void empty_list(int n)
{
    glNewList(n, GL_COMPILE);
    glEndList();
}
}  // namespace

void clear_cell_list() { empty_list(CELL_LIST); }
void clear_atom_list() { empty_list(ATOM_LIST); }
void clear_bond_list() { empty_list(BOND_LIST); }
void clear_poly_list() { empty_list(POLY_LIST); }
void clear_axis_list() { empty_list(AXIS_LIST); }
void clear_hkl_list() { empty_list(HKL_LIST); }

void clear_display_list()
{
    for (int n = CELL_LIST; n <= HKL_LIST; ++n) empty_list(n);
}

void CreatAtomList() { clear_atom_list(); }
void CreatBondList() { clear_bond_list(); }
void CreatePolyList() { clear_poly_list(); }
void create_Cell_List() { clear_cell_list(); }
void create_HKL_list() { clear_hkl_list(); }
void create_Axis_List() { clear_axis_list(); }

int set_display_List()
{
    if (nXYZ > 0) {
        create_Cell_List();
        create_Axis_List();
        create_HKL_list();
    }
    CreatAtomList();
    CreatBondList();
    CreatePolyList();
    return 0;
}

void draw_string_bitmap(void* font, const char* text)
{
    for (const char* c = text; *c; ++c) glutBitmapCharacter(font, *c);
}

// What the shell calls of the density display lists and their appliers.
#pragma once

// List numbers of the graphics window.
enum {
    LIST_BOX = 1, LIST_SURFACE = 2, LIST_FACE0 = 3, LIST_PLANE0 = 9, LIST_AXES = 12, LIST_MODEL = 13
};

extern float origin[3];
extern float uTranso[3][3];
extern float uCello[8][3];
extern float max_P;
extern int hkl_mode, index_c_type;
extern int index_type[3];
extern int show_model;
extern int nAtom, tAtom;
extern int window_2D_ID, window_3D_ID;
extern int TOTAL_T;

void load_data(int unused);
void set_display_list();
void create_Atom_list();
void set_initital_model_parameters();
void set_isosurface_properties();
void set_slice_properties();
void set_unitcell_properties();
void set_model_properties();
void set_model_structure_properties();
void set_projection_properties();
void set_contour_properties();

const char *model_atom_symbol(int k);
const char *model_type_symbol(int t);
void model_take_type(int k, int t);

// The six display lists of the graphics window and their builders, with the
// pick names the objects load: atom i of m is i + 1, bond j of bAtom
// nXYZ + j + 1, polyhedron k of tp nXYZ + nBonds + k + 1, the polyhedron
// outlines N, the lattice plane N + 1 and the compass N + 2, where
// N = nXYZ + nBonds + nPoly.
//
// Every filled surface is drawn as GL_TRIANGLES from geometry lists built
// once per tessellation, and every list that selection or feedback replays
// holds one primitive type per nested list, so picking and feedback capture
// work on Mesa's software renderer.
#pragma once

// List numbers.
constexpr int CELL_LIST = 1;
constexpr int ATOM_LIST = 2;
constexpr int BOND_LIST = 3;
constexpr int POLY_LIST = 4;
constexpr int AXIS_LIST = 5;
constexpr int HKL_LIST = 6;

// Pick names of the outlines, the plane and the compass.
int poly_outline_name();
int hkl_plane_name();
int compass_name();

// Rebuilds lists 1, 5 and 6 (only while atoms are shown) and then the lists
// of the current model style. Declared for the model in view_services.h.
int set_display_List();

void CreatAtomList();
void CreatBondList();
void CreatePolyList();
void create_Cell_List();
void create_HKL_list();
void create_Axis_List();

void clear_cell_list();
void clear_atom_list();
void clear_bond_list();
void clear_poly_list();
void clear_axis_list();
void clear_hkl_list();
void clear_display_list();

// A count that every list builder and clear raises: the drawing the lists
// hold changed when it differs from a count taken before.
int display_lists_generation();

// Calls list `list` when drawing into the frame buffer: for the atom and
// bond lists only their blocks that reach into the view volume of the
// matrices in force, for any other list (and in selection and feedback) the
// whole list.
void call_list_in_view(int list);

// Draws each character of text with a GLUT bitmap font at the raster position.
void draw_string_bitmap(void* font, const char* text);

// Lighting on or off for what the builders draw next. While
// keep_lighting_off(true) holds (the selection pass, which records no
// colours), it stays off: with one unlit drawing state for the whole pass
// the renderer prepares its selection-mode vertex code once, rather than
// again for each lighting, fog and material state the objects use.
void set_lighting(bool on);
void keep_lighting_off(bool off);

// True when pick name `name` is in the selection.
bool is_picked(int name);

// Which objects a drawing pass emits: every object, or (for picking) only
// those whose bounding sphere the pick ray passes.
struct pick_filter {
    bool active = false;
    double origin[3] = {0, 0, 0};  // ray through the pick pixel, model coordinates
    double dir[3] = {0, 0, 1};     // unit direction
    double margin = 0;             // half-width of the pick pixel, model units
    // The warm-up pass (warm_up_picking): whatever the ray, only the first
    // object of each way of drawing it (atoms by site and spin, bonds by
    // kind, one polyhedron), so that the pass meets every drawing state a
    // pick can meet at a small part of the cost of the whole scene.
    bool one_of_each_kind = false;
    bool passes(const float centre[3], double radius) const;
};

// Draws the atoms, bonds, polyhedra, lattice plane and compass in immediate
// mode with their pick names, as the lists would, leaving out what the
// filter rejects (or, for one_of_each_kind, all but the first of a kind). The picking pass uses it under the frame's matrices.
void draw_atoms_immediate(const pick_filter& filter);
void draw_bonds_immediate(const pick_filter& filter);
void draw_polys_immediate(const pick_filter& filter);
void draw_hkl_immediate();
void draw_axis_immediate();

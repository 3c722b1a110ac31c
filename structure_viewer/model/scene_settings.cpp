// Scene settings, the preference values behind them, and their reset before
// every read or build.
#include "scene_settings.h"

#include <cstdio>
#include <cstring>

#include "model_globals.h"
#include "shell_services.h"

// ---- preferences: built-in values until the preferences file is read ----
int def_atom_s_stick = 16, def_atom_s_slice = 16;
// Spheres in picture files are divided twice as finely as on the screen, 32 against 16.
int def_atom_o_stick = 32, def_atom_o_slice = 32;
int def_bond_s_stick = 2, def_bond_s_slice = 16;
int def_bond_o_stick = 4, def_bond_o_slice = 32;
float def_ucel_line_width = 1.0f;
float def_poly_line_width = 1.0f;
float def_hkl_line_width = 1.0f;
float def_bond_line_width = 2.0f;
int def_ucel_type = 0;
float def_poly_tran = 0.8f, def_hkl_tran = 0.6f;
float def_bkgr_color[3] = {1.0f, 1.0f, 1.0f};
float def_ucel_color[3] = {0.0f, 0.0f, 0.0f};
float def_poly_color[3] = {0.0f, 0.0f, 0.0f};
float def_hkl_color[3] = {0.5f, 0.5f, 0.8f};
float def_bond_color[3] = {0.6f, 0.6f, 0.6f};
float def_bond_rad[2] = {0.1f, 0.2f};
// init_data_settings1 does not copy this one; it sets show_axis to 1 itself.
int def_show_axis = 1;

// ---- scene settings: start at the values of init_data_settings1 ----
int atom_type = 0;
// The starting values here are repeated in init_data_settings1, or in the def_ values it copies.
// Change both places together, or the scene before the first reset will differ from the scene
// after it.
int bonds_type = 0;
int poly_type = 1;
int hbond_line_type = 2;
int hkl[3] = {1, 1, 1};

int atoms_stack = 16, atoms_slice = 16;
int out_atoms_stack = 32, out_atoms_slice = 32;
int TEOL = 0;
int Probability = 50;
float TEOLw = 2.0f;

int bonds_stack = 2, bonds_slice = 16;
int out_bonds_stack = 4, out_bonds_slice = 32;
float bRadii[2] = {0.1f, 0.2f};
float bonds_line_width = 2.0f;
float BNCL[3] = {0.6f, 0.6f, 0.6f};

float poly_trans = 0.8f;
int poly_outline = 1;
float poly_outline_width = 1.0f;
float poly_line_color[3] = {0.0f, 0.0f, 0.0f};

float hkl_trans = 0.6f;
int show_hkl_out = 1;
float hkl_out_width = 1.0f;
float hkl_rgb[3] = {0.5f, 0.5f, 0.8f};

int SHCL = 0;
float ucell_width = 1.0f;
float ucell_color[3] = {0.0f, 0.0f, 0.0f};
int ucell_type = 0;

float BKCL[3] = {1.0f, 1.0f, 1.0f};
// Follows BKCL: the reset copies the first three components from there, so a new background colour
// has to be carried over here too.
float fog_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};

int projection_type = 1;
int show_axis = 1;
float fog = 1.5f;

float obj_pos[3];
float scale = 1.0f;
float rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float c_rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

float l_direction[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// As an OpenGL light position, a fourth component of 0 means a light infinitely far away, so the
// first three give only a direction, here almost straight along +z.
float l_position[4] = {-0.2f, -0.2f, 20.0f, 0.0f};
float l_dir[3] = {-1.0f, -1.0f, -1.0f};
float l_ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
float l_diffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};

// Defines the four material globals of one object kind: MATERIAL_DEFAULTS(atom) yields
// m_atom_ambient, m_atom_diffuse, m_atom_specular and m_atom_shininess. The numbers must agree
// with set_material, which restores them at each reset. 128 is the highest shininess
// fixed-function OpenGL accepts.
#define MATERIAL_DEFAULTS(name)                                      \
    float m_##name##_ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f};       \
    float m_##name##_diffuse[4] = {0.75f, 0.75f, 0.75f, 1.0f};       \
    float m_##name##_specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};         \
    float m_##name##_shininess = 128.0f;
// The macro body ends with its own semicolon, so the uses carry none.
MATERIAL_DEFAULTS(atom)
MATERIAL_DEFAULTS(bond)
MATERIAL_DEFAULTS(poly)
MATERIAL_DEFAULTS(plane)
#undef MATERIAL_DEFAULTS

namespace {

// N is deduced from both arguments, so a braced list of the wrong length does not compile: three
// values for l_position, which has four, are rejected. That makes the copy of sizeof dst bytes fit
// both arrays.
template <int N>
void set(float (&dst)[N], const float (&src)[N])
{
    std::memcpy(dst, src, sizeof dst);
}

void set_identity(float (&mat)[16])
{
    // Multiples of 5 (0, 5, 10, 15) are the diagonal of a 4x4 matrix, whether it is stored by rows
    // or by columns.
    for (int k = 0; k < 16; ++k)
        mat[k] = (k % 5 == 0) ? 1.0f : 0.0f;
}

void set_material(float (&ambient)[4], float (&diffuse)[4], float (&specular)[4], float &shininess)
{
    set(ambient, {0.25f, 0.25f, 0.25f, 1.0f});
    set(diffuse, {0.75f, 0.75f, 0.75f, 1.0f});
    set(specular, {1.0f, 1.0f, 1.0f, 1.0f});
    shininess = 128.0f;
}

}  // namespace

// Run this before a reader fills the records, since it would wipe the counts and settings just
// read. The def_ values are copied, so a changed preference reaches the scene only at the next
// call.
void init_data_settings1()
{
    // The structure as read. lAtom's records, the cell parameters,
    // del_Object and fileID are left as they are.
    Title[0] = '\0';
    // Name, number, setting and lattice letter together describe space group P 1 and have to stay
    // consistent with each other.
    std::snprintf(cCellX.SGname, sizeof cCellX.SGname, "%s", "P 1");
    cCellX.SGnum = 1;
    cCellX.SGset = 1;
    cCellX.lattice = 'P';
    origID = 0;
    radii_type = 0;
    // Only the counts are reset, which is what makes the remaining lAtom records unused until a
    // reader fills them again.
    nAtom = nBonds = nPoly = num_Spin = nPos = tAtom = bond_sNum = 0;
    Btype = use_aniso = use_iso = 0;
    for (int k = 0; k < 3; ++k) {
        // range holds a lower and an upper bound per axis, so 0 to 1 on all three shows a single
        // unit cell.
        range[2 * k] = 0.f;
        range[2 * k + 1] = 1.f;
    }
    CSSR_ID = 0;
    // Must be cleared, or rebuild_format could apply the previous scene's molecule rules to a new
    // structure with fileID 0 or 9.
    scene_molecule = 0;
    export_mode = 0;

    // Model style, ellipsoids, hydrogen bonds, polyhedra, lattice plane.
    MODL = 1;
    atom_type = 0;
    Probability = 50;
    TEOL = 0;
    TEOLw = 2.0f;
    bonds_type = 0;
    hydrogen_bonds_id = 0;
    hbond_line_type = 2;
    poly_type = 1;
    poly_outline = 1;
    show_hkl_out = 1;
    hkl[0] = hkl[1] = hkl[2] = 1;
    SHCL = 0;
    show_axis = 1;
    projection_type = 1;
    dot_surf_ID = 0;

    // View, light and materials.
    scale = 1.0f;
    obj_pos[0] = obj_pos[1] = obj_pos[2] = 0.0f;
    set_identity(rotation);
    // Both view matrices are reset together, so the copy used for saving does not keep the
    // previous structure's view.
    set_identity(c_rotation);
    set_material(m_atom_ambient, m_atom_diffuse, m_atom_specular, m_atom_shininess);
    set_material(m_bond_ambient, m_bond_diffuse, m_bond_specular, m_bond_shininess);
    set_material(m_poly_ambient, m_poly_diffuse, m_poly_specular, m_poly_shininess);
    set_material(m_plane_ambient, m_plane_diffuse, m_plane_specular, m_plane_shininess);
    set_identity(l_direction);
    set(l_position, {-0.2f, -0.2f, 20.0f, 0.0f});
    set(l_dir, {-1.0f, -1.0f, -1.0f});
    set(l_ambient, {0.0f, 0.0f, 0.0f, 1.0f});
    set(l_diffuse, {0.7f, 0.7f, 0.7f, 1.0f});

    // Spin vectors and depth cue.
    spin_H = 1.0f;
    spin_RGB[0] = spin_RGB[1] = spin_RGB[2] = 0.8f;
    fog = 1.5f;

    // What the preferences decide.
    atoms_stack = def_atom_s_stick;
    atoms_slice = def_atom_s_slice;
    out_atoms_stack = def_atom_o_stick;
    out_atoms_slice = def_atom_o_slice;
    bonds_stack = def_bond_s_stick;
    bonds_slice = def_bond_s_slice;
    out_bonds_stack = def_bond_o_stick;
    out_bonds_slice = def_bond_o_slice;
    ucell_width = def_ucel_line_width;
    poly_outline_width = def_poly_line_width;
    hkl_out_width = def_hkl_line_width;
    bonds_line_width = def_bond_line_width;
    ucell_type = def_ucel_type;
    poly_trans = def_poly_tran;
    hkl_trans = def_hkl_tran;
    set(BKCL, def_bkgr_color);
    set(ucell_color, def_ucel_color);
    set(poly_line_color, def_poly_color);
    set(hkl_rgb, def_hkl_color);
    set(BNCL, def_bond_color);
    set(bRadii, def_bond_rad);
    // Has to follow the copy of def_bkgr_color into BKCL; earlier it would pick up the previous
    // scene's background.
    for (int k = 0; k < 3; ++k)
        fog_color[k] = BKCL[k];
    fog_color[3] = 1.0f;
}

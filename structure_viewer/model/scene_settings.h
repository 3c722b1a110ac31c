// Scene settings: the values the scene file carries beside the structure
// (model style, tessellation, line widths, transparencies, colours, view,
// light, materials), and the preference values that become their defaults
// whenever a structure is read or built (init_data_settings1, declared in
// shell_services.h).
#pragma once

// ---- scene settings ----
extern int atom_type;          // atom drawing variant (1 with anisotropic values: ellipsoids)
extern int bonds_type;         // 0 unicolour cylinder, 1 bicolour cylinder, 2 colour line, 3 gradient line
extern int poly_type;          // polyhedral style
extern int hbond_line_type;    // line style of hydrogen bonds
extern int hkl[3];             // Miller indices of the lattice plane

extern int atoms_stack, atoms_slice;          // sphere tessellation on the screen
extern int out_atoms_stack, out_atoms_slice;  // sphere tessellation in picture files
extern int TEOL;               // principal ellipses of the ellipsoids drawn
extern int Probability;        // probability level of the ellipsoids, percent (1..100)
extern float TEOLw;            // line width of the principal ellipses

extern int bonds_stack, bonds_slice;          // cylinder tessellation on the screen
extern int out_bonds_stack, out_bonds_slice;  // cylinder tessellation in picture files
extern float bRadii[2];        // bond radius, Å: [0] ball-and-stick, [1] stick model
extern float bonds_line_width;
extern float BNCL[3];          // colour of unicolour bonds

extern float poly_trans;       // polyhedron transparency
extern int poly_outline;       // polyhedron outlines drawn
extern float poly_outline_width;
extern float poly_line_color[3];

extern float hkl_trans;        // lattice-plane transparency
extern int show_hkl_out;       // lattice-plane outline drawn
extern float hkl_out_width;
extern float hkl_rgb[3];       // lattice-plane colour

extern int SHCL;               // unit cell shown
extern float ucell_width;
extern float ucell_color[3];
extern int ucell_type;         // 0 solid, 1 dotted, 2 dashed

extern float BKCL[3];          // background colour
extern float fog_color[4];     // the background with alpha 1

extern int projection_type;    // 0 perspective, 1 parallel
extern int show_axis;          // 0 no compass, 1 compass with labels, 2 without labels
extern float fog;              // depth cue

extern float obj_pos[3];       // model translation
extern float scale;            // zoom factor
extern float rotation[16];     // view matrix the trackball starts from (OpenGL order)
extern float c_rotation[16];   // view matrix copied from the trackball before a save

extern float l_direction[16];  // light rotation (OpenGL order)
extern float l_position[4];
extern float l_dir[3];         // spot direction
extern float l_ambient[4];
extern float l_diffuse[4];

extern float m_atom_ambient[4], m_atom_diffuse[4], m_atom_specular[4], m_atom_shininess;
extern float m_bond_ambient[4], m_bond_diffuse[4], m_bond_specular[4], m_bond_shininess;
extern float m_poly_ambient[4], m_poly_diffuse[4], m_poly_specular[4], m_poly_shininess;
extern float m_plane_ambient[4], m_plane_diffuse[4], m_plane_specular[4], m_plane_shininess;

// ---- preferences (the preferences file replaces these values at start-up) ----
extern int def_atom_s_stick, def_atom_s_slice;  // -> atoms_stack, atoms_slice
extern int def_atom_o_stick, def_atom_o_slice;  // -> out_atoms_stack, out_atoms_slice
extern int def_bond_s_stick, def_bond_s_slice;  // -> bonds_stack, bonds_slice
extern int def_bond_o_stick, def_bond_o_slice;  // -> out_bonds_stack, out_bonds_slice
extern float def_ucel_line_width;               // -> ucell_width
extern float def_poly_line_width;               // -> poly_outline_width
extern float def_hkl_line_width;                // -> hkl_out_width
extern float def_bond_line_width;               // -> bonds_line_width
extern int def_ucel_type;                       // -> ucell_type
extern float def_poly_tran, def_hkl_tran;       // -> poly_trans, hkl_trans
extern float def_bkgr_color[3];                 // -> BKCL, fog_color
extern float def_ucel_color[3];                 // -> ucell_color
extern float def_poly_color[3];                 // -> poly_line_color
extern float def_hkl_color[3];                  // -> hkl_rgb
extern float def_bond_color[3];                 // -> BNCL
extern float def_bond_rad[2];                   // -> bRadii
extern int def_show_axis;                       // compass mode offered by the Preferences dialog

// Atom and vector glyphs: thermal ellipsoids from the anisotropic
// displacement parameters (Jacobi diagonalisation of the Cartesian tensor of
// the symmetry-equivalent atom), partly occupied sites, spin arrows and dot
// spheres, and the unit sphere, cylinder and cone geometry shared by every
// atom and bond of one tessellation.
#pragma once

#include <vector>

struct ellipsoid_axes {
    float a, b, c;  // root-mean-square displacements along the principal axes, Å
};

extern float termMatrix[16];  // unit axes onto the principal axes (column-major)
extern ellipsoid_axes ellAtom[3000];
extern float V[3];            // eigenvalues of the last jacobi
extern float VV[3][3];        // its eigenvectors, eigenvector k in column k

// Radius within which a 3-D unit normal distribution holds p percent; p is
// clamped to 1..100.
float probability_radius(int p);

// Computes the ellipsoid of displayed atom i into termMatrix and ellAtom.
// Returns false when the tensor is not positive definite or does not
// diagonalise: termMatrix is then identity and ellAtom holds the isotropic
// equivalent (the sphere the atom list then draws).
bool make_th_ellips(int i);
int jacobi(float a[3][3], int n);

void drawEllipse(float ua, float ub, float uc, int probability, int slices, int stacks);
void drawSolidSpin(float R, int slices, int stacks, float H, float* rgb, float* s);
void drawVacancy(float r, int slices, int stacks);
void drawDotSphere(float r, int slices, int stacks);

// Shared geometry, compiled once per tessellation into display lists that
// each hold GL_TRIANGLES only (wire spheres GL_LINES, dot spheres GL_POINTS).
// Each returns the list to call; the unit sphere has radius 1, the cylinder
// radius 1 and length 1 along +z, the cone base radius 1 and height 1.
unsigned solid_sphere_list(int slices, int stacks);
unsigned wire_sphere_list(int slices, int stacks);
unsigned dot_sphere_list(int slices, int stacks);
unsigned cylinder_list(int slices, int stacks);
unsigned cone_list(int slices, int stacks);
// Makes every geometry list the atom, bond and compass lists call at these
// tessellations; a builder calls it before it starts compiling, because no
// list can be made while another is compiled.
void prepare_glyph_lists(int slices, int stacks, int bond_slices, int bond_stacks);
// The triangles of the unit sphere and the unit cylinder of one
// tessellation (clamped as the lists are): per vertex a normal and a
// position, three floats each. Made once and kept.
struct unit_mesh {
    std::vector<float> n, p;
};
const unit_mesh& sphere_mesh(int slices, int stacks);
const unit_mesh& cylinder_mesh(int slices, int stacks);
// Emits a mesh placed in the model, inside an open glBegin(GL_TRIANGLES):
// positions T + R (S p) and normals R n, with R a rotation (column-major)
// and S a scale that keeps the directions of the mesh's normals.
void emit_placed_mesh(const unit_mesh& mesh, const float R[9], const float S[3], const float T[3]);
// The unit sphere scaled by r about `centre`, inside an open glBegin.
void emit_placed_sphere(const float centre[3], float r, int slices, int stacks);
// The rotation glRotatef(angle_deg, x, y, z) makes (column-major 3 x 3).
void rotation_matrix(float angle_deg, float x, float y, float z, float R[9]);
// Emits the same geometry in immediate mode (the picking pass).
void emit_solid_sphere(int slices, int stacks);
void emit_cylinder(int slices, int stacks);
void emit_cone(int slices, int stacks);
// Deletes the shared geometry lists (their GL context is going away).
void release_glyph_lists();

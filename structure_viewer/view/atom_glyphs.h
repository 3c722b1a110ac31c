// Atom and vector glyphs: thermal ellipsoids from the anisotropic
// displacement parameters (Jacobi diagonalisation of the Cartesian tensor of
// the symmetry-equivalent atom), partly occupied sites, spin arrows and dot
// spheres, and the unit sphere, cylinder and cone geometry shared by every
// atom and bond of one tessellation.
#pragma once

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
// Emits the same geometry in immediate mode (the picking pass).
void emit_solid_sphere(int slices, int stacks);
void emit_cylinder(int slices, int stacks);
void emit_cone(int slices, int stacks);
// Deletes the shared geometry lists (their GL context is going away).
void release_glyph_lists();

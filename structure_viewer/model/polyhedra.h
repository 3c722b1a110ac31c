// Coordination polyhedra: the convex hull of each centre's ligands as
// planar faces with outward normals, and the ordering of a convex polygon's
// vertices round a normal (the lattice-plane outline).
#pragma once

#include "model_records.h"

constexpr int MAX_LIGANDS = 70;

// Ligand triples the face search of one rebuild may test, in all its
// polyhedra: 2500 centres of 30 ligands (no crystal has so many), or 219 of
// the 70 the tables hold. A polyhedron whose triples no longer fit gets no
// faces, and the rebuild names the limit; without it the search at the
// limits of the tables (2500 centres of 70 ligands, 137 million triples)
// took seconds.
constexpr long long MAX_FACE_TRIPLES = 12000000;

// Work areas of the face search; they hold the last polyhedron's data.
extern int face_list[MAX_POLY_FACES][MAX_FACE_VERTICES];
extern int n[MAX_FACE_VERTICES];
extern int n_list;

// Empties tp and builds one polyhedron per entry of poly_list (within
// MAX_FACE_TRIPLES).
void makePoly1();

// Orders the first count ligand columns by z, then y, then x, descending.
void sort_by_XYZ1(float lig[3][MAX_LIGANDS], int count);

// Fills p with the faces of the convex hull of the first count ligands.
void search_poly_face(float *unused, float lig[3][MAX_LIGANDS], int count);

// Stores the face held in n / n_list as face number p.nf of p.
void sort_poly_face(float lig[3][MAX_LIGANDS]);

// count when a face of p has exactly this vertex set, else 0.
int check_dubl_poly_face(int *list, int count);

// Index of the point of pts nearest to pt (the earliest wins a tie).
int find_next_v1(float pt[3], float pts[][3], int count);

// Orders cPlane1[0 .. cPNum-1] anticlockwise round Normal.
void HKLordering();

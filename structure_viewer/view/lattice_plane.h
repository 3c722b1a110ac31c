// Lattice-plane geometry: the normal of (hkl) and its polygon, either the
// plane nearest the cell origin clipped to the unit cell with its opposite
// (fixed plane) or a plane through the centre of the drawing range moved
// along its normal and clipped to the drawing range (movable plane).
// Vertices are in display units.
#pragma once

void makeHKLplane(int mode);
void get_ortho_hkl_plane();
void set_plane_normal(int h, int k, int l);
void clippPlane(int h, int k, int l, float out[][3]);
void make_bound_hkl_plane(float out[][3]);

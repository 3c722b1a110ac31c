// Lattice-plane geometry.
#include "lattice_plane.h"

#include <cmath>

#include "model_globals.h"
#include "scene_settings.h"
#include "view_state.h"

namespace {

// The components are written one at a time, so out must not be the same array as u or v.
void cross(const float u[3], const float v[3], float out[3])
{
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

float dot(const float u[3], const float v[3]) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

void sub(const float u[3], const float v[3], float out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = u[i] - v[i];
}

// Cartesian Å of fractional (x, y, z) of the current cell.
void to_cartesian(double x, double y, double z, float out[3])
{
    // ortho_M holds no axis lengths, so each fraction is first scaled by its own cell edge to Å
    // along that axis.
    double f[3] = {x * cCellX.a, y * cCellX.b, z * cCellX.c};
    for (int j = 0; j < 3; ++j)
        out[j] = float(ortho_M[j][0] * f[0] + ortho_M[j][1] * f[1] + ortho_M[j][2] * f[2]);
}

// A scale still at zero counts as 1, so the divisions from Å to display units stay finite.
float display_scale() { return cCellX.scale != 0.0f ? cCellX.scale : 1.0f; }

}  // namespace

// Stores the axis intercepts a/h, b/k and c/l in hkl_o_axis. A zero index has no intercept; the
// whole axis vector stands in, and set_plane_normal uses it as a direction lying in the plane.
void get_ortho_hkl_plane()
{
    double ta = hkl[0] != 0 ? 1.0 / hkl[0] : 1.0;
    double tb = hkl[1] != 0 ? 1.0 / hkl[1] : 1.0;
    double tc = hkl[2] != 0 ? 1.0 / hkl[2] : 1.0;
    to_cartesian(ta, 0, 0, hkl_o_axis[0]);
    to_cartesian(0, tb, 0, hkl_o_axis[1]);
    to_cartesian(0, 0, tc, hkl_o_axis[2]);
}

// Crosses two vectors lying in the plane. h, k and l only select the case; the vectors come from
// hkl_o_axis, so get_ortho_hkl_plane must have run for the same indices.
void set_plane_normal(int h, int k, int l)
{
    const float* P0 = hkl_o_axis[0];
    const float* P1 = hkl_o_axis[1];
    const float* P2 = hkl_o_axis[2];
    float n[3] = {0, 0, 0}, d1[3], d2[3];
    if (h && k && l) {
        sub(P1, P0, d1);
        sub(P2, P0, d2);
        cross(d1, d2, n);
    } else if (h && k) {
        // With l zero the plane runs parallel to c, so P2 is itself an in-plane direction and is
        // not subtracted.
        sub(P1, P0, d1);
        cross(d1, P2, n);
    } else if (h && l) {
        sub(P2, P0, d2);
        cross(P1, d2, n);
    } else if (h) {
        cross(P1, P2, n);
    } else if (k && l) {
        sub(P2, P1, d1);
        cross(d1, P0, n);
    } else if (k) {
        cross(P2, P0, n);
    } else if (l) {
        cross(P0, P1, n);
    }
    float len = std::sqrt(dot(n, n));
    // A zero-length normal cannot be normalised; Normal keeps its previous value.
    if (len == 0.0f) return;
    for (int i = 0; i < 3; ++i) Normal[i] = n[i] / len;
}

// Writes three or four vertices to out in order around the polygon and their number to cPNum. With
// all indices zero, both stay unchanged.
void clippPlane(int h, int k, int l, float out[][3])
{
    double u = h ? 1.0 / h : 0.0, v = k ? 1.0 / k : 0.0, w = l ? 1.0 / l : 0.0;
    double vert[4][3];
    int count = 4;
    auto put = [&](int i, double x, double y, double z) {
        vert[i][0] = x;
        vert[i][1] = y;
        vert[i][2] = z;
    };
    if (h && k && l) {
        put(0, u, 0, 0); put(1, 0, v, 0); put(2, 0, 0, w);
        count = 3;
    } else if (h && k) {
        put(0, u, 0, 0); put(1, 0, v, 0); put(2, 0, v, 1); put(3, u, 0, 1);
    } else if (h && l) {
        put(0, u, 0, 0); put(1, u, 1, 0); put(2, 0, 1, w); put(3, 0, 0, w);
    } else if (k && l) {
        put(0, 1, v, 0); put(1, 0, v, 0); put(2, 0, 0, w); put(3, 1, 0, w);
    } else if (h) {
        put(0, u, 0, 0); put(1, u, 1, 0); put(2, u, 1, 1); put(3, u, 0, 1);
    } else if (k) {
        put(0, 0, v, 0); put(1, 0, v, 1); put(2, 1, v, 1); put(3, 1, v, 0);
    } else if (l) {
        put(0, 0, 0, w); put(1, 1, 0, w); put(2, 1, 1, w); put(3, 0, 1, w);
    } else {
        return;
    }
    float s = display_scale();
    for (int i = 0; i < count; ++i) {
        // A negative index gives a negative intercept; adding one cell edge brings it back into
        // the cell. For h = -3, x = -1/3 becomes 2/3, and the vertices at x = 0 move to 1.
        if (h < 0) vert[i][0] += 1.0;
        if (k < 0) vert[i][1] += 1.0;
        if (l < 0) vert[i][2] += 1.0;
        float c[3];
        to_cartesian(vert[i][0], vert[i][1], vert[i][2], c);
        for (int j = 0; j < 3; ++j) out[i][j] = c[j] / s;
    }
    cPNum = count;
}

void make_bound_hkl_plane(float out[][3])
{
    // Corner pairs of the range box: o_range must hold one face as 0-3 in ring order and the
    // opposite face as 4-7, with corner i + 4 joined to corner i.
    static const int edges[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                     {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    float Q[3];
    // Normal has unit length, so shift_hkl[1] is the distance from the centre in the units of
    // o_center.
    for (int i = 0; i < 3; ++i) Q[i] = o_center[i] + shift_hkl[1] * Normal[i];
    float pts[12][3];
    int n = 0;
    for (const auto& e : edges) {
        const float* A = o_range[e[0]];
        const float* B = o_range[e[1]];
        float AB[3], AQ[3];
        sub(B, A, AB);
        sub(Q, A, AQ);
        float den = dot(AB, Normal);
        // Fraction of the edge at which it meets the plane: with AQ·Normal = 2 and AB·Normal = 8,
        // t is 0.25. An edge parallel to the plane gets 0, which the open interval below rejects.
        float t = den != 0.0f ? dot(AQ, Normal) / den : 0.0f;
        if (t > 0.0f && t < 1.0f) {
            for (int j = 0; j < 3; ++j) pts[n][j] = A[j] + t * AB[j];
            ++n;
        }
    }
    // Order the cut points around the normal (gift wrapping). A pass that
    // accepts nothing (rounding on a degenerate polygon) ends the ordering;
    // the points not reached are left out.
    int order[12];
    bool used[12] = {false};
    int count = 0;
    if (n > 0) {
        order[count++] = 0;
        used[0] = true;
    }
    int current = 0;
    while (count < n) {
        bool added = false;
        for (int i = 0; i < n; ++i) {
            if (used[i]) continue;
            float Ei[3];
            sub(pts[i], pts[current], Ei);
            bool ok = true;
            for (int j = 0; j < n && ok; ++j) {
                if (j == i || j == current) continue;
                float Ej[3], c[3];
                sub(pts[j], pts[current], Ej);
                cross(Ei, Ej, c);
                // Point i follows current only if no other point lies clockwise of the line to it,
                // seen against Normal.
                if (dot(c, Normal) < 0.0f) ok = false;
            }
            if (ok) {
                order[count++] = i;
                used[i] = true;
                current = i;
                added = true;
            }
        }
        if (!added) break;
    }
    float s = display_scale();
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = pts[order[i]][j] / s;
    // Zero when the plane misses the box, so cPNum must be read along with the vertices.
    cPNum = count;
}

// The intercepts must come before the normal, and the normal before the movable plane, which reads
// it. Indices (000) define no plane and leave the earlier results standing.
void makeHKLplane(int mode)
{
    if (hkl[0] == 0 && hkl[1] == 0 && hkl[2] == 0) return;
    get_ortho_hkl_plane();
    set_plane_normal(hkl[0], hkl[1], hkl[2]);
    if (mode == 0) {
        clippPlane(hkl[0], hkl[1], hkl[2], cPlane1);
        // Negated indices give the mirror plane through the cell centre: (100) lies at x = 1, its
        // opposite at x = 0. Both have the same zero indices, so the one cPNum fits both polygons.
        clippPlane(-hkl[0], -hkl[1], -hkl[2], cPlane2);
    } else if (mode == 1) {
        make_bound_hkl_plane(cPlane1);
    }
}

// The marching-cubes triangulation table, derived once from the corner
// classification of each of the 256 cases.
//
// On every cube face the level line joins the crossings of the face's edges;
// a face with four crossings (two diagonal corners below the level) keeps the
// corners below the level apart. The face lines chain into closed loops, each
// loop becomes a fan of triangles. Because a face is decided by its own four
// corners only, the two cells that share it cut it the same way, so the
// surface has no cracks. Triangles turn counter-clockwise about the side of
// the values below the level: (U - V) x (V - W) points toward lower values.
#include <cmath>

#include "isosurface_builder.h"
#include "surface_geometry.h"

namespace {

const int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const int kEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Faces: corners in cyclic order, and the outward normal.
const int kFace[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
const int kFaceNormal[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};

int edge_of(int a, int b)
{
    for (int e = 0; e < 12; ++e)
        if ((kEdge[e][0] == a && kEdge[e][1] == b) || (kEdge[e][0] == b && kEdge[e][1] == a)) return e;
    return -1;
}

void midpoint(int e, double out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = 0.5 * (kCorner[kEdge[e][0]][i] + kCorner[kEdge[e][1]][i]);
}

struct Tables {
    signed char tri[256][31];
    Tables()
    {
        for (int c = 0; c < 256; ++c) build(c);
    }
    void build(int cubeindex)
    {
        auto below = [&](int k) { return (cubeindex >> k) & 1; };
        // Directed segments: next[e] = the edge the loop goes to from edge e.
        int next[12];
        for (int &n : next) n = -1;
        for (int f = 0; f < 6; ++f) {
            const int *fc = kFace[f];
            int cross[4], ncross = 0;
            for (int i = 0; i < 4; ++i)
                if (below(fc[i]) != below(fc[(i + 1) & 3])) cross[ncross++] = i;
            auto add = [&](int ia, int ib, int corner) {
                int ea = edge_of(fc[ia], fc[(ia + 1) & 3]), eb = edge_of(fc[ib], fc[(ib + 1) & 3]);
                double a[3], b[3];
                midpoint(ea, a);
                midpoint(eb, b);
                double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                double w[3] = {kCorner[corner][0] - a[0], kCorner[corner][1] - a[1], kCorner[corner][2] - a[2]};
                double x[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
                double d = x[0] * kFaceNormal[f][0] + x[1] * kFaceNormal[f][1] + x[2] * kFaceNormal[f][2];
                if (d > 0) next[ea] = eb;
                else next[eb] = ea;
            };
            if (ncross == 2) {
                int corner = -1;
                for (int i = 0; i < 4; ++i)
                    if (below(fc[i])) corner = fc[i];
                add(cross[0], cross[1], corner);
            } else if (ncross == 4) {
                for (int i = 0; i < 4; ++i)
                    if (below(fc[i])) add((i + 3) & 3, i, fc[i]);
            }
        }
        int n = 0;
        bool used[12] = {};
        for (int start = 0; start < 12; ++start) {
            if (next[start] < 0 || used[start]) continue;
            int loop[12], k = 0;
            for (int e = start; !used[e]; e = next[e]) {
                used[e] = true;
                loop[k++] = e;
            }
            for (int i = 1; i + 1 < k; ++i) {
                tri[cubeindex][n++] = static_cast<signed char>(loop[0]);
                tri[cubeindex][n++] = static_cast<signed char>(loop[i]);
                tri[cubeindex][n++] = static_cast<signed char>(loop[i + 1]);
            }
        }
        tri[cubeindex][n] = -1;
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

}  // namespace

const signed char *marching_cube_triangles(int cubeindex) { return tables().tri[cubeindex & 255]; }

void interpolate_vertex(double level, const float p1[3], const float p2[3], float v1, float v2, float out[3])
{
    const double tol = snap_tolerance(v1, v2);
    if (std::fabs(level - v1) < tol || std::fabs(static_cast<double>(v1) - v2) < tol) {
        for (int i = 0; i < 3; ++i) out[i] = p1[i];
        return;
    }
    if (std::fabs(level - v2) < tol) {
        for (int i = 0; i < 3; ++i) out[i] = p2[i];
        return;
    }
    double mu = (level - v1) / (static_cast<double>(v2) - v1);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(p1[i] + mu * (static_cast<double>(p2[i]) - p1[i]));
}

int polygonise_cube(const GridCell &cell, double level, Triangle *tris)
{
    int cubeindex = 0;
    for (int k = 0; k < 8; ++k)
        if (cell.val[k] < level) cubeindex |= 1 << k;
    const signed char *row = marching_cube_triangles(cubeindex);
    if (row[0] < 0) return 0;
    float pts[12][3];
    bool have[12] = {};
    int n = 0;
    for (int i = 0; row[i] >= 0; i += 3, ++n)
        for (int j = 0; j < 3; ++j) {
            int e = row[i + j];
            if (!have[e]) {
                int a = kEdge[e][0], b = kEdge[e][1];
                interpolate_vertex(level, cell.p[a], cell.p[b], cell.val[a], cell.val[b], pts[e]);
                have[e] = true;
            }
            for (int c = 0; c < 3; ++c) tris[n].p[j][c] = pts[e][c];
        }
    return n;
}

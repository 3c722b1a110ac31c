// Lattice-plane slices: planes parallel to a cell face cut along one grid
// plane by marching squares, general (hkl) planes intersected with every
// grid cell they cross.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "density_grid.h"
#include "isosurface_builder.h"
#include "surface_geometry.h"

// Fills a slice slot, plane[s], with coloured polygons where a plane cuts the density grid. A
// plane parallel to a cell face goes through make_shortcut_plane, which leaves the cutting to
// march_squares; a general one goes through make_plane, which cuts the grid cells itself after
// set_plane_geometry has given it a unit normal and an origin. plane_axis_kind tells a caller
// which of the two applies. Both builders empty the slot and surface_failure_text first, and clear
// a part-built slice on failure, so a slot holds a whole slice or nothing.
short c_index_hkl[3] = {1, 0, 0};
float c_position_hkl = 0.5f;
int index_c_type = 0;
// Coded one higher than index_c_type: 1 to 3 for a plane parallel to a cell face, 0 for a general
// one, where index_c_type holds 0 to 2 and 3.
int index_type[3];
int hkl_mode = 0;
// Rows are the Cartesian axis points A, B and C of the last general plane; make_shortcut_plane
// leaves them, Normal and Origin as they were.
float hkl_o_axis[3][3];
float Normal[3] = {0, 0, 1};
float Origin[3];

// Only zero or non-zero counts, so (2 0 0) and (-1 0 0) both give 0. (0 0 0) falls through to 3
// and is turned down later by make_plane.
int plane_axis_kind(const short hkl[3])
{
    if (hkl[0] != 0 && hkl[1] == 0 && hkl[2] == 0) return 0;
    if (hkl[0] == 0 && hkl[1] != 0 && hkl[2] == 0) return 1;
    if (hkl[0] == 0 && hkl[1] == 0 && hkl[2] != 0) return 2;
    return 3;
}

int make_shortcut_plane(int s, int axis, const float *density, const float *origin_shift, float level, float factor,
                        float position, const int *npix, float vmin, float vmax)
{
    if (s < 0 || s > 2 || axis < 0 || axis > 2) return 0;
    plane[s].clear();
    surface_failure_text[0] = '\0';
    if (!density) return 0;
    float pos = std::min(1.0f, std::max(0.0f, position));
    // The position is cut down to a whole grid plane, with no interpolation between planes: 0.5 of
    // 48 divisions gives plane 24, and 1 gives plane 48, the far face.
    long long fixed = static_cast<long long>(pos * npix[axis]);
    long long lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        // The origin shift moves the drawn window only within the plane. A shift of 5 steps on 40
        // divisions gives squares 5 to 44, whose indices march_squares wraps; the slice's own axis
        // keeps its position unshifted.
        int sh = a == axis ? 0 : origin_steps(origin_shift[a], npix[a]);
        lo[a] = sh;
        hi[a] = static_cast<long long>(npix[a]) + sh;
    }
    int n = march_squares(plane[s], axis, fixed, lo, hi, density, npix, level, factor, vmin, vmax, 0, "slice");
    if (n < 0) plane[s].clear();
    return n;
}

namespace {

void matvec(const float M[3][3], const double f[3], double out[3])
{
    for (int r = 0; r < 3; ++r) out[r] = M[r][0] * f[0] + M[r][1] * f[1] + M[r][2] * f[2];
}

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Normal and origin of the plane (hkl) through position*(1,1,1) of the cell.
bool set_plane_geometry(const short *hkl, float position, double n[3], double o[3])
{
    if (hkl[0] == 0 && hkl[1] == 0 && hkl[2] == 0) return false;
    // The plane h x + k y + l z = const has the reciprocal normal (h, k, l):
    // its Cartesian normal is the cross product of two in-plane vectors.
    double fa[3] = {hkl[0] ? 1.0 / hkl[0] : 1.0, 0, 0}, fb[3] = {0, hkl[1] ? 1.0 / hkl[1] : 1.0, 0},
           fc[3] = {0, 0, hkl[2] ? 1.0 / hkl[2] : 1.0};
    double A[3], B[3], C[3];
    matvec(cell_matrix, fa, A);
    matvec(cell_matrix, fb, B);
    matvec(cell_matrix, fc, C);
    for (int r = 0; r < 3; ++r) {
        hkl_o_axis[0][r] = static_cast<float>(A[r]);
        hkl_o_axis[1][r] = static_cast<float>(B[r]);
        hkl_o_axis[2][r] = static_cast<float>(C[r]);
    }
    double u[3], v[3];
    bool h = hkl[0] != 0, k = hkl[1] != 0, l = hkl[2] != 0;
    for (int r = 0; r < 3; ++r) {
        if (h && k && l) {
            u[r] = B[r] - A[r];
            v[r] = C[r] - A[r];
        } else if (!h && k && l) {
            u[r] = C[r] - B[r];
            v[r] = A[r];
        } else if (h && !k && l) {
            u[r] = B[r];
            v[r] = C[r] - A[r];
        } else if (h && k && !l) {
            u[r] = B[r] - A[r];
            v[r] = C[r];
        } else if (h) {
            u[r] = B[r];
            v[r] = C[r];
        } else if (k) {
            u[r] = C[r];
            v[r] = A[r];
        } else {
            u[r] = A[r];
            v[r] = B[r];
        }
    }
    cross(u, v, n);
    double len = std::sqrt(dot(n, n));
    // Written as a negated test so that a NaN length is turned down as well as a zero one.
    if (!(len > 0)) return false;
    for (int r = 0; r < 3; ++r) n[r] /= len;
    // Keeps position 1 just inside the far corner of the cell. For (1 1 1), position 0.5 gives the
    // plane x + y + z = 1.49985.
    double p = position * 0.9999;
    double f[3] = {p, p, p};
    matvec(cell_matrix, f, o);
    for (int r = 0; r < 3; ++r) {
        Normal[r] = static_cast<float>(n[r]);
        Origin[r] = static_cast<float>(o[r]);
    }
    return true;
}

}  // namespace

int make_plane(int s, const short *hkl, const float *density, float level, float factor, float position,
               const int *npix, float vmin, float vmax)
{
    if (s < 0 || s > 2) return 0;
    plane[s].clear();
    // Emptied before the geometry check, so a caller can tell (0 0 0), which returns -1 with no
    // text, from a failed build that left a reason.
    surface_failure_text[0] = '\0';
    double n[3], o[3];
    if (!set_plane_geometry(hkl, position, n, o)) {
        std::printf("The plane (0 0 0) does not exist: no slice\n");
        return -1;
    }
    if (!density) return 0;
    const int N0 = npix[0], N1 = npix[1], N2 = npix[2];
    // A row holds N + 1 points, the far face included, so corner x + 1 needs no wrapping. With 10
    // divisions, point (1, 2, 3) is at 1 + 11 * (2 + 11 * 3) = 386.
    const std::size_t D0 = static_cast<std::size_t>(N0) + 1, D1 = static_cast<std::size_t>(N1) + 1;
    static const int dx[8] = {0, 1, 1, 0, 0, 1, 1, 0}, dy[8] = {0, 0, 1, 1, 0, 0, 1, 1},
                     dz[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    // Pairs of corner numbers from the tables above: four edges at the lower z, four at the upper
    // z, then the four joining them.
    static const int edges[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6}, {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // Signed distance of grid point (i, j, k) from the plane is linear in the
    // indices: d = d0 + i*di + j*dj + k*dk.
    double col[3][3];
    for (int a = 0; a < 3; ++a)
        for (int r = 0; r < 3; ++r) col[a][r] = cell_matrix[r][a] / npix[a];
    double di = dot(n, col[0]), dj = dot(n, col[1]), dk = dot(n, col[2]), d0 = -dot(n, o);
    int count = 0;
    try {
        for (int z = 0; z < N2; ++z)
            for (int y = 0; y < N1; ++y) {
                for (int x = 0; x < N0; ++x) {
                    double P[8][3], d[8];
                    float v[8];
                    int sum = 0;
                    for (int c = 0; c < 8; ++c) {
                        int i = x + dx[c], j = y + dy[c], k = z + dz[c];
                        d[c] = d0 + i * di + j * dj + k * dk;
                        sum += d[c] > 0 ? 1 : d[c] < 0 ? -1 : 0;
                    }
                    // All eight corners lie strictly on one side, so the cell is passed over
                    // before its density is read. A corner on the plane adds 0, so a cell that
                    // only touches the plane goes on.
                    if (sum == 8 || sum == -8) continue;
                    for (int c = 0; c < 8; ++c) {
                        int i = x + dx[c], j = y + dy[c], k = z + dz[c];
                        for (int r = 0; r < 3; ++r) P[c][r] = col[0][r] * i + col[1][r] * j + col[2][r] * k;
                        v[c] = std::fabs(density[i + D0 * (j + D1 * static_cast<std::size_t>(k))]);
                    }
                    double Q[12][3];
                    short pal[12];
                    int np = 0;
                    for (const auto &e : edges) {
                        int a = e[0], b = e[1];
                        double den = d[a] - d[b];
                        // An edge parallel to the plane has no single crossing and would divide by
                        // zero; if it lies in the plane, the edges meeting it supply its ends.
                        if (den == 0) continue;
                        // Distances 0.3 and -0.1 give t = 0.3 / 0.4 = 0.75, measured from corner
                        // a.
                        double t = d[a] / den;
                        if (t < 0 || t > 1) continue;
                        double q[3];
                        for (int r = 0; r < 3; ++r) q[r] = P[a][r] + t * (P[b][r] - P[a][r]);
                        // A plane through a corner crosses several edges at that one point;
                        // keeping the copies would add zero-length sides and pull the centroid
                        // towards it.
                        bool dup = false;
                        for (int p = 0; p < np && !dup; ++p) {
                            bool same = true;
                            for (int r = 0; r < 3; ++r)
                                if (std::fabs(Q[p][r] - q[r]) >= 1e-5 * std::max(1.0, std::fabs(q[r]))) same = false;
                            dup = same;
                        }
                        if (dup) continue;
                        double va = std::fabs(v[a] - level) < 1e-5 ? level : v[a];
                        double vb = std::fabs(v[b] - level) < 1e-5 ? level : v[b];
                        double val;
                        double L = std::sqrt((P[b][0] - P[a][0]) * (P[b][0] - P[a][0]) +
                                             (P[b][1] - P[a][1]) * (P[b][1] - P[a][1]) +
                                             (P[b][2] - P[a][2]) * (P[b][2] - P[a][2]));
                        // At an end of the edge the corner's own value is used, even below the
                        // level; only values in between are raised to it. With level 0.2 and ends
                        // 0.1 and 0.5, t = 0.1 interpolates to 0.14 and becomes 0.2.
                        if (std::fabs(vb - va) < 1e-5) val = va;
                        else if (t * L < 1e-5) val = va;
                        else if ((1 - t) * L < 1e-5) val = vb;
                        else val = std::max(static_cast<double>(level), va + t * (vb - va));
                        for (int r = 0; r < 3; ++r) Q[np][r] = q[r];
                        pal[np] = static_cast<short>(palette_row(val, factor, vmin, vmax));
                        ++np;
                    }
                    if (np < 3) continue;
                    // Order counter-clockwise about the normal by the angle around the centroid.
                    double cen[3] = {0, 0, 0};
                    for (int p = 0; p < np; ++p)
                        for (int r = 0; r < 3; ++r) cen[r] += Q[p][r] / np;
                    // e1 points from the centroid to the first point, made square to the normal
                    // and of unit length; with e2 = n x e1 it forms the axes in which the angles
                    // are measured.
                    double e1[3] = {Q[0][0] - cen[0], Q[0][1] - cen[1], Q[0][2] - cen[2]};
                    double pr = dot(e1, n);
                    for (int r = 0; r < 3; ++r) e1[r] -= pr * n[r];
                    double l1 = std::sqrt(dot(e1, e1));
                    if (!(l1 > 0)) continue;
                    for (double &c : e1) c /= l1;
                    double e2[3];
                    cross(n, e1, e2);
                    int order[12];
                    double ang[12];
                    for (int p = 0; p < np; ++p) {
                        double w[3] = {Q[p][0] - cen[0], Q[p][1] - cen[1], Q[p][2] - cen[2]};
                        ang[p] = std::atan2(dot(w, e2), dot(w, e1));
                        if (ang[p] < 0) ang[p] += 2 * 3.14159265358979;
                        // Its angle is 0 in theory, but rounding could make it slightly negative
                        // and the line above would then send it to the end.
                        if (p == 0) ang[p] = -1;  // the first point stays first
                        order[p] = p;
                    }
                    // Sorts indices rather than points, so each vertex and its palette row are
                    // later picked through the same order.
                    std::sort(order, order + np, [&](int a, int b) { return ang[a] < ang[b]; });
                    // Tested before the record is added, so the list never grows past the limit.
                    if (count + 1 > MAX_SURFACE_ITEMS) {
                        print_polygon_limit_block();
                        plane[s].clear();
                        return -1;
                    }
                    MSLICES &rec = add_polygon_record(plane[s]);
                    rec.vertex_count = static_cast<short>(std::min(np, MSLICES_MAX_VERTICES));
                    for (int p = 0; p < rec.vertex_count; ++p) {
                        rec.palette_index[p] = pal[order[p]];
                        for (int r = 0; r < 3; ++r) rec.vertex[p][r] = static_cast<float>(Q[order[p]][r]);
                    }
                    ++count;
                }
            }
    } catch (const std::bad_alloc &) {
        print_memory_block("slice");
        plane[s].clear();
        return -1;
    }
    return count;
}

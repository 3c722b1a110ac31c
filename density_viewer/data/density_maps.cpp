// 2-D maps of the density grid, their contour levels and contour segments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "density_grid.h"
#include "density_maps.h"
#include "surface_geometry.h"

// 0, 1 and 2 sum the grid along a, b and c; 3 cuts the general plane prj_hkl. Any other value
// falls through to the sum along c in plane_axes, but to the general-plane frame in map_frame.
int prj_plane = 2;
int prj_hkl[3] = {1, 1, 1};
float prj_project[2] = {0, 1};
int prj_show_2D = 1, prj_show_3D = 0, prj_cont_show = 0, cont_show_only = 0;
int cont_stype = 0;
// In all the contour arrays index 0 belongs to the linear levels and index 1 to the geometric
// ones. A value of -1 means unset, and set_contour_levels fills in defaults only while all four of
// these are unset.
float conMAX[2] = {-1, -1}, conMIN[2] = {-1, -1};
float cont_step = -1;
int cont_NSTP[2] = {10, -1};
int prj_cell = 0, prj_pal = 0, prj_grid = 0;
float prj_RGB[3] = {0, 0, 0}, prj_width = 1, prj_seclev_scale = 1, prj_3Dlev_scale = 0.5f;
float cont_RGB[3] = {0, 0, 0}, cont_width = 1;

PlaneMap map2D, map3D;
char map_range_text[128] = "";
// The indices last reported by map_HKL_Cell. An accepted plane has at least two non-zero indices,
// so the zeros here cannot match one and the first report is printed.
int old_hkl[3] = {0, 0, 0};
// Segments of the latest conrec call as x1, y1, x2, y2. The next call overwrites them, so they
// must be used before it.
float ContLine[4][4];
int nContLine = 0;

int map_cells = 0;
float map_corner[4][2];
float map_centre[2];
float map_edge_a[2], map_edge_b[2];
float bird_centre[3];
float bird_scale = 1;

// The samples come from calloc, so they are released with free, not delete.
PlaneMap::~PlaneMap() { std::free(den); }

namespace {

const double kPi = 3.1415927;

void set_range_text(const PlaneMap &map)
{
    map_range_text[0] = 0;
    float M = std::max(std::fabs(map.min), std::fabs(map.max));
    if (M <= 10000) std::snprintf(map_range_text, sizeof map_range_text, "Z(min) =%10.3f Z(max) =%10.3f", map.min, map.max);
    else std::snprintf(map_range_text, sizeof map_range_text, "Z(min) =%f Z(max) = %f", map.min, map.max);
}

// Length in Å of a vector given in cell fractions, from the metric of the cell: squared terms plus
// a cosine term for each pair of axes. In a cubic cell of 5 Å, (0, 1, -1) gives sqrt(50) = 7.07.
// The max with 0 keeps a rounding error below zero out of the square root.
double metric_length(const float v[3])
{
    const double r = kPi * (1.0 / 180.0);
    double a = cCell[0], b = cCell[1], c = cCell[2];
    double q = a * a * v[0] * v[0] + b * b * v[1] * v[1] + c * c * v[2] * v[2] +
               2 * b * c * std::cos(cCell[3] * r) * v[1] * v[2] + 2 * a * c * std::cos(cCell[4] * r) * v[0] * v[2] +
               2 * a * b * std::cos(cCell[5] * r) * v[0] * v[1];
    return std::sqrt(std::max(0.0, q));
}

// Axes of a face-parallel map: first, second, summed.
void plane_axes(int plane, int &a1, int &a2, int &as)
{
    if (plane == 0) { a1 = 1; a2 = 2; as = 0; }
    else if (plane == 1) { a1 = 0; a2 = 2; as = 1; }
    else { a1 = 0; a2 = 1; as = 2; }
}

}  // namespace

// Sums the grid layers between two fractions of the third axis into one value per point of the
// other two. It is a plain sum, not an average, so a wider range gives larger values. The old
// samples are freed first, so after a failure den is null and trace_contours draws nothing.
int map_H00_Cell(int plane, const float range_[2], PlaneMap &map)
{
    std::free(map.den);
    map.den = nullptr;
    if (!DELC) return -1;
    int a1, a2, as;
    plane_axes(plane, a1, a2, as);
    const int Na = NPIX[a1], Nb = NPIX[a2], Ns = NPIX[as];
    map.den = static_cast<float *>(std::calloc(static_cast<std::size_t>(Na + 1) * (Nb + 1), sizeof(float)));
    if (!map.den) return -1;
    // Fractions are clamped to the cell and cut down to a layer index, and both ends are included:
    // 0.25 to 0.5 of 10 layers sums layers 2, 3, 4 and 5. A reversed range leaves the loop empty
    // and the map all zero.
    int start = static_cast<int>(Ns * std::min(1.0f, std::max(0.0f, range_[0])));
    int end = static_cast<int>(Ns * std::min(1.0f, std::max(0.0f, range_[1])));
    // Layer Ns repeats layer 0: a range that reaches it stops before it
    // unless it is the only layer, so the whole cell counts each layer once.
    if (end == Ns && start < end) end = Ns - 1;
    const std::size_t d0 = static_cast<std::size_t>(NPIX[0]) + 1, d1 = static_cast<std::size_t>(NPIX[1]) + 1;
    for (int j = 0; j <= Nb; ++j)
        for (int i = 0; i <= Na; ++i) {
            double sum = 0;
            for (int s = start; s <= end; ++s) {
                // The roles of the axes change with the plane, but DELC is always indexed in a, b,
                // c order, so the three indices are placed by axis number first.
                std::size_t g[3];
                g[a1] = i;
                g[a2] = j;
                g[as] = s;
                sum += DELC[g[0] + d0 * (g[1] + d1 * g[2])];
            }
            map.den[i + static_cast<std::size_t>(j) * (Na + 1)] = static_cast<float>(sum);
        }
    map.min = map.max = map.den[0];
    for (std::size_t k = 0, n = static_cast<std::size_t>(Na + 1) * (Nb + 1); k < n; ++k) {
        map.max = std::max(map.max, map.den[k]);
        map.min = std::min(map.min, map.den[k]);
    }
    map.nx = Na;
    map.ny = Nb;
    map.general = false;
    map.scale = max_P;
    // The range text describes the flat map, so computing another map such as map3D must leave it
    // alone.
    if (&map == &map2D) set_range_text(map);
    return 0;
}

// Samples the plane h k l on a parallelogram O + u X + v Y, with O, X and Y in cell fractions and
// u, v from 0 up to but not including 1. A plane with fewer than two non-zero indices, or a
// missing grid, returns before the map or hkl is changed.
int map_HKL_Cell(int hkl[3], PlaneMap &map, bool report)
{
    int h = hkl[0], k = hkl[1], l = hkl[2];
    int nz = (h != 0) + (k != 0) + (l != 0);
    if (nz < 2) {
        std::printf("The plane (%i %i %i) has fewer than two non-zero indices: choose (100), (010) or (001)\n", h, k, l);
        return -2;
    }
    if (!DELC) return -1;
    float O[3] = {0, 0, 0}, X[3] = {0, 0, 0}, Y[3] = {0, 0, 0};
    if (l == 0) {
        // Both signs are turned together, which names the same set of planes. X must satisfy h x +
        // k y = 0 to stay in the plane: with equal signs its components are opposed, (1 1 0)
        // giving (1, -1, 0), and with mixed signs both are positive, (2 -1 0) giving (0.5, 1, 0).
        if (h < 0 && k < 0) { h = -h; k = -k; }
        O[0] = 1.0f / h;
        if (h > 0 && k > 0) { X[0] = 1.0f / h; X[1] = -1.0f / k; }
        else { X[0] = std::fabs(1.0f / h); X[1] = std::fabs(1.0f / k); }
        Y[2] = 1;
    } else if (k == 0) {
        if (h < 0 && l < 0) { h = -h; l = -l; }
        O[2] = 1.0f / l;
        if (h > 0 && l > 0) { X[0] = -1.0f / h; X[2] = 1.0f / l; }
        else { X[0] = std::fabs(1.0f / h); X[2] = std::fabs(1.0f / l); }
        Y[1] = 1;
    } else if (h == 0) {
        if (k < 0 && l < 0) { k = -k; l = -l; }
        O[2] = 1.0f / l;
        if (k > 0 && l > 0) { X[1] = -1.0f / k; X[2] = 1.0f / l; }
        else { X[1] = std::fabs(1.0f / k); X[2] = std::fabs(1.0f / l); }
        Y[0] = 1;
    } else {
        // Turning all signs when two or more are negative leaves at most one negative index: (-1
        // -1 1) becomes (1 1 -1).
        if ((h < 0) + (k < 0) + (l < 0) >= 2) { h = -h; k = -k; l = -l; }
        // The points where the plane meets the three axes. C becomes the origin of the map, X runs
        // from C to B and Y from C to A.
        float A[3] = {1.0f / h, 0, 0}, B[3] = {0, 1.0f / k, 0}, C[3] = {0, 0, 1.0f / l};
        // For a negative l all three points move up c by 1/|l|, which brings C to the cell origin
        // and keeps the plane parallel. For (1 1 -1) they become A = (1, 0, 1), B = (0, 1, 1) and
        // C = (0, 0, 0).
        if (l < 0) {
            A[2] = B[2] = -1.0f / l;
            C[2] = 0;
        }
        for (int i = 0; i < 3; ++i) {
            O[i] = C[i];
            X[i] = B[i] - C[i];
            Y[i] = A[i] - C[i];
        }
    }
    // The caller's indices are replaced by the turned ones, so prj_hkl itself changes when
    // compute_selected_map passes it.
    hkl[0] = h;
    hkl[1] = k;
    hkl[2] = l;
    // The third side of the triangle on X and Y; with it the law of cosines below gives the angle
    // between them.
    float XY[3] = {X[0] - Y[0], X[1] - Y[1], X[2] - Y[2]};
    map.sec_X = static_cast<float>(metric_length(X));
    map.sec_Y = static_cast<float>(metric_length(Y));
    map.sec_XY = static_cast<float>(metric_length(XY));
    map.sec_max = map.sec_X > map.sec_Y ? map.sec_X : map.sec_Y;
    map.sec_npix = std::max({NPIX[0], NPIX[1], NPIX[2]});
    for (int i = 0; i < 3; ++i) {
        map.O[i] = O[i];
        map.X[i] = X[i];
        map.Y[i] = Y[i];
    }
    // The longer side gets as many samples as the finest grid axis has steps, the shorter one a
    // proportional share: sides of 8 and 4 Å with 64 steps give 64 by 32.
    float r = 1.0f / map.sec_max;
    int nu = static_cast<int>(map.sec_X * r * map.sec_npix);
    int nv = static_cast<int>(r * map.sec_Y * map.sec_npix);
    double cphi = (map.sec_X * map.sec_X + map.sec_Y * map.sec_Y - map.sec_XY * map.sec_XY) /
                  (2.0 * map.sec_X * map.sec_Y);
    map.sec_cosphi = static_cast<float>(cphi);
    map.sec_phi = static_cast<float>(std::acos(std::max(-1.0, std::min(1.0, cphi))));
    map.max = -1e7f;
    map.min = 1e7f;
    std::free(map.den);
    map.den = nullptr;
    // A very short side can truncate to no samples; asking for at least one value keeps a null
    // result meaning a lack of memory.
    map.den = static_cast<float *>(std::calloc(static_cast<std::size_t>(std::max(nu, 1)) * std::max(nv, 1), sizeof(float)));
    if (!map.den) return -1;
    const std::size_t d0 = static_cast<std::size_t>(NPIX[0]) + 1, d1 = static_cast<std::size_t>(NPIX[1]) + 1;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            // Dividing by the sample count leaves the far side of the parallelogram unsampled.
            // map_position relies on the same spacing.
            double u = static_cast<double>(i) / nu, v = static_cast<double>(j) / nv;
            long long t0[3], t1[3];
            double f[3];
            for (int a = 0; a < 3; ++a) {
                double P = O[a] + u * X[a] + v * Y[a];
                // Adding five whole cells does not change the wrapped index. With 10 steps, P =
                // -0.25 gives g = 47.5, hence points 7 and 8 with weight 0.5 each.
                double g = (P + 5) * NPIX[a];
                double t = std::floor(g);
                f[a] = g - t;
                long long ti = static_cast<long long>(t);
                // The second modulo brings a negative remainder back into 0..N-1. The upper
                // neighbour wraps as well, so the point after N-1 is 0 and the closing layer N is
                // not read.
                t0[a] = ((ti % NPIX[a]) + NPIX[a]) % NPIX[a];
                t1[a] = (t0[a] + 1) % NPIX[a];
            }
            double val = 0;
            // Trilinear interpolation: bits 0, 1 and 2 of c choose the lower or upper neighbour
            // along a, b and c, and the eight weights add up to 1.
            for (int c = 0; c < 8; ++c) {
                long long ix = c & 1 ? t1[0] : t0[0], iy = c & 2 ? t1[1] : t0[1], iz = c & 4 ? t1[2] : t0[2];
                double w = (c & 1 ? f[0] : 1 - f[0]) * (c & 2 ? f[1] : 1 - f[1]) * (c & 4 ? f[2] : 1 - f[2]);
                val += w * DELC[ix + d0 * (iy + d1 * iz)];
            }
            float fv = static_cast<float>(val);
            map.den[i + static_cast<std::size_t>(j) * nu] = fv;
            if (i == 0 && j == 0) map.max = map.min = fv;
            map.max = std::max(map.max, fv);
            map.min = std::min(map.min, fv);
        }
    // nx and ny are the last sample indices, as in map_H00_Cell, so a row holds nx + 1 values.
    map.nx = nu - 1;
    map.ny = nv - 1;
    map.general = true;
    map.scale = map.sec_max;
    if (&map == &map2D) set_range_text(map);
    // Recomputing the same plane does not print the block again. The comparison uses the turned
    // indices, so (-1 -1 0) after (1 1 0) counts as the same plane.
    if (report && (hkl[0] != old_hkl[0] || hkl[1] != old_hkl[1] || hkl[2] != old_hkl[2])) {
        std::printf("\n*************************************\n");
        std::printf("    2D map output for (%i %i %i) plane\n", hkl[0], hkl[1], hkl[2]);
        std::printf("-------------------------------------\n");
        std::printf(" Section:\n");
        std::printf("       X = %8.4f Angstrom\n", map.sec_X);
        std::printf("       Y = %8.4f Angstrom\n", map.sec_Y);
        std::printf("     phi = %8.3f deg\n\n", map.sec_phi * 180 * (1 / kPi));
        std::printf(" Directions:\n");
        std::printf("       X: [%6.3f %6.3f %6.3f]\n", X[0], X[1], X[2]);
        std::printf("       Y: [%6.3f %6.3f %6.3f]\n\n", Y[0], Y[1], Y[2]);
        std::printf(" Origin:\n");
        std::printf("          (%6.3f %6.3f %6.3f)\n", O[0], O[1], O[2]);
        std::printf("*************************************\n\n\n");
        for (int i = 0; i < 3; ++i) old_hkl[i] = hkl[i];
    }
    return 0;
}

int compute_selected_map(PlaneMap &map, bool report)
{
    if (prj_plane == 3) return map_HKL_Cell(prj_hkl, map, report);
    return map_H00_Cell(prj_plane, prj_project, map);
}

void set_contour_levels()
{
    auto unset = [](float v) { return std::fabs(v + 1) <= 1.19209e-07f; };
    // One value already set is enough to keep the whole set, so a new map does not overwrite
    // chosen levels.
    if (!(unset(conMAX[0]) && unset(conMAX[1]) && unset(conMIN[0]) && unset(conMIN[1]))) return;
    conMAX[0] = map2D.max;
    conMIN[0] = map2D.min;
    cont_NSTP[0] = 10;
    // Ten levels start at the minimum, a tenth of the range apart: a map from 0 to 5 gets 0, 0.5
    // and so on up to 4.5.
    cont_step = (map2D.max - map2D.min) * 0.1f;
    // The geometric levels start at C and grow by a factor of 3, so here conMAX[1] holds the first
    // level and conMIN[1] the factor. The floor of 0.01 keeps the logarithm defined. With C = 0.01
    // and a maximum of 100 the count is 9, the last level being 65.61.
    float C = std::max(map2D.min, 0.01f);
    conMAX[1] = C;
    conMIN[1] = 3;
    // A maximum at or below the first level gives one level only.
    if (map2D.max > C) cont_NSTP[1] = static_cast<int>((std::log(map2D.max) - std::log(C)) / std::log(3.0) + 1);
    else cont_NSTP[1] = 1;
    // The upper bound equals the size of the level array in trace_contours.
    cont_NSTP[1] = std::min(std::max(cont_NSTP[1], 0), 100);
}

// Side lengths in Å and the angle in radians between the two axes of the map. A general plane
// takes them from the map, so map_HKL_Cell must have filled it first.
void map_frame(int plane, const PlaneMap &map, float &L1, float &L2, float &theta)
{
    const float r = static_cast<float>(kPi / 180.0);
    switch (plane) {
    case 0: L1 = cCell[1]; L2 = cCell[2]; theta = cCell[3] * r; break;
    case 1: L1 = cCell[0]; L2 = cCell[2]; theta = cCell[4] * r; break;
    case 2: L1 = cCell[0]; L2 = cCell[1]; theta = cCell[5] * r; break;
    default: L1 = map.sec_X; L2 = map.sec_Y; theta = map.sec_phi; break;
    }
}

void map_position(const PlaneMap &map, float L1, float L2, float theta, float p, float q, float &x, float &y)
{
    // A face-parallel map holds the grid points 0..N of its two axes: point
    // p lies at p/N of the side, on the grid point. A general plane's samples
    // lie at i/n of its frame sides (n samples, nx = n - 1).
    int dx = map.general ? map.nx + 1 : map.nx, dy = map.general ? map.ny + 1 : map.ny;
    // For 4 samples of a general plane, p = 3 lies at 3/4 of the side; on a face-parallel map with
    // nx = 4 it is 3/4 too, but p = 4 reaches the end. The first side runs along x.
    float u = dx > 0 ? p / dx : 0, v = dy > 0 ? q / dy : 0;
    x = u * L1 + v * L2 * std::cos(theta);
    y = v * L2 * std::sin(theta);
}

// The test is one-sided: any value below the level is negative, while one less than about 1.2e-7
// above it counts as lying on it.
int contour_sign(double d)
{
    if (d < 0) return -1;
    if (d < 1.19209e-07) return 0;
    return 1;
}

// Contours one cell at one level by splitting it into four triangles, each made of two
// neighbouring corners and the centre. z and xy must list the corners in the same order around the
// cell. Returns the number of segments left in ContLine, 0 to 4.
int conrec(const float z[4], const float xy[4][2], double level)
{
    // Indexed by the signs, plus 1, of a corner, the centre and the next corner. 0 draws nothing,
    // also for a triangle lying wholly on the level; 1 to 3 follow an edge on the level; 4 to 6
    // join a vertex to the opposite edge; 7 to 9 join two crossed edges.
    static const int table[3][3][3] = {{{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
                                       {{0, 3, 4}, {1, 0, 1}, {4, 3, 0}},
                                       {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};
    nContLine = 0;
    double h[5], x[5], y[5];
    int s[5];
    for (int m = 1; m <= 4; ++m) {
        h[m] = z[m - 1] - level;
        s[m] = contour_sign(h[m]);
        x[m] = xy[m - 1][0];
        y[m] = xy[m - 1][1];
    }
    // The centre is the mean of the four corners, in the map's own frame:
    // inside the cell however oblique it is, so the four triangles around it
    // tile the cell without folding over each other.
    h[0] = 0.25 * (h[1] + h[2] + h[3] + h[4]);
    x[0] = 0.25 * (x[1] + x[2] + x[3] + x[4]);
    y[0] = 0.25 * (y[1] + y[2] + y[3] + y[4]);
    s[0] = contour_sign(h[0]);
    // Linear interpolation to the zero of h between a and b: h = -1 at x = 0 and h = 3 at x = 4
    // cross at x = 1. The table asks for a cut only where the two signs are opposite, so the
    // divisor is not zero.
    auto cut = [&](int a, int b, double &cx, double &cy) {
        cx = (h[b] * x[a] - h[a] * x[b]) / (h[b] - h[a]);
        cy = (h[b] * y[a] - h[a] * y[b]) / (h[b] - h[a]);
    };
    for (int m = 1; m <= 4; ++m) {
        int m1 = m, m3 = m == 4 ? 1 : m + 1;
        int c = table[s[m1] + 1][s[0] + 1][s[m3] + 1];
        if (!c) continue;
        double x1, y1, x2, y2;
        switch (c) {
        case 1: x1 = x[m1]; y1 = y[m1]; x2 = x[0]; y2 = y[0]; break;
        case 2: x1 = x[0]; y1 = y[0]; x2 = x[m3]; y2 = y[m3]; break;
        case 3: x1 = x[m3]; y1 = y[m3]; x2 = x[m1]; y2 = y[m1]; break;
        case 4: x1 = x[m1]; y1 = y[m1]; cut(0, m3, x2, y2); break;
        case 5: x1 = x[0]; y1 = y[0]; cut(m3, m1, x2, y2); break;
        case 6: x1 = x[m3]; y1 = y[m3]; cut(m1, 0, x2, y2); break;
        case 7: cut(m1, 0, x1, y1); cut(0, m3, x2, y2); break;
        case 8: cut(0, m3, x1, y1); cut(m3, m1, x2, y2); break;
        default: cut(m3, m1, x1, y1); cut(m1, 0, x2, y2); break;
        }
        float *row = ContLine[nContLine++];
        row[0] = static_cast<float>(x1);
        row[1] = static_cast<float>(y1);
        row[2] = static_cast<float>(x2);
        row[3] = static_cast<float>(y2);
    }
    return nContLine;
}

int contour_levels(int mode, float step, const float cmax[2], const float cmin[2], const int nstp[2], double *levels,
                   int cap)
{
    // Mode 0 adds step from cmin[0] and keeps levels up to cmax[0]; mode 1 starts at cmax[1] and
    // multiplies by cmin[1]; another mode gives no levels. The array must have room for cap
    // values.
    int n = 0;
    if (mode == 0) {
        int count = std::min(std::max(nstp[0], 0), cap);
        // Without a positive step the levels would repeat or fall below the minimum, so just the
        // first is kept; the negated test catches NaN as well.
        if (!(step > 0)) count = std::min(count, 1);
        double L = cmin[0];
        for (int k = 0; k < count; ++k, L += step)
            if (L >= cmin[0] && L <= cmax[0]) levels[n++] = L;
    } else if (mode == 1) {
        int count = std::min(std::max(nstp[1], 0), cap);
        double L = cmax[1];
        for (int k = 0; k < count; ++k, L *= cmin[1]) levels[n++] = L;
    }
    return n;
}

void trace_contours(const PlaneMap &map, int plane, int mode, float step, const float cmax[2], const float cmin[2],
                    const int nstp[2], const ContourEmit &emit)
{
    if (!map.den || map.nx < 1 || map.ny < 1) return;
    double levels[100];
    int nl = contour_levels(mode, step, cmax, cmin, nstp, levels, 100);
    float L1, L2, th;
    map_frame(plane, map, L1, L2, th);
    int dash = 1;
    for (int j = 0; j < map.ny; ++j)
        for (int i = 0; i < map.nx; ++i) {
            // Corners go round the cell, so that consecutive ones share an edge as conrec needs.
            const int pp[4] = {i, i + 1, i + 1, i}, qq[4] = {j, j, j + 1, j + 1};
            float z[4], xy[4][2];
            float zmin = 1e30f, zmax = -1e30f;
            for (int c = 0; c < 4; ++c) {
                z[c] = map.at(pp[c], qq[c]);
                zmin = std::min(zmin, z[c]);
                zmax = std::max(zmax, z[c]);
                map_position(map, L1, L2, th, static_cast<float>(pp[c]), static_cast<float>(qq[c]), xy[c][0], xy[c][1]);
            }
            for (int k = 0; k < nl; ++k) {
                double L = levels[k];
                if (mode == 1 && !(zmin <= L && L <= zmax)) continue;
                int cnt = conrec(z, xy, L);
                for (int sgi = 0; sgi < cnt; ++sgi) {
                    bool drawn;
                    if (L >= 0) {
                        dash = 1;
                        drawn = true;
                    } else {
                        // Segments of negative levels are drawn and skipped in turn, which gives a
                        // dashed line. The state carries on from cell to cell, and skipped
                        // segments are still emitted with drawn false. A segment at a level of 0
                        // or above resets it, so the next negative one is skipped.
                        dash = -dash;
                        drawn = dash == 1;
                    }
                    emit(ContLine[sgi][0], ContLine[sgi][1], ContLine[sgi][2], ContLine[sgi][3], drawn);
                }
            }
        }
}

// Places two 400-pixel windows side by side when 820 pixels of width are available, otherwise one
// below the other. At 1024 x 768 they start at x = 204 and 624; at 800 x 600 they are stacked at y
// = 0 and 200 and overlap, because staying on the screen comes first.
void map_window_places(int screen_w, int screen_h, int map_xy[2], int bird_xy[2])
{
    const int size = 400, x0 = 400, y0 = 50;
    const int side_gap = 20, below_gap = 40;   // room for a window manager's frame and title
    // An unknown screen size is replaced by one that just fits the preferred places.
    if (screen_w <= 0) screen_w = x0 + 2 * size + side_gap;
    if (screen_h <= 0) screen_h = y0 + size;
    auto within = [](int v, int room) { return std::max(0, std::min(v, room)); };
    if (2 * size + side_gap <= screen_w) {
        const int x = within(x0, screen_w - 2 * size - side_gap), y = within(y0, screen_h - size);
        map_xy[0] = x;
        map_xy[1] = y;
        bird_xy[0] = x + size + side_gap;
        bird_xy[1] = y;
        return;
    }
    const int x = within(x0, screen_w - size);
    const int y = within(y0, screen_h - 2 * size - below_gap);
    map_xy[0] = bird_xy[0] = x;
    map_xy[1] = y;
    bird_xy[1] = within(y + size + below_gap, screen_h - size);
}

float map_drawing_scale(int plane, const PlaneMap &map)
{
    float s = plane == 3 ? map.sec_max : max_P;
    // set_map_frame divides by this, so a zero scale becomes 1.
    return std::fabs(s) > 0 ? s : 1.0f;
}

void set_map_frame(int plane, int cell_repeat)
{
    const PlaneMap &map = map2D;
    map_cells = cell_repeat + 1;
    float L1, L2, th;
    map_frame(plane, map, L1, L2, th);
    const float sc = map_drawing_scale(plane, map);
    // Corners in order round the cell: 1 and 3 are the neighbours of 0, which the edge vectors
    // below depend on.
    const float cu[4] = {0, 1, 1, 0}, cv[4] = {0, 0, 1, 1};
    for (int c = 0; c < 4; ++c) {
        map_corner[c][0] = cu[c] * L1 + cv[c] * L2 * std::cos(th);
        map_corner[c][1] = cv[c] * L2 * std::sin(th);
    }
    for (int a = 0; a < 2; ++a) {
        map_edge_a[a] = map_corner[1][a] - map_corner[0][a];
        map_edge_b[a] = map_corner[3][a] - map_corner[0][a];
    }
    // The centre is divided by the drawing scale, while corners and edges stay in Å: a 4 by 2 Å
    // rectangle at scale 4 has its centre at (0.5, 0.25).
    map_centre[0] = (0.5f * L1 + 0.5f * L2 * std::cos(th)) / sc;
    map_centre[1] = 0.5f * L2 * std::sin(th) / sc;
}

void set_bird_frame(int plane, float height_scale)
{
    const PlaneMap &map = map3D;
    // Component 1 is the height; the map's own x and y go to components 0 and 2. A map with
    // negative values is centred on height zero.
    bird_centre[1] = map.min >= 0 ? 0.5f * height_scale : 0;
    float L1, L2, th;
    map_frame(plane, map, L1, L2, th);
    // The middle of the samples: the surface is drawn through the map's
    // points, which span all of a face-parallel plane's sides but only
    // (n - 1)/n of a general plane's.
    map_position(map, L1, L2, th, 0.5f * map.nx, 0.5f * map.ny, bird_centre[0], bird_centre[2]);
    bird_scale = map_drawing_scale(plane, map);
}

int bird_palette_row(double t)
{
    if (!std::isfinite(t)) return 0;
    // Rows run from 0 to 99: 0.5 gives 49 and 1 gives 99. A negative t counts back from the top,
    // -0.25 giving -24 + 99 = 75, and whatever is still outside is clamped.
    int r = static_cast<int>(99 * t);
    if (r < 0) r += 99;
    return std::min(99, std::max(0, r));
}

// The cell frame of the scene, the isosurface coloured by a second grid, and
// the display-free steps of the surface rebuild.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "density_grid.h"
#include "file_kind.h"
#include "files_read.h"
#include "isosurface_builder.h"
#include "surface_geometry.h"

// Builds all that is needed to draw the density's isosurface: the cell frame, the triangle mesh
// with optional colours from a second grid, and the cut faces where the drawing range ends. The
// rebuild copies the old frame, computes the new one into shared globals, then runs the steps that
// can fail; a failure puts the old frame back, and success records the settings as those shown.
// The matrix has to be set before the corners, and the corners before the origin. The functions at
// the end measure areas and volumes of finished meshes and polygons.
double ortho_M[3][3];
float ortho_cCell[3];
float max_P = 1;
float uCell[8][3];
float uAxis[3][3];
float origin[3];
float uCello[8][3];
float uTranso[3][3];

int textureID = 0;
char tex_fName[512] = "";
int tfileID = 0;
float t_scale = 0.5f;
int tstartID = 0;

// The columns of ortho_M are unit vectors along the cell axes: a lies on x, b in the xy plane, c
// takes the rest. With gamma at 120 degrees the b column is (-0.5, 0.866, 0). The lengths are left
// out here, so set_Ortho_ABC has to multiply them in.
void set_orthoMatrix()
{
    const double rad = 3.1415927 * (1.0 / 180.0);
    double ca = std::cos(cCell[3] * rad), cb = std::cos(cCell[4] * rad), cg = std::cos(cCell[5] * rad);
    // Rounding can bring 1 - cos² just below zero; fmax keeps the root from becoming NaN and
    // spreading through the whole frame.
    double sb = std::sqrt(std::fmax(0.0, 1 - cb * cb)), sg = std::sqrt(std::fmax(0.0, 1 - cg * cg));
    double den = sb * sg;
    // An angle of 0 or 180 degrees for beta or gamma makes the divisor vanish; the cosine then
    // falls back to 0 instead of infinity.
    double cas = std::fabs(den) > 1.19209e-07 ? (cb * cg - ca) / den : 0.0;
    double sas = std::sqrt(std::fmax(0.0, 1 - cas * cas));
    double M[3][3] = {{1, cg, cb}, {0, sg, -sb * cas}, {0, 0, sb * sas}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) ortho_M[r][c] = M[r][c];
}

void set_Ortho_ABC()
{
    // This is the corner farthest along all three axes, a + b + c in Cartesian terms. Its largest
    // component becomes max_P, the divisor that brings the frame to about unit size. A cell of 10
    // x 5 x 5 with right angles gives max_P 10, the far corner (1, 0.5, 0.5) and the origin (-0.5,
    // -0.25, -0.25), which centres the cell on zero.
    for (int r = 0; r < 3; ++r)
        ortho_cCell[r] = static_cast<float>(ortho_M[r][0] * cCell[0] + ortho_M[r][1] * cCell[1] + ortho_M[r][2] * cCell[2]);
    max_P = std::max({ortho_cCell[0], ortho_cCell[1], ortho_cCell[2]});
    if (!(std::fabs(max_P) > 1.19209e-07)) max_P = 1;
    // Successive corners differ in one coordinate, and the last joins the first, so the order
    // walks along cell edges. The table in rebuild_surface_geometry has the same order, so index k
    // means the same corner in uCell and uCello.
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}};
    for (int k = 0; k < 8; ++k) {
        double f[3] = {cCell[0] * corner[k][0], cCell[1] * corner[k][1], cCell[2] * corner[k][2]};
        for (int r = 0; r < 3; ++r)
            uCell[k][r] = static_cast<float>((ortho_M[r][0] * f[0] + ortho_M[r][1] * f[1] + ortho_M[r][2] * f[2]) / max_P);
    }
    for (int i = 0; i < 3; ++i) {
        origin[i] = -ortho_cCell[i] / (2 * max_P);
        // Row i of uAxis is column i of the matrix, hence the swapped indices. The lengths of the
        // cell play no part: the axes are drawn 0.08 long whatever the cell.
        for (int r = 0; r < 3; ++r) uAxis[i][r] = static_cast<float>(0.08 * ortho_M[r][i]);
    }
}

// Replaces the one-cell origin of set_Ortho_ABC by that of numBox cells per axis. It reads
// ortho_cCell and max_P, so it gives a stale result unless that function ran first for the current
// cell.
void set_isosurface_origin()
{
    for (int i = 0; i < 3; ++i) origin[i] = -numBox[i] * ortho_cCell[i] / (2 * max_P);
}

namespace {

const char COLOURING_ROLE[] = "colouring grid";

int read_colour_grid(int format, const char *path, DensityGrid &g)
{
    // This test comes before the record of files read is touched, so a path refused here leaves
    // the earlier entry standing.
    const std::string kind = fortran_io::not_a_regular_file(path);
    if (!kind.empty()) return g.fail("%s", kind.c_str());
    fortran_io::forget_files_read(COLOURING_ROLE);
    if (::access(path, F_OK) == 0) fortran_io::note_companion_read(path, COLOURING_ROLE);
    switch (format) {
    case 0: return readCUBEfile(path, g);
    case 1: return readMMPfile(path, g);
    case 2: return readDVXfile(path, g);
    case 3: return readVASPfile(path, g);
    case 4: return readXSFfile(path, g);
    case 5: return readELENfile(path, g);
    default: return g.fail("Unknown format %d of the colouring grid", format);
    }
}

}  // namespace

// Returns three times the triangle count, 0 without a density, -1 when the mesh cannot be built
// and -2 when the colouring grid is unusable. The caller relies on the difference: -2 leads to a
// plain surface, -1 gives up the rebuild.
int shape1(const float *cell, const float *density, const float *origin_shift, float level, const int *npix,
           int format, const char *path, float scale)
{
    (void)origin_shift;
    make_cell_matrix(cell, cell_matrix);
    ISO.reset();
    DensityGrid g;
    g.objlev = level;
    if (!path || read_colour_grid(format, path, g) != 1) {
        std::printf("The colouring grid (%s) could not be read: %s\n", path ? path : "", g.error.c_str());
        return -2;
    }
    // The mesh builder receives the colouring values without counts of their own, so both grids
    // must have equal divisions for one index to mean the same point.
    if (g.npix[0] != npix[0] || g.npix[1] != npix[1] || g.npix[2] != npix[2]) {
        std::printf("The colouring grid (%s) has %d x %d x %d divisions, the density %d x %d x %d: not used\n", path,
                    g.npix[0], g.npix[1], g.npix[2], npix[0], npix[1], npix[2]);
        return -2;
    }
    if (!density) return 0;
    // The npix + 1 points include the closing layer: 40 divisions are 41 points. No drawing range
    // is passed in, so the coloured mesh covers the whole grid.
    int start[3] = {0, 0, 0}, count[3] = {npix[0] + 1, npix[1] + 1, npix[2] + 1}, shift[3] = {0, 0, 0};
    float colours[2];
    long long triangles = build_into_iso(density, npix, level, start, count, shift, 3, g.data(), colours);
    if (triangles < 0) return -1;
    // Until here ISO.t holds raw values of the second grid; the loop turns them into fractions
    // from 0 to 1.
    for (float &t : ISO.t) t = surface_colour(t, colours[0], colours[1], scale);
    std::printf("Total number of triangles (isosurface) generated: %lld\n", triangles);
    return static_cast<int>(3 * ISO.triangles());
}

// The scale multiplies the maximum alone. With min -1, max 3 and scale 0.5 the divisor is 1.5 + 1
// = 2.5, so the value 0.25 gives 0.5 and values from 1.5 up give 1.
float surface_colour(double value, double min, double max, float scale)
{
    const double top = max * static_cast<double>(scale) - min;
    double t;
    if (top == 0) t = value > min ? 1.0 : 0.0;
    else t = (value - min) / top;
    if (t >= 0.9999) t = 1.0;
    if (!(t >= 0.0001)) t = 0.0;   // (not a number included)
    return static_cast<float>(t);
}

// Here the scale shortens the whole range, unlike in surface_colour: min -1, max 3, scale 0.5 and
// value 0.25 give 1.25 / 2 = 0.625. The two are not interchangeable. A range that is flat or not a
// number gives 0.
float colour_fraction(double value, double min, double max, float scale)
{
    const double range = max - min;
    if (!(range > 1.19209e-07)) return 0.0f;
    const double s = std::fabs(scale) < 1.19209e-07 ? 1e-7 : scale;
    const double t = (value - min) / (range * s);
    if (!(t > 0)) return 0.0f;   // below the minimum, or not a number
    return t >= 1 ? 1.0f : static_cast<float>(t);
}

namespace {

// The frame of the scene and the slice counts as a rebuild found them.
struct SceneFrame {
    // uCello and uTranso are not kept here because the rebuild writes them only after its last
    // step that can fail.
    double ortho_M[3][3];
    float ortho_cCell[3], max_P, uCell[8][3], uAxis[3][3], origin[3];
    int TOTAL_P[3];
};

SceneFrame current_frame()
{
    SceneFrame f;
    std::copy(&::ortho_M[0][0], &::ortho_M[0][0] + 9, &f.ortho_M[0][0]);
    std::copy(::ortho_cCell, ::ortho_cCell + 3, f.ortho_cCell);
    f.max_P = ::max_P;
    std::copy(&::uCell[0][0], &::uCell[0][0] + 24, &f.uCell[0][0]);
    std::copy(&::uAxis[0][0], &::uAxis[0][0] + 9, &f.uAxis[0][0]);
    std::copy(::origin, ::origin + 3, f.origin);
    std::copy(::TOTAL_P, ::TOTAL_P + 3, f.TOTAL_P);
    return f;
}

void restore_frame(const SceneFrame &f)
{
    std::copy(&f.ortho_M[0][0], &f.ortho_M[0][0] + 9, &::ortho_M[0][0]);
    std::copy(f.ortho_cCell, f.ortho_cCell + 3, ::ortho_cCell);
    ::max_P = f.max_P;
    std::copy(&f.uCell[0][0], &f.uCell[0][0] + 24, &::uCell[0][0]);
    std::copy(&f.uAxis[0][0], &f.uAxis[0][0] + 9, &::uAxis[0][0]);
    std::copy(f.origin, f.origin + 3, ::origin);
    std::copy(f.TOTAL_P, f.TOTAL_P + 3, ::TOTAL_P);
}

// The settings a surface was built from (those of the Isosurfaces dialog).
struct SurfaceSettings {
    float level, factor;
    int sign_class;
    float origin_shift[3], bounds[6];
    int coloured;
    float colour_scale;
};

SurfaceSettings current_settings()
{
    SurfaceSettings s;
    s.level = OBJLEV;
    s.factor = SECLEV;
    s.sign_class = iso_pm_parm;
    std::copy(ORIGIN, ORIGIN + 3, s.origin_shift);
    std::copy(range, range + 6, s.bounds);
    s.coloured = textureID;
    s.colour_scale = t_scale;
    return s;
}

void restore_settings(const SurfaceSettings &s)
{
    OBJLEV = s.level;
    SECLEV = s.factor;
    iso_pm_parm = s.sign_class;
    std::copy(s.origin_shift, s.origin_shift + 3, ORIGIN);
    std::copy(s.bounds, s.bounds + 6, range);
    textureID = s.coloured;
    t_scale = s.colour_scale;
}

// The settings of the surface shown, while it is one of the data set loaded.
SurfaceSettings shown;
// While this is false there are no earlier settings to return to, and failed_rebuild leaves those
// asked for in place.
bool shown_is_of_this_grid = false;

// A part of the surface could not be built: nothing of the new surface is
// kept (its memory is given back for what the viewer does next), and the
// frame and the settings are those the picture shown before was drawn from.
int failed_rebuild(const SceneFrame &before)
{
    ISO.clear();
    for (int f = 0; f < 6; ++f) {
        slice[f].clear();
        TOTAL_S[f] = 0;
    }
    restore_frame(before);
    if (shown_is_of_this_grid) restore_settings(shown);
    TOTAL_T = -1;
    return -1;
}

// The rebuild succeeded: its settings are those of the picture from now on
// (the colouring as the rebuild could use it).
int shown_as(SurfaceSettings asked)
{
    asked.coloured = textureID;
    shown = asked;
    shown_is_of_this_grid = true;
    return TOTAL_T;
}

}  // namespace

void forget_shown_surface() { shown_is_of_this_grid = false; }

bool frame_is_of_this_grid() { return shown_is_of_this_grid; }

// Returns TOTAL_T on success, 0 with no data loaded and -1 on failure. The callback may be null;
// otherwise its false counts as a failed build.
int rebuild_surface_geometry(bool (*drawable)())
{
    // The copy has to precede set_orthoMatrix, which overwrites the globals that failed_rebuild
    // puts back.
    const SceneFrame before = current_frame();
    surface_failure_text[0] = '\0';
    set_orthoMatrix();
    set_Ortho_ABC();
    TOTAL_T = 0;
    for (int &s : TOTAL_S) s = 0;
    for (int &p : TOTAL_P) p = 0;
    if (!DELC) {
        ISO.clear();
        return 0;
    }
    const SurfaceSettings asked = current_settings();
    const int N0 = NPIX[0], N1 = NPIX[1], N2 = NPIX[2];
    // The fractions are cut toward zero: with 50 divisions 0.25 becomes 12.5 and then 12, while
    // -0.25 becomes -12.
    int x0 = static_cast<int>(range[0] * N0), x1 = static_cast<int>(range[1] * N0);
    int y0 = static_cast<int>(range[2] * N1), y1 = static_cast<int>(range[3] * N1);
    int z0 = static_cast<int>(range[4] * N2), z1 = static_cast<int>(range[5] * N2);
    float level = std::fabs(OBJLEV);
    // -2 stands for "no surface yet", the same code shape1 returns for an unusable colouring grid,
    // so one test below starts the plain build in both cases.
    TOTAL_T = -2;
    if (textureID == 1) {
        TOTAL_T = shape1(cCell, DELC, ORIGIN, level, NPIX, tfileID, tex_fName, t_scale);
        // A colouring grid that cannot be used leaves the plain surface.
        if (TOTAL_T == -2) textureID = 0;
    }
    if (TOTAL_T == -2) TOTAL_T = shape(cCell, DELC, ORIGIN, level, NPIX, x0, y0, z0, x1, y1, z1, DELC_ID);
    if (TOTAL_T < 0) return failed_rebuild(before);
    // A surface of no triangles (a level at or beyond the grid's largest
    // value, or one the whole drawing range lies inside) still has its cell,
    // its axes and its cut faces: the frame below is the grid's whatever the
    // surface holds.
    // The old faces go first, so that their memory serves the new ones.
    for (objVector<MSLICES> &f : slice) f.clear();
    if (fileID != FMT_WIEN_EB)
        for (int i = 0; i < 6; ++i) {
            TOTAL_S[i] = section(i, DELC, ORIGIN, level, SECLEV, NPIX, x0, y0, z0, x1, y1, z1, HMIN, HMAX, iso_pm_parm);
            if (TOTAL_S[i] < 0) return failed_rebuild(before);
        }
    // This is the last step that can fail. What follows reports no failure, so the remaining frame
    // values are replaced together.
    if (drawable && !drawable()) return failed_rebuild(before);
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}};
    for (int k = 0; k < 8; ++k) {
        double g[3] = {static_cast<double>(corner[k][0]) * N0, static_cast<double>(corner[k][1]) * N1,
                       static_cast<double>(corner[k][2]) * N2};
        grid_to_cartesian(g, NPIX, uCello[k]);
    }
    // cell_matrix is read after the surface build because shape1 fills it anew; its columns become
    // the rows of uTranso.
    for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 3; ++r) uTranso[i][r] = cell_matrix[r][i];
    set_isosurface_origin();
    return shown_as(asked);
}

namespace {

// Sum of f(U, V, W) over the triangles of one sign (0: all).
template <class F>
double sum_triangles(const IsoMesh &mesh, char sign, F f)
{
    double sum = 0;
    for (std::size_t t = 0; t < mesh.triangles(); ++t) {
        if (sign && mesh.sign[t] != sign) continue;
        // tri holds three vertex numbers per triangle and xyz three floats per vertex: triangle 2
        // reads tri[6] to tri[8], and vertex 5 starts at xyz[15].
        sum += f(&mesh.xyz[3 * mesh.tri[3 * t]], &mesh.xyz[3 * mesh.tri[3 * t + 1]], &mesh.xyz[3 * mesh.tri[3 * t + 2]]);
    }
    return sum;
}

}  // namespace

// Half the length of the cross product of two edges: perpendicular edges of 3 and 4 give 12 / 2 =
// 6.
double mesh_area(const IsoMesh &mesh, char sign)
{
    return sum_triangles(mesh, sign, [](const float *U, const float *V, const float *W) {
        double a[3] = {V[0] - U[0], V[1] - U[1], V[2] - U[2]}, b[3] = {W[0] - U[0], W[1] - U[1], W[2] - U[2]};
        double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        return 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    });
}

// Sums signed tetrahedra between the coordinate origin and each triangle, so the winding decides
// the sign. On a closed mesh the parts outside cancel; on an open one the result depends on where
// the origin lies.
double mesh_volume(const IsoMesh &mesh, char sign)
{
    return sum_triangles(mesh, sign, [](const float *U, const float *V, const float *W) {
        double c[3] = {static_cast<double>(V[1]) * W[2] - static_cast<double>(V[2]) * W[1],
                       static_cast<double>(V[2]) * W[0] - static_cast<double>(V[0]) * W[2],
                       static_cast<double>(V[0]) * W[1] - static_cast<double>(V[1]) * W[0]};
        return (U[0] * c[0] + U[1] * c[1] + U[2] * c[2]) / 6.0;
    });
}

double polygons_area(const objVector<MSLICES> &list, int count)
{
    double sum = 0;
    for (int k = 0; k < count && k < list.size(); ++k) {
        const MSLICES &p = list[k];
        double n[3] = {0, 0, 0};
        // The cross products of the fan are added as vectors before the length is taken, so in a
        // flat concave polygon the triangles that fold back subtract. A unit square gives 1 + 1 =
        // 2, halved to 1. Fewer than three vertices add nothing.
        for (int i = 1; i + 1 < p.vertex_count; ++i) {
            const float *A = p.vertex[0], *B = p.vertex[i], *C = p.vertex[i + 1];
            double a[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]}, b[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
            n[0] += a[1] * b[2] - a[2] * b[1];
            n[1] += a[2] * b[0] - a[0] * b[2];
            n[2] += a[0] * b[1] - a[1] * b[0];
        }
        sum += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
    return sum;
}

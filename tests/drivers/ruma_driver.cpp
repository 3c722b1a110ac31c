// ruma-driver: reads RUMA's density files headless and prints the grid, for
// tests and benchmarks.
//
//   ruma-driver read FILE [FORMAT]   divisions, cell, range, sign, level, sum
//   ruma-driver dump FILE [FORMAT]   every grid point, the closing layers included
//   ruma-driver save IN OUT          IN read by its extension; OUT written as
//                                    what its name reads back as: GSAS grid
//                                    (.grd), scene (.rmq) or *ed grid (.qed,
//                                    .ked, ...), in any case; another name is
//                                    refused
//   ruma-driver iso FILE LEVEL       isosurface and cut faces of the box 0..1:
//                                    triangles, shared vertices, area (Å²),
//                                    volume on the positive side (Å³), polygons
//                                    per face
//   ruma-driver slice FILE H K L [POSITION]
//                                    the lattice-plane slice through
//                                    POSITION*(1,1,1) (0.5): polygons, area (Å²)
//   ruma-driver map FILE H K L [LEVEL]
//                                    the 2-D map of the plane and its contours
//                                    (the default levels, or LEVEL alone):
//                                    samples, levels, total length (Å)
//   ruma-driver model FILE SCENE.tko the structure overlay of a TOKA scene on
//                                    the grid's cell 0..1: instances per element,
//                                    each instance's fractional place, bonds
//   ruma-driver dialogs FILE DIR     (under a display) every dialog opened,
//                                    pictured in DIR, changed and cancelled:
//                                    runs ruma-dialogs, built beside it
//   ruma-driver picture FILE LEVEL OUT TYPE [SCALE]
//                                    (under a display) RUMA shows FILE at LEVEL
//                                    and exports OUT as picture type TYPE 0..9
//                                    through the Image path: runs ruma-picture
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "density_grid.h"
#include "density_maps.h"
#include "density_scene_file.h"
#include "density_settings.h"
#include "format_argument.h"
#include "model_overlay.h"
#include "output_file.h"
#include "output_guard.h"
#include "program_beside.h"
#include "surface_geometry.h"

namespace {
int usage()
{
    std::fprintf(stderr,
                 "usage:\n  ruma-driver read FILE [FORMAT]\n  ruma-driver dump FILE [FORMAT]\n"
                 "  ruma-driver save IN OUT\n  ruma-driver iso FILE LEVEL\n"
                 "  ruma-driver slice FILE H K L [POSITION]\n  ruma-driver map FILE H K L [LEVEL]\n"
                 "  ruma-driver model FILE SCENE.tko\n  ruma-driver dialogs FILE DIR\n"
                 "  ruma-driver picture FILE LEVEL OUT TYPE [SCALE]\n");
    return 2;
}

// Loads the file; prints the reason and returns false on failure.
bool load(const char *path, const char *format)
{
    int id;
    if (format) {
        if (!format_argument(format, id)) return false;
    } else {
        id = density_format_of_name(path);
        if (id < 0) {
            std::printf(" Nothing appropriate for your selection !!!\n");
            return false;
        }
    }
    return read_data_from_file(id, path) == 1;
}

int read_cmd(const char *path, const char *format)
{
    if (!load(path, format)) return 1;
    std::printf("npix %d %d %d\n", NPIX[0], NPIX[1], NPIX[2]);
    std::printf("cell %.9g %.9g %.9g %.9g %.9g %.9g\n", cCell[0], cCell[1], cCell[2], cCell[3], cCell[4],
                cCell[5]);
    std::printf("range %.9g %.9g\n", HMIN, HMAX);
    std::printf("sign %d\n", iso_pm_parm);
    std::printf("level %.9g\n", OBJLEV);
    double sum = 0;
    for (int k = 0; k < NPIX[2]; ++k)
        for (int j = 0; j < NPIX[1]; ++j)
            for (int i = 0; i < NPIX[0]; ++i) sum += grid_value(i, j, k);
    std::printf("sum %.10g\n", sum);
    std::printf("ok\n");
    return 0;
}

int dump_cmd(const char *path, const char *format)
{
    if (!load(path, format)) return 1;
    for (int k = 0; k <= NPIX[2]; ++k)
        for (int j = 0; j <= NPIX[1]; ++j)
            for (int i = 0; i <= NPIX[0]; ++i)
                std::printf("value %d %d %d %.9g\n", i, j, k, grid_value(i, j, k));
    return 0;
}

int save_cmd(const char *in, const char *out)
{
    // A scene is read with the data file it names, which the read notes.
    note_input(in);
    if (!load(in, nullptr) || output_refused(out)) return 1;
    // The type the name reads back as, as RUMA's save chooser finds it.
    int r;
    switch (ruma_saved_type_of_name(out)) {
    case 0: r = saveSCRIPT(out); break;
    case 1: r = saveELENfile(out); break;
    case 2: r = saveGSASfile(out); break;
    default: std::printf(" Nothing appropriate for your selection !!!\n"); return 1;
    }
    return r == 0 ? 0 : 1;
}
bool number(const char *text, double &v)
{
    char *end;
    v = std::strtod(text, &end);
    if (end == text || *end) {
        std::printf("\"%s\" is not a number\n", text);
        return false;
    }
    return true;
}

// A level or a position: a number that is finite as the float it is kept
// in (a level of "nan" or "1e39" would give an empty result as if it were
// one).
bool finite_number(const char *what, const char *text, double &v)
{
    if (!number(text, v)) return false;
    if (!(std::fabs(v) <= FLT_MAX)) {
        std::printf("The %s \"%s\" is not a finite single-precision number\n", what, text);
        return false;
    }
    return true;
}

// H K L as the slices keep them (short integers).
bool indices(char **argv, short hkl[3])
{
    for (int i = 0; i < 3; ++i) {
        double v;
        if (!number(argv[i], v)) return false;
        if (!(v == std::trunc(v) && v >= -32768 && v <= 32767)) {
            std::printf("The index \"%s\" of (H K L) is not a whole number from -32768 to 32767\n", argv[i]);
            return false;
        }
        hkl[i] = static_cast<short>(v);
    }
    return true;
}

int iso_cmd(const char *path, const char *level)
{
    double lev;
    if (!finite_number("level", level, lev) || !load(path, nullptr)) return 1;
    OBJLEV = static_cast<float>(lev);
    if (rebuild_surface_geometry() < 0) return 1;
    std::printf("triangles %zu\n", ISO.triangles());
    std::printf("vertices %zu\n", ISO.vertices());
    std::printf("area %.6f\n", mesh_area(ISO));
    std::printf("volume %.6f\n", mesh_volume(ISO, '+'));
    std::printf("faces");
    for (int f = 0; f < 6; ++f) std::printf(" %d", TOTAL_S[f]);
    std::printf("\n");
    return 0;
}

int slice_cmd(char **argv, int argc)
{
    short hkl[3];
    double pos = 0.5;
    if (!indices(argv + 3, hkl) || (argc == 7 && !finite_number("position", argv[6], pos)) ||
        !load(argv[2], nullptr))
        return 1;
    make_cell_matrix(cCell, cell_matrix);
    float level = objlev_scale * OBJLEV, factor = seclev_scale * SECLEV;
    int kind = plane_axis_kind(hkl);
    int n = kind < 3 ? make_shortcut_plane(0, kind, DELC, ORIGIN, level, factor, static_cast<float>(pos), NPIX, HMIN,
                                           HMAX)
                     : make_plane(0, hkl, DELC, level, factor, static_cast<float>(pos), NPIX, HMIN, HMAX);
    if (n < 0) return 1;
    std::printf("polygons %d\n", n);
    std::printf("area %.6f\n", polygons_area(plane[0], n));
    return 0;
}

int map_cmd(char **argv, int argc)
{
    short hkl[3];
    double single = 0;
    if (!indices(argv + 3, hkl) || (argc == 7 && !finite_number("contour level", argv[6], single)) ||
        !load(argv[2], nullptr))
        return 1;
    set_orthoMatrix();
    set_Ortho_ABC();
    int kind = plane_axis_kind(hkl);
    prj_plane = kind;
    for (int i = 0; i < 3; ++i) prj_hkl[i] = hkl[i];
    if (compute_selected_map() != 0) return 1;
    if (argc == 7) {
        conMIN[0] = conMAX[0] = static_cast<float>(single);
        cont_NSTP[0] = 1;
        cont_step = 1;
    } else {
        set_contour_levels();
    }
    double levels[100];
    int nl = contour_levels(0, cont_step, conMAX, conMIN, cont_NSTP, levels, 100);
    double length = 0;
    trace_contours(map2D, prj_plane, 0, cont_step, conMAX, conMIN, cont_NSTP,
                   [&](float x1, float y1, float x2, float y2, bool) {
                       length += std::hypot(static_cast<double>(x2) - x1, static_cast<double>(y2) - y1);
                   });
    std::printf("samples %d %d\n", map2D.nx + 1, map2D.ny + 1);
    std::printf("levels %d\n", nl);
    std::printf("length %.6f\n", length);
    return 0;
}
int model_cmd(const char *grid, const char *scene)
{
    if (!load(grid, nullptr)) return 1;
    set_orthoMatrix();
    set_Ortho_ABC();
    if (readModelfile(scene) != 0) return 1;
    if (!model_cell_matches()) {
        std::printf("The cell of the model does not match the density's\n");
        return 1;
    }
    make_orto_matrix();
    bool bonds_ok;
    if (build_model_geometry(bonds_ok) != 0 || !bonds_ok) return 1;
    // Instances per element symbol, in the order the atoms are listed.
    for (int a = 0; a < ruma::nAtom; ++a) {
        bool first = true;
        for (int b = 0; b < a; ++b)
            if (!std::strcmp(ruma::lAtom[a].symbol, ruma::lAtom[b].symbol)) first = false;
        if (!first) continue;
        int n = 0;
        for (int i = 0; i < ruma::nXYZ; ++i)
            if (!std::strcmp(ruma::lAtom[ruma::m[i].atom].symbol, ruma::lAtom[a].symbol)) ++n;
        std::printf("instances %s %d\n", ruma::lAtom[a].symbol, n);
    }
    // Every instance at its fractional place in the model cell: the
    // Cartesian position taken back through the model's matrix.
    const float *M = ruma::matrix;
    auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double det = det3(M[0], M[1], M[2], M[3], M[4], M[5], M[6], M[7], M[8]);
    for (int i = 0; i < ruma::nXYZ && std::fabs(det) > 0; ++i) {
        const ruma::modelsitetag &s = ruma::m[i];
        const double c[3] = {s.x, s.y, s.z};
        double f[3];
        for (int col = 0; col < 3; ++col) {
            double A[9];
            for (int k = 0; k < 9; ++k) A[k] = M[k];
            for (int r = 0; r < 3; ++r) A[3 * r + col] = c[r];
            f[col] = det3(A[0], A[1], A[2], A[3], A[4], A[5], A[6], A[7], A[8]) / det;
        }
        std::printf("instance %s %.6f %.6f %.6f\n", ruma::lAtom[s.atom].symbol, f[0], f[1], f[2]);
    }
    std::printf("bonds %d\n", ruma::nBonds);
    return 0;
}
}  // namespace

int main(int argc, char **argv)
{
    fortran_io::ignore_file_size_signal();
    if (argc < 3) return usage();
    const char *cmd = argv[1];
    int rc;
    if (!std::strcmp(cmd, "read") && argc <= 4) rc = read_cmd(argv[2], argc == 4 ? argv[3] : nullptr);
    else if (!std::strcmp(cmd, "dump") && argc <= 4) rc = dump_cmd(argv[2], argc == 4 ? argv[3] : nullptr);
    else if (!std::strcmp(cmd, "save") && argc == 4) rc = save_cmd(argv[2], argv[3]);
    else if (!std::strcmp(cmd, "iso") && argc == 4) rc = iso_cmd(argv[2], argv[3]);
    else if (!std::strcmp(cmd, "slice") && (argc == 6 || argc == 7)) rc = slice_cmd(argv, argc);
    else if (!std::strcmp(cmd, "map") && (argc == 6 || argc == 7)) rc = map_cmd(argv, argc);
    else if (!std::strcmp(cmd, "model") && argc == 4) rc = model_cmd(argv[2], argv[3]);
    else if (!std::strcmp(cmd, "dialogs") && argc == 4)
        return run_program_beside("dialogs", "ruma-dialogs", {argv[2], argv[3]});
    else if (!std::strcmp(cmd, "picture") && (argc == 6 || argc == 7))
        return run_program_beside("picture", "ruma-picture", std::vector<char *>(argv + 2, argv + argc));
    else return usage();
    std::free(DELC);
    DELC = nullptr;
    return rc;
}

// The density grid, the loader that commits a successful read, and the
// rules for value range, sign class and level that the readers share.
#include "density_grid.h"

#include <fnmatch.h>
#include <sys/mman.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cell_shape.h"
#include "density_scene_file.h"
#include "density_services.h"
#include "file_kind.h"
#include "files_read.h"
#include "format_keys.h"
#include "grid_resolution.h"
#include "surface_geometry.h"
#include "window_title.h"

float *DELC = nullptr;
int NPIX[3];
float cCell[6];
char Title[80];
float HMIN, HMAX;
int iso_pm_parm;
int DELC_ID;
float OBJLEV = 1.0f;
float SECLEV = 0.5f;
float ORIGIN[3];
float range[6] = {0, 1, 0, 1, 0, 1};
int numBox[3] = {1, 1, 1};
int fileID;
char FileName[512];

int NASYM, NSYM, NCEN, NSUB;
int sPos[MAX_SYM_OPS][12];
int ISUB[3][MAX_CENTRINGS];

char read_error_text[256];

bool DensityGrid::fits(long long n0, long long n1, long long n2)
{
    if (n0 < 1 || n1 < 1 || n2 < 1) {
        fail("The grid has %lld x %lld x %lld points; every count must be at least 1", n0, n1, n2);
        return false;
    }
    if (n0 > static_cast<long long>(MAX_GRID_POINTS) || n1 > static_cast<long long>(MAX_GRID_POINTS) ||
        n2 > static_cast<long long>(MAX_GRID_POINTS) ||
        static_cast<double>(n0) * n1 * n2 > static_cast<double>(MAX_GRID_POINTS)) {
        fail("The grid of %lld x %lld x %lld points is larger than %zu points", n0, n1, n2,
             MAX_GRID_POINTS);
        return false;
    }
    return true;
}

bool DensityGrid::allocate(long long n0, long long n1, long long n2, bool zeroed)
{
    if (!fits(n0, n1, n2)) return false;
    std::size_t n = static_cast<std::size_t>(n0) * n1 * n2;
    const std::size_t bytes = n * sizeof(float);
    constexpr std::size_t HUGE_PAGE = std::size_t(1) << 21;
    if (bytes >= 2 * HUGE_PAGE) {
        // A large grid on huge pages where the system offers them: far fewer
        // page faults while the values are first written.
        void *p = nullptr;
        if (posix_memalign(&p, HUGE_PAGE, bytes) == 0) {
            madvise(p, bytes, MADV_HUGEPAGE);
            if (zeroed) std::memset(p, 0, bytes);
            values.reset(static_cast<float *>(p));
        }
    } else {
        values.reset(static_cast<float *>(zeroed ? std::calloc(n, sizeof(float)) : std::malloc(bytes)));
    }
    if (!values) {
        fail("Insufficient memory to read data from the file (%zu values).", n);
        return false;
    }
    dim[0] = static_cast<int>(n0);
    dim[1] = static_cast<int>(n1);
    dim[2] = static_cast<int>(n2);
    return true;
}

int DensityGrid::fail(const char *fmt, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    error = text;
    return -1;
}

void ValueStats::sign_class(bool first, bool second, DensityGrid &g)
{
    if (first && second) {
        g.iso_pm_parm = 0;
        g.delc_id = 1;
    } else if (second) {
        g.iso_pm_parm = 2;
        g.delc_id = 0;
    } else {
        g.iso_pm_parm = 1;
        g.delc_id = 0;
    }
}

void apply_level_rule(DensityGrid &g, const ValueStats &s, bool twice_when_none_positive)
{
    if (g.objlev > g.hmax || !(g.objlev >= g.hmin)) {
        if (twice_when_none_positive && !s.pos) g.objlev = 2.0f * g.hmax;
        else g.objlev = std::fabs(0.5f * g.hmax);
    }
}

int check_finite_values(DensityGrid &g)
{
    const float *v = g.data();
    std::size_t n = g.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return g.fail("the file holds a value that is not a number");
    return 1;
}

void close_periodic_layers(DensityGrid &g)
{
    const std::size_t n0 = g.dim[0], n1 = g.dim[1], n2 = g.dim[2];
    float *v = g.data();
    for (std::size_t k = 0; k + 1 < n2; ++k)
        for (std::size_t j = 0; j + 1 < n1; ++j) v[g.at(n0 - 1, j, k)] = v[g.at(0, j, k)];
    for (std::size_t k = 0; k + 1 < n2; ++k)
        std::memcpy(v + g.at(0, n1 - 1, k), v + g.at(0, 0, k), n0 * sizeof(float));
    std::memcpy(v + g.at(0, 0, n2 - 1), v, n0 * n1 * sizeof(float));
}

const char kEdGridNames[] = "*.*ed";

namespace {

// Format by the density keys that the extension `ext` contains; the first
// key in test order decides. "qed" and "3ed" are the extensions RUMA gives
// its own saved text grid.
int format_by_key(const char *ext)
{
    static const FormatKey keys[] = {
        {"dlto", 0}, {"dlt", 0}, {"den", 1}, {"cube", 2}, {"cub", 2}, {"mmp", 3}, {"scat", 4}, {"sca", 4},
        {"vasp", 5}, {"vas", 5}, {"ked", 6}, {"ped", 6}, {"led", 6}, {"ted", 6}, {"qed", 6}, {"3ed", 6},
        {"rho", 7},  {"xsf", 8}, {"eb", 9},  {"rmq", 10}, {"grd", 11},
    };
    return first_format_key(ext, keys, sizeof keys / sizeof keys[0]);
}

}  // namespace

bool ed_grid_name(const char *path)
{
    const char *name = file_name_part(path);
    if (fnmatch(kEdGridNames, name, FNM_CASEFOLD) != 0) return false;
    // An extension that holds the key of another format (water.cube_shifted,
    // Fe2O3.vasp_relaxed) names that format, as it did before any name
    // ending in "ed" was taken for the grid.
    const int keyed = format_by_key(std::strrchr(name, '.') + 1);
    return keyed == -1 || keyed == FMT_ELEN;
}

int density_format_of_name(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    if (!dot) return -1;
    if (ed_grid_name(name)) return FMT_ELEN;
    return format_by_key(dot + 1);
}

int ruma_saved_type_of_name(const char *path)
{
    // The file name alone: a dot of a folder's name (dir.rmq/scene) gives
    // the name no extension.
    const char *name = file_name_part(path);
    switch (density_format_of_name(name)) {
    case FMT_SCENE: return 0;
    case FMT_ELEN: return 1;
    case FMT_GSAS: return 2;
    default: return -1;
    }
}

namespace {
int dispatch(int id, const char *path, DensityGrid &g)
{
    switch (id) {
    case FMT_DELTO: return readDELTOfile(path, g);
    case FMT_MEED: return readMEEDfile(path, g);
    case FMT_CUBE: return readCUBEfile(path, g);
    case FMT_MMP: return readMMPfile(path, g);
    case FMT_SCAT: return readDVXfile(path, g);
    case FMT_VASP: return readVASPfile(path, g);
    case FMT_ELEN: return readELENfile(path, g);
    case FMT_WIEN_RHO:
    case FMT_WIEN_EB: return readVIENfile(path, g);
    case FMT_XSF: return readXSFfile(path, g);
    case FMT_GSAS: return readGSASfile(path, g);
    case FMT_SCENE: return g.fail("a scene file names another scene file as its data");
    default: return g.fail("%d is not a density format (0 to 11)", id);
    }
}

int report_failure(const char *path, const std::string &why)
{
    std::snprintf(read_error_text, sizeof read_error_text, "%s", why.c_str());
    std::printf("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
    std::printf("The file (%s) could not be read:\n%s\n", path, read_error_text);
    std::printf("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
    return -1;
}

// Why a folder, a named pipe or a device is refused as a data file, as the
// message box says it ("It is a folder."); empty for a regular file or a
// name that does not exist. It is only looked up: a pipe opened here would
// be drained before its reader, and a device never ends.
std::string not_a_data_file(const std::string &path)
{
    std::string why = fortran_io::not_a_regular_file(path);
    if (!why.empty()) {
        why[0] = 'I';
        why += '.';
    }
    return why;
}

void commit(DensityGrid &g, int id, const char *path)
{
    std::free(DELC);
    DELC = g.values.release();
    std::memcpy(NPIX, g.npix, sizeof NPIX);
    std::memcpy(cCell, g.cell, sizeof cCell);
    std::memcpy(Title, g.title, sizeof Title);
    Title[sizeof Title - 1] = '\0';
    HMIN = g.hmin;
    HMAX = g.hmax;
    iso_pm_parm = g.iso_pm_parm;
    DELC_ID = g.delc_id;
    OBJLEV = g.objlev;
    if (g.asymmetric) {
        NASYM = g.nasym;
        NSYM = g.nsym;
        NCEN = g.ncen;
        NSUB = g.nsub;
        std::memcpy(sPos, g.spos, sizeof sPos);
        std::memcpy(ISUB, g.isub, sizeof ISUB);
    }
    fileID = id;
    if (path != FileName) std::snprintf(FileName, sizeof FileName, "%s", path);
    read_error_text[0] = '\0';
    // A new grid has no refinement of its own to take back.
    total_resolution_increase = 0;
    forget_shown_surface();
}
}  // namespace

int read_data_from_file(int id, const char *path)
{
    const std::string refused = not_a_data_file(path);
    if (!refused.empty()) return report_failure(path, refused);
    FILE *probe = std::fopen(path, "r");
    if (!probe) {
        std::printf("The file (%s) was not opened\n", path);
        std::snprintf(read_error_text, sizeof read_error_text, "The file could not be opened.");
        return -1;
    }
    std::fclose(probe);
    if (std::strlen(path) >= sizeof FileName)
        return report_failure(path, "The file name is longer than 511 characters.");

    DensityScene scene;
    bool with_scene = false;
    std::string data_path = path;
    DensityGrid g;
    g.objlev = OBJLEV;
    if (id == FMT_SCENE) {
        std::string why;
        if (read_scene_file(path, scene, why) < 0) return report_failure(path, why);
        with_scene = true;
        id = scene.file_id;
        data_path = scene.file_name;
        g.objlev = scene.objlev;
        const std::string data_refused = not_a_data_file(data_path);
        if (!data_refused.empty()) return report_failure(data_path.c_str(), data_refused);
        FILE *f = std::fopen(data_path.c_str(), "r");
        if (!f) {
            std::printf("The file (%s) was not opened\n", data_path.c_str());
            return report_failure(path, "The data file the scene names could not be opened.");
        }
        std::fclose(f);
    }
    if (dispatch(id, data_path.c_str(), g) < 0) {
        // A reader that met the end of the file before a header line gives
        // no reason of its own; the message box must still say why.
        if (g.error.empty()) g.error = "The file ends before the data it must hold.";
        return report_failure(data_path.c_str(), g.error);
    }
    // Whatever the format, a grid is drawn and measured in its cell: one
    // without a shape is refused.
    std::string fault = cell_shape_fault(g.cell[0], g.cell[1], g.cell[2], g.cell[3], g.cell[4], g.cell[5]);
    if (!fault.empty()) {
        fault[0] = 'T';
        return report_failure(data_path.c_str(), fault + ".");
    }

    set_initital_parameters();
    if (with_scene) apply_scene(scene);
    commit(g, id, data_path.c_str());
    // The files read with the grid shown before (its scene's data file, its
    // model, its colouring grid) are no longer read; a scene's own is.
    fortran_io::replace_companions_read({});
    if (with_scene) fortran_io::note_companion_read(data_path, "data file of the scene");
    return 1;
}

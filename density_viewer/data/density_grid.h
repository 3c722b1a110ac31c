// RUMA's density grid: the process-wide data set every other part of the
// density viewer reads, the loaded-grid record the readers fill, and the
// loader that commits a successful read.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

// ---- the current data set (process-wide) ----
// DELC holds (NPIX[0]+1)*(NPIX[1]+1)*(NPIX[2]+1) values, point (i, j, k) at
// i + (NPIX[0]+1)*(j + (NPIX[1]+1)*k); the layer at index NPIX[n] closes the
// cell. Allocated with the C allocator; null before the first load.
extern float *DELC;
extern int NPIX[3];
extern float cCell[6];     // a, b, c (Å), alpha, beta, gamma (degrees)
extern char Title[80];
extern float HMIN, HMAX;   // value range as the reader adjusted it
extern int iso_pm_parm;    // sign class: 0 both signs, 1 non-negative, 2 negative
extern int DELC_ID;        // 0 one isosurface at OBJLEV, else at +OBJLEV and -OBJLEV
extern float OBJLEV;       // isosurface level
extern float SECLEV;       // level factor of the coloured faces
extern float ORIGIN[3];    // origin shift of the drawing range (fractions)
extern float range[6];     // drawing range x0 x1 y0 y1 z0 z1 (fractions)
extern int numBox[3];      // cells drawn along a, b, c
extern int fileID;         // format id of the current data file
extern char FileName[512]; // path of the current data file

// Symmetry of the asymmetric-unit formats, as the last such file held it.
// sPos[m]: translation t1 t2 t3 (grid steps), then the rotation by rows.
// ISUB[c][v]: component c of centring vector v.
enum { MAX_SYM_OPS = 48, MAX_CENTRINGS = 4 };
extern int NASYM, NSYM, NCEN, NSUB;
extern int sPos[MAX_SYM_OPS][12];
extern int ISUB[3][MAX_CENTRINGS];

// The message of the last failed read ("" after a successful one), for the
// message box.
extern char read_error_text[256];

// Format ids of the density files.
enum DensityFormat {
    FMT_DELTO = 0, FMT_MEED = 1, FMT_CUBE = 2, FMT_MMP = 3, FMT_SCAT = 4, FMT_VASP = 5,
    FMT_ELEN = 6, FMT_WIEN_RHO = 7, FMT_XSF = 8, FMT_WIEN_EB = 9, FMT_SCENE = 10, FMT_GSAS = 11
};

// Grids larger than this many stored points are refused (their indices would
// not fit the int arithmetic of the surface code, and a file that claims them
// is more likely damaged than real). The fuzz build lowers the bound
// (DENSITY_MAX_GRID_POINTS), so that no input spends its time in the passes
// over a grid of gigabytes.
#ifndef DENSITY_MAX_GRID_POINTS
#define DENSITY_MAX_GRID_POINTS 0x7fffffff
#endif
constexpr std::size_t MAX_GRID_POINTS = DENSITY_MAX_GRID_POINTS;

// ---- a grid being read ----
struct FreeDeleter {
    void operator()(float *p) const { std::free(p); }
};

// What a reader produces. Readers fill a fresh record; the loader commits it
// to the process-wide data set only when the read succeeded, so a failed read
// changes nothing.
struct DensityGrid {
    std::unique_ptr<float, FreeDeleter> values;
    int dim[3] = {0, 0, 0};   // stored points per axis (NPIX + 1)
    int npix[3] = {0, 0, 0};
    float cell[6] = {0, 0, 0, 90, 90, 90};
    char title[80] = "";
    float hmin = 0, hmax = 0;
    int iso_pm_parm = 1, delc_id = 0;
    float objlev = 1.0f;      // in: the level in force; out: as the reader's rule left it
    bool asymmetric = false;  // the symmetry fields below were read
    int nasym = 0, nsym = 0, ncen = 0, nsub = 0;
    int spos[MAX_SYM_OPS][12] = {};
    int isub[3][MAX_CENTRINGS] = {};
    std::string error;        // why the read failed

    // Allocates n0*n1*n2 zeroed values (the stored points), or values left
    // as they are when `zeroed` is false (for a caller that writes every
    // one). False, with the error set, when a count is not positive, the
    // grid is too large or memory is short.
    bool allocate(long long n0, long long n1, long long n2, bool zeroed = true);
    // The count checks of allocate alone.
    bool fits(long long n0, long long n1, long long n2);
    float *data() { return values.get(); }
    const float *data() const { return values.get(); }
    std::size_t at(std::size_t i, std::size_t j, std::size_t k) const
    {
        return i + static_cast<std::size_t>(dim[0]) * (j + static_cast<std::size_t>(dim[1]) * k);
    }
    std::size_t size() const
    {
        return static_cast<std::size_t>(dim[0]) * dim[1] * dim[2];
    }
    // Sets the error (printf-style, fixed formats only) and returns -1.
    int fail(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
};

// Running value range and sign flags of the values read.
struct ValueStats {
    bool any = false, nonneg = false, neg = false, pos = false, below_tiny = false;
    double min = 0, max = 0;
    void add(double v)
    {
        if (!any) {
            min = max = v;
            any = true;
        } else {
            if (v < min) min = v;
            if (v > max) max = v;
        }
        if (v >= 0) nonneg = true;
        if (v < 0) neg = true;
        if (v > 0) pos = true;
        if (v < 1e-5) below_tiny = true;
    }
    // Sign class from the two flags: both, only the first, only the second, none.
    static void sign_class(bool first, bool second, DensityGrid &g);
};

// Makes the layer at index dim-1 along every axis a copy of layer 0 (the
// formats that store one period of N points per axis).
void close_periodic_layers(DensityGrid &g);

// The level rule shared by most readers: a level above the maximum or below
// the minimum becomes |0.5 * max| (or 2 * max when `twice_when_none_positive`
// and no value was above 0).
void apply_level_rule(DensityGrid &g, const ValueStats &s, bool twice_when_none_positive = false);

// Rejects NaN and infinite values; 1 when every value is finite.
int check_finite_values(DensityGrid &g);

// ---- loading ----
// Loads the file at `path` as format `id` (a scene file first reads its
// settings, then the data file it names). 1 on success, the new data set
// committed; -1 on failure, the previous data set and settings untouched,
// `read_error_text` saying why (also printed on standard output).
int read_data_from_file(int id, const char *path);

// Format of a file name by the text after its last "." (the density open
// table); -1 when there is no "." or no key matches. A name the *ed text
// grid is saved under as typed (ed_grid_name) is that grid.
int density_format_of_name(const char *name);
// RUMA's own save type of a file name written: 0 the scene file, 1 the *ed
// text grid, 2 the GSAS grid, by the format the name is read as
// (density_format_of_name), so that a file written under a name reads back
// as what was written (b.Grd and B.GRD are GSAS grids as b.grd is); -1 for
// a name that would read as any other format or none.
int ruma_saved_type_of_name(const char *path);

// The glob pattern of the file names the *ed text grid is saved under as
// typed (the save chooser's "RUMA 3D (*.*ed)" row), in either case.
extern const char kEdGridNames[];
// True when the file name of `path` (after its last '\' or '/') matches
// kEdGridNames in upper or lower case and its extension holds no key of
// another density format, in any case: such a name opens as the *ed grid,
// and the save row writes it as typed. x.ged, X.GED, x.qed, x.ked are grid
// names; x.cubed, w.Cubed and water.cube_shifted name a cube,
// Fe2O3.vasp_relaxed a VASP grid, and the save row gives them ".qed".
bool ed_grid_name(const char *path);

// Value at grid point (i, j, k) of the current data set (0 <= i <= NPIX[0]...).
inline float grid_value(int i, int j, int k)
{
    return DELC[i + static_cast<std::size_t>(NPIX[0] + 1) * (j + static_cast<std::size_t>(NPIX[1] + 1) * k)];
}

// ---- the readers (each takes the path and fills the fresh grid) ----
int readDELTOfile(const char *path, DensityGrid &g);
int readMEEDfile(const char *path, DensityGrid &g);
int readCUBEfile(const char *path, DensityGrid &g);
int readMMPfile(const char *path, DensityGrid &g);
int readDVXfile(const char *path, DensityGrid &g);
int readVASPfile(const char *path, DensityGrid &g);
int readELENfile(const char *path, DensityGrid &g);
int readGSASfile(const char *path, DensityGrid &g);
int readXSFfile(const char *path, DensityGrid &g);
int readVIENfile(const char *path, DensityGrid &g);

// ---- the writers of the loaded grid ----
// Each returns 0 when the whole file was written, -1 otherwise (with a
// console line; no partial file is left behind).
int saveELENfile(const char *path);
int saveGSASfile(const char *path);

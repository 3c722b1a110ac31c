// The *ed text grid and the GSAS grid: RUMA's own text layouts, read and
// written. Both hold title, cell and counts, then the values with k fastest
// in columns along c; the *ed grid stores the closing layers, the GSAS grid
// one period.
#include <cmath>
#include <cstring>

#include "file_writer.h"
#include "text_grid_reading.h"

namespace {
// Title, cell and counts, then the values of n0 x n1 x n2 points.
int read_text_grid(const char *path, DensityGrid &g, bool periodic)
{
    std::printf("\nReading 3D data from file %s\n\n", path);
    TextFile file(path);
    if (!file.f) return g.fail("The file could not be opened.");
    char line[256];
    if (!next_line(file.f, line, 80)) return g.fail("The grid file is empty.");
    take_title(g, line);
    NumberStream in(file.f);
    for (float &c : g.cell)
        if (!in.next(c)) return g.fail("The cell line of the grid file cannot be read.");
    long long n[3];
    for (long long &x : n)
        if (!in.next(x) || x < 1 || x > 2147483647LL)
            return g.fail("The point counts of the grid file cannot be read or are not positive.");
    in.give_back();
    if (read_stored_grid(g, file.f, n, false, periodic) < 0) return -1;
    take_range(g, n);
    clamp_minimum_near_zero(g);
    for (int a = 0; a < 3; ++a) g.npix[a] = static_cast<int>(periodic ? n[a] : n[a] - 1);
    return 1;
}

// Writes the loaded grid: the points with index up to `last` + ... on each axis.
int save_text_grid(const char *path, bool periodic)
{
    if (!DELC) {
        std::printf("No data set is loaded; the file (%s) was not written\n", path);
        return -1;
    }
    SafeFileWriter w(path);
    if (!w.ok()) return w.commit();
    w.out("%s\n", Title);
    w.out("%8.5f %8.5f %8.5f %8.4f %8.4f %8.4f\n", cCell[0], cCell[1], cCell[2], cCell[3], cCell[4], cCell[5]);
    const int extra = periodic ? 0 : 1;
    const int n0 = NPIX[0] + extra, n1 = NPIX[1] + extra, n2 = NPIX[2] + extra;
    w.out("%5i %5i %5i\n", n0, n1, n2);
    // A column of values along c, six to a line, and a line end after the
    // column (an empty line when its length is a multiple of six).
    std::string column;
    char num[32];
    for (int i = 0; i < n0 && w.ok(); ++i)
        for (int j = 0; j < n1; ++j) {
            column.clear();
            int on_line = 0;
            for (int k = 0; k < n2; ++k) {
                std::snprintf(num, sizeof num, "%E ", static_cast<double>(grid_value(i, j, k)));
                column += num;
                if (++on_line == 6) {
                    column += '\n';
                    on_line = 0;
                }
            }
            column += '\n';
            w.put(column.c_str());
        }
    return w.commit();
}

bool gsas_extension(const char *path)
{
    return density_format_of_name(path) == FMT_GSAS;
}
}  // namespace

int readELENfile(const char *path, DensityGrid &g)
{
    if (gsas_extension(path)) return readGSASfile(path, g);
    return read_text_grid(path, g, false);
}

int readGSASfile(const char *path, DensityGrid &g) { return read_text_grid(path, g, true); }

int saveELENfile(const char *path)
{
    int r = save_text_grid(path, false);
    if (r == 0) std::printf("ELEN FORMAT\n");
    return r;
}

int saveGSASfile(const char *path) { return save_text_grid(path, true); }

// ruma-driver: reads RUMA's density files headless and prints the grid, for
// tests and benchmarks.
//
//   ruma-driver read FILE [FORMAT]   divisions, cell, range, sign, level, sum
//   ruma-driver dump FILE [FORMAT]   every grid point, the closing layers included
//   ruma-driver save IN OUT          IN read by its extension; OUT written as
//                                    GSAS grid (.grd), scene (.rmq) or *ed grid
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "density_grid.h"
#include "density_scene_file.h"

namespace {
int usage()
{
    std::fprintf(stderr,
                 "usage:\n  ruma-driver read FILE [FORMAT]\n  ruma-driver dump FILE [FORMAT]\n"
                 "  ruma-driver save IN OUT\n");
    return 2;
}

// Loads the file; prints the reason and returns false on failure.
bool load(const char *path, const char *format)
{
    int id;
    if (format) {
        char *end;
        long v = std::strtol(format, &end, 10);
        if (*end || end == format) {
            std::printf("The format \"%s\" is not a number\n", format);
            return false;
        }
        id = static_cast<int>(v);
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
    if (!load(in, nullptr)) return 1;
    const char *dot = std::strrchr(out, '.');
    int r;
    if (dot && (!std::strcmp(dot, ".grd") || !std::strcmp(dot, ".GRD"))) r = saveGSASfile(out);
    else if (dot && (!std::strcmp(dot, ".rmq") || !std::strcmp(dot, ".RMQ"))) r = saveSCRIPT(out);
    else r = saveELENfile(out);
    return r == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return usage();
    const char *cmd = argv[1];
    int rc;
    if (!std::strcmp(cmd, "read") && argc <= 4) rc = read_cmd(argv[2], argc == 4 ? argv[3] : nullptr);
    else if (!std::strcmp(cmd, "dump") && argc <= 4) rc = dump_cmd(argv[2], argc == 4 ? argv[3] : nullptr);
    else if (!std::strcmp(cmd, "save") && argc == 4) rc = save_cmd(argv[2], argv[3]);
    else return usage();
    std::free(DELC);
    DELC = nullptr;
    return rc;
}

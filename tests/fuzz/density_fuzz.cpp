// Harness of one RUMA density format (FUZZ_DENSITY, its format id): the input
// becomes a file with the format's extension and read_data_from_file loads it
// as the Open command does. A refused file must leave the data set as it was;
// a loaded one must hold a grid of finite values on a sound cell. The scene
// harness runs in a folder holding water.cube, the data file its seeds name;
// a scene that names a path (a '/') is passed over, so that a fuzzed scene
// reads nothing outside the folder.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "density_grid.h"
#include "fuzz_input_file.h"

#ifndef FUZZ_DENSITY
#error "FUZZ_DENSITY names the format id"
#endif

namespace {

const char *const kExtension[] = {".dlt", ".den", ".cube", ".mmp", ".scat", ".vasp",
                                  ".ked", ".rho", ".xsf", ".eb", ".rmq", ".grd"};

struct Snapshot {
    float *delc;
    int npix[3];
    float cell[6], hmin, hmax, objlev;
    int fileid;
    explicit Snapshot()
        : delc(DELC), hmin(HMIN), hmax(HMAX), objlev(OBJLEV), fileid(fileID)
    {
        std::memcpy(npix, NPIX, sizeof npix);
        std::memcpy(cell, cCell, sizeof cell);
    }
    bool same() const
    {
        return delc == DELC && std::memcmp(npix, NPIX, sizeof npix) == 0 &&
               std::memcmp(cell, cCell, sizeof cell) == 0 && std::memcmp(&hmin, &HMIN, sizeof hmin) == 0 &&
               std::memcmp(&hmax, &HMAX, sizeof hmax) == 0 && std::memcmp(&objlev, &OBJLEV, sizeof objlev) == 0 &&
               fileid == fileID;
    }
};

void check_loaded_grid()
{
    FUZZ_CHECK(DELC != nullptr);
    for (int n : NPIX) FUZZ_CHECK(n >= 1);
    const std::size_t points =
        static_cast<std::size_t>(NPIX[0] + 1) * static_cast<std::size_t>(NPIX[1] + 1) * (NPIX[2] + 1);
    FUZZ_CHECK(points <= MAX_GRID_POINTS);
    for (std::size_t i = 0; i < points; ++i) FUZZ_CHECK(std::isfinite(DELC[i]));
    for (float v : cCell) FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(std::isfinite(HMIN) && std::isfinite(HMAX) && std::isfinite(OBJLEV));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    namespace fs = std::filesystem;
    fs::copy_file(FUZZ_SCENE_DATA, fs::path(fuzz_folder()) / "water.cube");
    FUZZ_CHECK(chdir(fuzz_folder().c_str()) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (FUZZ_DENSITY == FMT_SCENE && std::memchr(data, '/', size) != nullptr) return 0;
    const std::string path = write_fuzz_file(data, size, kExtension[FUZZ_DENSITY]);
    const Snapshot before;
    const int r = read_data_from_file(FUZZ_DENSITY, path.c_str());
    FUZZ_CHECK(r == 1 || r == -1);
    if (r == -1) {
        FUZZ_CHECK(before.same());
        FUZZ_CHECK(read_error_text[0] != '\0');
    } else {
        check_loaded_grid();
    }
    std::remove(path.c_str());
    return 0;
}

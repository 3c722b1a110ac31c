// Full-cell grids of electronic-structure programs: Gaussian cube,
// MacMolPlt, SCAT (DV-Xa) and VASP charge grids.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "axis_frame.h"
#include "line_reader.h"
#include "text_grid_reading.h"

namespace {
const char NOT_OPENED[] = "The file could not be opened.";
}  // namespace

int readCUBEfile(const char *path, DensityGrid &g)
{
    std::printf("\nReading 3D data from file %s\n\n", path);
    TextFile file(path);
    if (!file.f) return g.fail(NOT_OPENED);
    char line[256];
    if (!next_line(file.f, line, 80)) return g.fail("The cube file is empty.");
    take_title(g, line);
    if (!next_line(file.f, line, sizeof line)) return g.fail("The cube file ends after its title.");
    double h[4];
    if (!next_line(file.f, line, sizeof line) || header_numbers(g, line, h, 4, "atom count and origin") < 0)
        return g.fail("The cube file has no line with the atom count and the origin.");
    if (h[0] != std::floor(h[0]) || std::fabs(h[0]) > 1e9)
        return g.fail("The atom count %g of the cube file is not a whole number.", h[0]);
    const bool orbitals = h[0] < 0;
    const long long atoms = static_cast<long long>(std::fabs(h[0]));
    const double origin[3] = {h[1], h[2], h[3]};
    long long n[3];
    double step[3][3];
    static const char *axis[3] = {"first", "second", "third"};
    for (int a = 0; a < 3; ++a) {
        char what[40];
        std::snprintf(what, sizeof what, "%s axis", axis[a]);
        if (!next_line(file.f, line, sizeof line) || header_numbers(g, line, h, 4, what) < 0 ||
            header_count(g, h[0], "point count", n[a]) < 0)
            return -1;
        for (int c = 0; c < 3; ++c) step[a][c] = h[c + 1];
    }
    for (long long a = 0; a < atoms; ++a)
        if (!next_line(file.f, line, sizeof line))
            return g.fail("The cube file ends inside its %lld atom lines.", atoms);
    NumberStream in(file.f);
    long long per_point = 1;
    if (orbitals) {
        // The orbital list: its length, then that many orbital numbers (ten
        // to a line, so it may span lines).
        if (!in.next(per_point) || per_point < 1 || per_point > 1000000)
            return g.fail("The orbital count after the atoms of the cube file is not usable.");
        if (!in.skip(static_cast<std::size_t>(per_point)))
            return g.fail("The cube file ends inside its list of %lld orbitals.", per_point);
    }
    in.give_back();
    // A grid that starts at the origin is one period of N points per axis,
    // as the periodic codes write it: the cell spans N steps and is closed
    // by a copy of layer 0. A grid placed elsewhere is a box whose N points
    // reach both faces: N - 1 steps. Either way point i lies at i steps.
    const bool at_origin = std::fabs(origin[0]) < 1.1920929e-07 && std::fabs(origin[1]) < 1.1920929e-07 &&
                           std::fabs(origin[2]) < 1.1920929e-07;
    if (read_stored_grid(g, file.f, n, false, at_origin, per_point) < 0) return -1;
    double v[3][3];
    for (int a = 0; a < 3; ++a) {
        const double steps = at_origin ? static_cast<double>(n[a]) : static_cast<double>(n[a] - 1);
        for (int c = 0; c < 3; ++c) v[a][c] = steps * step[a][c] * BOHR;
    }
    if (frame_of_axes(g, v, "axes of the cube file") < 0) return -1;

    ValueStats s = take_range(g, n, true);
    clamp_minimum_near_zero(g);
    apply_level_rule(g, s, true);
    for (int a = 0; a < 3; ++a) g.npix[a] = g.dim[a] - 1;
    return 1;
}

int readMMPfile(const char *path, DensityGrid &g)
{
    std::printf("\nReading 3D data from file %s\n\n", path);
    TextFile file(path);
    if (!file.f) return g.fail(NOT_OPENED);
    char line[256];
    if (!next_line(file.f, line, 80)) return g.fail("The MacMolPlt file is empty.");
    take_title(g, line);
    double h[3];
    long long n[3];
    if (!next_line(file.f, line, sizeof line) || header_numbers(g, line, h, 3, "point count") < 0)
        return g.fail("The MacMolPlt file has no line with the point counts.");
    for (int a = 0; a < 3; ++a)
        if (header_count(g, h[a], "point count", n[a]) < 0) return -1;
    if (!next_line(file.f, line, sizeof line) || header_numbers(g, line, h, 3, "origin") < 0) return -1;
    double d[3];
    if (!next_line(file.f, line, sizeof line) || header_numbers(g, line, d, 3, "step") < 0) return -1;
    if (read_stored_grid(g, file.f, n, false) < 0) return -1;
    level_then_clamp(g, take_range(g, n));
    // A box of N points per axis spans N - 1 steps along the coordinate
    // axes; a negative step runs its axis downward, and where the three make
    // a left-handed frame one axis is mirrored.
    double v[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int a = 0; a < 3; ++a) v[a][a] = static_cast<double>(n[a] - 1) * d[a];
    if (frame_of_axes(g, v, "steps of the MacMolPlt file") < 0) return -1;
    for (int a = 0; a < 3; ++a) g.npix[a] = g.dim[a] - 1;
    return 1;
}

int readDVXfile(const char *path, DensityGrid &g)
{
    std::printf("\nReading 3D data from file %s\n\n", path);
    TextFile file(path);
    if (!file.f) return g.fail(NOT_OPENED);
    std::snprintf(g.title, sizeof g.title, "DVXa file");
    char line[256];
    double h[6];
    long long n[3];
    if (!next_line(file.f, line, sizeof line) || header_numbers(g, line, h, 6, "counts and lengths") < 0)
        return -1;
    for (int a = 0; a < 3; ++a)
        if (header_count(g, h[a], "point count", n[a]) < 0) return -1;
    if (read_stored_grid(g, file.f, n, true) < 0) return -1;
    ValueStats s = take_range(g, n);
    if (g.hmin < -1000) g.hmin = -1000;
    apply_level_rule(g, s, true);
    for (int a = 0; a < 3; ++a) {
        g.cell[a] = static_cast<float>(h[3 + a] * BOHR);
        g.cell[a + 3] = 90;
        g.npix[a] = g.dim[a] - 1;
    }
    return 1;
}

namespace {

// The atom counts of a VASP file: integers separated by blanks, commas,
// tabs or backslashes. False when the line does not start with one.
bool vasp_counts(const std::string &line, long long &total)
{
    static const char separators[] = "\\ ,\t\n\r";
    total = 0;
    int items = 0;
    std::size_t at = line.find_first_not_of(separators);
    while (at != std::string::npos) {
        const std::size_t end = std::min(line.find_first_of(separators, at), line.size());
        long long v;
        if (!parse_int_token(line.data() + at, line.data() + end, v) || v < 0 || v > 100000000) return items > 0;
        total += v;
        ++items;
        at = line.find_first_not_of(separators, end);
    }
    return items > 0;
}
}  // namespace

int readVASPfile(const char *path, DensityGrid &g)
{
    std::printf("\nReading 3D data from file %s\n\n", path);
    TextFile file(path);
    if (!file.f) return g.fail(NOT_OPENED);
    char title[80];
    if (!next_line(file.f, title, sizeof title)) return g.fail("The VASP file is empty.");
    take_title(g, title);
    // Every other line is read whole, whatever its length.
    std::string line;
    double sc;
    if (!get_next_line(line, file.f) || header_numbers(g, line.c_str(), &sc, 1, "scale") < 0) return -1;
    double vec[3][3];
    for (int a = 0; a < 3; ++a)
        if (!get_next_line(line, file.f) || header_numbers(g, line.c_str(), vec[a], 3, "lattice vector") < 0)
            return -1;
    // A negative scale factor is the volume of the cell (VASP's rule, as the
    // structure viewer reads the same file): the vectors are scaled to it.
    const double given = std::fabs(axes_triple_product(vec));
    const double factor = sc < 0 && given > 0 ? std::cbrt(-sc / given) : sc;
    for (auto &row : vec)
        for (double &x : row) x *= factor;
    cell_from_vectors(vec[0], vec[1], vec[2], g.cell);
    // The cell volume (the triple product of the lattice vectors).
    const double volume = std::fabs(axes_triple_product(vec));
    if (!(volume > 1e-9 * static_cast<double>(g.cell[0]) * g.cell[1] * g.cell[2]))
        return g.fail("The lattice vectors of the VASP file span no volume.");
    long long atoms = 0;
    if (!get_next_line(line, file.f)) return g.fail("The VASP file ends after its lattice vectors.");
    // VASP 5 puts a line of species names before the counts.
    if (!vasp_counts(line, atoms)) {
        if (!get_next_line(line, file.f) || !vasp_counts(line, atoms))
            return g.fail("The VASP file has no line of atom counts.");
    }
    if (!get_next_line(line, file.f)) return g.fail("The VASP file ends after its atom counts.");
    if (line[0] == 'S' || line[0] == 's')
        if (!get_next_line(line, file.f)) return g.fail("The VASP file ends after its atom counts.");
    for (long long a = 0; a < atoms; ++a)
        if (!get_next_line(line, file.f)) return g.fail("The VASP file ends inside its %lld atom positions.", atoms);
    long long n[3];
    {
        NumberStream in(file.f);
        for (long long &x : n)
            if (!in.next(x) || x < 1 || x > 2147483647LL)
                return g.fail("The VASP file has no usable grid divisions after the atoms.");
    }
    if (read_stored_grid(g, file.f, n, true, true) < 0) return -1;
    float *v = g.data();
    for (std::size_t i = 0; i < g.size(); ++i) v[i] = static_cast<float>(v[i] / volume);
    if (frame_of_axes(g, vec, "lattice vectors of the VASP file") < 0) return -1;
    level_then_clamp(g, take_range(g, n));
    for (int a = 0; a < 3; ++a) g.npix[a] = static_cast<int>(n[a]);
    return 1;
}

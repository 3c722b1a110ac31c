// XSF data grids and WIEN2k density and energy-band grids: full-cell grids
// that store the points of the closed cell.
#include <cmath>
#include <cstring>

#include "text_grid_reading.h"

// The header is read in two ways from one FILE: whole lines up to the one that opens the grid,
// then free-form numbers in the order counts, origin, vectors, values. That order is the file's,
// so no step can move.
int readXSFfile(const char *path, DensityGrid &g)
{
    std::printf("\nReading 3D data from file %s\n\n", path);
    TextFile file(path);
    if (!file.f) return g.fail("The file could not be opened.");
    std::snprintf(g.title, sizeof g.title, "ABINIT XSF file");
    char line[256];
    // The first block of 3-D grids; 2-D blocks are passed over.
    for (;;) {
        if (!next_line(file.f, line, sizeof line)) return g.fail("The XSF file holds no 3-D data grid.");
        if (std::strstr(line, "BEGIN_BLOCK_DATAGRID_3D") || std::strstr(line, "BEGIN_BLOCK_DATAGRID3D")) break;
    }
    // The block's comment line, then the line that opens its first grid.
    if (!next_line(file.f, line, sizeof line) || !next_line(file.f, line, sizeof line) ||
        !std::strstr(line, "DATAGRID"))
        return g.fail("The 3-D grid block of the XSF file does not open a grid.");
    // Made only after the last line read, because the stream and next_line draw on the same file.
    NumberStream in(file.f);
    long long n[3];
    for (long long &x : n)
        if (!in.next(x) || x < 1 || x > 2147483647LL)
            return g.fail("The point counts of the XSF grid cannot be read or are not positive.");
    // The origin stands between the counts and the vectors, so it is read to get past it; the grid
    // does not receive it.
    double origin[3], v[3][3];
    for (double &o : origin)
        if (!in.next(o)) return g.fail("The origin of the XSF grid cannot be read.");
    for (auto &vec : v)
        for (double &x : vec)
            if (!in.next(x)) return g.fail("The spanning vectors of the XSF grid cannot be read.");
    // read_stored_grid starts from the file's own position, so this comes after the last header
    // number and before the values.
    in.give_back();
    if (read_stored_grid(g, file.f, n, true) < 0) return -1;
    // Needs the points in place, since a left-handed frame turns them round. The value range does
    // not depend on their order.
    if (frame_of_axes(g, v, "spanning vectors of the XSF grid") < 0) return -1;
    level_then_clamp(g, take_range(g, n));
    // The stored points include both ends of the cell: 5 points along an axis make 4 divisions.
    for (int a = 0; a < 3; ++a) g.npix[a] = g.dim[a] - 1;
    return 1;
}

int readVIENfile(const char *path, DensityGrid &g)
{
    std::printf("\nReading 3D data from file %s\n\n", path);
    TextFile file(path);
    if (!file.f) return g.fail("The file could not be opened.");
    std::snprintf(g.title, sizeof g.title, "WIEN2K file");
    NumberStream in(file.f);
    char word[256];
    if (!in.word(word, sizeof word)) return g.fail("The WIEN2k file is empty.");
    // Any first word containing "free" in lower case gives mode 1, all others mode 0.
    const int mode = std::strstr(word, "free") ? 1 : 0;
    std::printf("Mode = %i\n", mode);
    // Read only to reach the angles; the cell lengths come from the bohr values further on.
    float first[3];
    for (float &x : first)
        if (!in.next(x)) return g.fail("The lengths of the WIEN2k file cannot be read.");
    for (int a = 3; a < 6; ++a)
        if (!in.next(g.cell[a])) return g.fail("The angles of the WIEN2k file cannot be read.");
    long long n[3];
    for (long long &x : n)
        if (!in.next(x) || x < 1 || x > 2147483647LL)
            return g.fail("The point counts of the WIEN2k file cannot be read or are not positive.");
    double len[3];
    for (double &x : len)
        if (!in.next(x)) return g.fail("The lengths (bohr) of the WIEN2k file cannot be read.");
    in.give_back();
    // Here the last index runs fastest, unlike in the XSF grid.
    if (read_stored_grid(g, file.f, n, false) < 0) return -1;
    level_then_clamp(g, take_range(g, n));
    for (int a = 0; a < 3; ++a) {
        // Bohr to angstrom: 10 becomes 5.2917701.
        g.cell[a] = static_cast<float>(len[a] * BOHR);
        // Mode 1 replaces the angles read from the file with right angles.
        if (mode == 1) g.cell[a + 3] = 90;
        g.npix[a] = g.dim[a] - 1;
    }
    return 1;
}

// The DELTO density file: the binary 3-D data file of the Patterson program,
// little-endian without record markers. The header behind the point records
// is read first (its place follows from the point count), then the records
// are read in blocks and expanded by symmetry over the cell.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "density_grid.h"
#include "symmetry_expansion.h"

namespace {
// Joins the bytes by their place, so the result does not depend on the byte order of the machine:
// 1, 2, 0, 0 gives 513. Each byte is widened to unsigned first, because a high byte shifted as an
// int could run into the sign bit.
std::int32_t le_int(const unsigned char *p)
{
    std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    std::int32_t v;
    std::memcpy(&v, &u, 4);
    return v;
}

float le_float(const unsigned char *p)
{
    // The bits are copied, not converted: a cast from the integer would give a different number.
    std::int32_t i = le_int(p);
    float f;
    std::memcpy(&f, &i, 4);
    return f;
}

// Closes the file on every way out of the reader, including its many early failures.
struct File {
    FILE *f;
    ~File()
    {
        if (f) std::fclose(f);
    }
};

// A short read counts as a failure, so on true all n bytes of buf are filled.
bool read_at(FILE *f, long long offset, unsigned char *buf, std::size_t n)
{
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(buf, 1, n, f) == n;
}

const char RULE[] = "=====================================";
}  // namespace

int readDELTOfile(const char *path, DensityGrid &g)
{
    std::printf("\nReading 3D data from file %s\n\n", path);
    File file{std::fopen(path, "rb")};
    if (!file.f) return g.fail("The file could not be opened.");
    struct stat st;
    if (fstat(fileno(file.f), &st) != 0) return g.fail("The size of the file is not known.");
    const long long size = st.st_size;

    unsigned char head[88];
    // The first 88 bytes are an 80-byte title field, the kind at byte 80 and the record count at
    // byte 84.
    if (!read_at(file.f, 0, head, sizeof head))
        return g.fail("The file is too short for a 3-D data file (%lld bytes).", size);
    // Stops at 79 at the latest, so the closing zero has a place within 80 characters even when
    // the field has none.
    std::size_t t = 0;
    while (t < 79 && head[t] != 0) ++t;
    std::memcpy(g.title, head, t);
    // The Patterson program pads its title with blanks.
    while (t > 0 && g.title[t - 1] == ' ') --t;
    g.title[t] = '\0';

    const int kind = le_int(head + 80);
    if (kind != 0 && kind != 1) {
        std::printf("%s\nWrong type of the MEM data set file.\n%s\n", RULE, RULE);
        return g.fail("Wrong type of the MEM data set file (kind %d; 0 or 1 expected).", kind);
    }
    const long long nasym = le_int(head + 84);
    if (nasym < 0) return g.fail("The number of point records is negative (%lld).", nasym);
    // A record is three integer indices and one float, 16 bytes; kind 1 adds a second float.
    const long long rec = kind == 0 ? 16 : 20;
    // 1000 records of kind 0 put the cell at byte 88 + 16000 = 16088. The sum is done in 64 bits,
    // as a large count would overflow an int.
    const long long tail = 88 + rec * nasym;

    // Cell, divisions and the three symmetry counts.
    unsigned char mid[48];
    if (tail + 48 > size || !read_at(file.f, tail, mid, sizeof mid))
        return g.fail("The file ends before the cell that follows its %lld point records "
                      "(%lld bytes, at least %lld needed).",
                      nasym, size, tail + 48);
    for (int c = 0; c < 6; ++c) g.cell[c] = le_float(mid + 4 * c);
    for (int a = 0; a < 3; ++a) g.npix[a] = le_int(mid + 24 + 4 * a);
    g.asymmetric = true;
    g.nasym = static_cast<int>(nasym);
    g.nsym = le_int(mid + 36);
    g.ncen = le_int(mid + 40);
    g.nsub = le_int(mid + 44);

    // Counts first (the operations are read only when they fit), then the
    // operations themselves.
    const long long nsub_stored = g.nsub > 0 ? g.nsub : 0;
    if (check_symmetry_header(g) < 0) return -1;
    // An operation is twelve integers, 48 bytes, and an isub entry three, 12 bytes: 4 operations
    // and 1 entry need 204 bytes after the counts.
    const long long need = tail + 48 + 48LL * g.nsym + 12 * nsub_stored;
    if (need > size)
        return g.fail("The file ends inside its symmetry operations (%lld bytes, %lld needed).", size,
                      need);
    std::vector<unsigned char> sym(static_cast<std::size_t>(need - tail - 48));
    if (!sym.empty() && !read_at(file.f, tail + 48, sym.data(), sym.size()))
        return g.fail("The symmetry operations could not be read.");
    for (int m = 0; m < g.nsym; ++m) {
        // Row 0, column 1 is integer 3 of the operation and goes to spos[m][4]. The last three
        // integers, from byte 36, go to the first three places.
        const unsigned char *w = sym.data() + 48 * m;
        // The file holds the rotation by columns; the grid keeps it by rows.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) g.spos[m][3 + 3 * r + c] = le_int(w + 4 * (3 * c + r));
        for (int a = 0; a < 3; ++a) g.spos[m][a] = le_int(w + 36 + 4 * a);
    }
    for (long long v = 0; v < nsub_stored; ++v)
        for (int c = 0; c < 3; ++c) g.isub[c][v] = le_int(sym.data() + 48 * g.nsym + 12 * v + 4 * c);
    // Checked a second time because the first call came before the operations were filled in.
    if (check_symmetry_header(g) < 0) return -1;
    for (int c = 0; c < 6; ++c)
        if (!std::isfinite(g.cell[c]) || g.cell[c] <= 0)
            return g.fail("The cell of the file is not usable (%g %g %g %g %g %g).", g.cell[0], g.cell[1],
                          g.cell[2], g.cell[3], g.cell[4], g.cell[5]);

    if (!allocate_expanded_grid(g)) return -1;

    SymmetryExpander expand(g);
    ValueStats stats;
    // Reading 65536 records at a time keeps the buffer at 1 or 1.25 MiB however many points there
    // are. 100000 records come as 65536 and then 34464.
    constexpr long long BLOCK = 1 << 16;
    std::vector<unsigned char> buf(static_cast<std::size_t>(BLOCK * rec));
    // The header reads left the file position behind the records, so it goes back to their start.
    if (fseeko(file.f, 88, SEEK_SET) != 0) return g.fail("The point records could not be read.");
    for (long long done = 0; done < nasym;) {
        const long long n = nasym - done < BLOCK ? nasym - done : BLOCK;
        if (std::fread(buf.data(), static_cast<std::size_t>(rec), static_cast<std::size_t>(n), file.f) !=
            static_cast<std::size_t>(n))
            return g.fail("The point records could not be read.");
        for (long long r = 0; r < n; ++r) {
            const unsigned char *p = buf.data() + r * rec;
            const long long i = le_int(p), j = le_int(p + 4), k = le_int(p + 8);
            float v = le_float(p + 12);
            if (kind == 1) v += le_float(p + 16);
            // Tested after the addition, so a sum of two finite floats that overflows is refused
            // too.
            if (!std::isfinite(v))
                return g.fail("Point record %lld holds a value that is not a number.", done + r + 1);
            // The indices come straight from the file, so they are tested before store uses them.
            if (!expand.inside(i, j, k))
                return g.fail("Point record %lld lies outside the grid: %lld %lld %lld.", done + r + 1, i,
                              j, k);
            // The range is taken from the records as read, each counted once.
            stats.add(v);
            expand.store(i, j, k, v);
        }
        done += n;
    }
    expand.finish();

    g.hmin = static_cast<float>(stats.min);
    g.hmax = static_cast<float>(stats.max);
    ValueStats::sign_class(stats.nonneg, stats.neg, g);
    apply_level_rule(g, stats);
    // Cut only after the level rule has worked with the real minimum; -5000 is then kept as -1000.
    if (g.hmin < -1000) g.hmin = -1000;
    return 1;
}

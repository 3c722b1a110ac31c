// The MEED density file: a text asymmetric unit with its symmetry, in two
// layouts told apart by the number of items on the first point record.
#include <cmath>
#include <cstring>

#include "symmetry_expansion.h"
#include "text_grid_reading.h"

namespace {
// Only the first character decides, so a line with a blank before its '#' is not passed over and
// becomes the title.
bool is_comment(const char *line) { return line[0] == '#' || line[0] == '*'; }

// Counts the places where an item begins, so a run of blanks and commas parts two items once: "1,
// 2,,3" gives 3. An empty line gives 0.
int count_items(const char *line)
{
    int n = 0;
    bool in_item = false;
    for (const char *p = line; *p; ++p) {
        bool sep = *p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r';
        if (!sep && !in_item) ++n;
        in_item = !sep;
    }
    return n;
}

// A fraction of an axis with n divisions as the nearest grid step.
int grid_step(double f, int n) { return static_cast<int>(std::lround(f * n)); }

// Reads the cell, divisions, symmetry counts, operations and centrings that
// follow the point records.
int read_symmetry(DensityGrid &g, NumberStream &in, bool fractional)
{
    for (float &c : g.cell)
        if (!in.next(c)) return g.fail("The cell after the point records cannot be read.");
    int six[6];
    for (int &x : six)
        if (!in.next(x)) return g.fail("The divisions and symmetry counts after the cell cannot be read.");
    for (int a = 0; a < 3; ++a) g.npix[a] = six[a];
    g.nsym = six[3];
    g.ncen = six[4];
    g.nsub = six[5];
    // The number of centring vectors to read is the file's own count; a zero or negative count
    // means that none follow.
    const int nsub_stored = g.nsub > 0 ? g.nsub : 0;
    // The counts are checked before the loops below use them to index spos and isub.
    if (check_symmetry_header(g) < 0) return -1;
    for (int m = 0; m < g.nsym; ++m) {
        int w[12];
        if (fractional) {
            // The nine rotation elements come first in the file but are stored behind the
            // translation, at places 3 to 11 of the operation.
            for (int r = 0; r < 9; ++r)
                if (!in.next(w[r])) return g.fail("Symmetry operation %d cannot be read.", m + 1);
            for (int r = 0; r < 9; ++r) g.spos[m][3 + r] = w[r];
            for (int a = 0; a < 3; ++a) {
                double f;
                if (!in.next(f) || std::fabs(f) > 1e6) return g.fail("Symmetry operation %d cannot be read.", m + 1);
                // The translation turns from a fraction into grid steps: 0.5 on an axis of 64
                // divisions becomes 32.
                g.spos[m][a] = grid_step(f, g.npix[a]);
            }
        } else {
            // In this layout the twelve numbers are integers and the translation is already in
            // grid steps: w[1] goes to spos[m][6], w[9] to spos[m][0].
            for (int &x : w)
                if (!in.next(x)) return g.fail("Symmetry operation %d cannot be read.", m + 1);
            // By columns, as in the binary file.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) g.spos[m][3 + 3 * r + c] = w[3 * c + r];
            for (int a = 0; a < 3; ++a) g.spos[m][a] = w[9 + a];
        }
    }
    for (int v = 0; v < nsub_stored; ++v)
        for (int c = 0; c < 3; ++c) {
            if (fractional) {
                double f;
                if (!in.next(f) || std::fabs(f) > 1e6) return g.fail("Centring vector %d cannot be read.", v + 1);
                g.isub[c][v] = grid_step(f, g.npix[c]);
            } else if (!in.next(g.isub[c][v])) {
                return g.fail("Centring vector %d cannot be read.", v + 1);
            }
        }
    // Rotation elements are checked now that they are read.
    return check_symmetry_header(g);
}
}  // namespace

// Goes over the point records twice, because the cell and the divisions that size the grid stand
// behind them. The first pass skips the points and reads the symmetry, then the grid is allocated,
// and the second pass stores the points. Returns 1 on success.
int readMEEDfile(const char *path, DensityGrid &g)
{
    TextFile file(path);
    if (!file.f) return g.fail("The file could not be opened.");
    char line[256];
    // Comment lines, then the title and the point count.
    for (;;) {
        if (!next_line(file.f, line, sizeof line)) return g.fail("The MEED file holds no title.");
        if (!is_comment(line)) break;
    }
    take_title(g, line);
    long long nasym;
    // The count is read as a long long so that one beyond int is refused here instead of being cut
    // by the cast to g.nasym below. Zero is accepted.
    if (!next_line(file.f, line, sizeof line) || scan_ints(line, &nasym, 1) < 1 || nasym < 0 ||
        nasym > 2147483647LL)
        return g.fail("The point count of the MEED file cannot be read.");
    std::printf("\nReading 3D data from file %s\n\n", path);
    const long records_at = std::ftell(file.f);
    int items = 0;
    if (nasym > 0) {
        if (!next_line(file.f, line, sizeof line)) return g.fail("The MEED file ends before its point records.");
        items = count_items(line);
    } else {
        // Without points there is no record to count; 4 stands in for it and selects the
        // fractional form of the symmetry.
        items = 4;
    }
    if (items != 4 && items != 5 && items != 6 && items != 8)
        return g.fail("The first point record of the MEED file has %d items; 4, 5, 6 or 8 are known.", items);
    // Eight items are taken as two records of four numbers, three indices and one value each. In
    // the other layouts the items after the three indices are all values: one, two or three.
    const int per_record = items == 8 ? 4 : items;
    const bool fractional = items == 4 || items == 6;
    std::fseek(file.f, records_at, SEEK_SET);
    if (check_room(g, file.f, nasym, 1, 1, per_record) < 0) return -1;

    g.asymmetric = true;
    g.nasym = static_cast<int>(nasym);
    {
        NumberStream in(file.f, true);
        if (!in.skip(static_cast<std::size_t>(nasym * per_record)))
            return g.fail("The MEED file ends inside its %lld point records.", nasym);
        if (read_symmetry(g, in, fractional) < 0) return -1;
    }
    // Written as a negation so that a cell value that is not a number is refused too.
    for (int c = 0; c < 3; ++c)
        if (!(g.cell[c] > 0)) return g.fail("The cell of the MEED file is not usable.");
    if (!allocate_expanded_grid(g)) return -1;

    std::fseek(file.f, records_at, SEEK_SET);
    SymmetryExpander expand(g);
    ValueStats stats;
    NumberStream in(file.f, true);
    for (long long r = 0; r < nasym; ++r) {
        long long idx[3];
        float val[3] = {0, 0, 0};
        for (long long &x : idx)
            if (!in.next(x)) return g.fail("Point record %lld of the MEED file cannot be read.", r + 1);
        for (int e = 0; e < per_record - 3; ++e)
            if (!in.next(val[e])) return g.fail("Point record %lld of the MEED file cannot be read.", r + 1);
        // One number is kept for each point: the first value, or the sum of both with five items
        // (1.5 and -0.5 store 1.0), or the absolute value with eight.
        float v = val[0];
        if (items == 5) v = val[0] + val[1];
        if (items == 8) v = std::fabs(v);
        if (!std::isfinite(v)) return g.fail("Point record %lld holds a value that is not a number.", r + 1);
        // The indices come straight from the file, so they are tested before store receives them.
        if (!expand.inside(idx[0], idx[1], idx[2]))
            return g.fail("Point record %lld lies outside the grid: %lld %lld %lld.", r + 1, idx[0], idx[1], idx[2]);
        stats.add(v);
        expand.store(idx[0], idx[1], idx[2], v);
    }
    expand.finish();

    g.hmin = static_cast<float>(stats.min);
    g.hmax = static_cast<float>(stats.max);
    if (items == 8) {
        g.iso_pm_parm = 1;
        g.delc_id = 0;
    } else {
        ValueStats::sign_class(stats.nonneg, stats.neg, g);
    }
    apply_level_rule(g, stats);
    // Done after the level rule, which therefore still gets the minimum as it was read.
    if (std::fabs(g.hmin) < 1.1920929e-07f) g.hmin = 1e-6f;
    return 1;
}

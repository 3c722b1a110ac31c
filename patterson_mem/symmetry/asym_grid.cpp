// The pixel grid of the asymmetric unit under the Patterson group.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>

#include "pero.h"
#include "text_lines.h"

namespace {

// Finds one pixel for each set of symmetry-equivalent grid points and prepares the density arrays
// over them. mkasymu drives it: it checks the grid, derives the volume and density scale, runs
// mkasym(0) to count the pixels, sizes the arrays and runs mkasym(1) to fill them. It needs symop,
// the grid, NREF and the F(000) of precalc, and because it squares F000 in place it must run only
// once after each precalc.
int positive_mod(long long v, int n)
{
    // The remainder in C++ takes the sign of the dividend: -3 % 8 is -3, which becomes pixel 5. n
    // must be positive.
    long long r = v % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

std::string axis_name(int i) { return std::string(1, "abc"[i]); }

}  // namespace

std::string grid_misfit()
{
    const int n[3] = {coord.NX, coord.NY, coord.NZ};
    // Has to come first, since the tests below divide by these numbers.
    if (n[0] <= 0 || n[1] <= 0 || n[2] <= 0)
        return "every number of pixels must be positive";
    if (static_cast<long long>(n[0]) * n[1] * n[2] > std::numeric_limits<int>::max())
        return "the grid has more than 2147483647 pixels";
    for (int k = 0; k < symop.NSYM; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j && symop.IROT[k][i][j] != 0 && n[j] % n[i] != 0)
                    return "the symmetry maps axis " + axis_name(j) + " onto axis " + axis_name(i) +
                           ", so their numbers of pixels must be equal";
    // A centring translation of order d lands on grid points only when it
    // returns to the origin after d steps.
    const int order = symop.NSUB == 3 ? 3 : 2;
    for (int m = 1; m < symop.NSUB; ++m)
        for (int i = 0; i < 3; ++i)
            if (static_cast<long long>(symop.ICEN[m][i]) * order % n[i] != 0)
                return "the lattice centring needs a number of pixels along " + axis_name(i) + " divisible by " +
                       std::to_string(order);
    return std::string();
}

// Scans the grid with x fastest and takes the first pixel met in each orbit as its representative.
// Mode 0 only counts them in NASYM; mode 1 also writes iasym and rdm, which must have been sized
// from that count. Both modes have to scan in the same order.
void mkasym(int mode)
{
    const int nx = coord.NX, ny = coord.NY, nz = coord.NZ;
    const size_t total = static_cast<size_t>(nx) * ny * nz;
    std::vector<char> IDE;
    std::vector<uint16_t> IDE1;
    try {
        IDE.assign(total, 0);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (IDE).");
    }
    try {
        IDE1.assign(total, 0);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (IDE1).");
    }
    coord.NASYM = 0;
    const int signs = symop.NCEN + 1;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const size_t self = static_cast<size_t>(x) + static_cast<size_t>(nx) * (y + static_cast<size_t>(ny) * z);
                // A marked pixel is the image of an earlier representative and is already
                // accounted for.
                if (IDE[self] != 0)
                    continue;
                for (int p = 0; p < signs; ++p)
                    for (int L = 0; L < symop.NSUB; ++L)
                        for (int s = 0; s < symop.NSYM; ++s) {
                            // The translations in ITRN play no part: a Patterson function keeps
                            // only the rotations and the lattice centring.
                            const auto& R = symop.IROT[s];
                            long long v[3];
                            for (int i = 0; i < 3; ++i) {
                                v[i] = static_cast<long long>(R[i][0]) * x + static_cast<long long>(R[i][1]) * y +
                                       static_cast<long long>(R[i][2]) * z;
                                // The inversion applies to the rotated point, before the centring
                                // shift is added.
                                if (p == 1)
                                    v[i] = -v[i];
                            }
                            const int xx = positive_mod(v[0] + symop.ICEN[L][0], nx);
                            const int yy = positive_mod(v[1] + symop.ICEN[L][1], ny);
                            const int zz = positive_mod(v[2] + symop.ICEN[L][2], nz);
                            const size_t image = static_cast<size_t>(xx) + static_cast<size_t>(nx) * (yy + static_cast<size_t>(ny) * zz);
                            if (image != self)
                                IDE[image] = '*';
                            // Counts the operations that land on each pixel. With at most 2 x 4 x
                            // 48 = 384 of them, 16 bits are enough.
                            ++IDE1[image];
                        }
                if (mode == 1) {
                    const size_t k = static_cast<size_t>(coord.NASYM);
                    // The iteration starts from a flat map, every pixel at the mean density.
                    param::rdm[2 * k] = const_.RHO0;
                    param::iasym[3 * k] = x;
                    param::iasym[3 * k + 1] = y;
                    param::iasym[3 * k + 2] = z;
                }
                ++coord.NASYM;
            }
    const_.NGEN = static_cast<float>(symop.NSUB * symop.NSYM * (symop.NCEN + 1));
    if (mode == 1)
        for (size_t k = 0; k < static_cast<size_t>(coord.NASYM); ++k) {
            const int* g = &param::iasym[3 * k];
            // The count at a representative is the number of operations that leave it in place.
            // With 8 operations the origin gets 8 and a general pixel 1, so NGEN over this value
            // is the number of equivalent pixels, 1 and 8.
            param::rdm[2 * k + 1] = IDE1[static_cast<size_t>(g[0]) + static_cast<size_t>(nx) * (g[1] + static_cast<size_t>(ny) * g[2])];
        }
}

namespace {

// A memory size in the largest binary unit it reaches (bytes, kB, MB, GB;
// the unit of PERO_TABLE_MB is the MB), so that its number shows it.
std::string memory_size(double bytes)
{
    const char* const units[] = {"kB", "MB", "GB"};
    if (bytes < 1024)
        return std::to_string(static_cast<long long>(bytes)) + " bytes";
    double value = bytes / 1024;
    size_t u = 0;
    // Stops at the last unit: 1536 bytes give 1.50 kB, while 5120 GB stay in GB.
    while (u + 1 < std::size(units) && value >= 1024) {
        value /= 1024;
        ++u;
    }
    return trim(fmt_f(value, 16, 2)) + " " + units[u];
}

}  // namespace

void mkasymu()
{
    const std::string misfit = grid_misfit();
    if (!misfit.empty())
        proend("The grid " + std::to_string(coord.NX) + " x " + std::to_string(coord.NY) + " x " +
               std::to_string(coord.NZ) + " does not fit the Patterson group: " + misfit);
    const float rad = 0.017453292f;
    const float ca = std::cos(const_.CELL[3] * rad), cb = std::cos(const_.CELL[4] * rad),
                cg = std::cos(const_.CELL[5] * rad);
    const double root = 1.0 - double(ca) * ca - double(cb) * cb - double(cg) * cg + 2.0 * ca * cb * cg;
    const double v = double(const_.CELL[0]) * const_.CELL[1] * const_.CELL[2] * std::sqrt(root);
    // Impossible angles make root negative and the square root a NaN, which fails every
    // comparison; hence the negated test. Three angles of 150 degrees give a root of about -2.55.
    if (!(v > 0) || !std::isfinite(v))
        proend("The lattice parameters give no cell volume");
    const_.VOL = static_cast<float>(v);
    // The Patterson density integrates to F(000) squared over the cell. For F(000) = 10, a volume
    // of 200 and 1000 pixels, RHO0 is 0.5, DV is 0.2 and RHOSUM is 500, the sum of the density
    // over all pixels.
    const double f000 = double(const_.F000) * const_.F000;
    const_.F000 = static_cast<float>(f000);
    const_.RHO0 = static_cast<float>(f000 / v);
    const long long n = static_cast<long long>(coord.NX) * coord.NY * coord.NZ;
    const double dv = v / static_cast<double>(n);
    const_.DV = static_cast<float>(dv);
    const_.RHOSUM = static_cast<float>(f000 / dv);
    mkasym(0);
    const size_t p = static_cast<size_t>(coord.NASYM);
    try {
        param::iasym.assign(3 * p, 0);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (IASYM).");
    }
    try {
        param::rdm.assign(2 * p, 0.0f);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (RDM).");
    }
    const size_t entries = static_cast<size_t>(coord.NREF) * p;
    const double bytes = static_cast<double>(entries) * 4;
    param::rmic.clear();
    // The budget is divided by the 4 bytes of a float, so the test does not multiply a large entry
    // count. In this branch rmic stays empty, with size 0.
    if (entries > table_budget_bytes() / 4) {
        // Too large to hold: every pass computes the columns it reads.
        both(" The table W_jk would take " + memory_size(bytes) + ", more than the " +
             memory_size(static_cast<double>(table_budget_bytes())) +
             " it may use: its columns are computed in every pass.\n");
    } else {
        try {
            param::rmic.allocate(entries);
        } catch (const std::bad_alloc&) {
            proend("The allocation is not successful (RMIC). The table W_jk of " + std::to_string(coord.NREF) +
                   " reflections by " + std::to_string(p) + " pixels needs " + memory_size(bytes) + ".");
        }
    }
    // Comes last because it writes RHO0 into the arrays sized above.
    mkasym(1);
}

// Symmetry expansion of asymmetric-unit grids.
#include "symmetry_expansion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

// Spreads the stored points of an asymmetric unit over the whole periodic cell. The header check
// comes first, since its limits on counts and rotation elements are what the later steps build on;
// then the grid is allocated, and the expander works out each symmetry image once. Points are
// stored through those images, and finish has to come last, to replace the remaining NaN marks and
// close the periodic layers.
int check_symmetry_header(DensityGrid &g)
{
    for (int a = 0; a < 3; ++a)
        if (g.npix[a] < 1)
            return g.fail("the grid divisions %d x %d x %d are not all positive", g.npix[0], g.npix[1],
                          g.npix[2]);
    if (g.nsym < 1) return g.fail("the file holds %d symmetry operations; at least one is needed", g.nsym);
    if (g.nsym > MAX_SYM_OPS)
        return g.fail("the file holds %d symmetry operations; at most %d fit", g.nsym, MAX_SYM_OPS);
    if (g.ncen != 0 && g.ncen != 1)
        return g.fail("the inversion flag is %d; it must be 0 or 1", g.ncen);
    if (g.nsub > MAX_CENTRINGS)
        return g.fail("the file holds %d centring vectors; at most %d fit", g.nsub, MAX_CENTRINGS);
    for (int m = 0; m < g.nsym; ++m)
        for (int e = 3; e < 12; ++e)
            if (g.spos[m][e] < -1 || g.spos[m][e] > 1)
                return g.fail("symmetry operation %d has the rotation element %d; only -1, 0 and 1 "
                              "occur",
                              m + 1, g.spos[m][e]);
    if (g.nsub < 1) {
        // No centring record: the lattice is primitive.
        g.nsub = 1;
        for (int c = 0; c < 3; ++c) g.isub[c][0] = 0;
    }
    return 1;
}

bool allocate_expanded_grid(DensityGrid &g)
{
    const long long n0 = g.npix[0] + 1LL, n1 = g.npix[1] + 1LL, n2 = g.npix[2] + 1LL;
    if (!g.fits(n0, n1, n2)) return false;
    // Both counts fit in 64 bits: the grid is bounded by fits, the images by
    // 48 operations, the inversion and 4 centrings.
    const long long points = static_cast<long long>(g.npix[0]) * g.npix[1] * g.npix[2];
    const long long images = static_cast<long long>(g.nsym) * (g.ncen + 1) * g.nsub;
    const long long reached = static_cast<long long>(g.nasym) * images;
    // This is an upper bound, since images can coincide; finish counts what stays unreached. For
    // example, 100 points with 4 operations, the inversion and 2 centrings reach at most 1600
    // points, so a 12 x 12 x 12 grid of 1728 is refused.
    if (reached < points) {
        g.fail("The %d stored points with %lld symmetry images each reach at most %lld of the %lld points "
               "of the %d x %d x %d grid.",
               g.nasym, images, reached, points, g.npix[0], g.npix[1], g.npix[2]);
        return false;
    }
    return g.allocate(n0, n1, n2);
}

SymmetryExpander::SymmetryExpander(DensityGrid &g) : g_(g)
{
    for (int a = 0; a < 3; ++a) n_[a] = g.npix[a];
    stride1_ = static_cast<std::size_t>(g.dim[0]);
    stride2_ = static_cast<std::size_t>(g.dim[0]) * g.dim[1];
    values_ = g.data();
    std::fill(values_, values_ + g.size(), std::numeric_limits<float>::quiet_NaN());
    for (int s = 0; s <= g.ncen; ++s) {
        const long long sign = s ? -1 : 1;
        for (int c = 0; c < g.nsub; ++c) {
            for (int m = 0; m < g.nsym; ++m) {
                Image im;
                for (int e = 0; e < 9; ++e) im.r[e] = sign * g.spos[m][3 + e];
                for (int a = 0; a < 3; ++a) {
                    // The inversion negates the operation's translation but not the centring. The
                    // remainder can be negative in C++: -12 with 48 divisions stays -12 and is
                    // raised to 36, so that wrap in store needs few steps.
                    long long t = (sign * g.spos[m][a] + g.isub[a][c]) % n_[a];
                    im.t[a] = t < 0 ? t + n_[a] : t;
                }
                images_.push_back(im);
            }
        }
    }
}

std::size_t SymmetryExpander::finish()
{
    std::size_t missing = 0;
    for (std::size_t i = 0, n = g_.size(); i < n; ++i)
        if (std::isnan(values_[i])) {
            // Zeros go in before the layers are closed, so no NaN is copied into them.
            values_[i] = 0;
            // The closing layers are copies; count the points of one period.
            const std::size_t a = i % stride1_, b = (i / stride1_) % static_cast<std::size_t>(g_.dim[1]),
                              c = i / stride2_;
            if (a < static_cast<std::size_t>(n_[0]) && b < static_cast<std::size_t>(n_[1]) &&
                c < static_cast<std::size_t>(n_[2]))
                ++missing;
        }
    if (missing)
        std::printf("Note: %zu grid points are reached by no symmetry image of the stored points; "
                    "they are set to 0\n",
                    missing);
    close_periodic_layers(g_);
    return missing;
}

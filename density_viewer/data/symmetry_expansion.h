// Expansion of asymmetric-unit grid points over the whole periodic cell, for
// the DELTO and MEED density files.
#pragma once

#include <cstdint>
#include <vector>

#include "density_grid.h"

// Checks the symmetry fields of a grid being read (npix, nsym, ncen, nsub,
// spos, isub): 1 when they are usable, else -1 with the error set. A
// centring count of 0 or less means the one vector (0, 0, 0).
int check_symmetry_header(DensityGrid &g);

// Allocates the grid of a file that stores points of one asymmetric unit
// (npix + 1 points per axis), once its symmetry fields have passed
// check_symmetry_header and g.nasym holds the count of stored points. The
// images of the stored points cover every grid point of a well-formed file;
// a file whose stored points, with all their images, are fewer than the
// points of one period cannot, and is refused before anything is allocated.
// False, with the error set, when the grid is refused or memory is short.
bool allocate_expanded_grid(DensityGrid &g);

class SymmetryExpander {
public:
    // The grid is allocated with npix + 1 points per axis and its symmetry
    // fields have passed check_symmetry_header. Stored values must be
    // finite (NaN marks the points not reached).
    explicit SymmetryExpander(DensityGrid &g);

    // Stores v at every image of grid point (i, j, k): for the identity sign
    // and, with the inversion, the negated sign; for every centring vector;
    // for every operation, in that nesting. Later stores win.
    void store(long long i, long long j, long long k, float v)
    {
        for (const Image &m : images_) {
            // Rotation elements are -1, 0 or 1 and the point lies in the
            // period, so each image component lies within a few periods of
            // 0 (the translation is reduced beforehand): a couple of
            // additions reduce it, no division is needed.
            const long long q0 = wrap(m.r[0] * i + m.r[1] * j + m.r[2] * k + m.t[0], n_[0]);
            const long long q1 = wrap(m.r[3] * i + m.r[4] * j + m.r[5] * k + m.t[1], n_[1]);
            const long long q2 = wrap(m.r[6] * i + m.r[7] * j + m.r[8] * k + m.t[2], n_[2]);
            values_[static_cast<std::size_t>(q0) + stride1_ * static_cast<std::size_t>(q1) +
                    stride2_ * static_cast<std::size_t>(q2)] = v;
        }
    }

    // True when (i, j, k) is a point of one period (0 <= i < NX ...).
    bool inside(long long i, long long j, long long k) const
    {
        return i >= 0 && i < n_[0] && j >= 0 && j < n_[1] && k >= 0 && k < n_[2];
    }

    // Builds the closing layers; prints a console note when some grid points
    // were reached by no image (they keep the value 0). Returns that count.
    std::size_t finish();

private:
    static long long wrap(long long q, long long n)
    {
        while (q < 0) q += n;
        while (q >= n) q -= n;
        return q;
    }
    struct Image {
        long long r[9];  // by rows, sign of the inversion pass folded in
        long long t[3];  // translation, sign folded in, plus the centring
    };
    DensityGrid &g_;
    std::vector<Image> images_;
    long long n_[3];
    std::size_t stride1_, stride2_;
    float *values_;  // NaN marks a point no image has reached yet
};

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

class SymmetryExpander {
public:
    // The grid is allocated with npix + 1 points per axis and its symmetry
    // fields have passed check_symmetry_header.
    explicit SymmetryExpander(DensityGrid &g);

    // Stores v at every image of grid point (i, j, k): for the identity sign
    // and, with the inversion, the negated sign; for every centring vector;
    // for every operation, in that nesting. Later stores win.
    void store(long long i, long long j, long long k, float v)
    {
        for (const Image &m : images_) {
            long long q0 = m.r[0] * i + m.r[1] * j + m.r[2] * k + m.t[0];
            long long q1 = m.r[3] * i + m.r[4] * j + m.r[5] * k + m.t[1];
            long long q2 = m.r[6] * i + m.r[7] * j + m.r[8] * k + m.t[2];
            q0 %= n_[0];
            if (q0 < 0) q0 += n_[0];
            q1 %= n_[1];
            if (q1 < 0) q1 += n_[1];
            q2 %= n_[2];
            if (q2 < 0) q2 += n_[2];
            std::size_t at = static_cast<std::size_t>(q0) + stride1_ * static_cast<std::size_t>(q1) +
                             stride2_ * static_cast<std::size_t>(q2);
            values_[at] = v;
            reached_[static_cast<std::size_t>(q0) +
                     static_cast<std::size_t>(n_[0]) * (static_cast<std::size_t>(q1) +
                                                        static_cast<std::size_t>(n_[1]) * q2)] = 1;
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
    struct Image {
        long long r[9];  // by rows, sign of the inversion pass folded in
        long long t[3];  // translation, sign folded in, plus the centring
    };
    DensityGrid &g_;
    std::vector<Image> images_;
    long long n_[3];
    std::size_t stride1_, stride2_;
    float *values_;
    std::vector<std::uint8_t> reached_;
};

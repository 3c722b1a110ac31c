// Calculated intensities, the constraint C and the weighted R factor.
#include <cmath>
#include <vector>

#include "pero.h"
#include "pixel_blocks.h"

// Rebuilds f2c from the density with a full pass over the table, then derives the misfits from it.
void calc_con()
{
    const size_t nref = static_cast<size_t>(coord.NREF);
    const size_t nasym = static_cast<size_t>(coord.NASYM);
    PixelBlocks blocks(nasym);
    // One row of nref sums per block: each block adds only to its own row, so the threads need no
    // lock.
    std::vector<double> partial(blocks.count * nref, 0.0);
    for_each_block(blocks, [&](size_t b) {
        double* acc = &partial[b * nref];
        std::vector<float> scratch(table_in_memory() ? 0 : nref);
        for (size_t k = blocks.begin(b); k < blocks.end(b); ++k) {
            const double w = static_cast<double>(const_.DV) * param::rdm[2 * k] / param::rdm[2 * k + 1];
            const float* col = wjk_column(k, scratch.data());
            for (size_t j = 0; j < nref; ++j)
                acc[j] += w * col[j];
        }
    });
    for (size_t j = 0; j < nref; ++j) {
        double sum = 0;
        for (size_t b = 0; b < blocks.count; ++b)
            sum += partial[b * nref + j];
        param::f2c[j] = static_cast<float>(sum);
    }
    calc_con_from_f2c();
}

// Works from f2c alone, so maxent can call it after rescaling without another pass over the table.
// WSUMISO, WSUMGRP and NOBS must be set before.
void calc_con_from_f2c()
{
    double sumiso = 0;
    for (int j = 0; j < coord.NISO; ++j) {
        float& f2c = param::f2c[j];
        // A negative sum would make the square root below NaN; the zero is stored back in f2c as
        // well.
        if (f2c < 0)
            f2c = 0;
        param::er[j] = std::sqrt(param::f2o[j]) - std::sqrt(f2c / regl.SCALE);
        sumiso += static_cast<double>(param::er[j]) * param::er[j] / param::sigf[j];
    }
    const_.SUMISO = static_cast<float>(sumiso);
    double sumgrp = 0;
    if (coord.NGSW <= 0) {
        // Group members follow the isolated reflections, group after group, so i runs on through
        // all groups without being reset.
        size_t i = static_cast<size_t>(coord.NISO);
        for (int g = 0; g < coord.NGROUP; ++g) {
            double a = 0, b = 0;
            for (int m = 0; m < param::ngrp[g]; ++m, ++i) {
                a += param::neqv[i];
                b += param::neqv[i] * (static_cast<double>(param::f2c[i]) / regl.SCALE);
            }
            // Mean over the members weighted by neqv: with neqv 2 and 4, f2c 10 and 1 and SCALE 1,
            // b is 24, a is 6 and g2c is 2.
            param::g2c[g] = static_cast<float>(std::sqrt(std::fmax(b, 0.0) / a));
            const double diff = static_cast<double>(param::g2o[g]) - param::g2c[g];
            sumgrp += diff * diff / param::sigg[g];
        }
    }
    const_.SUMGRP = static_cast<float>(sumgrp);
    const double s = sumiso + sumgrp;
    const_.WRF = static_cast<float>(std::sqrt(s / (static_cast<double>(const_.WSUMISO) + const_.WSUMGRP)));
    const_.CON = static_cast<float>(s / const_.NOBS);
}

// The maximum-entropy iteration.
//
// One pass reads the table W_jk once: for every pixel the update term is the
// dot product of its column with the misfit coefficients, and the same
// column, still in cache, adds the pixel's new density to the calculated
// intensities. The renormalisation is one scalar applied to both afterwards.
#include <cmath>
#include <cstdio>
#include <vector>

#include "pero.h"
#include "pixel_blocks.h"
#include "text_lines.h"

namespace {

// What one block of update_sweep contributes besides its intensities; the blocks are combined
// after the threads have finished.
struct BlockSums {
    double z = 0;
    bool finite = true;
};

// Updates the density in place and leaves the calculated intensities of the
// new, not yet renormalised density in f2c_new; returns Z, or NaN when a
// density came out non-finite.
double update_sweep(const std::vector<double>& coef, std::vector<double>& f2c_new)
{
    const size_t nref = static_cast<size_t>(coord.NREF);
    const size_t nasym = static_cast<size_t>(coord.NASYM);
    // Can be smaller than nref: without groups coef covers the isolated reflections only, while
    // the intensities below are still summed for every reflection.
    const size_t nterm = coef.size();
    PixelBlocks blocks(nasym);
    std::vector<double> partial(blocks.count * nref, 0.0);
    std::vector<BlockSums> sums(blocks.count);
    const double step = static_cast<double>(const_.LAMBDA) / const_.NOBS;
    const double ngen = const_.NGEN, dv = const_.DV;
    for_each_block(blocks, [&](size_t b) {
        double* acc = &partial[b * nref];
        BlockSums& out = sums[b];
        std::vector<float> scratch(table_in_memory() ? 0 : nref);
        for (size_t k = blocks.begin(b); k < blocks.end(b); ++k) {
            const float* col = wjk_column(k, scratch.data());
            double t = 0;
            for (size_t i = 0; i < nterm; ++i)
                t += coef[i] * col[i];
            float& rho = param::rdm[2 * k];
            // The step multiplies the density, so it cannot change its sign, and a zero misfit sum
            // leaves the pixel as it was. A step * t of 0.1 raises the density by about 10.5
            // percent.
            const double updated = rho * std::exp(step * t);
            rho = static_cast<float>(updated);
            // Tested after the conversion to float, since a value that is finite as a double can
            // still overflow there.
            if (!std::isfinite(rho))
                out.finite = false;
            const double per_site = static_cast<double>(rho) / param::rdm[2 * k + 1];
            out.z += per_site * ngen;
            const double w = dv * per_site;
            for (size_t j = 0; j < nref; ++j)
                acc[j] += w * col[j];
        }
    });
    double z = 0;
    bool finite = true;
    for (size_t b = 0; b < blocks.count; ++b) {
        z += sums[b].z;
        finite = finite && sums[b].finite;
    }
    for (size_t j = 0; j < nref; ++j) {
        double sum = 0;
        for (size_t b = 0; b < blocks.count; ++b)
            sum += partial[b * nref + j];
        f2c_new[j] = sum;
    }
    // The NaN passes into the scale in maxent, which takes it as divergence.
    return finite && std::isfinite(z) ? z : NAN;
}

// Prints lambda as it stands at the end, which after an accepted last cycle already includes the
// increase meant for the next one.
void closing_block(int cycles)
{
    const std::string text = "\n " + std::string(28, '*') + " End of MEP analysis " + std::string(27, '*') +
                             "\n\n                C =" + fmt_e(const_.CON, 16, 7) +
                             "\n              wRF =" + fmt_f(const_.WRF, 13, 8) +
                             "\n           lambda =" + fmt_f(const_.LAMBDA, 13, 8) +
                             "\n Number of cycles =" + fmt_i(cycles, 6) + "\n\n";
    std::fputs(text.c_str(), stdout);
    std::fputs(text.c_str(), param::listing);
}

}  // namespace

// Needs er, f2c and CONPREV to belong to the starting density, so calc_con must have run before.
// Here p counts passes, n the cycles reported, and r the rises of C in a row.
void maxent()
{
    const size_t nref = static_cast<size_t>(coord.NREF);
    const size_t nasym = static_cast<size_t>(coord.NASYM);
    for (int i = 0; i < coord.NISO; ++i)
        param::fx[i] = 1.0f / (const_.NGEN * param::sigf[i]);
    // Taken once from the starting lambda, so later halvings do not shrink the increase: 0.001
    // with TADJ 0.05 adds 0.00005 after each accepted cycle.
    const float dlambda = const_.LAMBDA * const_.TADJ;
    int p = 0, n = 0, r = 0;
    // Filled before the first pass, so that a divergence in that pass also has a density to go
    // back to.
    std::vector<float> accepted(nasym);
    for (size_t k = 0; k < nasym; ++k)
        accepted[k] = param::rdm[2 * k];
    // The misfit coefficients of the update, one per reflection row: the
    // isolated reflections, then the group members (zero until the groups
    // enter the update).
    std::vector<double> coef(coord.NGROUP > 0 ? nref : static_cast<size_t>(coord.NISO), 0.0);
    std::vector<double> f2c_new(nref);
    // Passes in which C rose count towards MAXIT too, although they are taken off n.
    while (p < coord.MAXIT) {
        ++p;
        ++n;
        for (int i = 0; i < coord.NISO; ++i)
            coef[i] = static_cast<double>(param::er[i]) * param::fx[i];
        // mep starts grouped data with NGSW at -1: the groups then count in C but not yet in the
        // update. They join it here after the first accepted cycle.
        if (coord.NGSW == 0) {
            size_t i = static_cast<size_t>(coord.NISO);
            for (int g = 0; g < coord.NGROUP; ++g) {
                const size_t start = i;
                double a = 0;
                for (int m = 0; m < param::ngrp[g]; ++m)
                    a += param::neqv[start + m];
                // The misfit of the group as a whole is shared among its members by neqv: with
                // neqv 2 and 4, a is 6 and they take one third and two thirds.
                const double w = (static_cast<double>(param::g2o[g]) - param::g2c[g]) /
                                 (a * const_.NGEN * param::sigg[g]);
                for (int m = 0; m < param::ngrp[g]; ++m, ++i)
                    coef[i] = param::neqv[i] * w;
            }
        }
        const double z = update_sweep(coef, f2c_new);
        // Brings the total density back to RHOSUM. A z of NaN or zero gives a scale that the next
        // test refuses.
        const double scale = const_.RHOSUM / z;
        bool finite = std::isfinite(scale) && scale > 0;
        if (finite) {
            for (size_t k = 0; k < nasym; ++k)
                param::rdm[2 * k] = static_cast<float>(param::rdm[2 * k] * scale);
            // The intensities are linear in the density, so the same scale keeps them in step with
            // rdm.
            for (size_t j = 0; j < nref; ++j)
                param::f2c[j] = static_cast<float>(f2c_new[j] * scale);
            // Also renews er and g2c, from which the next pass forms its coefficients.
            calc_con_from_f2c();
            finite = std::isfinite(const_.CON) && std::isfinite(const_.WRF);
        }
        if (!finite) {
            // Diverged: go back to the last accepted density and say so.
            for (size_t k = 0; k < nasym; ++k)
                param::rdm[2 * k] = accepted[k];
            // f2c, er, C and wRF still belong to the failed pass, so they are computed again from
            // the restored density.
            calc_con();
            param::diverged = true;
            both("\n WARNING: the iteration diverged in pass " + std::to_string(p) +
                 " (C, wRF or the density is not a finite number);\n"
                 " the density of the last accepted cycle is kept.\n");
            n -= 1;
            break;
        }
        const float dc = const_.CON - const_.CONPREV;
        // Converged: the loop ends before the comparison with CONPREV, and the density of this
        // pass is the result.
        if (!(const_.CON > 1.0f) || !(const_.WRF > const_.REXP))
            break;
        // CONPREV stays at the last accepted cycle, so the next pass is still measured against it.
        // Lambda is halved up to nine times in a row, down to 1/512; the tenth rise ends the
        // iteration.
        if (dc > 0) {
            if (++r == 10)
                break;
            const_.LAMBDA *= 0.5f;
            std::fputs(" A new value of lambda has been determined.\n", stdout);
            --n;
        } else {
            std::fputs(("\n Cycle # " + fmt_i(n, 5) + "\n   C = " + fmt_e(const_.CON, 15, 7) + "  Delta_C = " +
                        fmt_e(dc, 15, 7) + "  wRF = " + fmt_f(const_.WRF, 9, 6) + "\n")
                           .c_str(),
                       stdout);
            std::fflush(stdout);
            const_.CONPREV = const_.CON;
            const_.LAMBDA += dlambda;
            if (coord.NGSW < 0)
                coord.NGSW = 0;
            r = 0;
            for (size_t k = 0; k < nasym; ++k)
                accepted[k] = param::rdm[2 * k];
        }
    }
    closing_block(n);
}

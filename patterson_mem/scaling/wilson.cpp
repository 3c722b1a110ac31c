// The Wilson plot: the absolute scale K and the overall B of X-ray data.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pero.h"
#include "text_lines.h"

// Fewer than 100 reflections count as 100, so the result is at least 6: 8 * log10(5.5) is about
// 5.92. For 1000 reflections it is 14.
int wilson_shells(int n)
{
    const double v = 8 * std::log10(0.05 * std::max(n, 100) + 0.5);
    return static_cast<int>(std::lround(v));
}

namespace {

const char* const kRule = " ---------------------------------------------------\n";

// A value in its fixed field, or asterisks when it is not finite.
std::string field_f(double v, int w, int d) { return std::isfinite(v) ? fmt_f(v, w, d) : std::string(w, '*'); }

}  // namespace

// Sums the data in shells of s^2, compares each mean |F|^2 with the scattering expected from the
// cell's atoms, and fits a line to the logarithms. The slope gives B and the intercept K. SCALE
// and BISO are set on every return; WSLOPE, WICEPT and RCORR change only when a line is fitted.
void wilson(const std::string& wil_path)
{
    const int nref = coord.NREF;
    const int nsh = wilson_shells(nref);
    // The range from the largest s^2 of the data, whatever their order.
    double s2max = 0;
    for (int i = 0; i < nref; ++i) {
        const double d = param::par[6 * i + 1];
        s2max = std::max(s2max, 1.0 / (4 * d * d));
    }
    // Inverts s^2 = 1 / (4 d^2), so the largest s^2 gives the smallest d.
    const double dmin = 1 / (2 * std::sqrt(s2max));
    const double delta = s2max / nsh;
    const double tbin = nsh / s2max;
    const std::string range = " Maximum [sin(theta)/lambda]^2 =" + fmt_f(s2max, 8, 4) +
                              "\n Maximum resolution/Angstrom =" + fortran_io::format_e0(dmin, 11, 3) +
                              "\n Number of points in a Wilson plot =" + fmt_i(nsh, 3) + "\n";
    std::fputs(range.c_str(), stdout);
    std::fputs((" Wilson plot:\n" + range).c_str(), param::listing);

    // The extra last element stays zero, so that the final shell can add its successor in the loop
    // below.
    std::vector<double> nwil(nsh + 1, 0.0), s2wil(nsh + 1, 0.0), f2wil(nsh + 1, 0.0);
    for (int i = 0; i < nref; ++i) {
        const double d = param::par[6 * i + 1];
        const double s2 = 1.0 / (4 * d * d);
        // The shell number is 1-based before the clamp. With 6 shells up to 0.6, s^2 = 0.25 gives
        // 3.5, hence shell 3 and index 2. The largest s^2 would give shell 7 and is put in the
        // last one.
        int k = static_cast<int>(1 + tbin * s2);
        k = std::min(std::max(k, 1), nsh) - 1;
        const double m = param::neqv[i];
        nwil[k] += m;
        s2wil[k] += m * s2;
        // Dividing by the epsilon factor and NSUB removes the systematic enhancement of some
        // reflection classes and of the lattice centring before the mean is taken.
        f2wil[k] += m * param::f2o[i] / (static_cast<double>(param::ieps[i]) * symop.NSUB);
    }

    const size_t nspec = static_cast<size_t>(coord.NSPEC);
    param::aa.assign(4 * nspec, 0.0f);
    param::bb.assign(4 * nspec, 0.0f);
    param::ccc.assign(nspec, 0.0f);
    asfdc();

    std::string table = "   N         s^2(1)    s^2(2)       N(ref)      <s^2>         <|F|^2>    ln(<|F^2|>/SIG\n";
    std::vector<double> xs, ys;
    double lower = 0, upper = 2 * delta;
    for (int i = 0; i < nsh; ++i) {
        // Neighbouring shells overlap by half: each row covers two steps of delta. The loop must
        // go upwards, because shell i + 1 has to be still unsummed when it is added here.
        nwil[i] += nwil[i + 1];
        s2wil[i] += s2wil[i + 1];
        f2wil[i] += f2wil[i + 1];
        const double count = nwil[i];
        // Keeps an empty shell from dividing by zero. Its mean is then 0, the logarithm is not
        // finite, and the shell is printed with asterisks but left out of the fit.
        const double m = std::max(count, 1.0);
        const double f2 = f2wil[i] / m, s2 = s2wil[i] / m;
        double sumf2 = 0;
        for (size_t j = 0; j < nspec; ++j) {
            double f = 0;
            if (check.IRAD == 0) {
                for (int a = 0; a < 4; ++a)
                    f += param::aa[4 * j + a] * std::exp(-param::bb[4 * j + a] * s2);
                f += param::ccc[j];
            }
            // Expected mean |F|^2 of the cell: number of atoms times f squared, summed over the
            // species.
            sumf2 += param::at[2 * j + 1] * f * f;
        }
        const double y = std::log(f2 / sumf2);
        const double hi = upper < s2max ? upper : s2max;
        table += " " + fmt_i(i + 1, 3) + fmt_f(lower, 15, 4) + " -" + fmt_f(hi, 8, 4) +
                 fmt_i(std::llround(count), 11) + fmt_f(s2, 14, 4) + field_f(f2, 14, 1) + field_f(y, 15, 4) + "\n";
        // Only the shells with a finite logarithm enter the line.
        if (std::isfinite(y) && std::isfinite(s2) && count > 0) {
            xs.push_back(s2);
            ys.push_back(y);
        }
        lower += delta;
        upper += delta;
    }
    param::aa.clear();
    param::bb.clear();
    param::ccc.clear();
    // Written before the fit, so the shell table is there even when no line can be drawn.
    write_file_or_stop("The Wilson-plot file " + wil_path, wil_path, table);

    const double n = static_cast<double>(xs.size());
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        sx += xs[i], sy += ys[i];
        sxx += xs[i] * xs[i], syy += ys[i] * ys[i], sxy += xs[i] * ys[i];
    }
    if (n >= 2) {
        // Turns the raw sums into sums about the means, the form that slope and correlation need.
        sxx -= sx * sx / n;
        syy -= sy * sy / n;
        sxy -= sx * sy / n;
    }
    regl.SCALE = 1.0f;
    regl.BISO = 0;
    // The negated comparisons also catch a NaN, which `<= 0` would let through.
    if (n < 2 || !(sxx > 0) || !(syy > 0)) {
        both(" WARNING: no Wilson line can be fitted (" + std::to_string(xs.size()) +
             " shells with a finite logarithm of two needed, and the points must not all be equal);\n"
             " the scale factor K = 1 and B = 0 are used, so the data may not be on the absolute scale.\n\n");
        return;
    }
    // The line is y = -ln K - 2 B s^2. A slope of -3 gives B = 1.5, and an intercept of -0.693
    // gives K of about 2.
    const double b = sxy / sxx;
    const double a = sy / n - b * sx / n;
    regl.WSLOPE = static_cast<float>(b);
    regl.WICEPT = static_cast<float>(a);
    regl.RCORR = static_cast<float>(sxy / std::sqrt(sxx * syy));
    regl.BISO = static_cast<float>(-0.5 * b);
    regl.SCALE = static_cast<float>(1 / std::exp(a));
    const std::string report = std::string(kRule) + "  |F'o(abs)|^2 = |Fo(exp)|^2 / K\n" + kRule +
                               " Overal isotropic atomic displacement parameter, B = " + fmt_f(regl.BISO, 10, 4) +
                               "\n                                   Scale factor, K = " + fmt_f(regl.SCALE, 10, 4) +
                               "\n                        Correlation coefficient, R = " + fmt_f(regl.RCORR, 10, 4) +
                               "\n\n";
    both(report);
    // Only SCALE goes back to 1. BISO and the line's parameters keep their fitted values, and the
    // report above has already shown the fitted K.
    if (regl.BISO < 0) {
        regl.SCALE = 1.0f;
        both(" B is negative: the scale factor K = 1 is used in place of the fitted one.\n\n");
    }
}

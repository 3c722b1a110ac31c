// The reflection file (*.hkl): h k l, a carried value and |F|^2 per record;
// d and 2-theta from the cell and the wavelength.
#include <cmath>

#include "data/reflections.h"
#include "pero.h"
#include "text_lines.h"

// Collects the usable records first, since the arrays can be sized only once their number is
// known, then fills them and derives d and 2-theta. It leaves sigf at zero and REXP unset;
// hkl_weights supplies both and so must run afterwards.
void read_extra_file()
{
    coord.NREF = 0;
    coord.NSKIP = 0;
    struct Record {
        int h, k, l;
        float carried, f2;
        // The place in the file, kept for messages because skipped records shift the positions in
        // the list.
        size_t number;
    };
    std::vector<Record> used;
    for (size_t record = 1;; ++record) {
        Record r{0, 0, 0, 0, 0, record};
        const ReadStatus s = read_record({r.h, r.k, r.l, r.carried, r.f2});
        if (s == ReadStatus::end_of_data)
            break;
        if (s == ReadStatus::syntax)
            proend("I/O syntax error, file: " + rtrim(param::fileffo));
        if (!std::isfinite(r.f2) || !std::isfinite(r.carried))
            proend("A value of " + record_of_file(record) + " is not a finite number");
        const double hkl[3] = {static_cast<double>(r.h), static_cast<double>(r.k), static_cast<double>(r.l)};
        check_indices(hkl, record);
        // A zero or negative |F|^2 is only counted, not stored. hkl_weights relies on this, as it
        // divides by the value.
        if (r.f2 > 0)
            used.push_back(r);
        else
            ++coord.NSKIP;
    }
    const size_t n = used.size();
    allocate_reflections(n, true);
    coord.NREF = static_cast<int>(n);
    // The metric of the reciprocal lattice.
    const float* c = const_.CELL;
    const double rad = std::acos(-1.0) / 180;
    const double ca = std::cos(c[3] * rad), cb = std::cos(c[4] * rad), cg = std::cos(c[5] * rad);
    const double sa = std::sin(c[3] * rad), sb = std::sin(c[4] * rad), sg = std::sin(c[5] * rad);
    // These are the reciprocal metric terms multiplied by g, so 1/d^2 is q / g. For a cubic cell
    // of edge 4 and indices 2 0 0, s11 is 1/16, q is 0.25 and g is 1, which gives d = 2.
    const double s11 = sa * sa / (c[0] * c[0]), s22 = sb * sb / (c[1] * c[1]), s33 = sg * sg / (c[2] * c[2]);
    const double s23 = 2 * (cb * cg - ca) / (c[1] * c[2]), s13 = 2 * (cg * ca - cb) / (c[2] * c[0]);
    const double s12 = 2 * (ca * cb - cg) / (c[0] * c[1]);
    const double g = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    int beyond = 0;
    for (size_t i = 0; i < n; ++i) {
        const Record& r = used[i];
        param::isort[i] = static_cast<int>(i);
        param::f2o[i] = r.f2;
        param::rdx[3 * i] = static_cast<float>(r.h);
        param::rdx[3 * i + 1] = static_cast<float>(r.k);
        param::rdx[3 * i + 2] = static_cast<float>(r.l);
        param::par[6 * i] = r.carried;
        mkeqv(static_cast<int>(i), r.h, r.k, r.l);
        const double h = r.h, k = r.k, l = r.l;
        const double q = h * h * s11 + k * k * s22 + l * l * s33 + k * l * s23 + l * h * s13 + h * k * s12;
        const double d = std::sqrt(g / q);
        // Indices 0 0 0 end here: q is 0 and d comes out infinite.
        if (!(d > 0) || !std::isfinite(d))
            proend("Reflection " + std::to_string(r.h) + " " + std::to_string(r.k) + " " + std::to_string(r.l) +
                   " of " + record_of_file(r.number) + " has no d-spacing in this cell");
        param::par[6 * i + 1] = static_cast<float>(d);
        // The sine of theta by Bragg's law: a wavelength of 2 with d = 2 gives 0.5, so 2-theta is
        // 60 degrees. Above 1 no angle exists, and asin would return NaN without the cap below.
        const double x = const_.WL / (2 * d);
        if (x > 1)
            ++beyond;
        param::par[6 * i + 2] = static_cast<float>(2 * std::asin(std::fmin(x, 1.0)) / rad);
    }
    if (beyond > 0)
        both(" WARNING: " + std::to_string(beyond) + " reflections of file " + rtrim(param::fileffo) +
             " lie beyond 2-theta = 180 degrees at the wavelength " + trim(fmt_f(const_.WL, 10, 5)) +
             "; their 2-theta is set to 180.\n");
    coord.NISO = coord.NREF;
    const_.NOBS = static_cast<float>(coord.NREF);
}

void hkl_weights()
{
    const double v = regl.SIGV, p = regl.SIGP, b = regl.SIGB;
    double sum = 0;
    for (int i = 0; i < coord.NREF; ++i) {
        const double f = param::f2o[i];
        // With v = 1, p = 0.03, b = 0 and f = 100, the root is of 3 + 1, so s is 2 and the
        // variance 4. This reflection then adds 25 to the sum; alone it would give REXP = sqrt(1 /
        // 25) = 0.2.
        const double s = v * std::sqrt(p * f + (b + f) / f);
        param::sigf[i] = static_cast<float>(s * s);
        if (!(param::sigf[i] > 0) || !std::isfinite(param::sigf[i]))
            proend("The variance of reflection " + std::to_string(i + 1) + " of file " + rtrim(param::fileffo) +
                   " from v, p and b is not a positive finite number");
        sum += f / param::sigf[i];
    }
    if (coord.NREF > 0)
        const_.REXP = static_cast<float>(std::sqrt(coord.NREF / sum));
}

// Grouping of overlapped reflections: isolated reflections first, then the
// members of each group, with one observed amplitude and variance per group.
#include <cmath>
#include <new>

#include "pero.h"

namespace {

// Rows e and e + 1 lie under one peak.
bool joined(int e)
{
    // Column 1 of the six par values in a row is d, and the limit DDMAX itself still joins. Row e
    // + 1 must exist, which check_overlap tests before the call.
    const float d0 = param::par[6 * e + 1], d1 = param::par[6 * (e + 1) + 1];
    return std::fabs(d0 - d1) <= regl.DDMAX;
}

// Scatters rows: to[e] is the new place of old row e. `to` must be a permutation, or some rows of
// the copy would stay zero.
template <typename T>
void reorder(std::vector<T>& v, size_t width, const std::vector<int>& to)
{
    std::vector<T> out(v.size());
    for (size_t e = 0; e < to.size(); ++e)
        for (size_t a = 0; a < width; ++a)
            out[width * static_cast<size_t>(to[e]) + a] = v[width * e + a];
    v.swap(out);
}

}  // namespace

// Finds runs of close neighbours, moves isolated rows to the front and group members behind them,
// then merges each group's data. With DDMAX 0.02, d values 3.000, 2.985 and 2.970 form one group
// although its ends differ by 0.03.
void check_overlap()
{
    const int nref = coord.NREF;
    coord.NGROUP = 0;
    coord.NISO = 0;
    std::vector<int> to(static_cast<size_t>(nref), 0);
    // Groups: maximal runs of neighbours joined pairwise; the first row of
    // each and its member count.
    std::vector<int> first, members;
    for (int e = 0; e < nref;) {
        int end = e;
        while (end + 1 < nref && joined(end))
            ++end;
        if (end == e) {
            to[e] = coord.NISO++;
        } else {
            first.push_back(e);
            members.push_back(end - e + 1);
        }
        e = end + 1;
    }
    if (first.empty()) {
        coord.NISO = nref;
        const_.NOBS = static_cast<float>(nref);
        coord.NGSW = 1;
        for (int e = 0; e < nref; ++e)
            param::isort[e] = e;
        return;
    }
    const size_t ngroup = first.size();
    coord.NGROUP = static_cast<int>(ngroup);
    try {
        param::g2c.assign(ngroup, 0.0f);
        param::g2o.assign(ngroup, 0.0f);
        param::sigg.assign(ngroup, 0.0f);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (G2C,G2O,SIGG).");
    }
    try {
        param::ngrp.assign(members.begin(), members.end());
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (NGRP).");
    }
    // Group members follow the isolated rows. If only rows 1 and 2 of five are joined, NISO is 3
    // and `to` becomes 0, 3, 4, 1, 2.
    int k = coord.NISO;
    for (size_t g = 0; g < ngroup; ++g)
        for (int j = first[g]; j < first[g] + members[g]; ++j)
            to[j] = k++;
    try {
        // Every array here must move by the same `to`, or a row would mix values of different
        // reflections.
        reorder(param::f2o, 1, to);
        reorder(param::sigf, 1, to);
        reorder(param::rdx, 3, to);
        reorder(param::par, 6, to);
        reorder(param::neqv, 1, to);
        reorder(param::ieps, 1, to);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (FOBS).");
    }
    // Keeps the way from file order to stored order, which file_row uses for the result files.
    for (int e = 0; e < nref; ++e)
        param::isort[e] = to[e];
    // One observed amplitude per group: the square root of the members'
    // multiplicity-weighted mean |F|^2.
    size_t row = static_cast<size_t>(coord.NISO);
    for (size_t g = 0; g < ngroup; ++g) {
        const int n = param::ngrp[g];
        double m = 0, mf = 0, s = 0, io = 0;
        for (int i = 0; i < n; ++i, ++row) {
            m += param::neqv[row];
            mf += param::neqv[row] * static_cast<double>(param::f2o[row]);
            s += std::sqrt(static_cast<double>(param::sigf[row]));
            io += param::par[6 * row + 5];
        }
        // Multiplicities 2 and 6 with |F|^2 of 100 and 20 give sqrt(320 / 8), about 6.32.
        const double g2o = std::sqrt(mf / m);
        param::g2o[g] = static_cast<float>(g2o);
        if (check.FTYPE == 0) {
            const double sigma = 0.5 * g2o * std::sqrt(1.0 / ((io / n) * symop.SCIO));
            param::sigg[g] = static_cast<float>(sigma * sigma);
        } else {
            // Averages sigmas, not variances: 4 and 16 give ((2 + 4) / 2)^2 = 9.
            param::sigg[g] = static_cast<float>((s / n) * (s / n));
        }
    }
    const_.NOBS = static_cast<float>(coord.NISO + coord.NGROUP);
}

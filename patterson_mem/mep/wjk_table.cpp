// The table W_jk of symmetrised cosines, or its columns one at a time.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "pero.h"
#include "pixel_blocks.h"

namespace {

// The cosine at 1801 points 0.2 degrees apart. The step is 2 pi / 1800 in
// full precision: a six-digit step puts DC(1800) off 1 by a few 1e-6, enough
// to leave the uniform prior with non-zero intensities.
const std::vector<float>& cosine_table()
{
    static const std::vector<float> DC = [] {
        const double pi = std::acos(-1.0);
        std::vector<float> t(1801);
        for (int i = 0; i <= 1800; ++i)
            t[i] = static_cast<float>(std::cos(i * (2 * pi / 1800)));
        return t;
    }();
    return DC;
}

// Column k of W_jk: every reflection at pixel k.
void fill_column(size_t k, float* col)
{
    const std::vector<float>& DC = cosine_table();
    const size_t nref = static_cast<size_t>(coord.NREF);
    const double rx = 1.0 / coord.NX, ry = 1.0 / coord.NY, rz = 1.0 / coord.NZ;
    // Every element of the group counts: the centring vectors and, for a
    // centrosymmetric group, the inversion (cos is even) multiply the sum.
    const float factor = static_cast<float>(symop.NSUB * (symop.NCEN + 1));
    const float* h = param::rdx.data();
    for (size_t j = 0; j < nref; ++j)
        col[j] = 0;
    const int* g = &param::iasym[3 * k];
    for (int n = 0; n < symop.NSYM; ++n) {
        const auto& R = symop.IROT[n];
        const double a1 = (R[0][0] * g[0] + R[0][1] * g[1] + R[0][2] * g[2]) * rx;
        const double a2 = (R[1][0] * g[0] + R[1][1] * g[1] + R[1][2] * g[2]) * ry;
        const double a3 = (R[2][0] * g[0] + R[2][1] * g[1] + R[2][2] * g[2]) * rz;
        for (size_t j = 0; j < nref; ++j) {
            const double s = std::fabs(h[3 * j] * a1 + h[3 * j + 1] * a2 + h[3 * j + 2] * a3);
            const double f = s - std::trunc(s);
            const double u = 1800.0 * f;
            int m = static_cast<int>(u);
            if (m > 1799)
                m = 1799;
            const double q = DC[m + 1] + (DC[m] - DC[m + 1]) * ((m + 1) - u);
            col[j] += factor * static_cast<float>(q);
        }
    }
}

}  // namespace

size_t table_budget_bytes()
{
    if (const char* mb = std::getenv("PERO_TABLE_MB"))
        return static_cast<size_t>(std::strtoull(mb, nullptr, 10)) << 20;
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return static_cast<size_t>(8) << 30;
    return static_cast<size_t>(pages) * static_cast<size_t>(size) / 2;
}

bool table_in_memory() { return param::rmic.size() > 0; }

const float* wjk_column(size_t k, float* scratch)
{
    if (table_in_memory())
        return param::rmic.data() + k * static_cast<size_t>(coord.NREF);
    fill_column(k, scratch);
    return scratch;
}

void mkphase()
{
    if (!table_in_memory())
        return;
    const size_t nref = static_cast<size_t>(coord.NREF);
    float* W = param::rmic.data();
    PixelBlocks blocks(static_cast<size_t>(coord.NASYM));
    for_each_block(blocks, [&](size_t b) {
        for (size_t k = blocks.begin(b); k < blocks.end(b); ++k)
            fill_column(k, W + k * nref);
    });
}

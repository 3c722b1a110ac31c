// Shared steps of the text grid readers.
#include "text_grid_reading.h"

#include <cmath>
#include <cstring>

#include "line_reader.h"

bool next_line(FILE *f, char *buf, int cap)
{
    get_line(buf, cap, f);
    return buf[0] != '\0';
}

void take_title(DensityGrid &g, const char *line)
{
    std::snprintf(g.title, sizeof g.title, "%s", line);
}

int check_room(DensityGrid &g, FILE *f, long long n0, long long n1, long long n2, long long per_point)
{
    if (!g.fits(n0, n1, n2)) return -1;
    const double values = static_cast<double>(n0) * n1 * n2 * per_point;
    long long left = bytes_left(f);
    if (left >= 0 && 2.0 * values - 1.0 > static_cast<double>(left))
        return g.fail("The file is too short for the %.0f values its counts announce (%lld bytes left).",
                      values, left);
    return 1;
}

int read_grid_values(DensityGrid &g, NumberStream &in, int n0, int n1, int n2, bool first_fastest,
                     long long per_point)
{
    float *v = g.data();
    const std::size_t s1 = static_cast<std::size_t>(g.dim[0]);
    const std::size_t s2 = s1 * static_cast<std::size_t>(g.dim[1]);
    long long point = 0;
    auto value = [&](std::size_t at) -> bool {
        if (!in.next(v[at])) return false;
        if (per_point > 1 && !in.skip(static_cast<std::size_t>(per_point - 1))) return false;
        ++point;
        return true;
    };
    auto failed = [&]() {
        if (in.bad())
            return g.fail("Value %lld of the grid is not a number (\"%s\").", point + 1, in.bad_token());
        return g.fail("The file ends after %lld of its %lld grid values.", point,
                      static_cast<long long>(n0) * n1 * n2);
    };
    if (first_fastest) {
        for (int k = 0; k < n2; ++k)
            for (int j = 0; j < n1; ++j) {
                float *row = v + s1 * j + s2 * k;
                if (per_point == 1) {
                    if (in.read(row, static_cast<std::size_t>(n0)) != static_cast<std::size_t>(n0)) {
                        return in.bad() ? g.fail("A value of the grid row %d, %d is not a number (\"%s\").",
                                                 j, k, in.bad_token())
                                        : g.fail("The file ends inside the grid row %d, %d of %d x %d.", j,
                                                 k, n1, n2);
                    }
                    point += n0;
                } else {
                    for (int i = 0; i < n0; ++i)
                        if (!value(static_cast<std::size_t>(i) + s1 * j + s2 * k)) return failed();
                }
            }
    } else {
        for (int i = 0; i < n0; ++i)
            for (int j = 0; j < n1; ++j)
                for (int k = 0; k < n2; ++k)
                    if (!value(static_cast<std::size_t>(i) + s1 * j + s2 * k)) return failed();
    }
    return 1;
}

ValueStats grid_stats(const DensityGrid &g, int n0, int n1, int n2)
{
    ValueStats s;
    const float *v = g.data();
    for (int k = 0; k < n2; ++k)
        for (int j = 0; j < n1; ++j) {
            const float *row = v + g.at(0, j, k);
            for (int i = 0; i < n0; ++i) s.add(row[i]);
        }
    return s;
}

int header_numbers(DensityGrid &g, const char *line, double *out, int need, const char *what)
{
    if (scan_numbers(line, out, need) < need)
        return g.fail("The %s line cannot be read: \"%.60s\".", what, line);
    return 1;
}

int header_count(DensityGrid &g, double v, const char *what, long long &out)
{
    if (!(v >= 1 && v <= 2147483647.0) || v != std::floor(v))
        return g.fail("The %s %g is not a positive whole number.", what, v);
    out = static_cast<long long>(v);
    return 1;
}

void cell_from_vectors(const double a[3], const double b[3], const double c[3], float cell[6])
{
    auto dot = [](const double *x, const double *y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    const double la = std::sqrt(dot(a, a)), lb = std::sqrt(dot(b, b)), lc = std::sqrt(dot(c, c));
    auto angle = [](double d, double l1, double l2) {
        if (l1 <= 0 || l2 <= 0) return 90.0;
        double x = d / (l1 * l2);
        if (x > 1) x = 1;
        if (x < -1) x = -1;
        return std::acos(x) * 180.0 / 3.14159265358979323846;
    };
    cell[0] = static_cast<float>(la);
    cell[1] = static_cast<float>(lb);
    cell[2] = static_cast<float>(lc);
    cell[3] = static_cast<float>(angle(dot(b, c), lb, lc));
    cell[4] = static_cast<float>(angle(dot(a, c), la, lc));
    cell[5] = static_cast<float>(angle(dot(a, b), la, lb));
}

void clamp_minimum_near_zero(DensityGrid &g)
{
    if (g.hmin < -1000) g.hmin = -1000;
    if (std::fabs(g.hmin) < 1e-4) {
        g.hmin = 0;
        g.iso_pm_parm = 1;
        g.delc_id = 0;
    }
}

/*
 * Judges and measures three axis vectors, held as the rows of v, by their triple product and dot
 * products. The functions keep no state; a reader can test the volume, ask for the axis to mirror
 * and take the cell in turn.
 */
#include "axis_frame.h"

#include <cmath>

namespace {
double dot(const double *x, const double *y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; }
}  // namespace

double axes_triple_product(const double v[3][3])
{
    return v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) - v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
           v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
}

double axes_volume_fraction(const double v[3][3])
{
    return std::fabs(axes_triple_product(v)) /
           (std::sqrt(dot(v[0], v[0])) * std::sqrt(dot(v[1], v[1])) * std::sqrt(dot(v[2], v[2])));
}

int mirrored_axis(const double v[3][3])
{
    // Written as a negation so that a NaN product also gives -1.
    if (!(axes_triple_product(v) < 0.0)) return -1;
    int axis = 2;
    double steepest = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double len = std::sqrt(dot(v[k], v[k]));
        if (!(len > 0.0)) continue;
        const double down = v[k][k] / len;
        // Strict, so the first of equals wins: three axes at -1 give axis 0.
        if (down < steepest) {
            steepest = down;
            axis = k;
        }
    }
    return axis;
}

void cell_of_axes(const double v[3][3], double cell[6])
{
    const double len[3] = {std::sqrt(dot(v[0], v[0])), std::sqrt(dot(v[1], v[1])), std::sqrt(dot(v[2], v[2]))};
    auto angle = [&](int i, int j) {
        if (!(len[i] > 0.0) || !(len[j] > 0.0)) return 90.0;
        double x = dot(v[i], v[j]) / (len[i] * len[j]);
        // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN.
        if (x > 1.0) x = 1.0;
        if (x < -1.0) x = -1.0;
        return std::acos(x) * (180.0 / 3.14159265358979323846);
    };
    for (int k = 0; k < 3; ++k) cell[k] = len[k];
    cell[3] = angle(1, 2);
    cell[4] = angle(0, 2);
    cell[5] = angle(0, 1);
}

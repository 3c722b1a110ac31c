// The shape test of a cell read from a file.
#include "cell_shape.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {
// Turns six cell parameters into an empty string or a sentence on the first fault found. Lengths
// are tested before angles and angles before the volume, so the volume formulas see only finite
// positive lengths and angles inside (0, 180).
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

std::string text(const char *fmt, double a, double b = 0, double c = 0, double d = 0, double e = 0,
                 double f = 0, double g = 0)
{
    char buf[320];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f, g);
    return buf;
}
}  // namespace

std::string cell_shape_fault(double a, double b, double c, double alpha, double beta, double gamma)
{
    const char *const length_names[3] = {"a", "b", "c"};
    const double lengths[3] = {a, b, c};
    // The negated comparison also catches NaN, for which every comparison is false; infinity
    // passes it and needs isfinite.
    for (int k = 0; k < 3; ++k)
        if (!(lengths[k] > 0.0) || !std::isfinite(lengths[k]))
            return std::string("the cell length ") + length_names[k] +
                   text("=%g is not a finite positive number of Angstrom", lengths[k]);
    const char *const angle_names[3] = {"alpha", "beta", "gamma"};
    const double angles[3] = {alpha, beta, gamma};
    for (int k = 0; k < 3; ++k)
        if (!(angles[k] > 0.0 && angles[k] < 180.0))
            return std::string("the cell angle ") + angle_names[k] +
                   text("=%g does not lie strictly between 0 and 180 degrees", angles[k]);
    const double ca = std::cos(alpha * kDegToRad), cb = std::cos(beta * kDegToRad), cg = std::cos(gamma * kDegToRad);
    const double factor2 = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    const char *values = "a=%g b=%g c=%g alpha=%g beta=%g gamma=%g";
    // Compared squared, 1e-12 for 1e-6, because the factor can be negative and then has no root:
    // angles 60, 60, 150 give about -0.68, while 120, 120, 120 give 0.
    if (!(factor2 > 1e-12))
        return "the cell " + text(values, a, b, c, alpha, beta, gamma) +
               " has no volume: its angles close it flat";
    // Lengths too large even for double make this infinite, which the upper bound refuses.
    const double volume2 = a * a * b * b * c * c * factor2;
    if (!(volume2 >= FLT_MIN && volume2 <= FLT_MAX))
        return "the cell " + text(values, a, b, c, alpha, beta, gamma) +
               text(" has no finite positive volume in single precision: V^2=%g Angstrom^6", volume2);
    return std::string();
}

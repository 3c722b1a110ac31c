// The I, F, E, 1PE and 1PG output fields.
#include "fortran_io.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fortran_io {

namespace {

// printf into a string of the needed size (the format is always one of ours).
std::string print_magnitude(const char* format, int precision, double magnitude)
{
    int n = std::snprintf(nullptr, 0, format, precision, magnitude);
    if (n < 0)
        return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&out[0], out.size(), format, precision, magnitude);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string right_aligned(const std::string& text, int width)
{
    if (width < 0)
        width = 0;
    if (text.size() > static_cast<size_t>(width))
        return overflow_field(width);
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

int clamp_precision(int decimals) { return decimals < 0 ? 0 : (decimals > 60 ? 60 : decimals); }

// Splits "d.ddde+XX" into the mantissa and the decimal exponent.
void split_exponent(const std::string& text, std::string& mantissa, int& exponent)
{
    const size_t e = text.find('e');
    mantissa = text.substr(0, e);
    exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
}

// E+dd, or +ddd without the E beyond 99; empty beyond 999.
std::string exponent_field(int exponent)
{
    const int magnitude = std::abs(exponent);
    if (magnitude > 999)
        return std::string();
    char text[8];
    if (magnitude <= 99)
        std::snprintf(text, sizeof text, "E%c%02d", exponent < 0 ? '-' : '+', magnitude);
    else
        std::snprintf(text, sizeof text, "%c%03d", exponent < 0 ? '-' : '+', magnitude);
    return text;
}

}  // namespace

std::string overflow_field(int width) { return std::string(width > 0 ? static_cast<size_t>(width) : 0, '*'); }

std::string format_i(long long value, int width) { return right_aligned(std::to_string(value), width); }

std::string format_f(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        return overflow_field(width);
    decimals = clamp_precision(decimals);
    std::string body = print_magnitude("%.*f", decimals, std::fabs(value));
    if (decimals == 0)
        body += '.';
    const std::string sign = std::signbit(value) ? "-" : "";
    // The zero before the point is optional: it goes when the field is full.
    if (sign.size() + body.size() > static_cast<size_t>(width) && body.size() > 1 && body[0] == '0' &&
        body[1] == '.')
        body.erase(0, 1);
    return right_aligned(sign + body, width);
}

std::string format_e(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        return overflow_field(width);
    decimals = clamp_precision(decimals);
    std::string mantissa;
    int exponent = 0;
    split_exponent(print_magnitude("%.*e", decimals, std::fabs(value)), mantissa, exponent);
    if (decimals == 0)
        mantissa += '.';
    const std::string exp_text = exponent_field(exponent);
    if (exp_text.empty())
        return overflow_field(width);
    const std::string sign = std::signbit(value) ? "-" : "";
    return right_aligned(sign + mantissa + exp_text, width);
}

std::string format_e0(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        return overflow_field(width);
    decimals = clamp_precision(decimals);
    if (decimals == 0)
        return overflow_field(width);
    std::string mantissa;
    int exponent = 0;
    split_exponent(print_magnitude("%.*e", decimals - 1, std::fabs(value)), mantissa, exponent);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    if (value != 0)
        ++exponent;  // 0.ddd: one power of ten more than d.dd
    const std::string exp_text = exponent_field(exponent);
    if (exp_text.empty())
        return overflow_field(width);
    const std::string sign = std::signbit(value) ? "-" : "";
    std::string body = "0." + digits + exp_text;
    // As in Fw.d, the zero before the point goes when the field is full.
    if (sign.size() + body.size() > static_cast<size_t>(width))
        body.erase(0, 1);
    return right_aligned(sign + body, width);
}

namespace {

template <typename Real>
Real power_of_ten(int n)
{
    Real p = 1;
    for (int i = 0; i < n; ++i)
        p *= Real(10);
    return p;
}

// Which layout 1PG takes is decided in the precision of the value itself, on
// limits computed in that precision (as gfortran does): 0.1 - 0.5*10**(-d-1)
// and 10**d - 0.5 bound the fixed layout, and the value's decade is found
// against 10**k * (1 - 0.5*10**(-d)).
template <typename Real>
std::string general_field(Real value, int width, int digits)
{
    if (!std::isfinite(value))
        return overflow_field(width);
    if (digits < 1)
        digits = 1;
    const Real m = std::fabs(value);
    int fixed_decimals = -1;
    if (m == 0) {
        fixed_decimals = digits - 1;
    } else {
        const Real scale = power_of_ten<Real>(digits);
        const Real low = Real(0.1) - Real(0.05) / scale;
        const Real high = scale - Real(0.5);
        if (m >= low && m < high) {
            const Real rounding = Real(1) - Real(0.5) / scale;
            int k = 0;
            while (k < digits && !(m < power_of_ten<Real>(k) * rounding))
                ++k;
            fixed_decimals = digits - k;
        }
    }
    if (fixed_decimals < 0)
        return format_e(value, width, digits);
    const std::string fixed = format_f(value, width - 4, fixed_decimals);
    if (fixed.find('*') != std::string::npos)
        return overflow_field(width);
    return fixed + "    ";
}

}  // namespace

std::string format_g(float value, int width, int digits) { return general_field(value, width, digits); }

std::string format_g(double value, int width, int digits) { return general_field(value, width, digits); }

}  // namespace fortran_io

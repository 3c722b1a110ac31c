// Fixed-column numeric fields of formatted input.
#include "fortran_io.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fortran_io {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Blanks inside the field go as well as those around it, so "1 2" becomes "12". A tab is kept and
// later makes the field unreadable.
std::string without_blanks(std::string_view field)
{
    std::string s;
    s.reserve(field.size());
    for (char c : field)
        if (c != ' ')
            s += c;
    return s;
}

// Reads an optionally signed run of digits at s[i...] into a clamped value.
bool read_exponent(const std::string& s, size_t& i, long& exponent)
{
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size() || !is_digit(s[i]))
        return false;
    long value = 0;
    // Digits stop adding to value once it reaches 1000000, so 12345678 gives 1234567 and long
    // cannot overflow. The rest are still consumed, because the caller requires i to reach the end
    // of the text.
    for (; i < s.size() && is_digit(s[i]); ++i)
        if (value < 1000000)
            value = value * 10 + (s[i] - '0');
    exponent = negative ? -value : value;
    return true;
}

}  // namespace

std::string columns(std::string_view line, int first, int last)
{
    // A first column below 1 is moved to 1, which shortens the result: columns 0 to 3 give three
    // characters, not four.
    if (first < 1)
        first = 1;
    if (last < first)
        return std::string();
    std::string out(static_cast<size_t>(last - first + 1), ' ');
    for (int c = first; c <= last; ++c) {
        size_t at = static_cast<size_t>(c - 1);
        if (at < line.size())
            out[static_cast<size_t>(c - first)] = line[at];
    }
    return out;
}

bool is_blank(std::string_view text)
{
    for (char c : text)
        if (c != ' ')
            return false;
    return true;
}

bool read_int_field(std::string_view field, int& out)
{
    const std::string s = without_blanks(field);
    if (s.empty()) {
        out = 0;
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size())
        return false;
    // Held wider than int so that the magnitude of the lowest int, one above the highest, fits
    // before the sign is applied.
    long long value = 0;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i]))
            return false;
        value = value * 10 + (s[i] - '0');
        // Checked after each digit, so a long run of digits is refused before long long can
        // overflow. 2147483648 passes here and is refused below unless it is negative.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return false;
    out = static_cast<int>(value);
    return true;
}

// Collects the digits without their point, folds the point or the implied decimals into the
// exponent, and leaves the conversion to a single strtof call, so the value is rounded once.
bool read_real_field(std::string_view field, int decimals, float& out)
{
    const std::string s = without_blanks(field);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size()) {  // empty field or a lone sign
        out = 0.0f;
        return true;
    }
    std::string digits;
    bool point = false;
    long fraction_digits = 0;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i])) {
            digits += s[i];
            if (point)
                ++fraction_digits;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            // An exponent, a second point or a stray character ends the digits; the code below
            // tells which it was.
            break;
        }
    }
    // Reached by text such as "." or "E5", which has no digits before the exponent.
    if (digits.empty())
        return false;
    long exponent = 0;
    if (i < s.size()) {
        // An exponent letter is skipped, but a bare sign stays for read_exponent, so "1.5+3" reads
        // as 1500.
        char c = s[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q')
            ++i;
        else if (c != '+' && c != '-')
            return false;
        if (!read_exponent(s, i, exponent) || i != s.size())
            return false;
    }
    // With 2 decimals, "12345" becomes 12345e-2, which is 123.45. With a point, decimals is
    // ignored: "1.25E3" becomes 125e1, which is 1250.
    exponent -= point ? fraction_digits : decimals;
    // Written without a decimal point, so the locale cannot change the reading.
    std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
    errno = 0;
    float value = std::strtof(text.c_str(), nullptr);
    // Too large a value comes back as infinity and is refused; one too small for a float is still
    // finite and is accepted.
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool read_int_columns(std::string_view line, int first, int last, int& out)
{
    return read_int_field(columns(line, first, last), out);
}

bool read_real_columns(std::string_view line, int first, int last, int decimals, float& out)
{
    return read_real_field(columns(line, first, last), decimals, out);
}

}  // namespace fortran_io

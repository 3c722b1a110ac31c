// Whole numbers in free text, range-checked against their field.
#include "int_words.h"

#include <cctype>
#include <climits>

namespace fortran_io {

namespace {
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int digit_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}
}  // namespace

IntScan scan_int(const char *b, const char *e, long long lo, long long hi, long long &out, const char **end,
                 int base)
{
    if (end) *end = b;
    if (b == nullptr) return IntScan::none;
    auto more = [&](const char *p) { return e ? p < e : *p != '\0'; };
    const char *p = b;
    while (more(p) && is_space(*p)) ++p;
    bool negative = false;
    if (more(p) && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // The base: 16 after 0x, 8 after a leading 0, else 10. A 0x without a
    // hexadecimal digit after it is taken whole for 0, as scanf takes it.
    if (base == 0) {
        base = 10;
        if (more(p) && *p == '0') {
            base = 8;
            if (more(p + 1) && (p[1] == 'x' || p[1] == 'X')) {
                if (!(more(p + 2) && digit_value(p[2]) < 16)) {
                    if (end) *end = p + 2;
                    if (lo > 0 || hi < 0) return IntScan::out_of_range;
                    out = 0;
                    return IntScan::ok;
                }
                base = 16;
                p += 2;
            }
        }
    }
    const char *first = p;
    // The magnitude, held as unsigned so that LLONG_MIN fits; beyond it the
    // digits are still taken and the value marked too large.
    unsigned long long v = 0;
    bool too_large = false;
    const unsigned long long limit = static_cast<unsigned long long>(LLONG_MAX) + 1ULL;
    for (; more(p) && digit_value(*p) < base; ++p) {
        const unsigned d = static_cast<unsigned>(digit_value(*p));
        if (v > (limit - d) / static_cast<unsigned>(base)) too_large = true;
        else v = v * static_cast<unsigned>(base) + d;
    }
    if (p == first) return IntScan::none;
    if (end) *end = p;
    if (too_large || (!negative && v == limit)) return IntScan::out_of_range;
    const long long value = negative ? static_cast<long long>(0ULL - v) : static_cast<long long>(v);
    if (value < lo || value > hi) return IntScan::out_of_range;
    out = value;
    return IntScan::ok;
}

IntScan scan_int(const char *text, long long lo, long long hi, long long &out, const char **end, int base)
{
    return scan_int(text, nullptr, lo, hi, out, end, base);
}

IntScan scan_int(const char *text, int &out, const char **end, int base)
{
    long long v = 0;
    const IntScan r = scan_int(text, nullptr, INT_MIN, INT_MAX, v, end, base);
    if (r == IntScan::ok) out = static_cast<int>(v);
    return r;
}

IntScan whole_int(const char *text, long long lo, long long hi, long long &out, int base)
{
    const char *end = nullptr;
    long long v = 0;
    const IntScan r = scan_int(text, nullptr, lo, hi, v, &end, base);
    if (r == IntScan::none) return r;
    while (is_space(*end)) ++end;
    if (*end != '\0') return IntScan::none;
    if (r == IntScan::ok) out = v;
    return r;
}

IntScan whole_int(const char *text, int &out, int base)
{
    long long v = 0;
    const IntScan r = whole_int(text, INT_MIN, INT_MAX, v, base);
    if (r == IntScan::ok) out = static_cast<int>(v);
    return r;
}

std::string int_range_message(const char *field, const char *text, long long lo, long long hi)
{
    // The number as written: its sign and the letters and digits after it
    // (hexadecimal digits and the x of 0x among them), at most 40 of them.
    std::string number;
    const char *p = text ? text : "";
    while (is_space(*p)) ++p;
    if (*p == '+' || *p == '-') number += *p++;
    while (std::isalnum(static_cast<unsigned char>(*p)) && number.size() < 40) number += *p++;
    std::string m = "The ";
    m += field;
    m += ' ';
    m += number;
    m += " lies outside the range of its field (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
    return m;
}

std::string int_range_message(const char *field, const char *text)
{
    return int_range_message(field, text, INT_MIN, INT_MAX);
}

}  // namespace fortran_io

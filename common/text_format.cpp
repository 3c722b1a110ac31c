/*
 * Prints numbers and padded text by producing digits directly in small local buffers. fixed_text
 * turns a double into sign, integer digits and decimals with 128-bit integers and answers -1 for
 * values it does not cover; format_fixed then falls back to snprintf and StreamText::fixed to
 * fprintf. Digits are written backwards from the end of a buffer, since their count is not known
 * beforehand. StreamText gathers its pieces in buf_, where the first len_ bytes wait to be
 * written, so other output to the same stream needs a flush() first to keep its order.
 */
#include "text_format.h"

#include <cstdint>
#include <cstring>

namespace {

using u128 = unsigned __int128;

constexpr int MAX_EXACT_PRECISION = 19;  // 10^19 is the largest power of ten in 64 bits
// Longest unpadded text of the exact path: a sign, 39 integer digits, the
// point and 19 decimals.
constexpr std::size_t MAX_EXACT_TEXT = 64;

const std::uint64_t pow10[MAX_EXACT_PRECISION + 1] = {1ull,
                                                      10ull,
                                                      100ull,
                                                      1000ull,
                                                      10000ull,
                                                      100000ull,
                                                      1000000ull,
                                                      10000000ull,
                                                      100000000ull,
                                                      1000000000ull,
                                                      10000000000ull,
                                                      100000000000ull,
                                                      1000000000000ull,
                                                      10000000000000ull,
                                                      100000000000000ull,
                                                      1000000000000000ull,
                                                      10000000000000000ull,
                                                      100000000000000000ull,
                                                      1000000000000000000ull,
                                                      10000000000000000000ull};

// Decimal digits of `v` ending just before `end`; returns the first.
char *digits_before(char *end, std::uint64_t v)
{
    // The body runs once even for 0, which gives the digit "0" rather than an empty text.
    do {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    return end;
}

char *digits_before(char *end, u128 v)
{
    // Nineteen digits at a time in 64-bit arithmetic.
    while (v > UINT64_MAX) {
        std::uint64_t low = static_cast<std::uint64_t>(v % pow10[19]);
        v /= pow10[19];
        // Exactly 19 digits are written, zeros included, because higher digits still follow to the
        // left; dropping the zeros would shift them.
        for (int i = 0; i < 19; ++i) {
            *--end = static_cast<char>('0' + low % 10);
            low /= 10;
        }
    }
    return digits_before(end, static_cast<std::uint64_t>(v));
}

// Writes the unpadded "%.*f" text of `v` into `t` (MAX_EXACT_TEXT bytes)
// and returns its length, or -1 when the exact path does not cover it.
int fixed_text(char *t, double v, int precision)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((1ull << 52) - 1);
    char *p = t;
    if (negative) *p++ = '-';
    // Infinities and NaNs are settled before the precision test, so they take this path at any
    // precision, with the sign bit kept as '-'.
    if (biased == 0x7ff) {
        std::memcpy(p, m != 0 ? "nan" : "inf", 3);
        return static_cast<int>(p - t) + 3;
    }
    if (precision > MAX_EXACT_PRECISION) return -1;
    // v = m * 2^e exactly.
    int e;
    if (biased == 0) {
        // Subnormal numbers have no implied leading bit and share the exponent of the smallest
        // normal ones. Zero also comes through here, with m == 0.
        e = -1074;
    } else {
        m |= 1ull << 52;
        // The bias 1023 plus the 52 fraction bits: 1.0 has biased 1023, so e = -52 and m = 2^52.
        e = biased - 1075;
    }
    char digits[MAX_EXACT_TEXT];
    char *const end = digits + sizeof digits;
    char *first;  // integer digits in [first, point)
    char *point;
    if (m == 0 || e >= 0) {
        // A whole number: the decimals are zeros.
        if (m != 0 && 64 - __builtin_clzll(m) + e > 128) return -1;
        point = end - precision;
        std::memset(point, '0', static_cast<std::size_t>(precision));
        first = m == 0 ? digits_before(point, std::uint64_t{0}) : digits_before(point, u128{m} << e);
    } else {
        // n = m * 10^p / 2^s rounded half to even, the value in units of the
        // last decimal. m * 10^p < 2^53 * 2^64 fits 128 bits.
        const int s = -e;
        const u128 scaled = u128{m} * pow10[precision];
        u128 n = 0;
        // The limit also keeps the shifts below the 128-bit width, as s can reach 1074.
        if (s < 118) {  // from s = 118 on, scaled < 2^117 is below one half
            n = scaled >> s;
            const u128 rest = scaled - (n << s);
            const u128 half = u128{1} << (s - 1);
            // A tie goes to the even n: 0.125 with precision 2 gives 12.5 units and stays 12
            // ("0.12"), while 0.375 gives 37.5 and becomes 38 ("0.38").
            if (rest > half || (rest == half && (n & 1) != 0)) ++n;
        }
        // The integer part is at most 2^53: it and the decimals fit 64 bits.
        const std::uint64_t whole = static_cast<std::uint64_t>(n / pow10[precision]);
        // Splitting after rounding lets a carry reach the integer part: 9.99 with precision 1
        // gives n = 100, hence "10.0".
        std::uint64_t decimals = static_cast<std::uint64_t>(n % pow10[precision]);
        point = end - precision;
        // Fills all `precision` places, so the leading zeros of the decimals survive, as in the
        // "05" of 1.05.
        for (char *d = end; d != point;) {
            *--d = static_cast<char>('0' + decimals % 10);
            decimals /= 10;
        }
        first = digits_before(point, whole);
    }
    const std::size_t whole_len = static_cast<std::size_t>(point - first);
    std::memcpy(p, first, whole_len);
    p += whole_len;
    if (precision > 0) {
        *p++ = '.';
        std::memcpy(p, point, static_cast<std::size_t>(precision));
        p += precision;
    }
    return static_cast<int>(p - t);
}

int normal_precision(int precision) { return precision < 0 ? 6 : precision; }

}  // namespace

int format_fixed(char *out, std::size_t cap, double v, int width, int precision)
{
    precision = normal_precision(precision);
    char t[MAX_EXACT_TEXT];
    const int len = fixed_text(t, v, precision);
    if (len < 0) return std::snprintf(out, cap, "%*.*f", width, precision, v);
    const bool left = width < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for INT_MIN, where -width
    // would overflow.
    const std::size_t w = left ? 0u - static_cast<std::size_t>(width) : static_cast<std::size_t>(width);
    const std::size_t n = static_cast<std::size_t>(len);
    const std::size_t pad = w > n ? w - n : 0;
    const std::size_t total = n + pad;
    if (cap > 0) {
        // Text and padding in their places, cut at cap - 1 bytes.
        const std::size_t room = cap - 1;
        const std::size_t text_at = left ? 0 : pad;
        const std::size_t pad_at = left ? n : 0;
        // Both pieces are clipped separately against room. "3.14" with width 8 and cap 6 has pad 4
        // and room 5: four spaces, '3' and the NUL are stored, and 8 is returned.
        if (pad_at < room) std::memset(out + pad_at, ' ', (pad_at + pad < room ? pad : room - pad_at));
        if (text_at < room) std::memcpy(out + text_at, t, (text_at + n < room ? n : room - text_at));
        out[total < room ? total : room] = '\0';
    }
    return static_cast<int>(total);
}

void StreamText::flush()
{
    if (len_ > 0) std::fwrite(buf_, 1, len_, stream_);
    len_ = 0;
}

void StreamText::put(const char *t, std::size_t len)
{
    // len_ does not exceed the buffer size, so the subtraction cannot wrap. Text larger than the
    // whole buffer is written directly, after the flush that keeps the order.
    if (len > sizeof buf_ - len_) {
        flush();
        if (len > sizeof buf_) {
            std::fwrite(t, 1, len, stream_);
            return;
        }
    }
    std::memcpy(buf_ + len_, t, len);
    len_ += len;
}

void StreamText::spaces(std::size_t n)
{
    // Works in pieces, so a width larger than the buffer needs no storage of its own.
    while (n > 0) {
        if (len_ == sizeof buf_) flush();
        const std::size_t k = n < sizeof buf_ - len_ ? n : sizeof buf_ - len_;
        std::memset(buf_ + len_, ' ', k);
        len_ += k;
        n -= k;
    }
}

void StreamText::padded(const char *t, std::size_t len, int width)
{
    const bool left = width < 0;
    const std::size_t w = left ? 0u - static_cast<std::size_t>(width) : static_cast<std::size_t>(width);
    const std::size_t pad = w > len ? w - len : 0;
    if (!left) spaces(pad);
    put(t, len);
    if (left) spaces(pad);
}

void StreamText::fixed(double v, int width, int precision)
{
    precision = normal_precision(precision);
    char t[MAX_EXACT_TEXT];
    const int len = fixed_text(t, v, precision);
    if (len < 0) {
        // fprintf writes to the stream itself, so the gathered text must go out before it.
        flush();
        std::fprintf(stream_, "%*.*f", width, precision, v);
        return;
    }
    padded(t, static_cast<std::size_t>(len), width);
}

void StreamText::integer(long long v, int width)
{
    char t[24];
    char *const end = t + sizeof t;
    // The unsigned negation covers the smallest long long, whose magnitude 2^63 has no signed
    // counterpart. Its 19 digits and the sign fit in t.
    const unsigned long long magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(v) : v;
    char *first = digits_before(end, std::uint64_t{magnitude});
    if (v < 0) *--first = '-';
    padded(first, static_cast<std::size_t>(end - first), width);
}

// strnlen looks at no more than `max` bytes, so `s` needs no NUL when it holds at least that many.
void StreamText::text(const char *s, std::size_t max, int width) { padded(s, strnlen(s, max), width); }

void StreamText::ch(char c) { put(&c, 1); }

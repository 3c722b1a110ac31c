// Block-buffered number reading for the text grid readers.
#include "number_stream.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
// Capacity that refill tops the buffer up to, 1048576 bytes; an unread tail kept from the last
// block counts toward it.
constexpr std::size_t BLOCK = 1 << 20;
// Longest token the stream accepts; a longer run of non-blanks is garbage.
constexpr std::size_t MAX_TOKEN = 4096;

// With commas on, a run of separators counts as one gap, so "1,,2" holds two tokens and no empty
// one.
inline bool is_blank(char c, bool commas)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v' ||
           (commas && c == ',');
}
}  // namespace

// Writes v only on success. The whole token must convert, so "1.5abc" is refused.
bool parse_float_token(const char *b, const char *e, float &v)
{
    // from_chars does not accept a leading plus, so it is stepped over here.
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    float f;
    auto r = std::from_chars(b, e, f);
    // from_chars leaves f unset when out of range, so the token is converted again as a double:
    // 1e-50 then narrows to 0, while 1e39 exceeds the largest float and is refused.
    if (r.ec == std::errc::result_out_of_range && r.ptr == e) {
        // Out of float range: tiny magnitudes become the nearest float (0 or
        // a denormal), large ones are refused.
        double d;
        auto rd = std::from_chars(b, e, d);
        if (rd.ptr != e) return false;
        if (rd.ec == std::errc::result_out_of_range) {
            // Beyond double as well: decide by the exponent's sign.
            const char *x = b;
            while (x < e && *x != 'e' && *x != 'E') ++x;
            // Only the text can still tell tiny from huge: 1e-400 becomes 0, 1e400 is refused.
            if (x + 1 < e && x[1] == '-') d = 0.0;
            else return false;
        }
        if (std::fabs(d) > 3.4028234663852886e38) return false;
        f = static_cast<float>(d);
    } else if (r.ec != std::errc() || r.ptr != e) {
        return false;
    }
    // from_chars also reads the words "inf" and "nan"; they are turned away here.
    if (!std::isfinite(f)) return false;
    v = f;
    return true;
}

// Digits must fill the token: "12.5" stops at the point and is refused. v may already hold the 12
// by then, so use it only after true.
bool parse_int_token(const char *b, const char *e, long long &v)
{
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

namespace {
// Commas do not separate here, so "1,2" is one token that the parser refuses, which ends the scan.
// A refused token may still have written out[n], so only the entries below the returned count are
// meaningful.
template <class T, class Parse>
int scan_line(const char *line, T *out, int max, Parse parse)
{
    int n = 0;
    const char *p = line;
    while (n < max) {
        while (*p && is_blank(*p, false)) ++p;
        if (!*p) break;
        const char *q = p;
        while (*q && !is_blank(*q, false)) ++q;
        if (!parse(p, q, out[n])) break;
        ++n;
        p = q;
    }
    return n;
}
}  // namespace

int scan_numbers(const char *line, double *out, int max)
{
    return scan_line(line, out, max, [](const char *b, const char *e, double &d) {
        float f;
        // The float parser decides what is accepted, so 1e39 ends the scan although a double could
        // hold it.
        if (!parse_float_token(b, e, f)) return false;
        // Header numbers keep double precision where the text has it.
        if (*b == '+') ++b;
        auto r = std::from_chars(b, e, d);
        if (r.ec != std::errc() || r.ptr != e) d = f;
        return true;
    });
}

int scan_ints(const char *line, long long *out, int max)
{
    return scan_line(line, out, max, parse_int_token);
}

// Pipes and terminals have no size to compare with, hence the regular-file test.
long long bytes_left(FILE *file)
{
    struct stat st;
    long here = std::ftell(file);
    if (here < 0 || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size) - here;
}

NumberStream::NumberStream(FILE *file, bool commas) : file_(file), commas_(commas)
{
    // Taken before any block is read, so that start_ + pos_ is the file offset of the first
    // unconsumed byte; refill and give_back rely on this sum.
    start_ = std::ftell(file);
    buf_.resize(BLOCK + 1);
}

NumberStream::~NumberStream() { give_back(); }

void NumberStream::give_back()
{
    // Runs once: after an explicit call the caller may read on from the file, and the destructor
    // must not seek it back.
    if (given_back_) return;
    given_back_ = true;
    if (start_ >= 0) std::fseek(file_, start_ + static_cast<long>(pos_), SEEK_SET);
}

bool NumberStream::refill()
{
    if (eof_) return false;
    // Keep the unread tail at the front of the buffer.
    if (pos_ > 0) {
        // Moving the tail invalidates pointers into the buffer, so token hands out b and e only
        // after its last refill. start_ grows by what pos_ loses, which keeps their sum unchanged.
        std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
        start_ += static_cast<long>(pos_);
        len_ -= pos_;
        pos_ = 0;
    }
    // A full buffer returns false with eof_ still unset; token uses that to tell an overlong token
    // from the end of the file.
    if (len_ >= BLOCK) return false;
    std::size_t got = std::fread(buf_.data() + len_, 1, BLOCK - len_, file_);
    if (got == 0) {
        eof_ = true;
        return false;
    }
    len_ += got;
    return true;
}

// Finds the next token; it lies whole in the buffer from b to e.
bool NumberStream::token(const char *&b, const char *&e)
{
    for (;;) {
        while (pos_ < len_ && is_blank(buf_[pos_], commas_)) ++pos_;
        if (pos_ < len_) break;
        if (!refill()) return false;
    }
    for (;;) {
        std::size_t q = pos_;
        while (q < len_ && !is_blank(buf_[q], commas_)) ++q;
        // A token that touches the end of the data may continue in the next block, so it counts as
        // whole only when a separator follows or the file has ended. pos_ stays at its start;
        // callers move it after a successful conversion, so a refused token remains unread.
        if (q < len_ || eof_) {
            b = buf_.data() + pos_;
            e = buf_.data() + q;
            return true;
        }
        if (q - pos_ > MAX_TOKEN || !refill()) {
            if (!eof_) {
                bad_ = true;
                std::snprintf(bad_text_, sizeof bad_text_, "%.20s...", buf_.data() + pos_);
                return false;
            }
            // The file ended inside the token: the token ends there.
        }
    }
}

namespace {
void note_bad(char *dst, std::size_t cap, const char *b, const char *e)
{
    std::size_t n = static_cast<std::size_t>(e - b);
    // With the 32-byte bad_text_, tokens of up to 28 characters are kept whole; longer ones keep
    // 28, then "..." and the terminator.
    if (n > cap - 4) {
        std::memcpy(dst, b, cap - 4);
        std::memcpy(dst + cap - 4, "...", 4);
    } else {
        std::memcpy(dst, b, n);
        dst[n] = '\0';
    }
}
}  // namespace

bool NumberStream::next(float &v)
{
    // Fast path: the number is converted straight from the buffer; the
    // careful token path serves what it cannot settle (a number cut by the
    // buffer end, signs, out-of-range and malformed text).
    while (pos_ < len_ && is_blank(buf_[pos_], commas_)) ++pos_;
    if (len_ - pos_ < 64 && !eof_) refill();
    if (pos_ < len_ && buf_[pos_] != '+') {
        const char *b = buf_.data() + pos_, *end = buf_.data() + len_;
        float f;
        auto r = std::from_chars(b, end, f);
        // A number that runs up to the buffer end is taken only at the end of the file: "1.2"
        // there could be the start of "1.25".
        if (r.ec == std::errc() && r.ptr != b && (r.ptr < end ? is_blank(*r.ptr, commas_) : eof_) &&
            std::isfinite(f)) {
            v = f;
            bad_ = false;
            pos_ = static_cast<std::size_t>(r.ptr - buf_.data());
            return true;
        }
    }
    const char *b, *e;
    bad_ = false;
    if (!token(b, e)) return false;
    if (!parse_float_token(b, e, v)) {
        bad_ = true;
        note_bad(bad_text_, sizeof bad_text_, b, e);
        return false;
    }
    pos_ = static_cast<std::size_t>(e - buf_.data());
    return true;
}

bool NumberStream::next(double &v)
{
    const char *b, *e;
    bad_ = false;
    if (!token(b, e)) return false;
    float f;
    // The float check comes first, so a double is held to the float range too; the second
    // conversion only recovers the digits.
    if (!parse_float_token(b, e, f)) {
        bad_ = true;
        note_bad(bad_text_, sizeof bad_text_, b, e);
        return false;
    }
    const char *p = (*b == '+') ? b + 1 : b;
    auto r = std::from_chars(p, e, v);
    // A value too small for a double, such as 1e-400, fails here and takes the 0 from the float
    // parser.
    if (r.ec != std::errc() || r.ptr != e) v = f;
    pos_ = static_cast<std::size_t>(e - buf_.data());
    return true;
}

bool NumberStream::next(long long &v)
{
    const char *b, *e;
    bad_ = false;
    if (!token(b, e)) return false;
    if (!parse_int_token(b, e, v)) {
        bad_ = true;
        note_bad(bad_text_, sizeof bad_text_, b, e);
        return false;
    }
    pos_ = static_cast<std::size_t>(e - buf_.data());
    return true;
}

bool NumberStream::next(int &v)
{
    long long w;
    std::size_t before = pos_;
    if (!next(w)) return false;
    // 3000000000 converts as a long long but does not fit an int, so it is reported as a bad
    // token.
    if (w < -2147483647LL - 1 || w > 2147483647LL) {
        pos_ = before;
        bad_ = true;
        std::snprintf(bad_text_, sizeof bad_text_, "%lld", w);
        return false;
    }
    v = static_cast<int>(w);
    return true;
}

// A short count means the end of the file or a refused token; bad() tells which.
std::size_t NumberStream::read(float *out, std::size_t n)
{
    std::size_t i = 0;
    while (i < n && next(out[i])) ++i;
    return i;
}

// Tokens are not converted, so text passes as well as numbers. Those passed before the file ends
// stay consumed.
bool NumberStream::skip(std::size_t n)
{
    const char *b, *e;
    for (std::size_t i = 0; i < n; ++i) {
        if (!token(b, e)) return false;
        pos_ = static_cast<std::size_t>(e - buf_.data());
    }
    return true;
}

bool NumberStream::word(char *out, std::size_t cap)
{
    const char *b, *e;
    bad_ = false;
    if (!token(b, e)) return false;
    std::size_t n = static_cast<std::size_t>(e - b);
    if (cap > 0) {
        // A token that is too long is cut but consumed whole: with cap 4, "Carbon" gives "Car" and
        // the next read starts after it.
        std::size_t keep = n < cap - 1 ? n : cap - 1;
        std::memcpy(out, b, keep);
        out[keep] = '\0';
    }
    pos_ = static_cast<std::size_t>(e - buf_.data());
    return true;
}

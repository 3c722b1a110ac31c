// Console text built without printf's format parsing and its arbitrary-
// precision float conversion: each call writes exactly what the printf
// conversion named beside it writes (default rounding mode, C locale).
#pragma once

#include <cstddef>
#include <cstdio>

// "%*.*f" of `v` with `width` and `precision` into `out` of `cap` bytes,
// NUL-terminated when cap > 0 and cut like snprintf when it does not fit.
// Returns the length of the whole text, as snprintf does. A negative width
// justifies to the left and a negative precision means 6, as with printf's
// '*'. The digits are the exact binary value rounded half to even; numbers
// whose digits do not fit the exact 128-bit path (beyond about 3.4e38 and
// precisions above 19) are handed to snprintf.
int format_fixed(char *out, std::size_t cap, double v, int width, int precision);

// Text for one stream gathered in a block and written with one fwrite when
// the block fills, at flush() and at the end of the object's life.
class StreamText {
public:
    explicit StreamText(FILE *stream) : stream_(stream) {}
    ~StreamText() { flush(); }
    StreamText(const StreamText &) = delete;
    StreamText &operator=(const StreamText &) = delete;

    // "%*.*f"
    void fixed(double v, int width, int precision);
    // "%*lld"
    void integer(long long v, int width);
    // "%*.*s" with `max` as the precision: at most `max` bytes of `s`,
    // ending at a NUL among them.
    void text(const char *s, std::size_t max, int width);
    // "%c"
    void ch(char c);
    void flush();

private:
    // Writes `len` bytes of `t` padded with spaces to `width`.
    void padded(const char *t, std::size_t len, int width);
    void put(const char *t, std::size_t len);
    void spaces(std::size_t n);

    FILE *stream_;
    std::size_t len_ = 0;
    char buf_[4096];
};

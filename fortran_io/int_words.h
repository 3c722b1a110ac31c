// Whole numbers in free text: the one reader of a count, an index or a number
// of points that every file reader and command line of the viewers uses.
//
// The C library's "%d" and "%i" conversions store a value beyond the range of
// an int modulo 2^32 (4294967298 reads as 2), and atoi has no defined result
// for it; this reader reads the number as those conversions spell it, but
// tells a value outside the range of its field apart, so that the caller can
// refuse the file or the argument and name the field.
#pragma once

#include <string>

namespace fortran_io {

enum class IntScan {
    none,          // the text does not begin with a number
    ok,            // the value was stored
    out_of_range,  // a number outside the field's range; nothing was stored
};

// The number at the start of `text` as "%d" (base 10) or "%i" (base 0: a
// leading 0x for hexadecimal, a leading 0 for octal) reads it: white space
// skipped, an optional sign, then the digits (a 0x with no hexadecimal digit
// after it is 0, as glibc's scanf takes it). Stored in `out` only when it
// lies in lo..hi. `end`, when given, is set to the first character after the
// digits (to `text` for none), so that the caller can read on from there.
IntScan scan_int(const char *text, long long lo, long long hi, long long &out, const char **end = nullptr,
                 int base = 10);

// The same on the characters [b, e) alone (e null: up to the terminating
// NUL), for a number inside a buffer that is not terminated after it.
IntScan scan_int(const char *b, const char *e, long long lo, long long hi, long long &out, const char **end,
                 int base);

// The same for a field of type int, whose range is that of int.
IntScan scan_int(const char *text, int &out, const char **end = nullptr, int base = 10);

// A command-line word or a word of a file that must be a number and nothing
// else (white space around it allowed): ok, none (not a number, or text
// after it) or out_of_range, as scan_int.
IntScan whole_int(const char *text, long long lo, long long hi, long long &out, int base = 10);
IntScan whole_int(const char *text, int &out, int base = 10);

// The message of a number outside its field: "The <field> 4294967298 lies
// outside the range of its field (-2147483648 to 2147483647)", the number as
// the text spells it (from the start of `text`, white space skipped).
std::string int_range_message(const char *field, const char *text, long long lo, long long hi);
std::string int_range_message(const char *field, const char *text);  // the range of int

}  // namespace fortran_io

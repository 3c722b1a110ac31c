// Fortran-style editing of numbers: the fixed-column fields of formatted
// input (implied decimals, blanks ignored), list-directed ("free-format")
// reads, and the I, F and 1PG/1PE output fields with asterisks on overflow.
//
// Columns are counted from 1 and are inclusive; a line shorter than a field
// reads as if padded with blanks.
#pragma once

#include <string>
#include <string_view>

namespace fortran_io {

// --- input -----------------------------------------------------------------

// Columns first..last of line, padded with blanks where the line is short.
std::string columns(std::string_view line, int first, int last);

// True when every character is a blank (tabs are not blanks).
bool is_blank(std::string_view text);

// Iw input: an optional sign and digits; blanks are ignored and an empty field
// reads 0. False (out unchanged) for anything else, a lone sign or a value
// outside int.
bool read_int_field(std::string_view field, int& out);

// Fw.d input: an optional sign, digits with an optional decimal point, and an
// optional exponent (E, D, e, d followed by an optionally signed integer, or
// a bare sign and digits). Without a decimal point the last `decimals` digits
// are the fraction. Blanks are ignored; an empty field or a lone sign reads
// 0. False (out unchanged) for anything else, and for a value that is not a
// finite single-precision number.
bool read_real_field(std::string_view field, int decimals, float& out);

// The same two reads on columns first..last of a line.
bool read_int_columns(std::string_view line, int first, int last, int& out);
bool read_real_columns(std::string_view line, int first, int last, int decimals, float& out);

// List-directed reading of one line: values separated by blanks or commas,
// two commas in a row give a null value (the target keeps its value), r*c
// repeats c r times and r* gives r null values, a slash ends the list. Once a
// value cannot be read, it and every later target keep their values.
class FreeFormatReader {
public:
    explicit FreeFormatReader(std::string_view line);
    // Each returns true when a value was stored in out.
    bool read(int& out);
    bool read(float& out);
    // False once the end of the list was reached or a value failed to read.
    bool good() const { return !stopped_; }
    // Why the list ended: a slash, or a value that does not read (neither
    // for the plain end of the line).
    bool ended_by_slash() const { return slash_; }
    bool failed() const { return failed_; }

private:
    bool next_item(std::string& item, bool& null_value);
    std::string line_;
    size_t pos_ = 0;
    bool stopped_ = false;
    bool slash_ = false;
    bool failed_ = false;
    bool after_value_ = false;  // the previous item ended on a value, not a comma
    int repeat_left_ = 0;
    std::string repeat_item_;
    bool repeat_null_ = false;
};

// --- output ----------------------------------------------------------------

// Iw: the integer right-aligned in width columns, asterisks if it does not fit.
std::string format_i(long long value, int width);

// Fw.d: rounded to d decimals (ties as the exact binary value rounds), a minus
// sign for negative values (also when they round to zero), the 0 before the
// point only when the field has room for it; asterisks if it does not fit.
std::string format_f(double value, int width, int decimals);

// 1PEw.d: one digit before the point, d after, then E, the exponent's sign
// and two digits (for exponents beyond 99 the E is dropped and three digits
// written).
std::string format_e(double value, int width, int decimals);

// Ew.d without a scale factor: 0.d...d (d digits), then E, the exponent's
// sign and two digits; the 0 before the point only when the field has room.
std::string format_e0(double value, int width, int decimals);

// 1PGw.d: the value rounded to d significant digits; zero and magnitudes from
// 0.1 up to below 10**d in fixed notation in w-4 columns followed by 4
// blanks, everything else as 1PEw.d. Where the value lies against those limits
// is decided in its own precision, so a single-precision value takes the
// overload for float.
std::string format_g(float value, int width, int digits);
std::string format_g(double value, int width, int digits);

// A field of width asterisks, what every formatter gives for a value that does
// not fit. The formatters give it for infinities and NaN too, so a field never
// holds anything but a number or asterisks.
std::string overflow_field(int width);

}  // namespace fortran_io

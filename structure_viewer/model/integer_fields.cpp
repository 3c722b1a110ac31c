// The integer fields of structure files, range-checked by the shared reader.
#include "integer_fields.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "int_words.h"

bool structure_field_out_of_range = false;

namespace {
int reported(fortran_io::IntScan scan, const char *text, const char *field)
{
    switch (scan) {
    case fortran_io::IntScan::ok: return 1;
    case fortran_io::IntScan::none: return 0;
    case fortran_io::IntScan::out_of_range: break;
    }
    std::printf("%s\n", fortran_io::int_range_message(field, text).c_str());
    structure_field_out_of_range = true;
    return -1;
}
}  // namespace

int read_int_word(const char *text, int &out, const char *field, int base, const char **end)
{
    return reported(fortran_io::scan_int(text, out, end, base), text, field);
}

int whole_int_word(const char *text, int &out, const char *field, int base)
{
    return reported(fortran_io::whole_int(text, out, base), text, field);
}

int read_int_word(FILE *f, int &out, const char *field, int base)
{
    // The characters the conversion takes: a sign, then for base 0 a "0x"
    // prefix before hexadecimal digits or a leading 0 before octal ones,
    // else decimal digits.
    int c;
    while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
    }
    std::string word;
    if (c == '+' || c == '-') {
        word += static_cast<char>(c);
        c = std::fgetc(f);
    }
    int digits = 10;
    if (base == 0 && c == '0') {
        word += '0';
        c = std::fgetc(f);
        digits = 8;
        if (c == 'x' || c == 'X') {
            word += static_cast<char>(c);
            c = std::fgetc(f);
            digits = 16;
        }
    }
    auto is_digit = [&](int ch) {
        if (digits == 16) return std::isxdigit(ch) != 0;
        return ch >= '0' && ch < '0' + digits;
    };
    while (c != EOF && is_digit(c)) {
        word += static_cast<char>(c);
        c = std::fgetc(f);
    }
    if (c != EOF) std::ungetc(c, f);
    return read_int_word(word.c_str(), out, field, base);
}

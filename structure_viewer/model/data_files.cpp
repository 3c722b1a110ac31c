/*
 * Locates and opens installed data files and parses the plain numbers found in them. A path is
 * checked before it is opened, and an opened file is recorded before its handle goes to the
 * caller. The number readers scan with their own copy of the pointer and store value and position
 * together at the end, so a refusal changes neither.
 */
#include "data_files.h"

#include <cstdint>
#include <cstdlib>

#include "file_kind.h"
#include "files_read.h"
#include "shell_services.h"

std::string data_file_path(const char *name)
{
    return std::string(progvar) + name;
}

FILE *try_open_data_file(const char *name)
{
    const std::string path = data_file_path(name);
    // A named pipe or a device is only looked up: opening a pipe waits for
    // a writer, and a device never ends.
    const std::string kind = fortran_io::not_a_regular_file(path);
    FILE *f = kind.empty() ? std::fopen(path.c_str(), "r") : nullptr;
    if (!f) {
        if (kind.empty())
            std::printf("The file (%s) was not opened\n", path.c_str());
        else
            std::printf("The file (%s) was not opened: %s\n", path.c_str(), kind.c_str());
        std::fflush(stdout);
        return nullptr;
    }
    fortran_io::note_file_read(path, fortran_io::installation_role(name));
    return f;
}

FILE *open_data_file(const char *name)
{
    FILE *f = try_open_data_file(name);
    if (!f) std::exit(1);
    return f;
}

bool read_plain_int(const char *&p, int &out)
{
    const char *q = p;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (*q < '0' || *q > '9') return false;
    if (*q == '0' && ((q[1] >= '0' && q[1] <= '9') || q[1] == 'x' || q[1] == 'X')) return false;
    // Nine digits give at most 999999999, which fits a 32-bit int, so n cannot overflow.
    int n = 0, digits = 0;
    for (; *q >= '0' && *q <= '9'; ++q)
        if (++digits > 9) return false;
        else n = 10 * n + (*q - '0');
    out = negative ? -n : n;
    p = q;
    return true;
}

bool read_plain_float(const char *&p, float &out)
{
    static const float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const char *q = p;
    const bool negative = *q == '-';
    if (negative) ++q;
    std::uint32_t m = 0;
    int digits = 0, decimals = 0;
    bool dot = false;
    for (;; ++q) {
        if (*q >= '0' && *q <= '9') {
            m = m * 10u + static_cast<std::uint32_t>(*q - '0');
            ++digits;
            if (dot) ++decimals;
            // Tested after each digit, so m is at most 2^24 when the next one arrives and 10 * m +
            // 9 fits 32 bits. The limit on decimals also keeps the index into kPow10 within its 11
            // entries.
            if (m > (1u << 24) || decimals > 10) return false;
        } else if (*q == '.' && !dot) {
            dot = true;
        } else {
            // A second point ends the number too: 1.2.3 gives 1.2 and leaves p at the second
            // point.
            break;
        }
    }
    // A letter would go on as an exponent or a hexadecimal number.
    const bool letter = (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z');
    if (digits == 0 || letter) return false;
    // For -12.50, m is 1250 and decimals is 2, so v is 12.5 and out becomes -12.5.
    float v = static_cast<float>(m);
    if (decimals > 0) v /= kPow10[decimals];
    out = negative ? -v : v;
    p = q;
    return true;
}

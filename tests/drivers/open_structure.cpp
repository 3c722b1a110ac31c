// Reading a structure file as the shell's Open command does, for the
// headless drivers and toka-picture.
#include <cstdio>
#include <cstdlib>
#include <cmath>

#include "driver_commands.h"
#include "format_table.h"
#include "format_argument.h"
#include "model_globals.h"
#include "output_guard.h"
#include "reader_helpers.h"
#include "shell_services.h"

// FileName and fileID are set before the read, so a failed read leaves them naming the new file.
bool open_structure(const char *path, const char *format)
{
    if (!file_name_fits(path)) return false;
    std::snprintf(FileName, sizeof FileName, "%s", path);
    int type = -1;
    if (format) {
        if (!format_argument(format, type)) return false;
    } else {
        type = check_format(FileName, 0, 0);
    }
    // format_argument only checks that the number fits an int, so a given format such as -1 is
    // stopped here, before it reaches readdata.
    if (type < 0 || type >= NUM_INPUT_FORMATS) {
        std::printf("No structure format for %s\n", path);
        return false;
    }
    fileID = type;
    // Once noted, the input is among the files output_refused checks an output against.
    note_input(path);
    int r = readdata(type, FileName, 0);
    if (r == -1) {
        std::printf("The file (%s) was not read\n", path);
        return false;
    }
    return true;
}

bool structure_built(const char *path)
{
    // Fails only when atoms were read but none built, such as nAtom 3 with nXYZ 0.
    if (nXYZ > 0 || nAtom <= 0) return true;
    std::printf("The structure of %s builds no atom\n", path);
    return false;
}

bool parse_drawing_span(const char *lo, const char *hi, DrawingSpan &out)
{
    char *end_lo = nullptr, *end_hi = nullptr;
    const double l = std::strtod(lo, &end_lo), h = std::strtod(hi, &end_hi);
    // An unmoved end pointer means no number ("abc"), a leftover character means trailing text
    // ("1x"); isfinite rejects "inf", "nan" and overflow such as "1e999".
    if (end_lo == lo || *end_lo != '\0' || end_hi == hi || *end_hi != '\0' || !std::isfinite(l) ||
        !std::isfinite(h) || !(l < h)) {
        std::fprintf(stderr, "--range needs two numbers LO < HI, not %s %s\n", lo, hi);
        return false;
    }
    out.set = true;
    out.lo = static_cast<float>(l);
    out.hi = static_cast<float>(h);
    return true;
}

void apply_drawing_span(const DrawingSpan &span)
{
    if (!span.set) return;
    for (int k = 0; k < 3; ++k) {
        // Each axis holds a low, high pair: -1 and 2 give -1, 2, -1, 2, -1, 2.
        range[2 * k] = span.lo;
        range[2 * k + 1] = span.hi;
    }
}

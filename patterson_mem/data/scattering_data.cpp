// Scattering data of the species from asfdc.dat.
#include <algorithm>

#include "pero.h"
#include "text_lines.h"

// Fills param::aa, param::bb and param::ccc for each species by searching the file from the top,
// so the first entry with a matching name wins.
void asfdc()
{
    std::vector<std::string> lines;
    read_lines_or_stop(param::fileasf, lines);
    // Only the first 300 entries of three lines each can be found.
    const size_t entries = std::min<size_t>(300, lines.size() / 3 + (lines.size() % 3 ? 1 : 0));
    for (int b = 0; b < coord.NSPEC; ++b) {
        bool found = false;
        for (size_t j = 0; j < entries && !found; ++j) {
            // Names are compared as exactly five characters, blanks included: "Fe" is padded to
            // "Fe   ", so aname2 must hold its names padded the same way.
            std::string name = lines[3 * j].substr(0, 5);
            name.resize(5, ' ');
            if (name != param::aname2[b])
                continue;
            found = true;
            float* a = &param::aa[4 * b];
            float* bb = &param::bb[4 * b];
            // With IRAD 1 the record has one more number ahead of the ccc value; it is read only
            // to step over it.
            float dropped = 0;
            size_t cursor = 3 * j + 1;
            ReadStatus s = ReadStatus::ok;
            if (check.IRAD == 0)
                s = read_record(lines, cursor,
                                {a[0], bb[0], a[1], bb[1], a[2], bb[2], a[3], bb[3], param::ccc[b]});
            else if (check.IRAD == 1)
                s = read_record(lines, cursor,
                                {a[0], bb[0], a[1], bb[1], a[2], bb[2], a[3], bb[3], dropped, param::ccc[b]});
            if (s != ReadStatus::ok)
                proend("I/O syntax error, file: " + param::fileasf);
        }
        if (!found)
            proend("The species " + rtrim(param::aname2[b]) + " is not in " + param::fileasf);
    }
}

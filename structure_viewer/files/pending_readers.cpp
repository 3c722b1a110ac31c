// Readers of the formats that this build does not read yet. Each says so and
// fails; a format's stub goes when its reader is added.
#include <cstdio>

#include "format_table.h"
#include "reader_helpers.h"

namespace {
int not_available(const char *format)
{
    std::printf("Reading %s files is not available in this version\n", format);
    return -1;
}
}  // namespace

int readFDATfile(char *) { return not_available("FDAT/CSD"); }
int readMINCRfile(char *) { return not_available("MINCRYST"); }

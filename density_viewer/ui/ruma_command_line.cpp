// RUMA's command line and installation directory.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "density_grid.h"
#include "int_words.h"
#include "ruma_shell.h"

void take_installation_directory()
{
    progvar[0] = '\0';
    const char *selko = std::getenv("SELKO");
    if (selko == nullptr) return;
    if (std::strlen(selko) >= sizeof progvar) {
        std::printf("SELKO is longer than %i characters and is not used.\n", PROGVAR_SIZE - 1);
        return;
    }
    std::snprintf(progvar, sizeof progvar, "%s", selko);
}

namespace {

// "%c%c%f": two characters skipped, then the level. An argument without a
// number, or with one that is not finite (nan, inf, past the float range),
// is refused with a line that says so, and the level stays as it was.
void read_level(const char *arg)
{
    char c1, c2;
    float level;
    if (std::sscanf(arg, "%c%c%f", &c1, &c2, &level) != 3) {
        std::printf("The level argument %s holds no number: the level %g is used\n", arg, OBJLEV);
    } else if (!std::isfinite(level)) {
        std::printf("The level of the argument %s is not a finite number: the level %g is used\n", arg, OBJLEV);
    } else {
        OBJLEV = level;
    }
}

}  // namespace

void take_command_line(int argc, char **argv)
{
    if (argc < 2) return;
    fileID = -1;
    OBJLEV = 1.0f;
    arg_fname = argv[1];
    if (argc == 3) {
        if (std::strstr(argv[2], "-l") != nullptr || std::strstr(argv[2], "-L") != nullptr) {
            read_level(argv[2]);
        } else {
            // The format number as "%i" reads it; one beyond the range of
            // int is refused as a number that names no format is: the
            // extension decides.
            int id;
            const fortran_io::IntScan r = fortran_io::scan_int(argv[2], id, nullptr, 0);
            if (r == fortran_io::IntScan::ok) fileID = id;
            if (r == fortran_io::IntScan::out_of_range)
                std::printf("%s: the file name's extension decides\n",
                            fortran_io::int_range_message("format", argv[2]).c_str());
        }
    } else if (argc >= 4) {
        read_level(argv[3]);
    }
    if (fileID < 0 || fileID > 10) fileID = check_format(arg_fname, 0, 0);
    if (std::strlen(arg_fname) >= sizeof FileName) {
        // The name would not fit FileName; nothing is opened.
        std::printf("The file name is longer than %i characters.\n", int(sizeof FileName) - 1);
        return;
    }
    if (fileID >= 0) arg_openfile_ID = -1;
}

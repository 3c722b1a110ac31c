// toka-driver dialogs IN DIR: drives TOKA's dialogs under a display. The
// dialogs need TOKA's windows, which this headless driver does not link, so
// the command runs the program toka-dialogs beside it with the same words.
#include <cstdio>

#include "driver_commands.h"
#include "program_beside.h"

namespace {
int dialogs_cmd(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "dialogs needs IN and DIR\n");
        return 2;
    }
    return run_program_beside("dialogs", "toka-dialogs", {argv[1], argv[2]});
}
DriverCommand reg_dialogs("dialogs", "dialogs IN DIR (under a display)", dialogs_cmd);
}  // namespace

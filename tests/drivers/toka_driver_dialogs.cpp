// toka-driver dialogs IN DIR: drives TOKA's dialogs under a display. The
// dialogs need TOKA's windows, which this headless driver does not link, so
// the command runs the program toka-dialogs beside it with the same words.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "driver_commands.h"

namespace {
int dialogs_cmd(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "dialogs needs IN and DIR\n");
        return 2;
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::fprintf(stderr, "dialogs: the driver's own path is not known\n");
        return 2;
    }
    self[n] = '\0';
    std::string program = self;
    program = program.substr(0, program.find_last_of('/') + 1) + "toka-dialogs";
    char *args[] = {program.data(), argv[1], argv[2], nullptr};
    std::fflush(stdout);
    execv(program.c_str(), args);
    std::fprintf(stderr, "dialogs: %s could not be run\n", program.c_str());
    return 2;
}
DriverCommand reg_dialogs("dialogs", "dialogs IN DIR (under a display)", dialogs_cmd);
}  // namespace

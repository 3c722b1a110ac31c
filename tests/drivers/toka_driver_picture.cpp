// toka-driver picture IN OUT TYPE [SCALE [SMOOTHING]] (under an X server):
// the picture needs TOKA's graphics window, which this headless driver does
// not link, so the command runs the program toka-picture beside it with the
// same words.
#include <cstdio>
#include <vector>

#include "driver_commands.h"
#include "program_beside.h"

namespace {
int picture_cmd(int argc, char **argv)
{
    return run_program_beside("picture", "toka-picture", std::vector<char *>(argv + 1, argv + argc));
}
DriverCommand reg_picture("picture", "picture IN OUT TYPE [SCALE [SMOOTHING]] (under an X server)", picture_cmd);
}  // namespace

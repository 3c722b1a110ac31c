// toka-driver leak: loses one allocation on purpose, so that a test can show
// that the leak checker reports leaks of the driver (no suppression pattern
// of tests/support/lsan.supp may match our own programs).
#include <cstdio>
#include <cstring>

#include "driver_commands.h"

namespace {
int leak_cmd(int, char **)
{
    char *lost = new char[64];
    std::strcpy(lost, "lost on purpose");
    std::printf("%s\n", lost);
    lost = nullptr;
    return 0;
}

DriverCommand reg_leak("leak", "leak (loses one allocation: the leak checker must report it)", leak_cmd);
}  // namespace

// TOKA started once per test program, as `toka` starts without a file: its
// windows, the settings from the installation directory, the timer.
#pragma once

#include "glui_test.h"
#include "toka_shell.h"

inline void start_toka_once()
{
    static bool started = false;
    if (started) return;
    started = true;
    static char name[] = "toka";
    static char *argv[] = {name, nullptr};
    int argc = 1;
    toka_start(argc, argv);
    glui_test::pump(200);
}

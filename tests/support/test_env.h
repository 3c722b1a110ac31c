// Helpers for headless model tests: point the installation directory at the
// bundled data and load the element table once.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "atom_kinds.h"
#include "shell_services.h"

inline void use_bundled_data()
{
    std::snprintf(progvar, sizeof progvar, "%s", TEST_DATA_DIR);
    static bool loaded = false;
    if (!loaded) {
        loadDefPar();
        loaded = true;
    }
}

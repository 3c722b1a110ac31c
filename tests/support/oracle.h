// Tests that need an outside program or sample files (an oracle): outside CI
// a missing oracle skips the test with a message; in CI (CI=true) it fails
// the test, so that a machine without it cannot pass unseen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool running_in_ci()
{
    const char *ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Ends the calling test: a failure in CI, a skip elsewhere.
#define SKIP_OR_FAIL_WITHOUT(what)                                           \
    do {                                                                     \
        if (running_in_ci()) GTEST_FAIL() << (what) << " is missing (CI=true)"; \
        GTEST_SKIP() << (what) << " is missing";                             \
    } while (0)

// A test whose oracle is always missing: run by guards.cmake with and
// without CI=true to show that SKIP_OR_FAIL_WITHOUT fails in CI and skips
// elsewhere.
#include "oracle.h"

TEST(MissingOracleProbe, EndsAtTheGuard)
{
    SKIP_OR_FAIL_WITHOUT("the probe's oracle");
    ADD_FAILURE() << "the guard let the test go on";
}

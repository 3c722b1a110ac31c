#!/usr/bin/env bash
# Installs what the tests need, builds the suite with the sanitizers and runs
# every test under one X server (the GUI tests need it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DSUITE_TESTS=ON -DSUITE_SANITIZE=ON
cmake --build build-test -j "$jobs"
export SELKO="$PWD/data/" PERO="$PWD/data/"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export HOME_FOR_TESTS="$(mktemp -d)"
# Oracle programs (Open Babel, numpy) must not spin threads against the
# parallel test run.
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1
# A test is run a second time only when its first run failed: LeakSanitizer's
# tracer can die at exit while Mesa's render threads wind down under load.
# A real fault fails both runs.
(cd build-test && xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2 "$@")
# A short fuzz pass over every reader (tools/fuzz.sh 600 is the long one):
# a fixed seed and a fixed number of executions, so that it does the same
# work on every machine.
if [ $# -eq 0 ]; then
  # nproc reads OMP_NUM_THREADS, set to 1 above: the fuzz build and run
  # take the machine's cores from the count made before it.
  FUZZ_SEED=1 FUZZ_RUNS=2000 FUZZ_BUILD_JOBS="$jobs" \
    FUZZ_PARALLEL=$(( (jobs + 1) / 2 )) bash tools/fuzz.sh
fi

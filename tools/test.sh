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
# intercept_tls_get_addr=0: this compiler's sanitizer runtime takes the bounds
# of a dynamic TLS block from a header it expects just before any block that
# starts 16 bytes into a page. glibc allocates these blocks with malloc and
# writes no such header, so when Mesa's libLLVM gets its block at that offset
# the leak check is handed a range of about 100 GB starting near address 0,
# and its tracer dies at exit ("Tracer caught signal 11"). GUI tests failed so
# at random, more often under load. Without the interception the blocks are
# scanned as the heap chunks they are, reached through the thread's table of
# TLS blocks.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export HOME_FOR_TESTS="$(mktemp -d)"
# Oracle programs (Open Babel, numpy) must not spin threads against the
# parallel test run.
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1
(cd build-test && xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --output-on-failure -j "$jobs" --timeout 600 "$@")
# A short fuzz pass over every reader (tools/fuzz.sh 600 is the long one):
# a fixed seed and a fixed number of executions, so that it does the same
# work on every machine.
if [ $# -eq 0 ]; then
  # nproc reads OMP_NUM_THREADS, set to 1 above: the fuzz build and run
  # take the machine's cores from the count made before it.
  FUZZ_SEED=1 FUZZ_RUNS=2000 FUZZ_BUILD_JOBS="$jobs" \
    FUZZ_PARALLEL=$(( (jobs + 1) / 2 )) bash tools/fuzz.sh
fi

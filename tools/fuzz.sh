#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs every one of them for
# SECONDS_PER_TARGET seconds (default 60), FUZZ_PARALLEL targets at a time
# (default: half the cores). Each target keeps its growing corpus in
# BUILD/fuzz/corpus/NAME and writes what it finds to BUILD/fuzz/findings/NAME/;
# a finding turns into a fixture under tests/fuzz/regressions/NAME/ once the
# reader is mended. FUZZ_FLAGS adds libFuzzer options (a long campaign:
# FUZZ_FLAGS="-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1").
# FUZZ_SEED fixes libFuzzer's random seed (the short CI run uses 1, so that
# it repeats what ran here). FUZZ_RUNS bounds each target by executions
# instead of time, so that a run with a fixed seed and a fresh corpus does the
# same work on any machine (the CI pass). Exit status 1 when any target found
# something.
# Usage: tools/fuzz.sh [SECONDS_PER_TARGET] [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
parallel=${FUZZ_PARALLEL:-$(( ($(nproc) + 1) / 2 ))}
cxx=$(command -v clang++-14 || command -v clang++)
cc=$(command -v clang-14 || command -v clang)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DSUITE_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzzers -j "${FUZZ_BUILD_JOBS:-$(nproc)}"

targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < "$build/fuzz/targets.txt"

export SELKO="$root/data/"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"

run_target() {
  local t=$1
  local corpus=$build/fuzz/corpus/$t findings=$build/fuzz/findings/$t
  mkdir -p "$corpus" "$findings"
  local dict=()
  [ -f "$root/tests/fuzz/dict/$t.dict" ] && dict=(-dict="$root/tests/fuzz/dict/$t.dict")
  # The readers' console text goes nowhere (-close_fd_mask=1): it only slows
  # the run. An input that takes over 10 s or 2 GiB is a finding.
  # shellcheck disable=SC2086
  local limit=(-max_total_time="$seconds")
  [ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS" -max_total_time=300)
  "$build/bin/fuzz_$t" "${dict[@]}" "${limit[@]}" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$findings/" ${FUZZ_SEED:+-seed=$FUZZ_SEED} ${FUZZ_FLAGS:-} \
    "$corpus" "$build/fuzz/seeds/$t" > "$build/fuzz/$t.log" 2>&1 || true
}

mkdir -p "$build/fuzz"
running=0
for t in "${targets[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

# One line per target: executions, coverage and what it found.
status=0 passed=0 failed=0
printf '%-22s %12s %8s %8s %s\n' target executions cov features findings
for t in "${targets[@]}"; do
  log=$build/fuzz/$t.log
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  [ -n "$execs" ] || execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
  found=$(find "$build/fuzz/findings/$t" -type f | wc -l)
  printf '%-22s %12s %8s %8s %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$found"
  if [ "$found" -gt 0 ] || ! grep -qE 'Done [0-9]+ runs|DONE|INFO: exiting: 0' "$log"; then
    status=1 failed=$((failed + 1))
    echo "  see $log and $build/fuzz/findings/$t/" >&2
  else
    passed=$((passed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status

#!/usr/bin/env bash
# Vector EPS of a large scene: RUMA's graphics window (800 x 600) showing the
# isosurface of make_eps_bench_grid.py (about 1.2 million triangles and the
# cut faces of the cell) exported as vector EPS through `ruma-driver
# picture`, beside a PPM of the same window as the baseline. Prints the
# work, the export's time, the peak memory of each run and the file size.
# Needs an X server: it starts one with xvfb-run.
#   bench/run_vector_eps_bench.sh [BUILD_DIR] [N] [PERIODS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
n=${2:-200}
periods=${3:-2}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target ruma-driver ruma-picture >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 bench/make_eps_bench_grid.py "$work/sheet.dlt" "$n" "$periods"
"$build/bin/ruma-driver" iso "$work/sheet.dlt" 0.3 | grep -E '^(triangles|faces)'
# An installation directory whose graphics window has an 800 x 600 drawing
# area (the status bar is 27 pixels high).
mkdir -p "$work/inst" "$work/home"
cp data/palette.ini "$work/inst/"
sed '11s/.*/20 60 800 627/' data/preferences_RUMA.ini > "$work/inst/preferences_RUMA.ini"
run() {
  local out=$1 type=$2
  SELKO="$work/inst/" HOME="$work/home" /usr/bin/time -f 'peak memory %M kB, run %e s' \
    "$build/bin/ruma-driver" picture "$work/sheet.dlt" 0.3 "$out" "$type" 2>&1 |
    grep -E '^(drawing area|picture|export|peak memory)'
}
export -f run
export build work
echo "== PPM of the window (baseline)"
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c "run '$work/sheet.ppm' 4"
echo "== vector EPS"
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c "run '$work/sheet.eps' 9"
echo "EPS file: $(stat -c %s "$work/sheet.eps") bytes, $(wc -l < "$work/sheet.eps") lines," \
  "$(grep -c 'gouraudtriangle$' "$work/sheet.eps") Gouraud and $(grep -c ' T$' "$work/sheet.eps") flat triangles"

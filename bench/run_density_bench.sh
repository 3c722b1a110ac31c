#!/usr/bin/env bash
# Density loading benchmark: makes a 256^3 Pm-3m density as a cube and as a
# DELTO file in a temporary folder (never kept), then times RUMA's loads
# against ase reading the same cube.
#   bench/run_density_bench.sh [BUILD_DIR] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
n=${2:-256}
if [ ! -x "$build/bin/density_load_bench" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_BENCH=ON >/dev/null
  cmake --build "$build" -j4 --target density_load_bench >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 bench/make_density_bench.py "$work" "$n"
"$build/bin/density_load_bench" "$work/pm3m.cube" 2
"$build/bin/density_load_bench" "$work/pm3m.dlt" 0
/usr/bin/python3 bench/make_density_bench.py --ase "$work/pm3m.cube"

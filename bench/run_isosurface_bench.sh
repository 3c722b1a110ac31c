#!/usr/bin/env bash
# Marching-cubes benchmark: RUMA's isosurface on 256^3 and 512^3 sums of
# Gaussians, on one thread and on every core (RUMA_THREADS to use fewer),
# beside VTK's vtkFlyingEdges3D with normals on, on one thread and on as many
# threads, on the same grids in the same run: a first build and a rebuild at
# a second level, and the ratios (VTK to RUMA, and RUMA's one thread to its
# every core). Then the resolution change (More and Less, first time and
# warm). Needs tools/install-deps.sh bench for VTK. The grids
# live in a temporary folder.
#   bench/run_isosurface_bench.sh [BUILD_DIR] [LEVEL] [LEVEL2]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
level=${2:-0.3}
level2=${3:-0.5}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_BENCH=ON >/dev/null
cmake --build "$build" -j4 --target isosurface_bench grid_resolution_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "nproc $(nproc), RUMA_THREADS ${RUMA_THREADS:-unset}, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for n in 256 512; do
  echo "== $n^3"
  "$build/bin/isosurface_bench" "$n" "$level" "$level2" "$work/grid.raw" 2>"$work/ruma.txt"
  cat "$work/ruma.txt"
  /usr/bin/python3 bench/compare_isosurface.py "$work/grid.raw" "$n" "$level" "$level2" "$work/ruma.txt"
  rm -f "$work/grid.raw"
done
echo "== More and Less, 256^3 <-> 512^3"
"$build/bin/grid_resolution_bench" 256 4 | grep -v -e '^$' -e '^Interpolation'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# Marching-cubes benchmark: RUMA's isosurface on 256^3 and 512^3 sums of
# Gaussians beside VTK's vtkFlyingEdges3D on one thread and skimage's
# marching_cubes on the same grids in the same run (needs
# tools/install-deps.sh bench for VTK). The grids live in a temporary folder.
#   bench/run_isosurface_bench.sh [BUILD_DIR] [LEVEL]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
level=${2:-0.3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_BENCH=ON >/dev/null
cmake --build "$build" -j4 --target isosurface_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 256 512; do
  echo "== $n^3"
  out=$("$build/bin/isosurface_bench" "$n" "$level" "$work/grid.raw" | grep -v '^Total number')
  echo "$out"
  secs=$(echo "$out" | awk '/^ruma seconds/ {print $3}')
  OMP_NUM_THREADS=1 /usr/bin/python3 bench/compare_isosurface.py "$work/grid.raw" "$n" "$level" "$secs"
  rm -f "$work/grid.raw"
done

#!/usr/bin/env bash
# Installs what the suite needs, builds it and runs the main job on the
# bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
export SELKO="$PWD/data/"
# Until TOKA has its window, the main job is the headless driver: read the
# bundled alpha-quartz scene (its CIF plus an Si-O bond specification with
# polyhedra), build the crystal and print the structure summary and counts.
build/bin/toka-driver read examples/toka/alpha-quartz.tko
# The converter on its bundled GSAS listing.
(cd examples/quorvil && ../../build/bin/quorvil quartz.par && head -n 5 quartz.hkl)
# PERO on its bundled raw reflection file (Pnma-like, 300 passes at most).
export PERO="$PWD/data/"
(cd examples/pero && ../../build/bin/pero run.inp </dev/null | tail -n 12)

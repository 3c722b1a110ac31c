#!/usr/bin/env bash
# Installs what the suite needs, builds it and runs the main job on the
# bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
export SELKO="$PWD/data/"
# The structure summary and the atom, bond and polyhedron counts of the
# bundled alpha-quartz scene (its CIF plus an Si-O bond specification with
# polyhedra), from the headless driver.
build/bin/toka-driver read examples/toka/alpha-quartz.tko
# The converter on its bundled GSAS listing.
(cd examples/quorvil && ../../build/bin/quorvil quartz.par && head -n 5 quartz.hkl)
# PERO on its bundled raw reflection file (Pnma-like, 300 passes at most).
export PERO="$PWD/data/"
(cd examples/pero && ../../build/bin/pero run.inp </dev/null | tail -n 12)
# TOKA on the same scene. With a screen its windows open there and stay until
# "Exit"; without one it runs under Xvfb and ends after the picture. Either
# way the graphics window is also written to build/toka-example.png.
shot="$PWD/build/toka-example.png"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  TOKA_SCREENSHOT="$shot" build/bin/toka examples/toka/alpha-quartz.tko
else
  TOKA_SCREENSHOT="$shot" TOKA_SCREENSHOT_EXIT=1 \
    xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/toka examples/toka/alpha-quartz.tko
fi
# RUMA on the bundled rock-salt density (examples/ruma/nacl.dlt, written by
# tools/gen_ruma_example.py) at the level 0.5, the same way: its windows on
# the screen, or under Xvfb ending after the picture build/ruma-example.png.
shot="$PWD/build/ruma-example.png"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  RUMA_SCREENSHOT="$shot" build/bin/ruma examples/ruma/nacl.dlt -l0.5
else
  RUMA_SCREENSHOT="$shot" RUMA_SCREENSHOT_EXIT=1 \
    xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/ruma examples/ruma/nacl.dlt -l0.5
fi

#!/usr/bin/env bash
# Installs what the suite needs, builds it and runs the main job on the
# bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
export SELKO="$PWD/data/"
if [ -x build/bin/toka-driver ]; then
  build/bin/toka-driver sg 227 2 | head -n 12
fi

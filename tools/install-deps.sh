#!/usr/bin/env bash
# Installs every Debian package the suite needs to build, run and test itself.
# Usage: tools/install-deps.sh [build|test|bench]   (default: test; each is a
# superset of the one before; bench adds what only the benchmarks compare with).
# The corpora of real files that the tests read are packages too:
# xcrysden-data, libavogadro-data and pymatgen-test-files (a 170 MB download
# that unpacks in about half a minute; the tests read files of many kinds
# from it, so it is installed whole rather than picked apart).
set -euo pipefail
what=${1:-test}
build_pkgs=(g++ cmake ninja-build pkg-config make
  libgl1-mesa-dev libglu1-mesa-dev freeglut3-dev libgtk2.0-dev
  libopenjp2-7-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev
  python3-gemmi python3-numpy python3-ase
  xvfb xauth x11-utils)
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev gfortran
  x11-apps xdotool mesa-utils
  imagemagick ghostscript libopenjp2-tools libtiff-tools netpbm python3-pil
  openbabel python3-openbabel python3-spglib python3-scipy python3-skimage python3-periodictable
  xcrysden-data libavogadro-data pymatgen-test-files clang-14 libclang-rt-14-dev)
bench_pkgs=(python3-vtk9)
pkgs=("${build_pkgs[@]}")
[ "$what" = test ] || [ "$what" = bench ] && pkgs+=("${test_pkgs[@]}")
[ "$what" = bench ] && pkgs+=("${bench_pkgs[@]}")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 \
    install -y -q --no-install-recommends "${missing[@]}"
fi

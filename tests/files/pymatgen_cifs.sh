#!/usr/bin/env bash
# Prints the folder of the CIFs that Debian's pymatgen-test-files package
# ships. The package is large, so when it is not installed its .deb is
# fetched once into CACHE and only the CIFs are unpacked (under a lock, as
# several tests may ask at once). Exit status 1 when they cannot be had.
#   pymatgen_cifs.sh CACHE
set -uo pipefail
cache=$1
dir=/usr/share/doc/pymatgen-test-files/examples/test_files
if [ -d "$dir" ]; then echo "$dir"; exit 0; fi
mkdir -p "$cache" || exit 1
exec 9>"$cache/.lock"
flock 9
if [ ! -d "$cache/files$dir" ]; then
  cd "$cache" || exit 1
  ls pymatgen-test-files_*.deb >/dev/null 2>&1 || apt-get download -q pymatgen-test-files >/dev/null 2>&1 || {
    echo "pymatgen-test-files could not be fetched from the package archive" >&2; exit 1; }
  mkdir -p files.tmp
  dpkg-deb --fsys-tarfile pymatgen-test-files_*.deb | tar -x -C files.tmp --wildcards '*.cif' || exit 1
  mv files.tmp files || exit 1
fi
echo "$cache/files$dir"

#!/usr/bin/env bash
# Reads every CIF that Debian's pymatgen-test-files package ships with
# toka-driver and checks that each one gives a structure summary and a built
# crystal. The package is large, so when it is not installed its .deb is
# fetched once into the build tree and only the CIFs are unpacked.
set -uo pipefail
driver=$1
cache=$2
dir=/usr/share/doc/pymatgen-test-files/examples/test_files
if [ ! -d "$dir" ]; then
  if [ ! -d "$cache/files$dir" ]; then
    mkdir -p "$cache" && cd "$cache" || exit 1
    ls pymatgen-test-files_*.deb >/dev/null 2>&1 || apt-get download -q pymatgen-test-files >/dev/null 2>&1 || {
      echo "pymatgen-test-files could not be fetched from the package archive"; exit 1; }
    mkdir -p files
    dpkg-deb --fsys-tarfile pymatgen-test-files_*.deb | tar -x -C files --wildcards '*.cif' || exit 1
    cd - >/dev/null || exit 1
  fi
  dir="$cache/files$dir"
fi
n=0 bad=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  out=$(timeout 60 "$driver" read "$f" 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || ! grep -q '^Space group name' <<<"$out" || ! grep -Eq '^atoms=[1-9]' <<<"$out"; then
    bad=$((bad + 1))
    echo "FAILED ($rc): $f"
    tail -n 8 <<<"$out"
  fi
done < <(find "$dir" -name '*.cif' -print0 | sort -z)
echo "$((n - bad)) passed, $bad failed"
[ "$n" -gt 0 ] && [ "$bad" -eq 0 ]

#!/usr/bin/env bash
# Reads every CIF that Debian's pymatgen-test-files package ships with
# toka-driver and checks that each one gives a structure summary and a built
# crystal (pymatgen_cifs.sh finds them).
set -uo pipefail
driver=$1
cache=$2
dir=$(bash "$(dirname "$0")/pymatgen_cifs.sh" "$cache") || exit 1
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

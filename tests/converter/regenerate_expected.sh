#!/usr/bin/env bash
# regenerate_expected.sh GFORTRAN FIXTURES SEED_FOS
# Compiles the two Fortran programs of FIXTURES (expected_files.f90 works the
# fixture numbers through the conversion rules with gfortran's own editing;
# write_holmar.f90 writes the HOLMAR reflection file), runs them in a scratch
# folder and compares every file they write with the copy kept in FIXTURES
# (the HOLMAR file with the fuzz seed SEED_FOS). Exit status 1 names each file
# that drifted from its program.
set -uo pipefail
gfortran=$1 fixtures=$2 seed=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
for prog in expected_files write_holmar; do
  if ! "$gfortran" -o "$prog" "$fixtures/$prog.f90" || ! "./$prog"; then
    echo "$prog.f90 did not compile or run"
    exit 1
  fi
done
status=0 n=0
for f in *.expected holmar.fos; do
  want=$fixtures/$f
  [ "$f" = holmar.fos ] && want=$seed
  n=$((n + 1))
  if ! cmp -s "$f" "$want"; then
    echo "$want differs from what its program writes:"
    diff "$f" "$want" | head -n 20
    status=1
  fi
done
# The programs write the five expected files and the HOLMAR file.
if [ "$n" -ne 6 ]; then
  echo "the programs wrote $n files, not 6"
  status=1
fi
[ $status -eq 0 ] && echo "all $n files equal what their programs write"
exit $status

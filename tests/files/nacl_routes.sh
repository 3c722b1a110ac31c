#!/usr/bin/env bash
# nacl_routes.sh DRIVER ROUTE SOURCE WORK
# Reads rock salt by one route and checks the counts every route must give:
# 27 atoms in the drawing range (group 225) without bonds, and with the
# Na-Cl bond up to 3 Å 57 atoms (the octahedra completed), 84 bonds and 14
# octahedra. ROUTE "file" reads SOURCE itself; "scene" and "holmar" read the
# scene file or instruction file written from it.
set -uo pipefail
driver=$1 route=$2 src=$3 work=$4
mkdir -p "$work" || exit 1
case $route in
  file) file=$src ;;
  scene) file=$work/nacl.tko; "$driver" save "$src" "$file" >/dev/null || { echo "save failed"; exit 1; } ;;
  holmar) file=$work/nacl.ins; "$driver" export "$src" "$file" ins >/dev/null || { echo "export failed"; exit 1; } ;;
  *) echo "unknown route $route"; exit 2 ;;
esac
status=0
check() {
  local want=$1; shift
  local out rc
  out=$("$driver" read "$file" "$@")
  rc=$?
  local last
  last=$(tail -n 1 <<<"$out")
  echo "$route $*: $last (status $rc)"
  if [ $rc -ne 0 ] || [ "$last" != "$want" ] || ! grep -q 'Space group number  225' <<<"$out"; then
    echo "$out" | tail -n 20
    echo "wanted: $want, status 0, group 225"
    status=1
  fi
}
check "atoms=27 bonds=0 polyhedra=0"
check "atoms=57 bonds=84 polyhedra=14" --bond Na Cl 3.0
exit $status

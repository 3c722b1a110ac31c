#!/usr/bin/env bash
# scene_routes.sh DRIVER FIXTURES OUTDIR: scenes that toka-driver writes and
# reads back, as a user runs them. Each route prints what it found and the
# script fails when one of them differs from what the structure was.
set -u
driver=$1 fixtures=$2 out=$3
rm -rf "$out" && mkdir -p "$out" && cd "$out" || exit 1
fail=0
expect() {  # NAME WANT GOT
  echo "$1: $3"
  [ "$2" = "$3" ] || { echo "  expected: $2"; fail=1; }
}

# A structure whose isotropic atoms carry derived tensors: the aniso export
# of its scene writes the tensor of B1 alone, as the export of the CIF does.
"$driver" save "$fixtures/cif/p1_tensor_origins.cif" t.tko > save.log; s=$?
"$driver" export t.tko b.cif cif aniso > export.log; e=$?
expect "tensor rows of the scene's export (status $s $e)" "B1" \
  "$(sed -n '/_atom_site_aniso_U_23/,$p' b.cif | grep -o '^ *[A-Z][0-9]*'$'\t' | tr -d ' \t' | paste -sd ' ')"

# A molecule saved as a scene reopens with its atoms and bonds.
for f in readers/water.cssr molecules/paracetamol.mol molecules/paracetamol.cc1 molecules/paracetamol.pdb; do
  want=$("$driver" read "$fixtures/$f" | tail -n 1)
  "$driver" save "$fixtures/$f" m.tko > /dev/null
  expect "$f through its scene" "$want" "$("$driver" read m.tko | tail -n 1)"
done

# A scene of a cell without atoms reads, with status 0.
sed -n '1,/^STRUC/p' t.tko > cell.tko
printf '  0 0 0 0 0 0 0\n' >> cell.tko
sed -n '/^ATOMT/,$p' t.tko >> cell.tko
got=$("$driver" read cell.tko | tail -n 1)
expect "a cell without atoms" "atoms=0 bonds=0 polyhedra=0 status 0" "$got status $("$driver" read cell.tko > /dev/null; echo $?)"
exit $fail

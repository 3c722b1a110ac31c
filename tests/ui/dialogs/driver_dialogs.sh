#!/usr/bin/env bash
# toka-driver dialogs IN DIR: every dialog opens and is pictured; a Cancel
# (or a close) of a dialog that has one restores the scene.
# Arguments: the driver, the structure, the picture folder.
set -u
driver=$1 in=$2 dir=$3
rm -rf "$dir" && mkdir -p "$dir"
out=$("$driver" dialogs "$in" "$dir")
status=$?
echo "$out"
fail=0
[ $status -eq 0 ] || { echo "exit status $status"; fail=1; }
expect() {
  grep -qx "dialog $1" <<<"$out" || { echo "missing line: dialog $1"; fail=1; }
}
expect "Preferences restored"
expect "General changed"             # every change applies at once; no Cancel
expect "Atoms restored"
expect "Lattice Plane restored"
expect "Orientation restored"
expect "Stepwise Rotation changed"   # Cancel keeps the typed step
expect "Boundary restored"
expect "Search Bonds restored"
expect "Bonds restored"
expect "Polyhedra restored"
expect "Unit Cell changed"           # every change applies at once; no Cancel
expect "Define Vector restored"      # nothing reaches the scene before Apply
for title in Preferences General Atoms Lattice_Plane Orientation Stepwise_Rotation Boundary Search_Bonds Bonds \
    Polyhedra Unit_Cell Define_Vector; do
  [ -s "$dir/$title.png" ] || { echo "no picture $dir/$title.png"; fail=1; }
done
exit $fail

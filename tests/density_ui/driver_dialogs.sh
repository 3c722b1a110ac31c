#!/usr/bin/env bash
# ruma-driver dialogs FILE DIR: every dialog opens and is pictured; a Cancel
# of a dialog that has one restores the scene. Each dialog's expected line
# stands below, with its picture.
# Arguments: the driver, the density file, the picture folder.
set -u
driver=$1 in=$2 dir=$3
rm -rf "$dir" && mkdir -p "$dir"
out=$("$driver" dialogs "$in" "$dir")
status=$?
echo "$out"
fail=0
[ $status -eq 0 ] || { echo "exit status $status"; fail=1; }
expect() {
  grep -qx "dialog $1 $2" <<<"$out" || { echo "missing line: dialog $1 $2"; fail=1; }
  local picture="$dir/${1// /_}.png"
  [ -s "$picture" ] || { echo "no picture $picture"; fail=1; }
}
expect "General" changed             # every change applies at once; no Cancel
expect "Unit Cell" changed           # every change applies at once; no Cancel
expect "Model" restored              # nothing reaches the model before OK
expect "Orientation" restored
expect "Stepwise Rotation" changed   # Cancel keeps the typed step
expect "Isosurfaces" restored         # Cancel after Apply and More
expect "Slices" changed              # OK (it has no Cancel) keeps the opacity
expect "Preferences" changed         # OK applies the new background
expect "2D Projection" changed       # Close keeps the range read
expect "Contour Lines" changed       # OK (it has no Cancel) takes the width
exit $fail

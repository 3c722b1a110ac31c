#!/usr/bin/env bash
# DRIVER dialogs IN DIR: every dialog opens and is pictured, and each ends
# as its viewer's list of expected outcomes says ("restored": a Cancel, or a
# close, gives the scene back; "changed": the dialog keeps what it applied).
# Arguments: the driver, its input file, the picture folder, the list.
# The list has one dialog a line, "OUTCOME TITLE", with '#' comments.
set -u
driver=$1 in=$2 dir=$3 expected=$4
rm -rf "$dir" && mkdir -p "$dir"
out=$("$driver" dialogs "$in" "$dir")
status=$?
echo "$out"
fail=0
[ $status -eq 0 ] || { echo "exit status $status"; fail=1; }
checked=0
while read -r outcome title; do
  [ -n "$outcome" ] || continue
  checked=$((checked + 1))
  grep -qx "dialog $title $outcome" <<<"$out" || { echo "missing line: dialog $title $outcome"; fail=1; }
  picture="$dir/${title// /_}.png"
  [ -s "$picture" ] || { echo "no picture $picture"; fail=1; }
done < <(sed 's/#.*//' "$expected")
[ $checked -gt 0 ] || { echo "no dialog listed in $expected"; fail=1; }
exit $fail

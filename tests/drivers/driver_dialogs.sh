#!/usr/bin/env bash
# DRIVER dialogs IN DIR: every dialog opens and is pictured, and each ends
# as its viewer's list of expected outcomes says ("restored": a Cancel, or a
# close, gives the scene back; "changed": the dialog keeps what it applied).
# The list is the whole run: a dialog the driver drives that the list does
# not name fails, and so does any complaint of the run about a dialog (a
# value that could not be changed, a button that was not there, a window
# still open after its close, a picture not written).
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
declare -A listed=()
while read -r outcome title; do
  [ -n "$outcome" ] || continue
  listed[$title]=$outcome
  [ "$(grep -cx "dialog $title $outcome" <<<"$out")" -eq 1 ] ||
    { echo "not once: dialog $title $outcome"; fail=1; }
  picture="$dir/${title// /_}.png"
  [ -s "$picture" ] || { echo "no picture $picture"; fail=1; }
done < <(sed 's/#.*//' "$expected")
[ ${#listed[@]} -gt 0 ] || { echo "no dialog listed in $expected"; fail=1; }
while read -r line; do
  title=${line#dialog }
  title=${title% restored}
  title=${title% changed}
  [ -n "${listed[$title]+set}" ] || { echo "not in $expected: $line"; fail=1; }
done < <(grep -E '^dialog .* (restored|changed)$' <<<"$out")
while read -r line; do
  echo "complaint: $line"
  fail=1
done < <(grep -E '^dialog [^:]*: |^dialog .* did not open$|^The picture \(' <<<"$out")
exit $fail

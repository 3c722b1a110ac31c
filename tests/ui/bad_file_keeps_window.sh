#!/usr/bin/env bash
# A file on the command line that cannot be read shows the error box; TOKA
# keeps its windows and goes on running, and waits for nothing on stdin.
# Usage: bad_file_keeps_window.sh TOKA WORKDIR
set -u
toka=$1
work=$2
mkdir -p "$work/home"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
printf 'data_broken\n_cell_length_a 5\n' > "$work/broken.cif"
"$toka" "$work/broken.cif" < /dev/null > "$work/out.txt" 2>&1 &
pid=$!
fail() { echo "FAIL: $*"; cat "$work/out.txt"; kill "$pid" 2>/dev/null; exit 1; }
box=""
for _ in $(seq 100); do
  box=$(xdotool search --pid "$pid" --name "^TOKA message$" 2>/dev/null | head -n 1)
  [ -n "$box" ] && break
  kill -0 "$pid" 2>/dev/null || fail "TOKA ended"
  sleep 0.2
done
[ -n "$box" ] || fail "no error box"
xdotool search --pid "$pid" --name "^Graphics$" >/dev/null || fail "no Graphics window"
sleep 2
kill -0 "$pid" 2>/dev/null || fail "TOKA ended after the error box"
kill "$pid"
wait "$pid" 2>/dev/null
# A picture run on the same file reports the failure by its status.
TOKA_SCREENSHOT="$work/shot.png" TOKA_SCREENSHOT_EXIT=1 timeout 60 "$toka" "$work/broken.cif" < /dev/null > /dev/null 2>&1
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: picture run on a broken file ended with $status"; exit 1; }
echo "PASS"

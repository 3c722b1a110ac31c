#!/usr/bin/env bash
# A file on the command line that cannot be read shows the error box; TOKA
# keeps its windows and goes on running, and waits for nothing on stdin. The
# console says why before the box opens: a folder, a named pipe (with a
# writer) and a device are refused as what they are (each is read as the
# Open command reads a chosen path, and must not hang), a file that is no
# structure names what it lacks and gets no space-group warning.
# Usage: bad_file_keeps_window.sh TOKA WORKDIR
set -u
toka=$1
work=$2
mkdir -p "$work/home"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
printf 'data_broken\n_cell_length_a 5\n' > "$work/broken.cif"
printf 'garbage\n' > "$work/garbage.cif"
rm -rf "$work/folder.cmt" && mkdir "$work/folder.cmt"
rm -f "$work/pipe.cif" "$work/zero.mol" && mkfifo "$work/pipe.cif" && ln -s /dev/zero "$work/zero.mol"

pid=""
fail() { echo "FAIL: $*"; cat "$work/out.txt"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }

# expect_box FILE TEXT [ABSENT]: TOKA started on FILE shows its error box,
# the console holds TEXT by then and not ABSENT, and TOKA keeps running.
# Windows are found by name: freeglut's windows carry no process id (a search
# by --pid finds only the toolkit's hidden leader window, whatever the name
# asked for), and the window lock of this test keeps other TOKAs off the
# display.
expect_box() {
  local file=$1 text=$2 absent=${3:-}
  # The box of a TOKA that has just ended may stand a moment longer.
  local stale=""
  for _ in $(seq 50); do
    stale=$(xdotool search --name '^TOKA message$' 2>/dev/null | head -n 1)
    [ -z "$stale" ] && break
    sleep 0.2
  done
  [ -z "$stale" ] || fail "a TOKA message box is open before the run"
  "$toka" "$file" < /dev/null > "$work/out.txt" 2>&1 &
  pid=$!
  local box=""
  for _ in $(seq 100); do
    box=$(xdotool search --name '^TOKA message$' 2>/dev/null | head -n 1)
    [ -n "$box" ] && break
    kill -0 "$pid" 2>/dev/null || fail "TOKA ended on $file"
    sleep 0.2
  done
  [ -n "$box" ] || fail "no error box for $file"
  grep -qF -- "$text" "$work/out.txt" || fail "the console does not say '$text' when the box opens"
  if [ -n "$absent" ] && grep -qF -- "$absent" "$work/out.txt"; then fail "the console says '$absent'"; fi
  xdotool search --name '^Graphics$' >/dev/null || fail "no Graphics window for $file"
  sleep 2
  kill -0 "$pid" 2>/dev/null || fail "TOKA ended after the error box for $file"
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=""
}

expect_box "$work/broken.cif" "The CIF file ($work/broken.cif) holds no atom sites"
expect_box "$work/folder.cmt" "The file ($work/folder.cmt) could not be read: it is a folder"
cat "$work/broken.cif" > "$work/pipe.cif" &
writer=$!
expect_box "$work/pipe.cif" "The file ($work/pipe.cif) could not be read: it is a named pipe"
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
expect_box "$work/zero.mol" "The file ($work/zero.mol) could not be read: it is a device"
expect_box "$work/garbage.cif" "holds no data block, no cell and no atom sites" "Change the space group name"

# A picture run on the same file reports the failure by its status.
TOKA_SCREENSHOT="$work/shot.png" TOKA_SCREENSHOT_EXIT=1 timeout 60 "$toka" "$work/broken.cif" < /dev/null > /dev/null 2>&1
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: picture run on a broken file ended with $status"; exit 1; }
echo "PASS"

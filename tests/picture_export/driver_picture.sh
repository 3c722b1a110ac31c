#!/usr/bin/env bash
# toka-driver picture: a PPM at scale 2 is twice the drawing area of the one
# at scale 1, a picture that cannot be created fails and leaves no file, and
# a scene of a cell without atoms is pictured with its cell edges.
# Usage: driver_picture.sh TOKA-DRIVER STRUCTURE CELL-SCENE WORKDIR
set -u
driver=$1
structure=$2
cell_scene=$3
work=$4
mkdir -p "$work"
rm -f "$work"/*.ppm
fail() { echo "FAIL: $*"; exit 1; }
"$driver" picture "$structure" "$work/one.ppm" 4 1 > "$work/one.txt" || fail "scale 1: $(cat "$work/one.txt")"
"$driver" picture "$structure" "$work/two.ppm" 4 2 3 > "$work/two.txt" || fail "scale 2: $(cat "$work/two.txt")"
# The header: "P6", the width and height, the largest value, one a line.
{ read -r m1; read -r w1 h1; } < "$work/one.ppm"
{ read -r m2; read -r w2 h2; } < "$work/two.ppm"
[ "$m1" = P6 ] && [ "$m2" = P6 ] || fail "not PPM: $m1 $m2"
[ "$w1" -gt 0 ] && [ "$h1" -gt 0 ] || fail "empty picture $w1 x $h1"
[ "$w2" -eq $((2 * w1)) ] && [ "$h2" -eq $((2 * h1)) ] || fail "scale 2 gives $w2 x $h2 for $w1 x $h1"
if "$driver" picture "$structure" /nonexistent-folder/x.bmp 0 > "$work/bad.txt"; then
  fail "an uncreatable picture was reported as written"
fi
[ ! -e /nonexistent-folder/x.bmp ] || fail "a file was left"
"$driver" picture "$structure" "$work/x.bmp" 10 > /dev/null 2>&1
[ $? -eq 2 ] || fail "picture type 10 was not refused"
# The cell edges are drawn (in the cell colour, black, on the white
# background) though there is no atom; the picture stays in WORKDIR.
"$driver" picture "$cell_scene" "$work/cell.ppm" 4 > "$work/cell.txt" || fail "cell without atoms: $(cat "$work/cell.txt")"
edges=$(python3 - "$work/cell.ppm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
# P6, width and height, largest value, each on a line of its own.
head = data.split(b'\n', 3)
w, h = map(int, head[1].split())
pixels = head[3][:w * h * 3]
dark = sum(1 for i in range(0, len(pixels), 3) if max(pixels[i:i + 3]) < 64)
print(dark, w * h)
PY
) || fail "cell picture unreadable"
read -r dark total <<< "$edges"
# Twelve edges of a cell that fills most of the window: hundreds of dark
# pixels, and far fewer than the picture holds.
[ "$dark" -gt 200 ] && [ "$dark" -lt $((total / 4)) ] || fail "cell picture has $dark dark pixels of $total"
echo "PASS"

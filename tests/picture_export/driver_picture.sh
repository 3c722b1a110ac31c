#!/usr/bin/env bash
# toka-driver picture: a PPM at scale 2 is twice the drawing area of the one
# at scale 1, and a picture that cannot be created fails and leaves no file.
# Usage: driver_picture.sh TOKA-DRIVER STRUCTURE WORKDIR
set -u
driver=$1
structure=$2
work=$3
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
echo "PASS"

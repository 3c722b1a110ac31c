#!/usr/bin/python3
"""Writes RUMA's palette file data/palette.ini: 100 rows of two RGB colours.

Row r (0 the lowest value, 99 the highest) holds a colour ramp running
blue - cyan - green - yellow - red in four equal steps, then a grey ramp from
black to white. Components are integers 0..255, rounded to the nearest.

    gen_palette.py [OUT]        (default: data/palette.ini beside tools/)
"""
import os
import sys

STOPS = [(0, 0, 255), (0, 255, 255), (0, 255, 0), (255, 255, 0), (255, 0, 0)]


def row(r):
    pos = 4 * r
    seg = min(pos // 99, 3)
    rem = pos - 99 * seg
    ramp = [(STOPS[seg][c] * (99 - rem) + STOPS[seg + 1][c] * rem + 49) // 99 for c in range(3)]
    grey = (255 * r + 49) // 99
    return ramp + [grey, grey, grey]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'data', 'palette.ini')
    with open(out, 'w') as f:
        for r in range(100):
            f.write('%i %i %i %i %i %i\n' % tuple(row(r)))


if __name__ == '__main__':
    main()

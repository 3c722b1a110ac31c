#!/usr/bin/python3
"""Writes a small DELTO density file (the binary 3-D data file RUMA reads).

The density is a sum of Gaussian peaks at the sites of rock salt (a = 5.64 A,
Na at 0 0 0 and Cl at 1/2 0 0 with their face-centring images) on a 20^3
grid, stored as the whole cell under the identity operation. With
--two-sign the Cl peaks are negative, so the density has both signs.

    gen_ruma_example.py OUT.dlt [--two-sign]

examples/ruma/nacl.dlt is written by this script without --two-sign.
"""
import math
import struct
import sys

A = 5.64
N = 20
PEAKS = [  # fractional site, height, width (A)
    ((0.0, 0.0, 0.0), 5.0, 0.35),
    ((0.5, 0.0, 0.0), 10.0, 0.45),
]
FCC = [(0, 0, 0), (0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0)]


def density(f, sign_of_cl):
    total = 0.0
    for (site, height, width), sign in zip(PEAKS, (1.0, sign_of_cl)):
        for c in FCC:
            s = [site[i] + c[i] for i in range(3)]
            d2 = 0.0
            for i in range(3):
                d = (f[i] - s[i]) % 1.0
                d = min(d, 1.0 - d) * A
                d2 += d * d
            total += sign * height * math.exp(-d2 / (2 * width * width))
    return total


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    two_sign = '--two-sign' in sys.argv[2:]
    title = 'rock salt, Gaussian peaks' + (' (Cl negative)' if two_sign else '')
    records = []
    for k in range(N):
        for j in range(N):
            for i in range(N):
                v = density((i / N, j / N, k / N), -1.0 if two_sign else 1.0)
                records.append(struct.pack('<iiif', i, j, k, v))
    with open(out, 'wb') as f:
        f.write(title.ljust(80).encode())
        f.write(struct.pack('<ii', 0, len(records)))
        f.write(b''.join(records))
        f.write(struct.pack('<6f', A, A, A, 90.0, 90.0, 90.0))
        f.write(struct.pack('<3i', N, N, N))
        f.write(struct.pack('<3i', 1, 0, 1))          # one operation, no inversion, one centring
        f.write(struct.pack('<12i', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0))
        f.write(struct.pack('<3i', 0, 0, 0))


if __name__ == '__main__':
    main()

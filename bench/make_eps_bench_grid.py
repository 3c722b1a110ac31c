#!/usr/bin/python3
"""The grid of the vector-EPS benchmark, made at bench time.

    make_eps_bench_grid.py FILE [N] [PERIODS]
        writes FILE, a DELTO file in P 1 of the N^3 grid (default 200) of
        cos(2 pi P x) + cos(2 pi P y) + cos(2 pi P z) with P = PERIODS
        (default 4) on a cubic cell of 10 A: at the level 0.3 its isosurface
        is a connected sheet of about 1.1 million triangles at N = 200.
"""
import struct
import sys

import numpy as np


def main():
    path = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    periods = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    c = np.cos(2 * np.pi * periods * np.arange(n) / n).astype(np.float32)
    rec = np.zeros(n ** 3, dtype=[('i', '<i4'), ('j', '<i4'), ('k', '<i4'), ('v', '<f4')])
    k, j, i = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing='ij')
    rec['i'] = i.ravel()
    rec['j'] = j.ravel()
    rec['k'] = k.ravel()
    rec['v'] = (c[i] + c[j] + c[k]).ravel()
    with open(path, 'wb') as f:
        f.write('vector EPS benchmark, P 1'.ljust(80).encode())
        f.write(struct.pack('<ii', 0, len(rec)))
        rec.tofile(f)
        f.write(struct.pack('<6f', 10, 10, 10, 90, 90, 90))
        f.write(struct.pack('<6i', n, n, n, 1, 0, 1))
        f.write(struct.pack('<12i', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0))
        f.write(struct.pack('<3i', 0, 0, 0))
    print('made %d^3 grid, %d periods a side' % (n, periods))


main()

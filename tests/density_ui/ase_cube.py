"""Writes a Gaussian cube file with ase: ase_cube.py OUT POINTS.

A blob of sigma 1.2 A in the rock-salt cell (a = 5.64 A, the cell of the
model the dialogs' drive loads), POINTS points per axis written from the
origin, so the file's last layer of points is data, not a repeat of the
first.
"""
import sys

import numpy as np
from ase import Atoms
from ase.io.cube import write_cube


def main():
    out, n = sys.argv[1], int(sys.argv[2])
    a = 5.64
    atoms = Atoms('Na', positions=[[a / 2, a / 2, a / 2]], cell=[a, a, a], pbc=True)
    x = np.arange(n) / n * a
    X, Y, Z = np.meshgrid(x, x, x, indexing='ij')
    data = np.exp(-((X - 0.52 * a) ** 2 + (Y - 0.47 * a) ** 2 + (Z - 0.5 * a) ** 2) / (2 * 1.2 ** 2))
    with open(out, 'w') as f:
        write_cube(f, atoms, data=data)


if __name__ == '__main__':
    main()

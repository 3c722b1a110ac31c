#!/usr/bin/python3
"""Benchmark files for RUMA's density loading, made at bench time.

    make_density_bench.py DIR [N]
        writes DIR/pm3m.cube and DIR/pm3m.dlt: the same density on an N^3 grid
        (default 256) of a Pm-3m crystal (a = 4.1 A, atoms at 0,0,0 and
        1/2,1/2,1/2), a sum of periodic Gaussians. The cube holds the whole
        grid; the DELTO file the asymmetric unit under Pm-3m (the 24 rotations
        of 432 and the inversion flag), one record per orbit as the Patterson
        program writes it.
    make_density_bench.py --ase FILE
        reads the cube with ase and prints its load time and peak memory.
"""
import os
import resource
import struct
import sys
import time

import numpy as np

BOHR = 0.52917701
A = 4.1


def periodic_gauss(n, centre, sigma):
    x = np.arange(n) / n - centre
    x -= np.round(x)
    return np.exp(-(x * A) ** 2 / (2 * sigma ** 2))


def density(n):
    g1 = periodic_gauss(n, 0.0, 0.45)
    g2 = periodic_gauss(n, 0.5, 0.30)
    # rho[k, j, i] (C order: i fastest)
    rho = 50.0 * g1[:, None, None] * g1[None, :, None] * g1[None, None, :]
    rho += 20.0 * g2[:, None, None] * g2[None, :, None] * g2[None, None, :]
    return rho.astype(np.float32)


def write_cube(path, rho, n):
    step = A / n / BOHR
    with open(path, 'w') as f:
        f.write('Pm-3m benchmark density\nsum of Gaussians\n')
        f.write('%5d %11.6f %11.6f %11.6f\n' % (2, 0, 0, 0))
        for a in range(3):
            v = [0.0, 0.0, 0.0]
            v[a] = step
            f.write('%5d %11.6f %11.6f %11.6f\n' % (n, *v))
        f.write('%5d %11.6f %11.6f %11.6f %11.6f\n' % (55, 55.0, 0, 0, 0))
        f.write('%5d %11.6f %11.6f %11.6f %11.6f\n' % (17, 17.0, A / 2 / BOHR, A / 2 / BOHR, A / 2 / BOHR))
        # x slowest, z fastest; six values to a line within each z run
        cols = rho.transpose(2, 1, 0).reshape(n * n, n)   # [i*n + j, k]
        full, rest = divmod(n, 6)
        line6 = ' %12.5E' * 6 + '\n'
        tail = ' %12.5E' * rest + '\n'
        fmt = line6 * full + (tail if rest else '')
        chunk = 256
        for s in range(0, n * n, chunk):
            block = cols[s:s + chunk]
            f.write(''.join(fmt % tuple(r) for r in block.astype(np.float64)))


def rotations_432():
    mats = []
    import itertools
    for perm in itertools.permutations(range(3)):
        for signs in itertools.product((1, -1), repeat=3):
            m = np.zeros((3, 3), dtype=int)
            for r in range(3):
                m[r, perm[r]] = signs[r]
            if round(np.linalg.det(m)) == 1:
                mats.append(m)
    return mats


def write_dlt(path, rho, n):
    ops = rotations_432()
    ar = np.arange(n, dtype=np.int64)
    comp = {1: ar, -1: (-ar) % n}
    k, j, i = np.meshgrid(ar, ar, ar, indexing='ij')
    own = (i + n * (j + n * k)).astype(np.int64)
    label = own.copy()
    axes = (i, j, k)
    for m in ops:
        for s in (1, -1):
            q = []
            for r in range(3):
                c = int(np.nonzero(m[r])[0][0])
                q.append((s * m[r, c] * axes[c]) % n)
            label = np.minimum(label, q[0] + n * (q[1] + n * q[2]))
    reps = np.nonzero(label.ravel() == own.ravel())[0]
    rec = np.zeros(len(reps), dtype=[('i', '<i4'), ('j', '<i4'), ('k', '<i4'), ('v', '<f4')])
    rec['i'] = reps % n
    rec['j'] = (reps // n) % n
    rec['k'] = reps // (n * n)
    rec['v'] = rho.ravel()[reps]
    with open(path, 'wb') as f:
        f.write('Pm-3m benchmark density'.ljust(80).encode())
        f.write(struct.pack('<ii', 0, len(reps)))
        rec.tofile(f)
        f.write(struct.pack('<6f', A, A, A, 90, 90, 90))
        f.write(struct.pack('<6i', n, n, n, len(ops), 1, 1))
        for m in ops:
            f.write(struct.pack('<12i', *[int(x) for x in m.T.ravel()], 0, 0, 0))
        f.write(struct.pack('<3i', 0, 0, 0))
    return len(reps)


def ase_time(path):
    from ase.io.cube import read_cube_data
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    t = time.perf_counter()
    data, _ = read_cube_data(path)
    dt = time.perf_counter() - t
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print('ase read_cube_data: %.3f s, peak RSS %.0f MB (interpreter before: %.0f MB), grid %s'
          % (dt, peak / 1024, before / 1024, 'x'.join(map(str, data.shape))))


def main():
    if sys.argv[1] == '--ase':
        ase_time(sys.argv[2])
        return
    out = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 256
    os.makedirs(out, exist_ok=True)
    rho = density(n)
    t = time.perf_counter()
    write_cube(os.path.join(out, 'pm3m.cube'), rho, n)
    records = write_dlt(os.path.join(out, 'pm3m.dlt'), rho, n)
    print('made %d^3 cube (%.0f MB) and DELTO file (%d records, %.0f MB) in %.0f s'
          % (n, os.path.getsize(os.path.join(out, 'pm3m.cube')) / 1e6, records,
             os.path.getsize(os.path.join(out, 'pm3m.dlt')) / 1e6, time.perf_counter() - t))


if __name__ == '__main__':
    main()

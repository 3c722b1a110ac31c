#!/usr/bin/python3
"""Symmetry expansion of DELTO files checked against numpy.

    symmetry_oracle.py RUMA_DRIVER WORK_DIR GROUP

A random grid is symmetrised under GROUP by averaging over the group's
images (numpy index arithmetic, independent of the reader's loops). The
asymmetric unit is written the way the Patterson program writes it: one
record per orbit, the first point of the orbit in the scan with ix fastest,
then iy, then iz. `ruma-driver dump` must give the symmetrised grid exactly,
with the closing layers at index N a copy of layer 0; `ruma-driver read`
must give its divisions, cell, value range, sign class, level and sum.

GROUP is hex (P6_3/m on a 12 x 12 x 8 grid: the 6_3 screw, whose rotation is
not its own transpose, with a translation of half the c axis, plus the
inversion flag) or fcc (Fm-3m on 8 x 8 x 8: the 24 rotations of 432, the
inversion flag and four centring vectors).
"""
import itertools
import os
import struct
import subprocess
import sys

import numpy as np


def fail(msg):
    print('FAIL:', msg)
    sys.exit(1)


def closure(gens, n):
    """All products of the generators, as (R, t) with t reduced mod n."""
    n = np.array(n)
    ident = (np.eye(3, dtype=np.int64), np.zeros(3, dtype=np.int64))
    ops = [ident]
    seen = {(ident[0].tobytes(), ident[1].tobytes())}
    frontier = [ident]
    while frontier:
        nxt = []
        for (r1, t1) in frontier:
            for (r2, t2) in gens:
                r = r2 @ r1
                t = (r2 @ t1 + t2) % n
                key = (r.tobytes(), t.tobytes())
                if key not in seen:
                    seen.add(key)
                    ops.append((r, t))
                    nxt.append((r, t))
        frontier = nxt
    return ops


def group(name):
    if name == 'hex':
        n = (12, 12, 8)
        six = np.array([[1, -1, 0], [1, 0, 0], [0, 0, 1]])   # x-y, x, z
        ops = closure([(six, np.array([0, 0, n[2] // 2]))], n)
        return n, ops, 1, [(0, 0, 0)], (5.0, 5.0, 7.0, 90.0, 90.0, 120.0)
    if name == 'fcc':
        n = (8, 8, 8)
        four = np.array([[0, -1, 0], [1, 0, 0], [0, 0, 1]])  # -y, x, z
        three = np.array([[0, 0, 1], [1, 0, 0], [0, 1, 0]])  # z, x, y
        zero = np.zeros(3, dtype=np.int64)
        ops = closure([(four, zero), (three, zero)], n)
        h = n[0] // 2
        cen = [(0, 0, 0), (0, h, h), (h, 0, h), (h, h, 0)]
        return n, ops, 1, cen, (6.0, 6.0, 6.0, 90.0, 90.0, 90.0)
    fail('unknown group ' + name)


def full_group(n, ops, ncen, cen):
    """Every image operation the file describes: sign, centring, operation."""
    out = []
    for s in ([1, -1] if ncen else [1]):
        for c in cen:
            for (r, t) in ops:
                out.append((s * r, s * t + np.array(c)))
    return out


def main():
    driver, work, name = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    n, ops, ncen, cen, cell = group(name)
    images = full_group(n, ops, ncen, cen)
    nn = np.array(n)

    # Grid points as index vectors, scan order ix fastest.
    iz, iy, ix = np.meshgrid(np.arange(n[2]), np.arange(n[1]), np.arange(n[0]), indexing='ij')
    pts = np.stack([ix.ravel(), iy.ravel(), iz.ravel()])            # 3 x P
    scan = lambda q: q[0] + n[0] * (q[1] + n[1] * q[2])
    rng = np.random.default_rng(17 if name == 'hex' else 23)
    raw = rng.normal(size=n[0] * n[1] * n[2])

    # Symmetrise by averaging over the images; label every point with the
    # smallest scan index of its orbit.
    acc = np.zeros_like(raw)
    label = scan(pts).copy()
    for (r, t) in images:
        q = (r @ pts + t[:, None]) % nn[:, None]
        acc += raw[scan(q)]
        label = np.minimum(label, scan(q))
    sym = (acc / len(images)).astype(np.float32)
    # Averaging makes the grid invariant: every image of a point carries its value.
    for (r, t) in images:
        q = (r @ pts + t[:, None]) % nn[:, None]
        if not np.array_equal(sym[scan(q)], sym):
            # float sums in another order may differ in the last bit: copy the
            # representative's value over its orbit instead
            sym = sym[label]
            break
    reps = np.nonzero(label == scan(pts))[0]

    path = os.path.join(work, name + '.dlt')
    with open(path, 'wb') as f:
        f.write(('oracle ' + name).ljust(80).encode())
        f.write(struct.pack('<ii', 0, len(reps)))
        for p in reps:
            f.write(struct.pack('<iiif', int(pts[0, p]), int(pts[1, p]), int(pts[2, p]), float(sym[p])))
        f.write(struct.pack('<6f', *cell))
        f.write(struct.pack('<3i', *n))
        f.write(struct.pack('<3i', len(ops), ncen, len(cen)))
        for (r, t) in ops:
            # rotation by columns: R11 R21 R31 R12 ...
            f.write(struct.pack('<9i', *[int(x) for x in r.T.ravel()]))
            f.write(struct.pack('<3i', *[int(x) for x in t]))
        for c in cen:
            f.write(struct.pack('<3i', *c))

    p = subprocess.run([driver, 'dump', path, '0'], capture_output=True, text=True)
    if p.returncode != 0:
        fail('dump exit %d\n%s' % (p.returncode, p.stdout + p.stderr))
    got = np.full((n[0] + 1, n[1] + 1, n[2] + 1), np.nan, dtype=np.float32)
    count = 0
    for line in p.stdout.splitlines():
        w = line.split()
        if w and w[0] == 'value':
            got[int(w[1]), int(w[2]), int(w[3])] = np.float32(w[4])
            count += 1
    want = sym.reshape(n[2], n[1], n[0]).transpose(2, 1, 0)         # [i, j, k]
    want = np.pad(want, ((0, 1), (0, 1), (0, 1)), mode='wrap')       # closing layers
    if count != want.size:
        fail('dump printed %d points, expected %d' % (count, want.size))
    bad = np.argwhere(got != want)
    if len(bad):
        i, j, k = bad[0]
        fail('%d of %d points differ; first (%d %d %d): got %r, want %r'
             % (len(bad), want.size, i, j, k, got[i, j, k], want[i, j, k]))

    p = subprocess.run([driver, 'read', path], capture_output=True, text=True)
    if p.returncode != 0:
        fail('read exit %d\n%s' % (p.returncode, p.stdout))
    out = {l.split()[0]: l.split()[1:] for l in p.stdout.splitlines() if l.strip()}
    vals = sym[reps]
    hmin, hmax = float(vals.min()), float(vals.max())
    level = 1.0 if hmin <= 1.0 <= hmax else abs(0.5 * np.float32(hmax))
    checks = [
        ('npix', [int(x) for x in out['npix']] == list(n)),
        ('cell', np.allclose([float(x) for x in out['cell']], cell, atol=1e-5)),
        ('range', np.allclose([float(x) for x in out['range']], [max(hmin, -1000), hmax], rtol=1e-7)),
        ('sign', out['sign'] == ['0']),
        ('level', abs(float(out['level'][0]) - level) < 1e-6),
        ('sum', abs(float(out['sum'][0]) - float(sym.astype(np.float64).sum())) < 1e-6 * sym.size),
        ('ok', 'ok' in out),
    ]
    for what, good in checks:
        if not good:
            fail('%s: %s' % (what, p.stdout))
    print('%s: %d operations, %d records, %d points match' % (name, len(images), len(reps), want.size))


main()

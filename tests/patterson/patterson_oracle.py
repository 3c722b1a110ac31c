#!/usr/bin/python3
"""The Patterson oracle: small known crystals, their |F| computed here with
numpy and gemmi's form factors and written as raw reflection files, run
through PERO; the 3-D data file is read back with struct and checked.

  patterson_oracle.py PERO DATA_DIR WORK_DIR [--ruma RUMA_DRIVER] [CRYSTAL ...]
  patterson_oracle.py --example CRYSTAL DIR   (writes a settings and a raw file)

Per crystal:
- the uniform prior (MAXIT 0) gives wRF = 1 and C = sum(f2o/sigf)/N;
- the .dlt layout: size 136 + 16P + 48S + 12U, the title, kind 0, the cell
  and grid, zero translations, one record per orbit of the Patterson group
  (gemmi's operations) in scan order;
- the map expanded over the cell: density >= 0, sum(rho) DV = F000^2, its
  maxima within one pixel of the interatomic vectors where a direct Fourier
  Patterson of the same data has them, and its own Fourier transform
  reproduces |Fo| with the final wRF of the listing;
- with --ruma, RUMA's reader of the file finds the same grid, cell, range and
  sum over the cell.
"""
import itertools
import math
import os
import re
import struct
import subprocess
import sys

import gemmi
import numpy as np

# name: space group (number, setting), cell, atoms, grid, d_min, lambda, t
CRYSTALS = {
    'triclinic': (1, 1, (5.1, 6.2, 5.7, 80.0, 95.0, 105.0),
                  [('Cu', (0.10, 0.20, 0.30)), ('S', (0.45, 0.15, 0.60)), ('O', (0.25, 0.70, 0.20))],
                  (20, 20, 20), 1.1, 0.02, 0.2),
    'orthorhombic': (62, 1, (7.6, 5.4, 6.1, 90.0, 90.0, 90.0),
                     [('Fe', (0.12, 0.25, 0.33)), ('O', (0.41, 0.25, 0.78))],
                     (20, 24, 18), 1.1, 0.02, 0.2),
    'c-centred': (12, 1, (8.4, 6.0, 5.2, 90.0, 104.0, 90.0),
                  [('Zn', (0.18, 0.0, 0.27)), ('Cl', (0.36, 0.23, 0.81))],
                  (20, 24, 18), 1.1, 0.02, 0.2),
    'i-centred': (74, 1, (6.2, 7.4, 6.8, 90.0, 90.0, 90.0),
                  [('Ba', (0.0, 0.25, 0.36)), ('O', (0.21, 0.05, 0.12))],
                  (24, 18, 20), 1.1, 0.02, 0.2),
    'trigonal': (157, 1, (6.3, 6.3, 4.9, 90.0, 90.0, 120.0),
                 [('Sr', (0.29, 0.0, 0.11)), ('Si', (0.3333333, 0.6666667, 0.57))],
                 (18, 18, 24), 1.0, 0.02, 0.2),
}


def expand_atoms(sg, atoms):
    """Every atom of the cell: (element, fractional position)."""
    out = []
    for el, pos in atoms:
        seen = []
        for op in sg.operations():
            p = np.array(op.apply_to_xyz(list(pos))) % 1.0
            if not any(np.allclose((p - q + 0.5) % 1.0 - 0.5, 0, atol=1e-4) for q in seen):
                seen.append(p)
        out += [(el, p) for p in seen]
    return out


def reflections(name):
    n, setting, cellp, atoms, grid, dmin, lam, tadj = CRYSTALS[name]
    sg = gemmi.find_spacegroup_by_number(n)
    cell = gemmi.UnitCell(*cellp)
    asu = gemmi.ReciprocalAsu(sg)
    cell_atoms = expand_atoms(sg, atoms)
    hmax = [int(cellp[i] / dmin) + 1 for i in range(3)]
    rows = []
    for h in itertools.product(*(range(-m, m + 1) for m in hmax)):
        if h == (0, 0, 0) or not asu.is_in(list(h)):
            continue
        if sg.operations().is_systematically_absent(list(h)):
            continue
        d = cell.calculate_d(list(h))
        if d < dmin:
            continue
        s2 = 1.0 / (4 * d * d)
        f = 0j
        for el, p in cell_atoms:
            f += gemmi.Element(el).it92.calculate_sf(s2) * np.exp(2j * np.pi * np.dot(h, p))
        fo = abs(f)
        rows.append((h, fo, 0.01 * fo + 0.1))
    return sg, cell_atoms, rows


def write_inputs(name, work, maxit, prefix=None):
    n, setting, cellp, atoms, grid, dmin, lam, tadj = CRYSTALS[name]
    sg, cell_atoms, rows = reflections(name)
    prefix = prefix or name
    raw = os.path.join(work, prefix + '.raw')
    with open(raw, 'w') as f:
        f.write('# %s: h k l |Fo| sigma on the absolute scale\n' % name)
        for h, fo, sig in rows:
            f.write('%4d%4d%4d %13.5f %10.5f\n' % (h + (fo, sig)))
    counts = {}
    for el, _ in cell_atoms:
        counts[el] = counts.get(el, 0) + 1
    inp = os.path.join(work, prefix + '.inp')
    species = ''.join('%-5s %d\n' % (el, c) for el, c in counts.items())
    with open(inp, 'w') as f:
        f.write('# Title\n%s crystal\n' % name)
        f.write('# Lattice parameters\n' + ' '.join('%g' % v for v in cellp) + '\n')
        f.write('# Space group, setting, grid\n%d %d %d %d %d\n' % ((n, setting) + grid))
        f.write('# 0: X-ray\n0\n# species\n%d\n%s' % (len(counts), species))
        f.write('# intensity file\n%s\n' % os.path.basename(raw))
        f.write('1.54\n0\n%g\n%g\n1000\n1\n0.00001\n1.0 0.1 0.0\n%d\n' % (lam, tadj, maxit))
    return inp, rows, counts


def f000_of(counts, data_dir):
    lines = open(os.path.join(data_dir, 'asfdc.dat')).read().split('\n')
    total = 0.0
    for el, c in counts.items():
        i = [j for j in range(0, len(lines), 3) if lines[j] == el][0]
        v = [float(x) for x in lines[i + 1].split()]
        total += c * (v[0] + v[2] + v[4] + v[6] + v[8])
    return total


def run_pero(pero, data_dir, work, inp):
    env = dict(os.environ, PERO=data_dir)
    r = subprocess.run([pero, os.path.basename(inp)], cwd=work, env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=600)
    if r.returncode != 0:
        raise AssertionError('pero ended with %d:\n%s%s' % (r.returncode, r.stdout[-3000:], r.stderr[-3000:]))
    return r.stdout


def closing_values(text):
    m = re.findall(r' +C = +(\S+)\n +wRF = +(\S+)\n +lambda = +(\S+)\n Number of cycles = +(\d+)', text)
    c, wrf, lam, n = m[-1]
    return float(c), float(wrf), int(n)


def read_dlt(path):
    data = open(path, 'rb').read()
    title = data[:80].decode('ascii')
    kind, p = struct.unpack_from('<ii', data, 80)
    recs = [struct.unpack_from('<iiif', data, 88 + 16 * k) for k in range(p)]
    o = 88 + 16 * p
    cell = struct.unpack_from('<6f', data, o)
    nx, ny, nz, s, ncen, u = struct.unpack_from('<6i', data, o + 24)
    o += 48
    ops = []
    for i in range(s):
        w = struct.unpack_from('<12i', data, o + 48 * i)
        rot = np.array(w[:9]).reshape(3, 3).T  # stored column by column
        ops.append((rot, np.array(w[9:])))
    o += 48 * s
    cen = [np.array(struct.unpack_from('<3i', data, o + 12 * i)) for i in range(u)]
    return dict(size=len(data), title=title, kind=kind, recs=recs, cell=cell, grid=(nx, ny, nz),
                ncen=ncen, ops=ops, cen=cen)


def patterson_ops(sg):
    """Rotations of the Patterson group from gemmi: the crystal's and their
    negatives, and the centring vectors as fractions."""
    rots = set()
    for op in sg.operations():
        r = tuple(tuple(v // gemmi.Op.DEN for v in row) for row in op.rot)
        rots.add(r)
        rots.add(tuple(tuple(-v for v in row) for row in r))
    cens = [np.array(c) / gemmi.Op.DEN for c in sg.operations().cen_ops]
    return [np.array(r) for r in sorted(rots)], cens


def orbit_representatives(rots, cens, grid):
    n = np.array(grid)
    seen = np.zeros(grid, dtype=bool)
    reps = []
    for z in range(grid[2]):
        for y in range(grid[1]):
            for x in range(grid[0]):
                if seen[x, y, z]:
                    continue
                p = np.array([x, y, z])
                images = set()
                for r in rots:
                    for c in cens:
                        q = (r @ p + np.rint(c * n).astype(int)) % n
                        images.add(tuple(q))
                for q in images:
                    seen[q] = True
                reps.append(((x, y, z), len(rots) * len(cens) // len(images)))
    return reps


def expand(d):
    n = np.array(d['grid'])
    rho = np.full(d['grid'], np.nan)
    for x, y, z, v in d['recs']:
        p = np.array([x, y, z])
        for sgn in ([1, -1] if d['ncen'] else [1]):
            for rot, t in d['ops']:
                for c in d['cen']:
                    q = (sgn * (rot @ p + t) + c) % n
                    rho[tuple(q)] = v
    return rho


def local_maxima(m):
    out = np.ones(m.shape, dtype=bool)
    for shift in itertools.product((-1, 0, 1), repeat=3):
        if shift != (0, 0, 0):
            out &= m >= np.roll(m, shift, axis=(0, 1, 2))
    return out


def near_max(maxima, u, grid):
    """The maximum within one pixel (each axis) of fractional position u, or
    None."""
    n = np.array(grid)
    c = np.rint(np.array(u) * n).astype(int)
    for dlt in itertools.product((-1, 0, 1), repeat=3):
        q = tuple((c + np.array(dlt)) % n)
        if maxima[q]:
            return q
    return None


def check_crystal(pero, data_dir, work, name, ruma=None):
    faults = []
    n, setting, cellp, atoms, grid, dmin, lam, tadj = CRYSTALS[name]
    sg = gemmi.find_spacegroup_by_number(n)
    cell = gemmi.UnitCell(*cellp)

    # The uniform prior.
    inp, rows, counts = write_inputs(name, work, 0)
    out = run_pero(pero, data_dir, work, inp)
    c0, wrf0, cycles = closing_values(out)
    fo = np.array([r[1] for r in rows], dtype=np.float32)
    sig = np.array([r[2] for r in rows], dtype=np.float32)
    want_c = float(np.sum((fo * fo) / (sig * sig), dtype=np.float64)) / len(rows)
    if cycles != 0 or abs(wrf0 - 1) > 5e-5 or abs(c0 - want_c) > 1e-4 * want_c:
        faults.append('prior: C %g (want %g), wRF %g, %d cycles' % (c0, want_c, wrf0, cycles))

    # The iteration.
    inp, rows, counts = write_inputs(name, work, 80)
    out = run_pero(pero, data_dir, work, inp)
    c, wrf, cycles = closing_values(out)
    if cycles < 1 or not wrf < wrf0:
        faults.append('iteration: %d cycles, wRF %g' % (cycles, wrf))
    d = read_dlt(os.path.join(work, name + '.dlt'))
    p, s, u = len(d['recs']), len(d['ops']), len(d['cen'])
    if d['size'] != 136 + 16 * p + 48 * s + 12 * u:
        faults.append('dlt size %d for P %d S %d U %d' % (d['size'], p, s, u))
    if d['title'] != ('%s crystal' % name).ljust(80) or d['kind'] != 0:
        faults.append('dlt title %r kind %d' % (d['title'], d['kind']))
    if tuple(d['grid']) != grid or not np.allclose(d['cell'], cellp, atol=1e-4):
        faults.append('dlt cell %s grid %s' % (d['cell'], d['grid']))
    if any(t.any() for _, t in d['ops']) or d['cen'][0].any():
        faults.append('dlt translations or first centring vector not zero')
    rots, cens = patterson_ops(sg)
    got_rots = set()
    for sgn in ([1, -1] if d['ncen'] else [1]):
        for rot, _ in d['ops']:
            got_rots.add(tuple(map(tuple, sgn * rot)))
    if got_rots != set(tuple(map(tuple, r)) for r in rots):
        faults.append('dlt rotations differ from the Patterson group of gemmi')
    reps = orbit_representatives(rots, cens, grid)
    if [tuple(r[:3]) for r in d['recs']] != [r[0] for r in reps]:
        faults.append('dlt records are not the orbits in scan order (%d records, %d orbits)' % (p, len(reps)))

    rho = expand(d)
    if np.isnan(rho).any():
        faults.append('the records do not cover the cell')
        return faults
    if rho.min() < 0:
        faults.append('negative density %g' % rho.min())
    if ruma:
        r = subprocess.run([ruma, 'read', os.path.join(work, name + '.dlt')], stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=120)
        seen = dict((ln.split()[0], ln.split()[1:]) for ln in r.stdout.splitlines() if ln.strip())
        try:
            ok = (r.returncode == 0 and 'ok' in seen and tuple(int(v) for v in seen['npix']) == grid
                  and np.allclose([float(v) for v in seen['cell']], cellp, atol=1e-4)
                  and np.allclose([float(v) for v in seen['range']], [rho.min(), rho.max()], rtol=1e-5)
                  and math.isclose(float(seen['sum'][0]), rho.sum(dtype=np.float64), rel_tol=1e-5))
        except (KeyError, ValueError):
            ok = False
        if not ok:
            faults.append('RUMA reads the file otherwise:\n%s%s' % (r.stdout, r.stderr))
    dv = cell.volume / np.prod(grid)
    f000 = f000_of(counts, data_dir)
    total = rho.sum(dtype=np.float64) * dv
    if abs(total - f000 ** 2) > 1e-4 * f000 ** 2:
        faults.append('sum(rho) DV = %g, F000^2 = %g' % (total, f000 ** 2))

    # The map's own Fourier transform against |Fo|: the wRF of the listing.
    ft = np.fft.ifftn(rho) * np.prod(grid) * dv  # sum rho(x) exp(+2 pi i h.x) dv
    fc = np.array([math.sqrt(max(ft[tuple(np.array(h) % grid)].real, 0.0)) for h, _, _ in rows])
    fo64, sig64 = fo.astype(np.float64), sig.astype(np.float64)
    wrf_map = math.sqrt(np.sum((fo64 - fc) ** 2 / sig64 ** 2) / np.sum(fo64 ** 2 / sig64 ** 2))
    if abs(wrf_map - wrf) > 2e-3 * wrf + 1e-5:
        faults.append('the map gives wRF %.6f, the listing %.6f' % (wrf_map, wrf))

    # Peaks: the direct Fourier Patterson of the same data on the same grid.
    direct = np.zeros(grid)
    xs = [np.arange(g) / g for g in grid]
    gx, gy, gz = np.meshgrid(*xs, indexing='ij')
    for h, fo_h, _ in rows:
        for r in rots:
            hh = np.array(h) @ r
            direct += fo_h ** 2 * np.cos(2 * np.pi * (hh[0] * gx + hh[1] * gy + hh[2] * gz))
    mem_max, direct_max = local_maxima(rho), local_maxima(direct)
    cell_atoms = expand_atoms(sg, atoms)
    vectors = [(0.0, 0.0, 0.0)] + [tuple((a[1] - b[1]) % 1.0) for a in cell_atoms for b in cell_atoms
                                   if a is not b]
    vectors = list(dict.fromkeys(tuple(np.round(v, 6)) for v in vectors))
    # Vectors whose direct peak stands out by a tenth of the origin peak.
    floor = direct.mean() + 0.1 * (direct[0, 0, 0] - direct.mean())
    checked = 0
    for v in vectors:
        q = near_max(direct_max, v, grid)
        if q is not None and direct[q] > floor:
            checked += 1
            if near_max(mem_max, v, grid) is None:
                faults.append('no maximum near the vector %s' % (np.round(v, 3),))
    if checked < 3:
        faults.append('only %d vectors have a direct-Patterson maximum' % checked)
    if rho.max() != rho[0, 0, 0]:
        faults.append('the origin peak is not the highest')
    print('%s: %d reflections, %d pixels, %d cycles, wRF %.4f (map %.4f), %d vectors checked'
          % (name, len(rows), p, cycles, wrf, wrf_map, checked))
    return faults


def main():
    if sys.argv[1] == '--example':
        name, where = sys.argv[2], sys.argv[3]
        inp, rows, counts = write_inputs(name, where, 100, prefix='run')
        return 0
    pero, data_dir, work = sys.argv[1:4]
    rest = sys.argv[4:]
    ruma = None
    if rest[:1] == ['--ruma']:
        ruma, rest = rest[1], rest[2:]
    names = rest or list(CRYSTALS)
    os.makedirs(work, exist_ok=True)
    faults = []
    for name in names:
        faults += ['%s: %s' % (name, f) for f in check_crystal(pero, data_dir, work, name, ruma)]
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())

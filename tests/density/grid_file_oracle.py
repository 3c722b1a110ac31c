#!/usr/bin/python3
"""Real and ase-written grid files read by ruma-driver to the values and cell
an independent reader finds.

    grid_file_oracle.py RUMA_DRIVER WORK_DIR real EXAMPLES_DIR
        the cube and XSF examples of Debian's xcrysden-data: N2O (cube with
        two values per point, the first kept), mol-urea (a 3-D block, then a
        2-D one), CO_homo ("BEGIN_BLOCK_DATAGRID3D"); each compared point by
        point with a plain numpy parse of the file; mol-urea2D (2-D only) is
        refused.
    grid_file_oracle.py RUMA_DRIVER WORK_DIR ase FORMAT
        ase writes a random grid on a triclinic cell as cube, xsf or chgcar
        (VASP 5, with its species line) and reads it back; ruma-driver must
        hold ase's values and ase's cell (for XSF, the spanning vectors ase
        wrote, which ase scales by N/(N-1) against the atoms' cell).
"""
import gzip
import os
import shutil
import subprocess
import sys

import numpy as np

BOHR = 0.52917701


def fail(msg):
    print('FAIL:', msg)
    sys.exit(1)


def run(driver, *args):
    p = subprocess.run([driver, *args], capture_output=True, text=True)
    return p.returncode, p.stdout


def dump(driver, path, fmt):
    rc, out = run(driver, 'dump', path, fmt)
    if rc != 0:
        fail('%s: dump exit %d\n%s' % (path, rc, out[-2000:]))
    pts = [l.split()[1:] for l in out.splitlines() if l.startswith('value ')]
    n = [max(int(p[a]) for p in pts) + 1 for a in range(3)]
    g = np.full(n, np.nan)
    for p in pts:
        g[int(p[0]), int(p[1]), int(p[2])] = float(p[3])
    return g


def summary(driver, path, fmt):
    rc, out = run(driver, 'read', path, fmt)
    if rc != 0 or 'ok' not in out.split():
        fail('%s: read exit %d\n%s' % (path, rc, out[-2000:]))
    return {l.split()[0]: [float(x) for x in l.split()[1:]] for l in out.splitlines()
            if l.split() and l.split()[0] in ('npix', 'cell', 'range', 'sign', 'level', 'sum')}


def cellpar(vectors):
    a, b, c = (np.asarray(v, dtype=float) for v in vectors)
    ang = lambda x, y: np.degrees(np.arccos(np.dot(x, y) / np.linalg.norm(x) / np.linalg.norm(y)))
    return [np.linalg.norm(a), np.linalg.norm(b), np.linalg.norm(c), ang(b, c), ang(a, c), ang(a, b)]


def check(name, driver, path, fmt, want, cell, cell_tol=1e-4, value_tol=1e-6):
    """want[i, j, k] over the stored points; the dump must equal it."""
    got = dump(driver, path, fmt)
    if got.shape != want.shape:
        fail('%s: grid %s, expected %s' % (name, got.shape, want.shape))
    err = np.abs(got - want) / np.maximum(1.0, np.abs(want))
    if not np.all(err <= value_tol):
        i = np.unravel_index(np.nanargmax(np.where(np.isnan(err), np.inf, err)), err.shape)
        fail('%s: value at %s is %r, expected %r' % (name, i, got[i], want[i]))
    s = summary(driver, path, fmt)
    if s['npix'] != [x - 1 for x in want.shape]:
        fail('%s: npix %s' % (name, s['npix']))
    if not np.allclose(s['cell'], cell, atol=cell_tol):
        fail('%s: cell %s, expected %s' % (name, s['cell'], cell))
    period = want[:-1, :-1, :-1]
    if abs(s['sum'][0] - period.sum()) > 1e-5 * max(1.0, np.abs(period).sum()):
        fail('%s: sum %r, expected %r' % (name, s['sum'][0], period.sum()))
    if abs(s['range'][1] - want.max()) > 1e-6 * max(1.0, abs(want.max())):
        fail('%s: maximum %r, expected %r' % (name, s['range'][1], want.max()))
    print('%-22s %s points, cell %s' % (name, 'x'.join(map(str, want.shape)),
                                        ' '.join('%.4f' % x for x in s['cell'])))


def tokens_after(lines, start):
    return np.array(' '.join(lines[start:]).split(), dtype=float)


def real_cube(driver, path):
    lines = open(path).read().splitlines()
    natoms = abs(int(lines[2].split()[0]))
    axes = [lines[3 + a].split() for a in range(3)]
    n = [int(ax[0]) for ax in axes]
    rest = tokens_after(lines, 6 + natoms)
    m = int(rest[0])
    vals = rest[1 + m:][:n[0] * n[1] * n[2] * m].reshape(n[0], n[1], n[2], m)[..., 0]
    # The box lies off the origin: its points span N - 1 steps per axis.
    vec = [[(n[a] - 1) * float(x) * BOHR for x in axes[a][1:4]] for a in range(3)]
    check('N2O cube', driver, path, '2', vals, cellpar(vec), cell_tol=2e-3)


def xsf_block(path):
    lines = open(path).read().splitlines()
    start = next(i for i, l in enumerate(lines)
                 if 'BEGIN_BLOCK_DATAGRID_3D' in l or 'BEGIN_BLOCK_DATAGRID3D' in l)
    n = [int(x) for x in lines[start + 3].split()]
    vec = [[float(x) for x in lines[start + 5 + a].split()] for a in range(3)]
    vals = []
    for l in lines[start + 8:]:
        if 'END_DATAGRID' in l:
            break
        vals += l.split()
    vals = np.array(vals[:n[0] * n[1] * n[2]], dtype=float)
    return vals.reshape(n[2], n[1], n[0]).transpose(2, 1, 0), vec


def real_files(driver, work, examples):
    files = {'N2O_homo+lumo.cube.gz': 'GAUSSIAN_files', 'mol-urea.xsf.gz': 'XSF_Files',
             'CO_homo.xsf.gz': 'XSF_Files', 'mol-urea2D.xsf.gz': 'XSF_Files'}
    local = {}
    for name, sub in files.items():
        src = os.path.join(examples, sub, name)
        if not os.path.exists(src):
            fail('the example file %s is missing (xcrysden-data installs it)' % src)
        local[name] = os.path.join(work, name[:-3])
        with gzip.open(src, 'rb') as s, open(local[name], 'wb') as d:
            shutil.copyfileobj(s, d)
    real_cube(driver, local['N2O_homo+lumo.cube.gz'])
    for name in ('mol-urea.xsf.gz', 'CO_homo.xsf.gz'):
        vals, vec = xsf_block(local[name])
        check(name[:-7], driver, local[name], '8', vals, cellpar(vec))
    rc, out = run(driver, 'read', local['mol-urea2D.xsf.gz'], '8')
    if rc != 1 or 'no 3-D data grid' not in out:
        fail('mol-urea2D: a file with only a 2-D grid must be refused (rc %d)\n%s' % (rc, out))
    print('mol-urea2D             refused')


def ase_file(driver, work, fmt):
    from ase import Atoms
    from ase.calculators.vasp import VaspChargeDensity
    from ase.io import write
    from ase.io.cube import read_cube_data
    from ase.io.xsf import read_xsf

    atoms = Atoms('CuO', cell=[[4.1, 0, 0], [-0.9, 3.7, 0], [0.4, 0.6, 5.2]],
                  scaled_positions=[[0, 0, 0], [0.5, 0.4, 0.3]], pbc=True)
    rng = np.random.default_rng(5)
    data = rng.normal(size=(5, 6, 7))
    if fmt == 'cube':
        path = os.path.join(work, 'ase.cube')
        write(path, atoms, data=data)
        held, back = read_cube_data(path)
        # One period from the origin: the driver closes the cell with a copy
        # of the first plane.
        full = np.pad(held, ((0, 1), (0, 1), (0, 1)), mode='wrap')
        check('ase cube', driver, path, '2', full, back.cell.cellpar())
    elif fmt == 'xsf':
        path = os.path.join(work, 'ase.xsf')
        write(path, atoms, data=data)
        held, _ = read_xsf(open(path), read_data=True)
        _, vec = xsf_block(path)
        check('ase xsf', driver, path, '8', held, cellpar(vec))
    elif fmt == 'chgcar':
        path = os.path.join(work, 'ase.vasp')
        c = VaspChargeDensity(None)
        c.atoms = [atoms]
        c.chg = [data]
        c.write(path, format='chgcar')
        if open(path).read().splitlines()[5].split() != ['Cu', 'O']:
            fail('ase no longer writes the species line this test is about')
        held = VaspChargeDensity(path).chg[0]
        full = np.pad(held, ((0, 1), (0, 1), (0, 1)), mode='wrap')
        check('ase CHGCAR (VASP 5)', driver, path, '5', full, atoms.cell.cellpar(), value_tol=1e-5)
    else:
        fail('unknown format ' + fmt)


def main():
    driver, work, mode, arg = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    if mode == 'real':
        real_files(driver, work, arg)
    elif mode == 'ase':
        ase_file(driver, work, arg)
    else:
        fail('unknown mode ' + mode)


main()

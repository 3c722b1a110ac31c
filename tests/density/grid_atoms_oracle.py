#!/usr/bin/python3
"""Grids and the atoms of grid files where their files put them: a table of
cells and grid layouts, each written by ase (cube, XSF, CHGCAR) or by this
script (MacMolPlt), read by ruma-driver and toka-driver and compared with
what ase reads from the same file.

    grid_atoms_oracle.py RUMA_DRIVER TOKA_DRIVER WORK_DIR FORMAT
        FORMAT: cube, xsf, chgcar or mmp

Every row holds a narrow peak on a grid point with an Fe atom on it (the
marker) and an O atom elsewhere, over a small noise of a fixed seed. The
cells: orthogonal; hexagonal turned about z; ase's primitive fcc and bcc
cells (the bcc one with three negative diagonal steps, a right-handed
frame); a triclinic cell turned so that no component is 0; left-handed
frames (orthogonal and triclinic); axes running downward in a right-handed
frame. Cube files are written with the origin at 0 (one period of N points)
and as boxes (N points that reach both faces): centred on the coordinate
origin, with the origin 0 on one axis or on two only, off centre about 0
and wholly off 0, and one box per cell whose O atom sits on a corner
among further atoms on the far corner, a face and an edge and outside the
box; the XSF grid
is the general grid of N + 1 points whose last plane closes the cell; the
MacMolPlt grid (the cells along x, y and z) is a box wherever it starts,
which TOKA reads beside a GAMESS input of the same atoms; the CHGCAR header
is written as ase writes it, with a negative scale factor and with lines
over 255 characters.

Expected, from ase's reading of the file:
  - the cell: ase's cell for a periodic grid, N - 1 steps from the grid's
    origin for a box, as lengths and angles;
  - ruma-driver: N points per axis closed by a copy of the first plane
    (periodic) or N - 1 (box), every value ase's at its place, the peak at
    the marker's fractional place;
  - toka-driver: the marker atom and the O atom at their fractional places,
    once each (modulo 1 in a periodic cell), and on RUMA's peak: the
    marker's fractions are those of RUMA's highest grid point;
  - TOKA's scene of the file (toka-driver save) is taken by
    `ruma-driver model` over RUMA's density of it, one instance of each
    atom where TOKA puts it (modulo 1 in a periodic cell), also for a
    box's atoms on its corners, edges and faces and outside it.
A right-handed frame is read in the file's order. A left-handed one must be
mirrored along one axis k, the same in both programs: the cell is then the
one of the vectors with vector k negated, the fraction f along k becomes -f
(periodic) or 1 - f (box) and point i becomes (N - i) mod N or N - 1 - i.
"""
import collections
import os
import subprocess
import sys

import numpy as np

TOL_CELL = 1e-4       # relative, on lengths
TOL_ANGLE = 0.01      # degrees
TOL_FRAC = 2e-4
TOL_VALUE = 1e-5      # relative to the largest magnitude
SHAPE = (20, 24, 28)
MARKER = (2, 6, 21)   # grid point of the peak: fractions 0.1, 0.25, 0.75 of a period
OTHER = (11, 3, 9)


def rotation(axis, deg):
    axis = np.asarray(axis, float) / np.linalg.norm(axis)
    t = np.radians(deg)
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    return np.eye(3) + np.sin(t) * k + (1 - np.cos(t)) * k @ k


def cells():
    from ase.build import bulk
    from ase.geometry import cellpar_to_cell
    tri = cellpar_to_cell([4.1, 5.3, 6.2, 72, 81, 103]) @ rotation([1, 2, 3], 37).T
    hexa = cellpar_to_cell([3.2, 3.2, 5.1, 90, 90, 120]) @ rotation([0, 0, 1], 25).T
    left_tri = tri.copy()
    left_tri[1] = -left_tri[1]
    return [
        ('orthogonal', np.diag([4.0, 5.0, 6.0])),
        ('hexagonal turned about z', hexa),
        ('ase fcc primitive', np.array(bulk('Cu').cell)),
        ('ase bcc primitive', np.array(bulk('Fe').cell)),
        ('triclinic turned', tri),
        ('left-handed orthogonal', np.diag([4.0, 5.0, -6.0])),
        ('left-handed triclinic', left_tri),
        ('downward, right-handed', np.diag([-4.0, 5.0, -6.0])),
    ]


def density(shape, periodic, rng):
    """The peak on MARKER over uniform noise below 0.01."""
    idx = np.indices(shape).astype(float)
    d2 = np.zeros(shape)
    for a in range(3):
        d = idx[a] - MARKER[a]
        if periodic:
            d = (d + shape[a] / 2) % shape[a] - shape[a] / 2
        d2 += d * d
    return 10.0 * np.exp(-d2 / (2 * 0.7 ** 2)) + 0.01 * rng.random(shape)


def cellpar(v):
    v = np.asarray(v, float)
    n = [np.linalg.norm(x) for x in v]

    def ang(i, j):
        return float(np.degrees(np.arccos(np.clip(np.dot(v[i], v[j]) / (n[i] * n[j]), -1, 1))))
    return [n[0], n[1], n[2], ang(1, 2), ang(0, 2), ang(0, 1)]


def cell_ok(got, want):
    return (all(abs(got[i] - want[i]) <= TOL_CELL * want[i] for i in range(3))
            and all(abs(got[i] - want[i]) <= TOL_ANGLE for i in range(3, 6)))


def frac_ok(got, want, periodic):
    d = np.asarray(got, float) - np.asarray(want, float)
    if periodic:
        d -= np.round(d)
    return bool(np.all(np.abs(d) <= TOL_FRAC))


def run(cmd):
    p = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    return p.returncode, p.stdout + p.stderr


class Expected:
    """What ase reads: the frame vectors of the cell the grid fills, the
    values over the stored points and the marker's and the O atom's
    fractional places. `box`: the stored points reach both faces of the
    cell (N - 1 steps); else they are one period, closed by a copy of the
    first plane. `periodic`: the places count modulo 1."""
    def __init__(self, vectors, box, periodic, values, sites):
        self.vectors, self.box, self.periodic = vectors, box, periodic
        self.values, self.sites = values, sites

    def mirrored(self, k):
        """The same, mirrored along axis k (None: as stored)."""
        if k is None:
            return self
        v = self.vectors.copy()
        v[k] = -v[k]
        vals = np.flip(self.values, axis=k)   # i -> N - 1 - i
        if not self.box:
            vals = np.roll(vals, 1, axis=k)   # i -> (N - i) mod N
        sites = {}
        for e, f in self.sites.items():
            f = np.array(f, float)
            f[k] = -f[k] if self.periodic else 1.0 - f[k]
            sites[e] = f
        return Expected(v, self.box, self.periodic, vals, sites)


def ruma_grid(driver, path, fmt):
    rc, out = run([driver, 'read', path, fmt])
    if rc != 0 or '\nok' not in out:
        said = [l for l in out.strip().splitlines() if l.strip('! ')]
        return None, 'read status %d: %s' % (rc, ' / '.join(said[-2:]))
    info = {}
    for line in out.splitlines():
        w = line.split()
        if w and w[0] in ('npix', 'cell'):
            info[w[0]] = [float(x) for x in w[1:]]
    rc, out = run([driver, 'dump', path, fmt])
    if rc != 0:
        return None, 'dump status %d' % rc
    n = [int(x) + 1 for x in info['npix']]
    g = np.full(n, np.nan)
    for line in out.splitlines():
        if line.startswith('value '):
            _, i, j, k, x = line.split()
            g[int(i), int(j), int(k)] = float(x)
    info['values'] = g
    return info, None


def toka_structure(driver, path, fmt):
    rc, out = run([driver, 'dump', path, fmt])
    if rc != 0 or 'Lattice parameters' not in out:
        return None, 'status %d: %s' % (rc, ' / '.join(out.strip().splitlines()[-2:]))
    lines = out.splitlines()
    cell = None
    for i, line in enumerate(lines):
        if line.split()[:3] == ['a', 'b', 'c'] and i + 1 < len(lines):
            cell = [float(x) for x in lines[i + 1].split()[:6]]
    atoms = [(w[3], np.array([float(x) for x in w[4:7]])) for w in (l.split() for l in lines)
             if len(w) == 7 and w[0] == 'atom']
    return {'cell': cell, 'atoms': atoms}, None


def ruma_differs(got, e):
    """Why the grid differs from the expectation e, or None."""
    v = got['values']
    stored = np.array(e.values.shape)
    npix = np.array(got['npix'], int)
    want_npix = stored - 1 if e.box else stored
    if not np.array_equal(npix, want_npix):
        return 'npix %s, expected %s' % (npix.tolist(), want_npix.tolist())
    if not cell_ok(got['cell'], cellpar(e.vectors)):
        return 'cell %s, expected %s' % (' '.join('%.4f' % x for x in got['cell']),
                                         ' '.join('%.4f' % x for x in cellpar(e.vectors)))
    if np.any(np.isnan(v)):
        return 'points without a value'
    if not e.box and not (np.array_equal(v[-1], v[0]) and np.array_equal(v[:, -1], v[:, 0])
                           and np.array_equal(v[:, :, -1], v[:, :, 0])):
        return 'the closing planes are not copies of the first ones'
    mine = v[:stored[0], :stored[1], :stored[2]]
    scale = float(np.max(np.abs(e.values)))
    err = np.abs(mine - e.values)
    if err.max() > TOL_VALUE * scale:
        at = np.unravel_index(np.argmax(err), err.shape)
        return 'value at %s %.6g, expected %.6g' % (list(at), mine[at], e.values[at])
    peak = np.array(np.unravel_index(np.argmax(mine), mine.shape), float) / npix
    if not frac_ok(peak, e.sites['Fe'], e.periodic):
        return 'peak at %s, marker at %s' % (np.round(peak, 4).tolist(), np.round(e.sites['Fe'], 4).tolist())
    return None


def toka_differs(got, e):
    if got['cell'] is None or not cell_ok(got['cell'], cellpar(e.vectors)):
        return 'cell %s, expected %s' % (got['cell'], ' '.join('%.4f' % x for x in cellpar(e.vectors)))
    for el, want in e.sites.items():
        places = [f for a, f in got['atoms'] if a == el]
        if e.periodic:
            # A periodic cell is built as a crystal's: its atoms count
            # modulo 1.
            places = {tuple(np.round(f - np.floor(f + 1e-6), 4) % 1.0) for f in places}
        else:
            # A box holds a molecule: each atom once, where the file puts it.
            places = [tuple(np.round(f, 4)) for f in places]
        if len(places) != 1 or not frac_ok(next(iter(places)), want, e.periodic):
            return '%s at %s, expected %s' % (el, sorted(places), np.round(want, 4).tolist())
    return None


def peak_differs(ruma_got, toka_got, periodic):
    """Whether TOKA's marker atom stands on RUMA's highest grid point."""
    v = ruma_got['values']
    npix = np.array(ruma_got['npix'], float)
    peak = np.array(np.unravel_index(np.nanargmax(v), v.shape), float) / npix
    fe = [f for a, f in toka_got['atoms'] if a == 'Fe']
    if not any(frac_ok(f, peak, periodic) for f in fe):
        return 'TOKA\'s Fe at %s, RUMA\'s peak at %s' % ([np.round(f, 4).tolist() for f in fe],
                                                      np.round(peak, 4).tolist())
    return None


def scene_differs(ruma, toka, grid, toka_path, work, toka_got, periodic):
    """Why RUMA does not take TOKA's scene of the file over its density of
    it, one instance of each atom where TOKA's reading `toka_got` puts it,
    or None."""
    scene = os.path.join(work, 'scene.tko')
    if os.path.exists(scene):
        os.remove(scene)
    rc, out = run([toka, 'save', toka_path, scene])
    if rc != 0:
        return 'toka-driver save status %d: %s' % (rc, ' / '.join(out.strip().splitlines()[-2:]))
    rc, out = run([ruma, 'model', grid, scene])
    if rc != 0:
        return 'ruma-driver model status %d: %s' % (rc, ' / '.join(out.strip().splitlines()[-2:]))
    got = {w[1]: int(w[2]) for w in (l.split() for l in out.splitlines()) if len(w) == 3 and w[0] == 'instances'}
    # TOKA lists a periodic cell's atoms as it builds the crystal; each of
    # them once in the cell is one instance.
    want = collections.Counter(a for a, _ in toka_got['atoms'])
    want = {a: 1 for a in want} if periodic else dict(want)
    if got != want:
        return 'ruma-driver model gives the instances %s, expected %s' % (got, want)
    # Each instance where the scene puts its atom: modulo 1 in a periodic
    # cell, as it stands in a box (not folded in, even from outside).
    places = [(w[1], np.array([float(x) for x in w[2:5]])) for w in (l.split() for l in out.splitlines())
              if len(w) == 5 and w[0] == 'instance']
    if len(places) != sum(want.values()):
        return 'ruma-driver model places %d instances, expected %d' % (len(places), sum(want.values()))
    for el, f in toka_got['atoms']:
        if not any(a == el and frac_ok(g, f, periodic) for a, g in places):
            return 'RUMA draws %s at %s, the scene puts it at %s' % (
                el, [np.round(g, 4).tolist() for a, g in places if a == el], np.round(f, 4).tolist())
    return None


# ------------------------------------------------------------ the writers

def atoms_at(vectors, origin, steps):
    """An ase Atoms with Fe on MARKER and O on OTHER of the grid whose point
    i lies at origin + i . steps."""
    from ase import Atoms
    pos = [origin + np.array(p, float) @ steps for p in (MARKER, OTHER)]
    return Atoms('FeO', positions=pos, cell=vectors, pbc=True)


# Where a cube's grid starts: at 0 (one period), or a box (an origin other
# than 0, in Å; `centred` puts the box's middle on 0 and the O atom opposite
# the marker, so that the molecule's middle is the box's and 0's).
CUBE_LAYOUTS = [
    ('origin 0', None),
    ('box centred on 0', 'centred'),
    ('box, origin 0 on x only', (0.0, 1.0, 1.0)),
    ('box, origin 0 on y and z only', (1.0, 0.0, 0.0)),
    ('box off centre about 0', 'off centre'),
    ('box wholly off 0', 'off zero'),
]


def cube_origin(layout, n, steps):
    half = -0.5 * (n - 1) @ steps    # the origin of the box centred on 0
    if layout == 'centred':
        return half
    if layout == 'off centre':
        return -0.3 * (n - 1) @ steps + np.array([0.21, -0.37, 0.52])
    if layout == 'off zero':
        return np.array([3.7, -8.2, 5.3])
    return half * np.array(layout)   # 0 on the axes given as 0


# Atoms of a box on its rim and outside it, as fractions of the box (N - 1
# steps): the O atom on a corner, others on the far corner, a face and an
# edge, and two outside. A molecule's box is no period: each is drawn once
# where it stands, none repeated on the images of its corner, edge or face,
# none folded in.
BOX_RIM = [('O', (0.0, 0.0, 0.0)), ('Cl', (1.0, 1.0, 1.0)), ('N', (0.0, 0.55, 0.4)),
           ('C', (1.0, 0.0, 0.3)), ('S', (-0.15, 0.5, 0.5)), ('P', (0.4, 1.2, 1.1))]


def write_cube(work, name, vectors, layout, rng, rim=()):
    """A cube file of the layout; `rim`: (element, fraction of the box)
    atoms beside the marker, the O atom among them moved there."""
    from ase import Atom
    from ase.io import write
    from ase.io.cube import read_cube
    n = np.array(SHAPE)
    steps = vectors / n[:, None]
    box = layout is not None
    origin = cube_origin(layout, n, steps) if box else np.zeros(3)
    atoms = atoms_at(vectors, origin, steps)
    if layout == 'centred':
        atoms.positions[1] = origin + (n - 1 - np.array(MARKER)) @ steps
    for el, f in rim:
        at = origin + np.array(f) @ ((n - 1)[:, None] * steps)
        if el == 'O':
            atoms.positions[1] = at
        else:
            atoms.append(Atom(el, at))
    data = density(SHAPE, not box, rng)
    path = os.path.join(work, name + '.cube')
    write(path, atoms, data=data, origin=origin)
    with open(path) as f:
        back = read_cube(f)
    a, data = back['atoms'], back['data']
    step = np.array(a.cell) / n[:, None]     # ase's cell is N steps
    if box:
        v = (n - 1)[:, None] * step
        inv = np.linalg.inv(v)
        sites = {e: (p - back['origin']) @ inv for e, p in zip(a.get_chemical_symbols(), a.positions)}
    else:
        v = np.array(a.cell)
        sites = dict(zip(a.get_chemical_symbols(), a.get_scaled_positions(wrap=False)))
    return path, '2', '9', Expected(v, box, not box, data, sites)


def write_xsf(work, name, vectors, rng):
    from ase.io import write
    from ase.io.xsf import read_xsf
    n = np.array(SHAPE)
    atoms = atoms_at(vectors, np.zeros(3), vectors / n[:, None])
    data = density(SHAPE, True, rng)
    closed = np.pad(data, ((0, 1), (0, 1), (0, 1)), mode='wrap')
    path = os.path.join(work, name + '.xsf')
    write(path, atoms)
    # The general grid of the format: N + 1 points whose last plane closes
    # the cell, spanned by the cell's own vectors, first index fastest.
    with open(path, 'a') as f:
        f.write('BEGIN_BLOCK_DATAGRID_3D\n grid\n BEGIN_DATAGRID_3D_density\n')
        f.write('  %d %d %d\n  0.0 0.0 0.0\n' % tuple(closed.shape))
        for row in vectors:
            f.write('  %.12f %.12f %.12f\n' % tuple(row))
        flat = closed.transpose(2, 1, 0).ravel()
        for i in range(0, flat.size, 6):
            f.write(' '.join('%.8e' % x for x in flat[i:i + 6]) + '\n')
        f.write(' END_DATAGRID_3D\nEND_BLOCK_DATAGRID_3D\n')
    with open(path) as f:
        held, a = read_xsf(f, read_data=True)
    sites = dict(zip(a.get_chemical_symbols(), a.get_scaled_positions(wrap=False)))
    # The stored points are the closed grid: a box of N + 1 points whose
    # mirror (i -> N - i) is the period's (N - i) mod N.
    return path, '8', '18', Expected(np.array(a.cell), True, True, held, sites)


# How a CHGCAR's header is written: as ase writes it; with a negative scale
# factor, which VASP takes for the cell's volume (the vectors written at half
# their length, the cell the same); with its lines over 255 characters (blanks before the scale,
# the vectors, the species, the counts and the coordinate mode, and after
# each position); in the older layout without the species line, its count
# line over 255 characters (TOKA takes the species from the POTCAR lines of
# a companion *.out).
CHGCAR_LAYOUTS = ['as ase writes it', 'negative scale (the volume)', 'lines over 255 characters',
                  'no species line, counts over 255 characters']


def chgcar_header(path, layout, natoms):
    with open(path) as f:
        lines = f.readlines()
    if layout == CHGCAR_LAYOUTS[1]:
        scale = float(lines[1])
        v = np.array([[float(x) for x in lines[k].split()] for k in (2, 3, 4)]) * scale
        lines[1] = ' %.12f\n' % -abs(np.linalg.det(v))
        for k in (2, 3, 4):
            lines[k] = ' '.join('%.12f' % x for x in 0.5 * v[k - 2]) + '\n'
    elif layout == CHGCAR_LAYOUTS[2]:
        pad = ' ' * 300
        for k in range(1, 8):
            lines[k] = pad + lines[k]
        for k in range(8, 8 + natoms):
            lines[k] = lines[k].rstrip('\n') + pad + '\n'
    elif layout == CHGCAR_LAYOUTS[3]:
        species = lines.pop(5).split()
        lines[5] = ' ' * 300 + lines[5]
        with open(path[:path.rindex('.')] + '.out', 'w') as f:
            f.writelines(' POTCAR:    PAW_PBE %s 08Apr2002\n' % s for s in species)
    with open(path, 'w') as f:
        f.writelines(lines)


def write_chgcar(work, name, vectors, layout, rng):
    from ase.calculators.vasp import VaspChargeDensity
    n = np.array(SHAPE)
    atoms = atoms_at(vectors, np.zeros(3), vectors / n[:, None])
    c = VaspChargeDensity(None)
    c.atoms = [atoms]
    c.chg = [density(SHAPE, True, rng)]
    path = os.path.join(work, name + '.vasp')
    c.write(path, format='chgcar')
    # ase reads the file as it wrote it (its reader multiplies the vectors
    # by a negative scale); the header rewritten after it says the same.
    back = VaspChargeDensity(path)
    chgcar_header(path, layout, len(atoms))
    a = back.atoms[0]
    sites = dict(zip(a.get_chemical_symbols(), a.get_scaled_positions(wrap=False)))
    return path, '5', '16', Expected(np.array(a.cell), False, True, back.chg[0], sites)


# Where a MacMolPlt grid starts (Å), each a box whatever its origin; None:
# centred on 0.
MMP_ORIGINS = [
    ('box off centre', (1.5, -2.0, 0.5)),
    ('origin 0', (0.0, 0.0, 0.0)),
    ('origin 0 on y only', (1.5, 0.0, 0.5)),
    ('box centred on 0', None),
]


def write_mmp(work, name, vectors, at, rng):
    """MacMolPlt: N points per axis along x, y and z from the origin line,
    steps dx, dy, dz; the last index fastest. A box of N - 1 steps. TOKA
    reads the box of the same file beside a GAMESS input (in Å) that puts
    the marker on the peak's point and the O atom on OTHER."""
    n = np.array(SHAPE)
    d = np.diag(vectors) / (n - 1)
    origin = -0.5 * (n - 1) * d if at is None else np.array(at)
    data = density(SHAPE, False, rng)
    path = os.path.join(work, name + '.mmp')
    with open(path, 'w') as f:
        f.write('MacMolPlt grid %s\n%d %d %d\n%.4f %.4f %.4f\n%.10f %.10f %.10f\n'
                % ((name,) + tuple(n) + tuple(origin) + tuple(d)))
        flat = data.ravel()
        for i in range(0, flat.size, 5):
            f.write(' '.join('%.8e' % x for x in flat[i:i + 5]) + '\n')
    inp = os.path.join(work, name + '.inp')
    fe, o = origin + np.array(MARKER) * d, origin + np.array(OTHER) * d
    with open(inp, 'w') as f:
        f.write(' $DATA\n%s\nC1\nFe 26.0 %.6f %.6f %.6f\nO 8.0 %.6f %.6f %.6f\n $END\n' % ((name,) + tuple(fe) + tuple(o)))
    v = np.diag((n - 1) * d)
    sites = {'Fe': np.array(MARKER, float) / (n - 1), 'O': np.array(OTHER, float) / (n - 1)}
    e = Expected(v, True, False, data, sites)
    e.toka_path = inp
    return path, '3', '8', e


# ------------------------------------------------------------ the table

def rows(fmt):
    table = []
    for name, v in cells():
        if fmt == 'cube':
            for where, layout in CUBE_LAYOUTS:
                table.append((name + ', ' + where, lambda w, t, r, v=v, l=layout: write_cube(w, t, v, l, r)))
            table.append((name + ', box, atoms on its rim and outside',
                          lambda w, t, r, v=v: write_cube(w, t, v, 'off centre', r, BOX_RIM)))
        elif fmt == 'xsf':
            table.append((name, lambda w, t, r, v=v: write_xsf(w, t, v, r)))
        elif fmt == 'chgcar':
            for layout in CHGCAR_LAYOUTS:
                table.append((name + ', ' + layout, lambda w, t, r, v=v, l=layout: write_chgcar(w, t, v, l, r)))
        elif fmt == 'mmp' and np.count_nonzero(v - np.diag(np.diag(v))) == 0:
            # MacMolPlt steps lie along x, y and z; its box is scaled to
            # N - 1 steps of the same lengths.
            for where, at in MMP_ORIGINS:
                table.append((name + ', ' + where, lambda w, t, r, v=v, a=at: write_mmp(w, t, v, a, r)))
    return table


def judge(ruma, toka, path, rfmt, tfmt, e):
    """None when both programs read the file as expected, else the reason."""
    got, err = ruma_grid(ruma, path, rfmt)
    if got is None:
        return 'ruma: ' + err
    tgot = None
    if tfmt is not None:
        tgot, err = toka_structure(toka, getattr(e, 'toka_path', path), tfmt)
        if tgot is None:
            return 'toka: ' + err
    left = np.linalg.det(e.vectors) < 0
    reasons = []
    for k in ([0, 1, 2] if left else [None]):
        m = e.mirrored(k)
        why = ruma_differs(got, m)
        if why is None and tgot is not None:
            why = toka_differs(tgot, m)
            why = why and 'toka: ' + why
        if why is None:
            break
        reasons.append(('as stored' if k is None else 'mirrored along %d' % k) + ': ' + why)
    else:
        return '; '.join(reasons)
    if tgot is None:
        return None
    return (peak_differs(got, tgot, e.periodic)
            or scene_differs(ruma, toka, path, getattr(e, 'toka_path', path), os.path.dirname(path), tgot,
                             e.periodic))


def main():
    ruma, toka, work, fmt = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    table = rows(fmt)
    if not table:
        print('FAIL: unknown format ' + fmt)
        sys.exit(1)
    rng = np.random.default_rng(20261217)
    failed = 0
    for i, (name, write) in enumerate(table):
        path, rfmt, tfmt, e = write(work, 'row%02d' % i, rng)
        why = judge(ruma, toka, path, rfmt, tfmt, e)
        print('%-4s %-6s %-40s %s' % ('ok' if why is None else 'FAIL', fmt, name, why or ''))
        failed += why is not None
    print('%d of %d rows differ from ase' % (failed, len(table)))
    sys.exit(1 if failed else 0)


main()

#!/usr/bin/python3
"""Checks TOKA's XSF, WIEN2k struct and VASP readers against real files and ase.

    dft_oracle.py TOKA_DRIVER WORK_DIR real EXAMPLES_DIR [--plant]
        every *.struct and *.xsf / *.axsf file (gzipped ones unpacked into
        WORK_DIR) reads and builds a crystal with atoms, and gives the
        structure ase reads from the same file (the first step of an
        animation): for a periodic file the same volume per atom and, for
        every atom, the same element and distances to its 16 nearest
        neighbours (within 1e-3 Å; so the cells may differ by centring and
        orientation); for a molecule the same elements and interatomic
        distances. --plant moves one atom of TOKA's result of the first
        crystal and the first molecule; it passes only when both are
        reported.
    dft_oracle.py TOKA_DRIVER WORK_DIR ase CRYSTAL
        ase writes one crystal as struct, xsf, VASP 4 (direct, with a
        hand-made *.out) and VASP 5 (Cartesian), and both VASP files again
        with lines of over 255 characters (numbers of 150 characters,
        counts and symbols in fields of 130, a title and companion POTCAR
        lines padded with blanks); each gives ase's cell within 1e-4 and
        ase's unit-cell sites (element and fractional position reduced mod
        1, within 1e-4).
"""
import glob
import gzip
import itertools
import os
import re
import shutil
import subprocess
import sys

import numpy as np
from ase.io import read, write
from ase.spacegroup import crystal

TOL = 1e-4


def run(driver, *args):
    p = subprocess.run([driver, *args], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


def fail(msg):
    print('FAIL:', msg)
    sys.exit(1)


# Example files ase cannot read (its XSF reader knows no DIM-GROUP block nor
# a vector field's atom lines; its WIEN2k reader stops on these two): they
# are read and built, and compared with nothing.
ASE_CANNOT_READ = {'al2o3.struct', 'tellur.struct', 'ZnS.xsf', 'ZnS_variable-cell.axsf', 'vector_field.xsf'}
# A molecule whose ATOMS block adds the points of a vector field as atoms X,
# which name no element: TOKA reads the other atoms, each once, and leaves
# the points out.
VECTOR_FIELDS = {'vector_field.xsf'}
NEIGHBOURS = 16


def ase_struct(path):
    """A WIEN2k struct file as ase reads it, except that an R lattice gets
    the hexagonal angles its a and c belong to (ase keeps the 90 degrees the
    file writes and so builds a rhombohedral cell of the wrong volume)."""
    from ase import Atoms
    from ase.io import wien2k
    with open(path) as f:
        cell, lattice, pos, kinds, _ = wien2k.read_struct(f, ase=False)
    if lattice != 'R':
        return read(path, format='struct')
    cell[3:6] = [90.0, 90.0, 120.0]
    rhomb = np.dot(wien2k.c2p('R'), wien2k.coorsys(cell))
    return Atoms(kinds, scaled_positions=pos, cell=rhomb, pbc=True)


def environments(atoms):
    """Element and the sorted distances to the nearest neighbours of every
    atom of a periodic structure."""
    from ase.neighborlist import neighbor_list
    cut = 4.0
    while True:
        i, dist = neighbor_list('id', atoms, cut)
        if len(atoms) and np.bincount(i, minlength=len(atoms)).min() >= NEIGHBOURS:
            break
        cut *= 1.5
    return [(atoms[a].symbol, np.sort(dist[i == a])[:NEIGHBOURS]) for a in range(len(atoms))]


def compare_crystal(name, out, ref, plant):
    from ase import Atoms
    from ase.data import atomic_numbers
    got = sites_of(out)
    strange = sorted({e for e, _ in got if e not in atomic_numbers})
    if strange:
        return ['elements %s are no element symbols' % strange], ''
    mine = Atoms([e for e, _ in got], scaled_positions=[f for _, f in got], cell=cell_of(out), pbc=True)
    if plant:
        mine.positions[0] += (0.02, 0.0, 0.0)
    ref.pbc = True
    failures = []
    per_atom = (mine.get_volume() / len(mine), ref.get_volume() / len(ref))
    if abs(per_atom[0] - per_atom[1]) > 1e-4 * per_atom[1]:
        failures.append('%.4f Å^3 per atom, ase %.4f' % per_atom)
    ours, theirs = environments(mine), environments(ref)
    for what, a, b in (('TOKA', ours, theirs), ('ase', theirs, ours)):
        lone = [e for e, v in a if not any(e == f and np.max(np.abs(v - w)) < 1e-3 for f, w in b)]
        if lone:
            failures.append('%d atoms of %s (%s) have no match' % (len(lone), what, ' '.join(lone[:6])))
    return failures, '%d sites, %.4f Å^3 per atom' % (len(mine), per_atom[0])


def compare_molecule(name, out, ref, plant):
    cell = cell_of(out)
    atoms = [(w[3], np.array([float(v) for v in w[4:7]]) * cell[:3])
             for w in (line.split() for line in out.splitlines()) if len(w) == 7 and w[0] == 'atom']
    if plant:
        atoms[0] = (atoms[0][0], atoms[0][1] + (0.02, 0.0, 0.0))
    failures = []
    if sorted(e for e, _ in atoms) != sorted(ref.get_chemical_symbols()):
        failures.append('elements %s, ase %s' % (sorted(e for e, _ in atoms), sorted(ref.get_chemical_symbols())))
    else:
        dg = sorted(np.linalg.norm(a - b) for (_, a), (_, b) in itertools.combinations(atoms, 2))
        dr = sorted(ref.get_all_distances()[np.triu_indices(len(ref), 1)])
        if not np.allclose(dg, dr, atol=1e-3):
            failures.append('interatomic distances differ from ase by %.4f Å' % max(abs(a - b) for a, b in zip(dg, dr)))
    return failures, '%d atoms' % len(atoms)


def field_atoms(path):
    """The elements of the atom lines of an ATOMS block (an atomic number or
    a symbol, then x y z and perhaps a vector), the points X left out,
    sorted."""
    from ase.data import chemical_symbols
    out, block = [], False
    for line in open(path):
        w = line.split()
        if not w:
            continue
        if w[0] == 'ATOMS':
            block = True
        elif block and len(w) in (4, 7):
            if w[0] != 'X':
                out.append(chemical_symbols[int(w[0])] if w[0].isdigit() else w[0])
        elif block:
            block = False
    if not out:
        fail('%s: no atom lines in an ATOMS block' % path)
    return sorted(out)


def real_files(driver, work, examples, plant=False):
    files = sorted(glob.glob(os.path.join(examples, 'WIEN_struct_files', '*.struct*')) +
                   glob.glob(os.path.join(examples, 'XSF_Files', '*xsf*')))
    if len(files) < 30:
        fail('expected the example files under %s, found %d' % (examples, len(files)))
    failures, planted = [], set()
    for f in files:
        name = os.path.basename(f)
        target = os.path.join(work, name[:-3] if name.endswith('.gz') else name)
        if name.endswith('.gz'):
            with gzip.open(f, 'rb') as src, open(target, 'wb') as dst:
                shutil.copyfileobj(src, dst)
        else:
            shutil.copy(f, target)
        fmt = '17' if '.struct' in name else '18'
        rc, out = run(driver, 'read', target, fmt)
        m = re.search(r'atoms=(\d+)', out)
        if rc != 0 or not m or int(m.group(1)) <= 0:
            fail('%s: rc=%d\n%s' % (name, rc, out))
        base = os.path.basename(target)
        if base in VECTOR_FIELDS:
            rc, out = run(driver, 'dump', target, fmt)
            want = field_atoms(target)
            got = sorted(w.split()[3] for w in out.splitlines() if w.startswith('atom '))
            if rc != 0 or got != want:
                count = lambda els: ' '.join('%s%d' % (e, els.count(e)) for e in sorted(set(els)))
                fail('%s: rc=%d, atoms %s; the file\'s atoms are %s' % (name, rc, count(got), count(want)))
            print('%-28s atoms=%d, the points X of its vector field left out' % (name, len(got)))
            continue
        if base in ASE_CANNOT_READ:
            print('%-28s atoms=%s (ase cannot read it)' % (name, m.group(1)))
            continue
        rc, out = run(driver, 'dump', target, fmt)
        if rc != 0:
            fail('%s: dump rc=%d\n%s' % (name, rc, out))
        ref = ase_struct(target) if fmt == '17' else read(target, format='xsf', index=0)
        kind = 'crystal' if any(ref.pbc) else 'molecule'
        plant_here = plant and kind not in planted
        problems, summary = (compare_crystal if kind == 'crystal' else compare_molecule)(name, out, ref, plant_here)
        if plant_here:
            planted.add(kind)
            if not problems:
                fail('%s: the atom moved by 0.02 Å went unseen' % name)
            print('%-28s planted fault reported: %s' % (name, problems[0]))
            continue
        failures += ['%s: %s' % (name, p) for p in problems]
        print('%-28s atoms=%s, %s %s' % (name, m.group(1), kind, 'DIFFERS' if problems else 'agrees with ase: ' + summary))
    if plant and planted != {'crystal', 'molecule'}:
        fail('no fault was planted in a %s' % ({'crystal', 'molecule'} - planted))
    if failures:
        fail('\n'.join(failures))


CRYSTALS = {
    # triclinic: every cell parameter and coordinate matters
    'triclinic': lambda: crystal(['Si', 'O', 'Na'], basis=[(0.1, 0.2, 0.3), (0.35, 0.15, 0.7), (0.6, 0.8, 0.45)],
                                 spacegroup=2, cellpar=[5.1, 6.3, 7.2, 78.0, 84.0, 101.0]),
    'rutile': lambda: crystal(['Ti', 'O'], basis=[(0, 0, 0), (0.3053, 0.3053, 0)], spacegroup=136,
                              cellpar=[4.594, 4.594, 2.959, 90, 90, 90]),
    'monoclinic': lambda: crystal(['Fe', 'O'], basis=[(0.12, 0.25, 0.31), (0.4, 0.1, 0.8)], spacegroup=14,
                                  cellpar=[5.5, 7.1, 6.2, 90, 104.5, 90]),
    # 100 and 228 inequivalent atoms: the count needs all three columns of
    # its field ("NONEQUIV.ATOMS:100")
    'atoms100': lambda: crystal(['Sr', 'Ti', 'O'], basis=[(0, 0, 0), (0.5, 0.5, 0.5), (0.5, 0.5, 0)],
                                spacegroup=221, cellpar=[3.905, 3.905, 3.905, 90, 90, 90]).repeat((2, 2, 5)),
    'atoms228': lambda: crystal(['Ti', 'O'], basis=[(0, 0, 0), (0.3053, 0.3053, 0)], spacegroup=136,
                                cellpar=[4.594, 4.594, 2.959, 90, 90, 90]).repeat((2, 19, 1)),
    # 70 kinds of atom: ase writes the symbol and count lines of the VASP
    # files 280 characters long
    'elements70': lambda: elements70(),
    # 104 kinds of two elements (Na and Cl in turn): the symbol and count
    # lines hold more kinds than there may be elements
    'kinds104': lambda: kinds104(),
    # a magnetic set-up: Ni in two kinds, Ni O Ni, each kind's count its own
    'nio_magnetic': lambda: nio_magnetic(),
    # 99 distinct elements, H to Es, one atom each: as many as there may be
    # atom kinds
    'elements99': lambda: elements99(),
}
# Crystals whose atoms are written in their own order, one kind for each run
# of an element, rather than sorted into one kind per element.
OWN_ORDER = {'kinds104', 'nio_magnetic'}
# Crystals read in the VASP layouts only: the struct and XSF files name
# elements past Cm by atomic numbers that the element table has no row for.
VASP_ONLY = {'elements99'}


def elements70():
    from ase import Atoms
    from ase.data import chemical_symbols
    rng = np.random.default_rng(70)
    return Atoms(chemical_symbols[1:71], scaled_positions=rng.uniform(0.0, 1.0, (70, 3)),
                 cell=[[21.0, 0.0, 0.0], [2.5, 22.0, 0.0], [1.5, -3.0, 23.0]], pbc=True)


def elements99():
    from ase import Atoms
    from ase.data import chemical_symbols
    rng = np.random.default_rng(99)
    if chemical_symbols[99] != 'Es':
        fail('ase numbers the elements otherwise: element 99 is %s' % chemical_symbols[99])
    return Atoms(chemical_symbols[1:100], scaled_positions=rng.uniform(0.0, 1.0, (99, 3)),
                 cell=[[24.0, 0.0, 0.0], [2.5, 25.0, 0.0], [1.5, -3.0, 26.0]], pbc=True)


def kinds104():
    from ase import Atoms
    rng = np.random.default_rng(104)
    return Atoms(['Na', 'Cl'] * 52, scaled_positions=rng.uniform(0.0, 1.0, (104, 3)),
                 cell=[[15.0, 0.0, 0.0], [1.5, 16.0, 0.0], [-2.0, 1.0, 17.0]], pbc=True)


def nio_magnetic():
    from ase.build import bulk
    nio = bulk('NiO', 'rocksalt', a=4.17, cubic=True)
    ni = [a.index for a in nio if a.symbol == 'Ni']
    o = [a.index for a in nio if a.symbol == 'O']
    # the spin-up Ni of the plane z = 0, the O, the spin-down Ni of z = 1/2
    up = [i for i in ni if abs(nio.get_scaled_positions()[i][2]) < 0.25]
    down = [i for i in ni if i not in up]
    if not up or not down:
        fail('NiO: no two kinds of Ni')
    return nio[up + o + down]


# Every number of a widened VASP file gets so many more zeros after its
# digits: three of them on a line reach past column 300.
WIDE_ZEROS = 130
WIDE_FIELD = 130


def widened_vasp(text):
    """The same VASP file with lines of over 255 characters: the numbers
    of the scale, lattice and position lines written with WIDE_ZEROS more
    zeros (the same values), the symbols and counts right-justified in
    fields of WIDE_FIELD characters, the title padded with blanks."""
    lines = text.splitlines()
    wide = lambda line: ' '.join(w + '0' * WIDE_ZEROS if '.' in w and 'e' not in w.lower() else w
                                 for w in line.split())
    out = [lines[0].rstrip() + ' ' * 300]
    out += [wide(l) for l in lines[1:5]]
    k = 5
    while not lines[k].split()[0].lstrip('-').isdigit():   # the symbol line of the newer layout
        out.append(''.join('%*s' % (WIDE_FIELD, w) for w in lines[k].split()))
        k += 1
    out.append(''.join('%*s' % (WIDE_FIELD, w) for w in lines[k].split()))
    out.append(lines[k + 1])
    out += [wide(l) for l in lines[k + 2:]]
    if max(len(l) for l in out[1:]) <= 300:
        fail('the widened VASP file has no line over 300 characters')
    return '\n'.join(out) + '\n'


def cell_of(out):
    lines = out.splitlines()
    for i, line in enumerate(lines):
        if line.split()[:3] == ['a', 'b', 'c'] and i + 1 < len(lines):
            return [float(v) for v in lines[i + 1].split()[:6]]
    fail('no cell in the summary:\n' + out)


def sites_of(out):
    sites = []
    for line in out.splitlines():
        w = line.split()
        if len(w) == 7 and w[0] == 'atom':
            sites.append((w[3], np.array([float(v) for v in w[4:7]])))
    return unique(sites)


def reduce(f):
    g = f - np.floor(f)
    g[np.abs(g - 1.0) < TOL] = 0.0
    return g


def close(f, g):
    d = np.abs(reduce(f) - reduce(g))
    return bool(np.all(np.minimum(d, 1.0 - d) < TOL))


def unique(sites):
    out = []
    for el, f in sites:
        if not any(el == e and close(f, g) for e, g in out):
            out.append((el, reduce(f)))
    return out


def ase_case(driver, work, name):
    atoms = CRYSTALS[name]()
    want_cell = list(atoms.cell.cellpar())
    want = unique(list(zip(atoms.get_chemical_symbols(), atoms.get_scaled_positions(wrap=True))))
    base = os.path.join(work, name)
    write(base + '.struct', atoms, format='struct')
    write(base + '.xsf', atoms, format='xsf')
    order = name not in OWN_ORDER
    write(base + '.vasp', atoms, format='vasp', vasp5=False, direct=True, sort=order)
    write(base + '_5.vasp', atoms, format='vasp', vasp5=True, direct=False, sort=order)
    # The kinds of the position files in their order: the symbol line of
    # the newer layout, which ase writes in the same order for both.
    with open(base + '_5.vasp') as f:
        kinds = f.readlines()[5].split()
    for stem, pad in ((base, 4), (base + '_wide', 300)):
        with open(stem + '.out', 'w') as f:
            f.write(' vasp.5.4.4 hand-made companion\n')
            for s in kinds:
                f.write(' POTCAR:%sPAW_PBE %s_pv 07Sep2000\n' % (' ' * pad, s))
            f.write(' POSCAR = %s\n' % name)
    # The same files with lines of any length; ase, which reads lines
    # whole, must find the crystal in them.
    for plain, wide in ((base + '.vasp', base + '_wide.vasp'), (base + '_5.vasp', base + '_5_wide.vasp')):
        with open(plain) as f, open(wide, 'w') as g:
            g.write(widened_vasp(f.read()))
        again = read(wide, format='vasp')
        if again.get_chemical_symbols() != read(plain, format='vasp').get_chemical_symbols() or \
                not np.allclose(again.cell, atoms.cell, atol=1e-9):
            fail('%s: ase reads another crystal from the widened file' % wide)
    paths = [base + '.vasp', base + '_5.vasp', base + '_wide.vasp', base + '_5_wide.vasp']
    if name not in VASP_ONLY:
        paths = [base + '.struct', base + '.xsf'] + paths
    for path in paths:
        rc, out = run(driver, 'dump', path)
        if rc != 0:
            fail('%s: rc=%d\n%s' % (path, rc, out))
        cell = cell_of(out)
        if any(abs(a - b) > TOL * max(1.0, abs(b)) for a, b in zip(cell, want_cell)):
            fail('%s: cell %s, ase %s' % (path, cell, want_cell))
        got = sites_of(out)
        missing = [s for s in want if not any(s[0] == e and close(s[1], g) for e, g in got)]
        extra = [s for s in got if not any(s[0] == e and close(s[1], g) for e, g in want)]
        if missing or extra or len(got) != len(want):
            fail('%s: %d sites, ase %d; missing %s; extra %s' % (path, len(got), len(want), missing, extra))
        print('%-24s cell and %d sites agree' % (os.path.basename(path), len(got)))


def main():
    driver, work, mode, arg = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    if mode == 'real':
        real_files(driver, work, arg, sys.argv[5:] == ['--plant'])
    else:
        ase_case(driver, work, arg)


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Checks TOKA's CIF reading and crystal building against gemmi.

    cif_oracle.py TOKA_DRIVER FIXTURE_DIR CASE

For the case's CIF, the displayed atoms that `toka-driver dump` prints inside
the drawing range 0..1, reduced modulo 1 and without duplicates, must be the
unit-cell sites gemmi computes from the same file (element and fractional
position within 1e-5), and every displayed atom must sit on one of them. With
a bond specification the shortest bond must be the shortest distance between
the two elements that gemmi finds, and the bonds must be exactly the pairs of
displayed atoms of the two elements no farther apart than the maximum, each
with its length (distances from gemmi's orthogonalisation of the cell).

    cif_oracle.py TOKA_DRIVER FIXTURE_DIR CASE --plant
runs the case with one bond taken out of TOKA's list and one added, and
passes only when the comparison reports both.
"""
import itertools
import subprocess
import sys

import gemmi
import numpy as np

TOL = 1e-5

# case: file, expected displayed-atom count (or None), bond spec (A1, A2, max) or None
CASES = {
    'p1_corner': ('p1_corner.cif', 9, None),
    'nacl': ('nacl.cif', 27, ('Na', 'Cl', '3.0')),
    'rutile': ('rutile.cif', None, ('Ti', 'O', '2.1')),
    'quartz': ('quartz.cif', None, ('Si', 'O', '1.8')),
    'p21c_molecule': ('p21c_molecule.cif', None, ('C', 'O', '1.6')),
    'pnma': ('gdfeo3_pnma.cif', None, ('Fe', 'O', '2.2')),
    'pbnm': ('gdfeo3_pbnm.cif', None, ('Fe', 'O', '2.2')),
    'hexagonal': ('zno_hexagonal.cif', None, ('Zn', 'O', '2.1')),
    'rhombohedral_hex_axes': ('corundum_hex.cif', None, ('Al', 'O', '2.0')),
    'rhombohedral_axes': ('bismuth_rhomb.cif', None, ('Bi', 'Bi', '3.2')),
}


def small_structure(path):
    doc = gemmi.cif.read(path)
    for block in doc:
        if block.find_value('_cell_length_a') is not None:
            return gemmi.make_small_structure_from_block(block)
    raise SystemExit('no structure block in ' + path)


def reduce(f):
    g = [v - np.floor(v) for v in f]
    return tuple(0.0 if abs(v - 1.0) < TOL or abs(v) < TOL else v for v in g)


def unique(sites):
    out = []
    for el, f in sites:
        if not any(el == e and close(f, g) for e, g in out):
            out.append((el, f))
    return out


def close(f, g):
    for a, b in zip(f, g):
        d = abs(a - b)
        if min(d, 1.0 - d) > TOL:
            return False
    return True


def shortest_distance(st, e1, e2, cell):
    sites = st.get_all_unit_cell_sites()
    best = None
    for s in sites:
        if s.element.name != e1:
            continue
        for t in sites:
            if t.element.name != e2:
                continue
            for shift in itertools.product((-1, 0, 1), repeat=3):
                d = np.array([t.fract.x - s.fract.x + shift[0], t.fract.y - s.fract.y + shift[1],
                              t.fract.z - s.fract.z + shift[2]])
                p = cell.orthogonalize(gemmi.Fractional(*d))
                dist = (p.x ** 2 + p.y ** 2 + p.z ** 2) ** 0.5
                if dist > 1e-3 and (best is None or dist < best):
                    best = dist
    return best


def expected_bonds(atoms, bond, cell):
    """Pairs (i, j), i < j, of displayed atoms of the specification's two
    elements within its maximum, with their lengths in Å."""
    e1, e2, top = bond[0], bond[1], float(bond[2])
    want = {}
    for i, j in itertools.combinations(range(len(atoms)), 2):
        (a, f), (b, g) = atoms[i], atoms[j]
        if {a, b} != {e1, e2}:
            continue
        p = cell.orthogonalize(gemmi.Fractional(*(np.array(g) - np.array(f))))
        d = (p.x ** 2 + p.y ** 2 + p.z ** 2) ** 0.5
        if abs(d - top) < 1e-3:
            raise SystemExit('pair %d-%d at %.5f Å is too close to the maximum to compare' % (i, j, d))
        if 0 < d < top:
            want[(i, j)] = d
    return want


def compare_bonds(got, want):
    failures = []
    missing = sorted(set(want) - set(got))
    extra = sorted(set(got) - set(want))
    if missing:
        failures.append('bonds gemmi distances give and toka lacks: %s' % missing[:10])
    if extra:
        failures.append('bonds toka has and gemmi distances do not give: %s' % extra[:10])
    for k in set(got) & set(want):
        if abs(got[k] - want[k]) > 1e-4:
            failures.append('bond %s is %.5f Å, gemmi %.5f' % (k, got[k], want[k]))
    return failures


def main():
    driver, fixtures, case = sys.argv[1], sys.argv[2].rstrip('/') + '/', sys.argv[3]
    plant = sys.argv[4:] == ['--plant']
    name, count, bond = CASES[case]
    path = fixtures + name
    cmd = [driver, 'dump', path]
    if bond:
        cmd += ['--bond', *bond]
    out = subprocess.run(cmd, capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit('toka-driver failed:\n' + out.stdout + out.stderr)
    atoms, bonds = [], []
    for line in out.stdout.splitlines():
        w = line.split()
        if w and w[0] == 'atom':
            atoms.append((w[3], tuple(float(v) for v in w[4:7])))
        elif w and w[0] == 'bond':
            bonds.append((int(w[1]), int(w[2]), float(w[3])))
    inside = [(e, f) for e, f in atoms if all(-TOL <= v <= 1 + TOL for v in f)]
    ours = unique([(e, reduce(f)) for e, f in inside])

    st = small_structure(path)
    theirs = unique([(s.element.name, reduce((s.fract.x, s.fract.y, s.fract.z)))
                     for s in st.get_all_unit_cell_sites()])
    failures = []
    if count is not None and len(inside) != count:
        failures.append('%d atoms inside the range, expected %d' % (len(inside), count))
    missing = [s for s in theirs if not any(s[0] == e and close(s[1], f) for e, f in ours)]
    extra = [s for s in ours if not any(s[0] == e and close(s[1], f) for e, f in theirs)]
    if missing:
        failures.append('sites gemmi has and toka lacks: %s' % missing)
    if extra:
        failures.append('sites toka has and gemmi lacks: %s' % extra)
    outside = [(e, f) for e, f in atoms if not any(e == s[0] and close(reduce(f), s[1]) for s in theirs)]
    if outside:
        failures.append('displayed atoms on no site of gemmi: %s' % outside[:10])
    if bond:
        want = shortest_distance(st, bond[0], bond[1], st.cell)
        got = min(d for _, _, d in bonds) if bonds else None
        if got is None or abs(got - want) > 1e-4:
            failures.append('shortest %s-%s bond %s, gemmi %.5f' % (bond[0], bond[1], got, want))
        listed = {(min(i, j), max(i, j)): d for i, j, d in bonds}
        if len(listed) != len(bonds):
            failures.append('a bond is listed twice')
        pairs = expected_bonds(atoms, bond, st.cell)
        if plant:
            # One bond lost and one pair of unbonded atoms bonded: the
            # comparison must see both.
            lost = min(listed)
            del listed[lost]
            added = next(k for k in itertools.combinations(range(len(atoms)), 2) if k not in pairs)
            listed[added] = 1.0
            found = compare_bonds(listed, pairs)
            if not any(str(lost) in f for f in found) or not any(str(added) in f for f in found):
                raise SystemExit('the planted bond faults went unseen: %s' % found)
            print('%s: the planted faults are reported: %s' % (case, found))
            return
        failures += compare_bonds(listed, pairs)
    print('%s: %d unit-cell sites (gemmi %d), %d bonds' % (case, len(ours), len(theirs), len(bonds)))
    if failures:
        raise SystemExit('\n'.join(failures))


if __name__ == '__main__':
    main()

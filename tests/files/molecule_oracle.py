#!/usr/bin/python3
"""Checks TOKA's molecule readers against Open Babel and ASE.

    molecule_oracle.py TOKA_DRIVER CASE

openbabel-SMILES: Open Babel builds the molecule in 3D and writes it as
Chem3D (cc1), MDL molfile, PDB, XMol xyz and GAMESS input (C1). TOKA must
read each with Open Babel's atoms in its order and exactly Open Babel's bonds
with their lengths (the xyz reader finds them by distance, Open Babel
perceives them from the same coordinates, within the molecule bond length
of 2 Å, H-H left out). The GAMESS
input, with a hand-made grid header, must give Open Babel's positions.
Every file saved as a scene file must read back with the same atom count.
cube: a cube file written by ASE gives ASE's atoms at ASE's places in Å (up to
the box's shift); cube-downward: the same with the grid's first axis pointing
down x. gamess-basis: a GAMESS input that ASE writes with each atom's basis
after it gives ASE's atoms at their places in the grid box.
"""
import itertools
import os
import subprocess
import sys
import tempfile

import numpy as np

DRIVER = sys.argv[1]
CASE = sys.argv[2]
# --plant: one bond of the xyz reading taken out and one added; the case
# passes only when the comparison reports both.
PLANT = sys.argv[3:] == ['--plant']
planted = []
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def dump(path, fmt=None):
    args = [DRIVER, 'dump', path] + ([str(fmt)] if fmt is not None else [])
    out = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        raise SystemExit('toka-driver dump %s failed:\n%s' % (path, out.stdout + out.stderr))
    atoms, bonds = [], []
    cell = None
    lines = out.stdout.splitlines()
    for i, line in enumerate(lines):
        w = line.split()
        if w[:1] == ['atom']:
            atoms.append((w[3], np.array([float(v) for v in w[4:7]])))
        elif w[:1] == ['bond']:
            bonds.append((int(w[1]), int(w[2]), float(w[3])))
        elif line.strip().startswith('a ') and 'gamma' in line and i + 1 < len(lines):
            cell = [float(v) for v in lines[i + 1].split()[:6]]
    return atoms, bonds, cell, out.stdout


def read_count(path):
    out = subprocess.run([DRIVER, 'read', path], capture_output=True, text=True, timeout=120)
    last = [l for l in out.stdout.splitlines() if l.startswith('atoms=')]
    return int(last[-1].split()[0].split('=')[1]) if last else None


def save_round_trip(path, tmp):
    before = read_count(path)
    scene = os.path.join(tmp, os.path.basename(path) + '.tko')
    subprocess.run([DRIVER, 'save', path, scene], capture_output=True, text=True, timeout=120)
    after = read_count(scene)
    check(before is not None and before == after,
          'save and read back of %s: %s atoms, then %s' % (os.path.basename(path), before, after))


# The bond length the preferences give a molecule without bond records.
MOLECULE_BOND = 2.0


def distance_bonds(elements, pos, top):
    """Pairs i < j no farther apart than top, hydrogen (and deuterium) pairs
    left out, with their lengths."""
    out = {}
    for i, j in itertools.combinations(range(len(elements)), 2):
        if elements[i].upper() in ('H', 'D') and elements[j].upper() in ('H', 'D'):
            continue
        d = float(np.linalg.norm(pos[i] - pos[j]))
        if abs(d - top) < 1e-3:
            raise SystemExit('atoms %d and %d are %.4f Å apart, too close to %.1f Å to compare' % (i, j, d, top))
        if d < top:
            out[(i, j)] = d
    return out


def openbabel_case(smiles, tmp):
    from openbabel import pybel
    xyz = os.path.join(tmp, 'm.xyz')
    subprocess.run(['obabel', '-:' + smiles, '--gen3d', '-O', xyz], check=True, capture_output=True)
    files = {'cc1': 'c3d1', 'mol': 'mol', 'pdb': 'pdb', 'inp': 'inp'}
    for ext, fmt in files.items():
        subprocess.run(['obabel', xyz, '-o' + fmt, '-O', os.path.join(tmp, 'm.' + ext)], check=True,
                       capture_output=True)
    ref = next(pybel.readfile('mol', os.path.join(tmp, 'm.mol')))
    ob = ref.OBMol
    elements = [pybel.ob.GetSymbol(a.GetAtomicNum()) for a in pybel.ob.OBMolAtomIter(ob)]
    pos = np.array([a.coords for a in ref.atoms])
    ref_bonds = {}
    for b in pybel.ob.OBMolBondIter(ob):
        i, j = b.GetBeginAtomIdx() - 1, b.GetEndAtomIdx() - 1
        ref_bonds[(min(i, j), max(i, j))] = b.GetLength()
    n = len(elements)

    for ext in ('cc1', 'mol', 'pdb', 'xyz'):
        path = os.path.join(tmp, 'm.' + ext)
        atoms, bonds, _, out = dump(path)
        check(len(atoms) == n, '%s: %d atoms, Open Babel %d' % (ext, len(atoms), n))
        check([e.upper() for e, _ in atoms] == [e.upper() for e in elements],
              '%s: elements %s, Open Babel %s' % (ext, [e for e, _ in atoms], elements))
        got = {(min(i, j), max(i, j)): d for i, j, d in bonds}
        check(len(bonds) == len(got), '%s: a bond is listed twice' % ext)
        want = ref_bonds
        if ext == 'xyz':
            # No bonds in the file: every pair within the molecule bond length
            # except hydrogen with hydrogen, from Open Babel's coordinates; the
            # bonds Open Babel perceives are among them.
            want = distance_bonds(elements, pos, MOLECULE_BOND)
            if PLANT:
                lost = min(got)
                del got[lost]
                added = next(k for k in itertools.combinations(range(n), 2) if k not in want)
                got[added] = 1.0
                planted.extend([lost, added])
            check(set(ref_bonds) <= set(want), 'xyz: Open Babel bonds %s are longer than %.1f Å'
                  % (sorted(set(ref_bonds) - set(want)), MOLECULE_BOND))
        check(set(got) == set(want),
              '%s: bonds differ at %s, expected %s' % (ext, sorted(set(got) ^ set(want)), sorted(want)))
        tol = 3e-3 if ext == 'pdb' else 3e-4
        for k in set(got) & set(want):
            check(abs(got[k] - want[k]) < tol,
                  '%s: bond %s is %.4f Å, expected %.4f' % (ext, k, got[k], want[k]))
        save_round_trip(path, tmp)

    # GAMESS input (C1, no blank line after the group) in a grid box.
    origin = pos.min(axis=0) - 2.0
    steps = (pos.max(axis=0) + 2.0 - origin) / 40.0
    with open(os.path.join(tmp, 'm.mmp'), 'w') as f:
        f.write('grid\n40 40 40\n%.6f %.6f %.6f\n%.6f %.6f %.6f\n' % (tuple(origin) + tuple(steps)))
    atoms, _, _, out = dump(os.path.join(tmp, 'm.inp'))
    check(len(atoms) == n, 'inp: %d atoms, Open Babel %d' % (len(atoms), n))
    box = steps * 40.0
    for e, f in atoms:
        p = f * box + origin
        d = np.min(np.linalg.norm(pos - p, axis=1))
        check(d < 1e-3, 'inp: atom %s at %s is %.4f Å from every Open Babel atom' % (e, p, d))


def cube_case(tmp, downward):
    """ASE writes the cube; with `downward` the file's first axis is turned
    to point down x (the grid runs down from the origin, the atoms moved to
    its side of 0). TOKA must place the atoms as ASE reads them from the
    file, up to the box's shift: not mirrored."""
    from ase.build import molecule
    from ase.io import write
    from ase.io.cube import read_cube
    from ase.units import Bohr
    mol = molecule('CH3CH2OH')
    mol.set_cell([9.0, 9.0, 9.0])
    mol.center()
    path = os.path.join(tmp, 'ethanol.cube')
    write(path, mol, format='cube', data=np.zeros((6, 6, 6)))
    if downward:
        with open(path) as f:
            lines = f.readlines()
        w = lines[3].split()
        lines[3] = '%s %.6f %s %s\n' % (w[0], -float(w[1]), w[2], w[3])
        for i in range(6, 6 + len(mol)):
            w = lines[i].split()
            lines[i] = '%s %s %.6f %s %s\n' % (w[0], w[1], float(w[2]) - 9.0 / Bohr, w[3], w[4])
        with open(path, 'w') as f:
            f.writelines(lines)
    with open(path) as f:
        ref = read_cube(f)['atoms']
    name = 'cube downward' if downward else 'cube'
    check(bool(downward) == (ref.cell[0][0] < 0), '%s: ASE reads the first axis as %s' % (name, ref.cell[0]))
    atoms, _, cell, out = dump(path)
    check(len(atoms) == len(ref), '%s: %d atoms, ASE %d' % (name, len(atoms), len(ref)))
    lengths = ref.cell.lengths()
    check(cell is not None and np.allclose(cell[:3], lengths, atol=1e-3),
          '%s: cell %s, ASE %s Å' % (name, cell, lengths))
    if cell is None or len(atoms) != len(ref):
        return
    check([e for e, _ in atoms] == ref.get_chemical_symbols(), '%s: elements differ' % name)
    got = np.array([f * np.array(cell[:3]) for _, f in atoms])
    shift = got - ref.positions
    far = np.abs(shift - shift[0]).max()
    check(far < 1e-4, '%s: the atoms lie up to %.5f Å off ASE\'s places (shifted alike)' % (name, far))


def gamess_basis_case(tmp):
    """ASE writes a GAMESS input that gives each atom's basis after it in
    $DATA, by name for hydrogen and shell by shell for the others; TOKA must
    read ASE's atoms at their places in the grid box."""
    from ase.build import molecule
    from ase.io import write
    mol = molecule('CH3CH2OH')
    shells = ('S 3\n 1 71.616837 0.15432897\n 2 13.045096 0.53532814\n 3 3.5305122 0.44463454\n'
              'L 3\n 1 2.9412494 -0.09996723 0.15591627\n 2 0.6834831 0.39951283 0.60768372\n'
              ' 3 0.2222899 0.70011547 0.39195739')
    path = os.path.join(tmp, 'ethanol.inp')
    write(path, mol, format='gamess-us-in', basis={'H': 'N31 6', 'C': shells, 'O': shells})
    origin = mol.positions.min(axis=0) - 2.0
    steps = (mol.positions.max(axis=0) + 2.0 - origin) / 40.0
    with open(os.path.join(tmp, 'ethanol.mmp'), 'w') as f:
        f.write('grid\n40 40 40\n%.6f %.6f %.6f\n%.6f %.6f %.6f\n' % (tuple(origin) + tuple(steps)))
    atoms, _, _, out = dump(path)
    check(len(atoms) == len(mol), 'gamess basis: %d atoms, ASE %d' % (len(atoms), len(mol)))
    check([e for e, _ in atoms] == mol.get_chemical_symbols(), 'gamess basis: elements differ')
    for (e, f), p in zip(atoms, mol.positions):
        d = np.linalg.norm(f * steps * 40.0 + origin - p)
        check(d < 1e-4, 'gamess basis: atom %s is %.5f Å from its place' % (e, d))


SMILES = {
    'paracetamol': 'CC(=O)Nc1ccc(O)cc1',
    'aspirin': 'OC(=O)c1ccccc1OC(C)=O',
    'halides': 'ClCC(Br)C#N',
}

with tempfile.TemporaryDirectory() as tmp:
    if CASE in ('cube', 'cube-downward'):
        cube_case(tmp, CASE == 'cube-downward')
    elif CASE == 'gamess-basis':
        gamess_basis_case(tmp)
    elif CASE.startswith('openbabel-'):
        openbabel_case(SMILES[CASE[len('openbabel-'):]], tmp)
    else:
        raise SystemExit('unknown case ' + CASE)

if PLANT:
    seen = [f for f in failures if f.startswith('xyz: bonds differ')]
    if len(planted) != 2 or not seen or not all(str(k) in seen[0] for k in planted):
        sys.exit('the planted xyz bond faults %s went unseen: %s' % (planted, failures))
    print('the planted faults are reported: %s' % seen[0][:200])
    sys.exit(0)
if failures:
    print('\n'.join(failures))
    sys.exit(1)
print('ok')

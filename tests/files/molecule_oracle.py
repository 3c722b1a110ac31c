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
gamess-symmetry: GAMESS inputs that give the unique atoms of a molecule
of ASE (or one made by hand) in a point group other than C1, in GAMESS's
master frame, and for every group an atom at a general place, whose images
are the group's elements listed from its definition: TOKA must read the
whole molecule.
pdb-gemmi: a table of PDB files, written by gemmi and by hand (element
columns 77-78 given or cut away, atom names of both justifications, record
names inside REMARK, HEADER and COMPND text, the old layout with an entry
code and line numbers in columns 73-80, serial numbers with gaps, out of
order or of five digits, TER records with and without serials, CONECT
records with the old layout's hydrogen-bond and salt-bridge fields or
before the atom records, records after END, MODEL sections that repeat
serials, element columns in upper case): TOKA must read gemmi's atoms, in
gemmi's order, with gemmi's elements as gemmi spells them and its
coordinates, and where the file has CONECT records exactly their covalent
bonds (columns 12-31), each serial standing for the first atom gemmi reads
with it; each element is drawn with its row of the element table and
written as gemmi spells it by the CIF, PDB, HOLMAR and xyz exports. Prints
each row that differs and the count of rows.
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
    steps = (pos.max(axis=0) + 2.0 - origin) / 39.0
    with open(os.path.join(tmp, 'm.mmp'), 'w') as f:
        f.write('grid\n40 40 40\n%.6f %.6f %.6f\n%.6f %.6f %.6f\n' % (tuple(origin) + tuple(steps)))
    atoms, _, _, out = dump(os.path.join(tmp, 'm.inp'))
    check(len(atoms) == n, 'inp: %d atoms, Open Babel %d' % (len(atoms), n))
    box = steps * 39.0   # 40 points reach both faces: 39 steps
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
    """ASE writes GAMESS inputs that give each atom's basis after it in
    $DATA, by name or shell by shell; TOKA must read ASE's atoms at their
    places in the grid box."""
    from ase.build import molecule
    from ase.io import write
    shells = ('S 3\n 1 71.616837 0.15432897\n 2 13.045096 0.53532814\n 3 3.5305122 0.44463454\n'
              'L 3\n 1 2.9412494 -0.09996723 0.15591627\n 2 0.6834831 0.39951283 0.60768372\n'
              ' 3 0.2222899 0.70011547 0.39195739')
    # By name for hydrogen and shell by shell for the others; a basis by
    # name that gives its scale factors
    # (N31 6 1.0 1.0 1.0, which reads as an atom line too), and with shells
    # whose primitives carry Fortran's D exponents.
    d_shells = ('S 3\n 1 0.7161683735D+02 0.1543289673D+00\n 2 0.1304509632D+02 0.5353281423D+00\n'
                ' 3 0.3530512160D+01 0.4446345422D+00\nL 3\n 1 2.9412494D0 -0.09996723D0 0.15591627D0\n'
                ' 2 0.6834831d0 0.39951283d0 0.60768372d0\n 3 2.222899E-01 0.70011547E+00 0.39195739E+00')
    cases = [('ethanol', molecule('CH3CH2OH'), {'H': 'N31 6', 'C': shells, 'O': shells}),
             ('scale factors', molecule('SH2'), {'H': 'N31 6 1.0 1.0 1.0', 'S': 'N31 6 1.0 1.0 1.0 1.0'}),
             ('D exponents', molecule('CH3CH2OH'), {'H': 'N21 3', 'C': d_shells, 'O': d_shells})]
    for name, mol, basis in cases:
        path = os.path.join(tmp, 'basis.inp')
        write(path, mol, format='gamess-us-in', basis=basis)
        origin = mol.positions.min(axis=0) - 2.0
        steps = (mol.positions.max(axis=0) + 2.0 - origin) / 39.0
        with open(os.path.join(tmp, 'basis.mmp'), 'w') as f:
            f.write('grid\n40 40 40\n%.6f %.6f %.6f\n%.6f %.6f %.6f\n' % (tuple(origin) + tuple(steps)))
        atoms, _, _, out = dump(path)
        check(len(atoms) == len(mol), 'gamess basis, %s: %d atoms, ASE %d' % (name, len(atoms), len(mol)))
        check([e for e, _ in atoms] == mol.get_chemical_symbols(), 'gamess basis, %s: elements differ' % name)
        for (e, f), p in zip(atoms, mol.positions):
            d = np.linalg.norm(f * steps * 39.0 + origin - p)
            check(d < 1e-4, 'gamess basis, %s: atom %s is %.5f Å from its place' % (name, e, d))


def rotated_z(mol, degrees):
    mol = mol.copy()
    mol.rotate(degrees, 'z')
    return mol


def rz(t):
    return np.array([[np.cos(t), -np.sin(t), 0], [np.sin(t), np.cos(t), 0], [0, 0, 1]])


def in_plane(phi, det):
    """The twofold axis (det +1) or the vertical mirror (det -1) at the angle
    phi from x in the xy plane."""
    c, s = np.cos(2 * phi), np.sin(2 * phi)
    return np.array([[c, s, 0], [s, -c, 0], [0, 0, -det]])


def signed_permutations(keep):
    """The 48 signed permutation matrices of the cube, those for which
    keep(parity of the permutation, product of the signs) holds."""
    out = []
    for perm in itertools.permutations(range(3)):
        parity = np.linalg.det(np.eye(3)[list(perm)])
        for signs in itertools.product((1, -1), repeat=3):
            if keep(parity, np.prod(signs)):
                out.append(np.diag(signs) @ np.eye(3)[list(perm)])
    return out


def point_group_elements(group, n):
    """Every element of the point group in GAMESS's master frame, listed
    from the group's definition (not from generators): the principal axis
    z, the plane of CS and the horizontal plane xy, the first vertical plane
    of CNV xz, the first twofold axis of DN, DNH and DND x (the dihedral
    planes of DND halfway between the twofold axes), the twofold axes of T,
    TH and TD and the fourfold ones of O and OH along x, y and z, the
    threefold ones along the body diagonals."""
    sigma_h = np.diag([1.0, 1.0, -1.0])
    cn = [rz(2 * np.pi * k / n) for k in range(n)] if n else []
    c2 = [in_plane(np.pi * k / n, 1) for k in range(n)] if n else []
    sv = [in_plane(np.pi * k / n, -1) for k in range(n)] if n else []
    sd = [in_plane(np.pi * (k + 0.5) / n, -1) for k in range(n)] if n else []
    s2n = [rz(np.pi * k / n) @ np.linalg.matrix_power(sigma_h, k) for k in range(2 * n)] if n else []
    table = {
        'CS': [np.eye(3), sigma_h],
        'CI': [np.eye(3), -np.eye(3)],
        'CN': cn,
        'S2N': s2n,
        'CNH': cn + [sigma_h @ g for g in cn],
        'CNV': cn + sv,
        'DN': cn + c2,
        'DNH': cn + c2 + [sigma_h @ g for g in cn + c2],
        'DND': cn + c2 + sd + s2n[1::2],
        'T': signed_permutations(lambda parity, sign: parity > 0 and sign > 0),
        'TH': signed_permutations(lambda parity, sign: parity > 0),
        'TD': signed_permutations(lambda parity, sign: sign > 0),
        'O': signed_permutations(lambda parity, sign: parity * sign > 0),
        'OH': signed_permutations(lambda parity, sign: True),
    }
    return table[group]


# A place on no symmetry element of any of the groups below.
GENERAL = np.array([1.0, 0.3, 0.7])


def general_rows():
    """A row for each group of GAMESS (for each axis order 2, 3 and 4 of the
    axial ones): a carbon atom on every element and a hydrogen atom at a
    general place, whose images are as many as the group's elements, so
    that any wrong operation of the group moves one of them."""
    from ase import Atoms
    rows = []
    for group in ('CS', 'CI', 'CN', 'S2N', 'CNH', 'CNV', 'DN', 'DNH', 'DND', 'T', 'TH', 'TD', 'O', 'OH'):
        for n in ((2, 3, 4) if 'N' in group else (0,)):
            ops = point_group_elements(group, n)
            images = [g @ GENERAL for g in ops]
            assert len(images) == len({tuple(np.round(p, 6)) for p in images}), (group, n)
            line = '%s %d' % (group, n) if n else group
            mol = Atoms(['C'] + ['H'] * len(images), positions=[np.zeros(3)] + images)
            rows.append(('general place, %s (%d elements)' % (line, len(ops)), mol, line, [0, 1]))
    return rows


def gamess_symmetry_case(tmp):
    """Each row: a molecule, the point group line of $DATA and the indices of
    the atoms written as its unique atoms; TOKA must give the molecule's
    atoms (as a set: each at the place of one atom of the molecule, of its
    element)."""
    from ase import Atoms
    from ase.build import molecule
    sf6 = Atoms('SF6', positions=[(0, 0, 0), (1.56, 0, 0), (-1.56, 0, 0), (0, 1.56, 0), (0, -1.56, 0),
                                  (0, 0, 1.56), (0, 0, -1.56)])
    cs = Atoms('CH2', positions=[(0.1, 0.2, 0.0), (0.6, 0.5, 0.9), (0.6, 0.5, -0.9)])
    ci = Atoms('C2H2', positions=[(0.1, 0.2, 0.7), (-0.1, -0.2, -0.7), (0.9, 0.3, 1.1), (-0.9, -0.3, -1.1)])
    rows = [
        ('water C2v', molecule('H2O'), 'CNV 2', [0, 1]),
        ('water C2v, every atom given', molecule('H2O'), 'CNV 2', [0, 1, 2]),
        ('ammonia C3v', rotated_z(molecule('NH3'), 90), 'CNV 3', [0, 1]),
        ('methane Td', molecule('CH4'), 'TD', [0, 1]),
        ('silane Td', molecule('SiH4'), 'TD', [0, 1]),
        ('benzene D6h', molecule('C6H6'), 'DNH 6', [0, 6]),
        ('ethane D3d', molecule('C2H6'), 'DND 3', [0, 2]),
        ('ethane S6', molecule('C2H6'), 'S2N 3', [0, 2]),
        ('ethane D3', molecule('C2H6'), 'DN 3', [0, 2]),
        ('hydrogen peroxide C2', molecule('H2O2'), 'CN 2', [0, 2]),
        ('ethylene D2h', molecule('C2H4'), 'DNH 2', [0, 2]),
        ('ethylene C2h', molecule('C2H4'), 'CNH 2', [0, 2]),
        ('boron trifluoride D3h', rotated_z(molecule('BF3'), 90), 'DNH 3', [0, 1]),
        ('octahedron Oh', sf6, 'OH', [0, 1]),
        ('octahedron O', sf6, 'O', [0, 1]),
        ('mirror Cs', cs, 'CS', [0, 1]),
        ('inversion Ci', ci, 'CI', [0, 2]),
    ] + general_rows()
    path = os.path.join(tmp, 'sym.inp')
    failed = 0
    for name, mol, group, unique in rows:
        before = len(failures)
        lines = [' $CONTRL SCFTYP=RHF COORD=UNIQUE UNITS=ANGS $END', ' $BASIS GBASIS=N31 NGAUSS=6 $END',
                 ' $DATA', name, group, '']
        for i in unique:
            a = mol[i]
            lines.append('%-3s %5.1f %14.8f %14.8f %14.8f' % ((a.symbol, float(a.number)) + tuple(a.position)))
        lines.append(' $END')
        with open(path, 'w') as f:
            f.write('\n'.join(lines) + '\n')
        origin = mol.positions.min(axis=0) - 2.0
        steps = (mol.positions.max(axis=0) + 2.0 - origin) / 39.0
        with open(os.path.join(tmp, 'sym.mmp'), 'w') as f:
            f.write('grid\n40 40 40\n%.6f %.6f %.6f\n%.6f %.6f %.6f\n' % (tuple(origin) + tuple(steps)))
        out = subprocess.run([DRIVER, 'dump', path], capture_output=True, text=True, timeout=120)
        if out.returncode != 0:
            check(False, 'gamess %s: status %d: %s' % (name, out.returncode, out.stdout[-300:]))
            failed += 1
            continue
        atoms = [(w[3], np.array([float(v) for v in w[4:7]])) for w in
                 (l.split() for l in out.stdout.splitlines()) if w[:1] == ['atom']]
        check(len(atoms) == len(mol), 'gamess %s: %d atoms, the molecule %d' % (name, len(atoms), len(mol)))
        left = list(range(len(mol)))
        for e, f in atoms:
            p = f * steps * 39.0 + origin
            near = [j for j in left if mol[j].symbol == e and np.linalg.norm(mol.positions[j] - p) < 1e-4]
            check(bool(near), 'gamess %s: atom %s at %s is no atom of the molecule' % (name, e, p.round(4)))
            if near:
                left.remove(near[0])
        failed += len(failures) > before
    print('GAMESS point-group table: %d rows, %d differ' % (len(rows), failed))


# ---------------------------------------------------------------- PDB

# Residues for gemmi's writer: (residue, HETATM, [(atom name, element)]).
# gemmi places each name in its columns: one-letter elements from column 14
# (" CA " the alpha carbon), two-letter ones from column 13 ("CA  " calcium).
PDB_RESIDUES = [
    ('ALA', False, [('N', 'N'), ('CA', 'C'), ('C', 'C'), ('O', 'O'), ('CB', 'C')]),
    ('LYS', False, [('N', 'N'), ('CA', 'C'), ('CD', 'C'), ('CE', 'C'), ('NZ', 'N')]),
    ('HIS', False, [('CA', 'C'), ('ND1', 'N'), ('CD2', 'C'), ('CE1', 'C'), ('NE2', 'N')]),
    ('ARG', False, [('CA', 'C'), ('NE', 'N'), ('NH1', 'N'), ('HE', 'H'), ('HH11', 'H'), ('HG2', 'H')]),
    ('CYS', False, [('CA', 'C'), ('SG', 'S'), ('HG', 'H')]),
    ('MSE', True, [('CA', 'C'), ('SE', 'Se'), ('CE', 'C')]),
    ('HEM', True, [('FE', 'Fe'), ('NA', 'N'), ('NB', 'N'), ('CHA', 'C')]),
    ('CA', True, [('CA', 'Ca')]),
    ('ZN', True, [('ZN', 'Zn')]),
    ('NA', True, [('NA', 'Na')]),
    ('CL', True, [('CL', 'Cl')]),
    ('MG', True, [('MG', 'Mg')]),
    ('CD', True, [('CD', 'Cd')]),
    ('HOH', True, [('O', 'O')]),
]

# Lines of text that name the records in the file's prose.
PDB_PROSE = [
    'HEADER    ATOM TRANSFER, HETATM AND TER                01-JAN-00   1ABC              ',
    'COMPND    MOL_ID: 1; MOLECULE: CONECT-BINDING PROTEIN WITH HETATM LIGANDS;            ',
    'REMARK   3  BOND LENGTHS REFINED ATOMS        (A):  1000 ;  0.014 ;  0.021           ',
    'REMARK   3  BOND LENGTHS REFINED ATOMS (A): NULL ; 0.014 ; NULL                       ',
    'REMARK   3   BOND ANGLES REFINED ATOMS   (DEGREES):  1352 ;  1.504 ;  1.990          ',
    'REMARK   3   NUMBER OF NON-HYDROGEN ATOMS USED IN REFINEMENT. PROTEIN ATOMS : 1234   ',
    'REMARK   3   HETEROGEN ATOMS : 12 ; SOLVENT ATOMS : 34  TER RECORDS                  ',
    'REMARK 500 THE FOLLOWING ATOMS ARE IN CLOSE CONTACT. CONECT RECORDS: NONE            ',
    'REMARK 999 ATOM     99  CA  GLY X  99      12.000  13.000  14.000  1.00  0.00   C   ',
]


def pdb_structure(rng, big=False):
    """A structure of the residues above at random places (fixed seed); with
    `big` some coordinates of eight characters (-100 to -999.999 Å), whose
    columns touch the field before them."""
    import gemmi
    st = gemmi.Structure()
    st.cell = gemmi.UnitCell(60.0, 70.0, 80.0, 90.0, 90.0, 90.0)
    st.spacegroup_hm = 'P 1'
    model = gemmi.Model('1')
    chain = gemmi.Chain('A')
    for k, (name, het, atoms) in enumerate(PDB_RESIDUES):
        res = gemmi.Residue()
        res.name = name
        res.seqid = gemmi.SeqId(str(k + 1))
        res.het_flag = 'H' if het else 'A'
        for atom_name, element in atoms:
            a = gemmi.Atom()
            a.name = atom_name
            a.element = gemmi.Element(element)
            x, y, z = rng.uniform(-30.0, 30.0, 3)
            if big and rng.random() < 0.3:
                y = -rng.uniform(100.0, 999.0)
            a.pos = gemmi.Position(round(x, 3), round(y, 3), round(z, 3))
            a.occ = float(rng.choice([1.0, 0.5, 0.0]))
            a.b_iso = 20.0
            res.add_atom(a)
        chain.add_residue(res)
    model.add_chain(chain)
    st.add_model(model)
    return st


def gemmi_pdb_text(st, remarks=()):
    import gemmi
    st.raw_remarks = list(remarks)
    with tempfile.NamedTemporaryFile('r', suffix='.pdb') as f:
        st.write_pdb(f.name)
        return open(f.name).read()


def without_element_columns(text):
    """Atom records cut after column 76: no element, no charge."""
    out = []
    for line in text.splitlines():
        out.append(line[:76].rstrip() if line.startswith(('ATOM', 'HETATM')) else line.rstrip())
    return '\n'.join(out) + '\n'


def hand_atom(serial, name, x, y, z, element='', record='HETATM', resname='UNL'):
    """An atom record with the name given in its four columns as it stands."""
    line = '%-6s%5d %4s %3s A%4d    %8.3f%8.3f%8.3f  1.00  0.00' % (record, serial, name, resname, 1, x, y, z)
    return line + ('          %2s' % element if element else '')


# Names in both justifications without element columns, and as gemmi reads
# them: the one-letter element right-justified in columns 13-14 (" CA "
# carbon, "1HB " hydrogen), a two-letter one from column 13 ("CA  "
# calcium, "FE  " iron), four-letter hydrogen names from column 13.
PDB_NAMES = [' CA ', 'CA  ', ' CD ', 'CD  ', ' CE ', 'CE  ', ' NE ', 'NE  ', ' ND1', 'ND  ', ' NA ', 'NA  ',
             ' FE ', 'FE  ', ' CL ', 'CL  ', ' SE ', 'SE  ', 'ZN  ', 'MG  ', 'BR  ', '1HB ', '2HG1', 'HG11',
             'HE21', ' HB2', ' OXT', ' SG ', ' SD ', ' HG ', 'HG  ', ' C1 ', ' O  ', ' N  ', 'K   ', ' K  ']


def pdb_rows(rng):
    """(name, text) of every row of the table."""
    rows = []
    st = pdb_structure(rng)
    text = gemmi_pdb_text(st)
    rows.append(('gemmi writer', text))
    rows.append(('gemmi writer, no element columns', without_element_columns(text)))
    rows.append(('gemmi writer, REMARK lines naming records', gemmi_pdb_text(st, PDB_PROSE[2:])))
    rows.append(('gemmi writer, REMARK lines, no element columns',
                 without_element_columns(gemmi_pdb_text(st, PDB_PROSE[2:]))))
    big = gemmi_pdb_text(pdb_structure(rng, big=True))
    rows.append(('gemmi writer, fields that touch', big))
    rows.append(('gemmi writer, fields that touch, no element columns', without_element_columns(big)))
    # By hand: the names of both justifications, HETATM and ATOM, with the
    # prose lines and chain terminators between them.
    pos = np.round(rng.uniform(-20.0, 20.0, (len(PDB_NAMES), 3)), 3)
    atoms = [hand_atom(i + 1, n, *pos[i], record='ATOM' if i % 3 == 0 else 'HETATM') for i, n in enumerate(PDB_NAMES)]
    rows.append(('hand, names of both justifications', '\n'.join(atoms) + '\nEND\n'))
    half = len(atoms) // 2
    terminated = PDB_PROSE[:2] + atoms[:half] + ['TER    %4d      UNL A   1' % (half + 1)]
    terminated += [hand_atom(i + 2, n, *pos[i]) for i, n in enumerate(PDB_NAMES) if i >= half]
    terminated += ['CONECT    1    2', 'CONECT    2    1', 'MASTER        0    0    0    0    0    0    0    0'
                   '   %2d    1    2    0' % len(atoms), 'END']
    rows.append(('hand, prose lines, TER and CONECT', '\n'.join(PDB_PROSE[:1] + PDB_PROSE[2:] + terminated) + '\n'))
    # Element columns on some records and not on others, and a right-justified
    # one-letter element.
    mixed = [hand_atom(1, 'CA  ', *pos[0], element='CA'), hand_atom(2, ' CA ', *pos[1]),
             hand_atom(3, ' CA ', *pos[2], element=' C'), hand_atom(4, 'CA  ', *pos[3]),
             hand_atom(5, ' FE ', *pos[4], element='FE'), hand_atom(6, 'FE1 ', *pos[5], element='Fe'),
             hand_atom(7, ' O1 ', *pos[6], element='O'), hand_atom(8, ' N  ', *pos[7], element=' N')]
    rows.append(('hand, element columns on some records', '\n'.join(mixed) + '\nEND\n'))
    rows += old_layout_rows(text, atoms)
    rows += serial_rows(st, pos)
    rows += conect_rows()
    # Element columns in upper case as the format writes them, of one and
    # two letters, on ATOM and HETATM records.
    upper = [('FE', 'FE'), ('CL', 'CL'), ('NA', 'NA'), ('MG', 'MG'), ('ZN', 'ZN'), ('BR', 'BR'), ('CA', 'CA'),
             ('SE', 'SE'), ('CD', 'CD'), (' CA ', ' C'), (' NA ', ' N'), (' O1 ', ' O')]
    records = [hand_atom(i + 1, n, *(pos[i] * 1.5), element=e, record='ATOM' if i % 4 == 3 else 'HETATM')
               for i, (n, e) in enumerate(upper)]
    rows.append(('hand, upper-case element columns', '\n'.join(records) + '\nEND\n'))
    return rows


def record_name(line):
    return line[:6].rstrip().upper()


def old_layout(text, code, first):
    """The records of the old layout: columns 73-76 the entry code, 77-80
    the line's number (counted from `first`), on every record but END."""
    out = []
    for n, line in enumerate(text.splitlines()):
        if record_name(line) == 'END':
            out.append(line)
            continue
        out.append('%-72.72s%-4s%4d' % (line, code, first + n))
    return '\n'.join(out) + '\n'


def cut_after_78(text):
    """gemmi refuses the old layout: it takes columns 79-80 for a charge
    and a line number there is none. Its reading of the same records cut
    after column 78 (the line number's first two digits left in 77-78,
    where gemmi looks for an element) is the reference."""
    return '\n'.join(l[:78] for l in text.splitlines()) + '\n'


def old_layout_rows(gemmi_text, hand_atoms):
    """Entry code and line number in columns 73-80: line numbers whose
    columns 77-78 are blank and a digit (" 186"), two digits ("1186") and
    blank ("  12"); atom names of both justifications; CONECT records whose
    columns 73-80 hold a line number without an entry code."""
    rows = []
    for code, first in (('1HPV', 186), ('1HPV', 1186), ('1ABC', 1)):
        t = old_layout(gemmi_text, code, first)
        rows.append(('old layout, %s from line %d' % (code, first), t, cut_after_78(t)))
    t = old_layout('\n'.join(hand_atoms) + '\nEND\n', '2XYZ', 9000)
    rows.append(('old layout, names of both justifications', t, cut_after_78(t)))
    bonded = '\n'.join(hand_atoms[:6]) + '\nCONECT    1    2    3\nCONECT    2    1\nCONECT    3    1\nEND\n'
    for code in ('3ABC', '    '):
        t = old_layout(bonded, code, 9000)
        rows.append(('old layout, CONECT records, code "%s"' % code, t, cut_after_78(t)))
    return rows


def conect(serials):
    """A CONECT record in its columns: the atom in 7-11, up to four
    partners in 12-31."""
    return 'CONECT' + ''.join('%5d' % s for s in serials)


def serial_rows(st, pos):
    """Serial numbers other than 1, 2, 3 ...: gaps, a start far from 1,
    numbers that fall, five-digit numbers (whose CONECT fields touch), TER
    records with and without serials; each with CONECT records that name
    the atoms by them."""
    rows = []
    lig = [hand_atom(500, ' C1 ', 0.0, 0.0, 0.0, element=' C'), hand_atom(501, ' O1 ', 1.2, 0.0, 0.0, element=' O'),
           hand_atom(510, ' N1 ', -0.7, 1.1, 0.0, element=' N')]
    rows.append(('serials 500, 501, 510 with CONECT',
                 '\n'.join(lig + [conect([500, 501, 510]), conect([501, 500]), conect([510, 500]), 'END']) + '\n'))
    # The same with the numbers of the CONECT records set apart by blanks
    # and commas, out of their columns; gemmi reads the file with them in
    # their columns.
    free = ['CONECT 500 501 510', 'CONECT  501,500', 'CONECT\t510  500']
    rows.append(('serials 500, 501, 510 with CONECT out of its columns', '\n'.join(lig + free + ['END']) + '\n',
                 rows[-1][1]))
    # Serials written with leading zeros are decimal all the same.
    padded = [hand_atom(s, ' C%d' % s, *pos[s], element=' C').replace('%5d' % s, '%05d' % s, 1) for s in (8, 9, 10)]
    rows.append(('serials with leading zeros, CONECT',
                 '\n'.join(padded + ['CONECT000080000900010', 'CONECT0000900008', 'CONECT0001000008', 'END']) + '\n'))
    # The residues of the gemmi structure, renumbered; each atom bonded to
    # the next one of its residue, written from both ends.
    names = [(r.name, [a.name for a in r]) for r in st[0][0]]
    element = {(r.name, a.name): a.element.name.upper() for r in st[0][0] for a in r}
    for label, number in (('gaps of 7 from 1003', lambda i: 1003 + 7 * i),
                          ('falling from 900', lambda i: 900 - 3 * i),
                          ('five digits from 9990', lambda i: 9990 + 5 * i)):
        records, serial, k = [], {}, 0
        for r, (resname, atoms) in enumerate(names):
            for name in atoms:
                serial[(r, name)] = number(k)
                records.append(hand_atom(number(k), (' %-3s' % name) if len(name) < 4 else name,
                                         *pos[k % len(pos)] + 0.1 * k, resname=resname,
                                         element='%2s' % element[(resname, name)]))
                k += 1
        links = []
        for r, (resname, atoms) in enumerate(names):
            for a, b in zip(atoms, atoms[1:]):
                links += [conect([serial[(r, a)], serial[(r, b)]]), conect([serial[(r, b)], serial[(r, a)]])]
        rows.append(('serials %s, CONECT' % label, '\n'.join(records + links + ['END']) + '\n'))
    # Chains ended by TER records: with serials of their own, with none,
    # and a gap after the terminator.
    a = [hand_atom(s, ' C%d' % s, *pos[s % len(pos)], element=' C') for s in (1, 2, 3, 20, 21, 40)]
    for ter, label in (('TER       4      UNL A   1', 'TER with a serial'), ('TER', 'TER without a serial')):
        text = '\n'.join(a[:3] + [ter] + a[3:5] + [ter] + a[5:] +
                         [conect([1, 2, 20]), conect([2, 1]), conect([20, 1, 21]), conect([21, 20, 40]),
                          conect([40, 21]), 'END']) + '\n'
        rows.append(('serials with gaps, %s, CONECT' % label, text))
    return rows


def conect_rows():
    """CONECT records of the old layout with the atoms of hydrogen bonds and
    salt bridges in columns 32-61 (no bonds: gemmi reads only 12-31), the
    same written word by word, methane's four bonds on one record written
    word by word, CONECT records before the atom records,
    atoms and CONECT records after END (which ends the file), and MODEL
    sections that repeat the serials of the first (a serial names the
    first atom that has it)."""
    rows = []
    # Two waters, an O-H...O hydrogen bond between them; a lysine N and an
    # aspartate O of a salt bridge; an ammonium ion whose four N-H bonds fill
    # columns 12-31 and whose hydrogen bond to the first water follows.
    atoms = [(' O  ', 'HOH', 0.0, 0.0, 0.0, 'O'), (' H1 ', 'HOH', 0.957, 0.0, 0.0, 'H'),
             (' H2 ', 'HOH', -0.24, 0.927, 0.0, 'H'), (' O  ', 'HOH', 2.9, 0.0, 0.0, 'O'),
             (' H1 ', 'HOH', 3.2, 0.9, 0.0, 'H'), (' H2 ', 'HOH', 3.2, -0.9, 0.0, 'H'),
             (' NZ ', 'LYS', 0.0, 4.0, 0.0, 'N'), (' OD1', 'ASP', 2.8, 4.0, 0.0, 'O'),
             (' N  ', 'NH4', -1.5, -3.0, 0.0, 'N'), (' H1 ', 'NH4', -0.9, -3.6, 0.6, 'H'),
             (' H2 ', 'NH4', -2.1, -3.6, -0.6, 'H'), (' H3 ', 'NH4', -0.9, -2.4, -0.6, 'H'),
             (' H4 ', 'NH4', -2.1, -2.4, 0.6, 'H')]
    records = [hand_atom(i + 1, n, x, y, z, element=' ' + e, resname=r) for i, (n, r, x, y, z, e) in enumerate(atoms)]

    def fields(serial, partners, extra=()):
        """A CONECT record with the partners in 12-31 and (column, serial)
        pairs of the fields after them."""
        line = conect([serial] + partners)
        for column, s in extra:
            line = line.ljust(column - 1) + '%5d' % s
        return line

    columns = [fields(1, [2, 3]), fields(2, [1], [(32, 4)]), fields(3, [1]), fields(4, [5, 6], [(47, 2)]),
               fields(5, [4]), fields(6, [4]), fields(7, [], [(42, 8)]), fields(8, [], [(57, 7)]),
               fields(9, [10, 11, 12, 13], [(32, 1), (37, 4)])] + [fields(s, [9]) for s in (10, 11, 12, 13)]
    rows.append(('CONECT with hydrogen-bond and salt-bridge fields', '\n'.join(records + columns + ['END']) + '\n'))
    # Word by word the fields run on: the numbers after the fourth partner
    # are the old layout's hydrogen bonds all the same.
    words = [[1, 2, 3], [2, 1], [3, 1], [4, 5, 6], [5, 4], [6, 4], [9, 10, 11, 12, 13, 1, 4]] + \
            [[s, 9] for s in (10, 11, 12, 13)]
    rows.append(('CONECT with hydrogen-bond fields, word by word',
                 '\n'.join(records + ['CONECT ' + ' '.join(map(str, w)) for w in words] + ['END']) + '\n',
                 '\n'.join(records + [conect(w) for w in words] + ['END']) + '\n'))
    # Methane written word by word: the carbon's record names all four of
    # its partners and none of them has a record back, so the four bonds
    # stand on that one record.
    methane = [hand_atom(1, ' C  ', 0.0, 0.0, 0.0, element=' C', resname='CH4')] + \
        [hand_atom(2 + k, ' H%d ' % (k + 1), *(0.629 * np.array(d)), element=' H', resname='CH4')
         for k, d in enumerate(((1, 1, 1), (-1, -1, 1), (-1, 1, -1), (1, -1, -1)))]
    rows.append(('CONECT word by word, four partners and no records back (methane)',
                 '\n'.join(methane + ['CONECT 1 2 3 4 5', 'END']) + '\n',
                 '\n'.join(methane + [conect([1, 2, 3, 4, 5]), 'END']) + '\n'))
    # CONECT records first, the atoms they name after them.
    lig = [hand_atom(500, ' C1 ', 0.0, 0.0, 0.0, element=' C'), hand_atom(501, ' O1 ', 1.2, 0.0, 0.0, element=' O'),
           hand_atom(510, ' N1 ', -0.7, 1.1, 0.0, element=' N')]
    rows.append(('CONECT before the atom records',
                 '\n'.join([conect([500, 501, 510]), conect([501, 500]), conect([510, 500])] + lig + ['END']) + '\n'))
    # Nothing after END is read: neither an atom nor a CONECT record.
    rows.append(('atoms and CONECT after END',
                 '\n'.join(lig + [conect([500, 501]), conect([501, 500]), 'END',
                                  hand_atom(511, ' O2 ', 3.0, 3.0, 3.0, element=' O'), conect([511, 500]),
                                  conect([500, 511])]) + '\n'))
    # Two models of the same three atoms, moved; the CONECT records after
    # them name the atoms of the first.
    model = lambda d: [hand_atom(s, n, x + d, y, z, element=e) for s, n, x, y, z, e in
                       ((1, ' C1 ', 0.0, 0.0, 0.0, ' C'), (2, ' O1 ', 1.2, 0.0, 0.0, ' O'),
                        (3, ' N1 ', -0.7, 1.1, 0.0, ' N'))]
    rows.append(('MODEL sections repeating the serials, CONECT',
                 '\n'.join(['MODEL        1'] + model(0.0) + ['ENDMDL', 'MODEL        2'] + model(0.4) +
                           ['ENDMDL', conect([1, 2, 3]), conect([2, 1]), conect([3, 1]), 'END']) + '\n'))
    return rows


def conect_bonds(text, serials):
    """The bonds of the CONECT records up to END (columns 7-11 the atom,
    12-31 its partners), as pairs of atom indices: each serial stands for
    the first atom that gemmi reads with it."""
    index = {}
    for i, s in enumerate(serials):
        index.setdefault(s, i)
    bonds = set()
    for line in text.splitlines():
        if record_name(line) == 'END':
            break
        if record_name(line) != 'CONECT':
            continue
        fields = [line[c:c + 5].strip() for c in range(6, 31, 5)]
        fields = [int(f) for f in fields if f]
        for other in fields[1:]:
            i, j = index[fields[0]], index[other]
            bonds.add((min(i, j), max(i, j)))
    return bonds


def element_table():
    """Rows of the installation directory's element table: symbol ->
    (atomic, van der Waals, ionic radius, colour); the last row stands in
    for a symbol the table lacks."""
    rows = {}
    with open(os.path.join(os.environ['SELKO'], 'elements.ini')) as f:
        for line in f:
            w = line.split()
            rows.setdefault(w[1], ([float(v) for v in w[2:5]], [float(v) for v in w[5:8]]))
    return rows, rows[w[1]]


def export_symbols(path, kind):
    """The element symbols of an export, as it writes them, in its order."""
    lines = open(path).read().splitlines()
    if kind == 'cif':
        import gemmi
        return list(gemmi.cif.read(path).sole_block().find_loop('_atom_site_type_symbol'))
    if kind == 'pdb':
        return [l[76:78].strip() for l in lines if record_name(l) in ('ATOM', 'HETATM')]
    if kind == 'xyz':
        return [l.split()[0] for l in lines[2:] if l.strip()]
    # HOLMAR: "label/element" opens each atom line between CELLQ and "}".
    first = next(i for i, l in enumerate(lines) if l.startswith('CELLQ'))
    last = next(i for i in range(first, len(lines)) if lines[i].startswith('}'))
    return [l.split()[0].split('/')[1] for l in lines[first + 1:last] if l.strip() and not l.startswith('#')]


def element_values_differ(path, elements, tmp):
    """Each element of gemmi's atoms drawn with its row of the element
    table (the atom types of a scene file written from the file: radius of
    the file's radius set, colour) and written so by every export."""
    why = []
    scene = path + '.tko'
    out = subprocess.run([DRIVER, 'save', path, scene], capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        return ['save: status %d' % out.returncode]
    lines = open(scene).read().splitlines()
    radii = int(next(l for l in lines if l.startswith('RADII')).split()[1])
    start = lines.index('ATOMT') + 1
    types = []
    for l in lines[start:]:
        w = l.split()
        if w[0] == '0':
            break
        types.append((w[1], float(w[2]), [float(v) for v in w[3:6]]))
    table, default = element_table()
    want = list(dict.fromkeys(elements))
    if [t[0] for t in types] != want:
        why.append('atom types %s, gemmi\'s elements %s' % ([t[0] for t in types], want))
    for (symbol, radius, colour), element in zip(types, want):
        # An element the table lacks keeps the stand-in row's atomic radius.
        r, c = table[element] if element in table else (default[0][:1] * 3, default[1])
        expect = {0: r[0], 1: r[2], 2: r[1]}[radii]
        if abs(radius - expect) > 1e-4 or not np.allclose(colour, c, atol=1e-4):
            why.append('type %s drawn with radius %.3f, colour %s; %s has %.3f, %s'
                       % (symbol, radius, colour, element, expect, c))
    for kind in ('cif', 'pdb', 'ins', 'xyz'):
        target = os.path.join(tmp, 'export.' + kind)
        out = subprocess.run([DRIVER, 'export', path, target, kind], capture_output=True, text=True, timeout=120)
        if out.returncode != 0:
            why.append('export %s: status %d' % (kind, out.returncode))
            continue
        got = export_symbols(target, kind)
        if got != elements:
            bad = next((i for i, (g, e) in enumerate(zip(got, elements)) if g != e), min(len(got), len(elements)))
            why.append('the %s export writes %s for atom %d, gemmi %s'
                       % (kind, got[bad] if bad < len(got) else 'nothing', bad + 1,
                          elements[bad] if bad < len(elements) else 'nothing'))
    return why


def pdb_gemmi_case(tmp):
    import gemmi
    rng = np.random.default_rng(20261217)
    rows = pdb_rows(rng)
    failed = []
    for k, (name, text, *oracle_text) in enumerate(rows):
        path = os.path.join(tmp, 'row%02d.pdb' % k)
        with open(path, 'w') as f:
            f.write(text)
        oracle_path = path
        if oracle_text:
            oracle_path = os.path.join(tmp, 'row%02d-gemmi.pdb' % k)
            with open(oracle_path, 'w') as f:
                f.write(oracle_text[0])
        st = gemmi.read_pdb(oracle_path)
        gemmi_atoms = [a for m in st for ch in m for r in ch for a in r]
        ref = [(a.element.name, np.array(a.pos.tolist())) for a in gemmi_atoms]
        if any(e == 'X' for e, _ in ref):
            raise SystemExit('row %s: gemmi finds no element for an atom; the row cannot be compared' % name)
        out = subprocess.run([DRIVER, 'dump', path], capture_output=True, text=True, timeout=120)
        atoms, bonds, cell = [], set(), None
        lines = out.stdout.splitlines()
        for i, line in enumerate(lines):
            w = line.split()
            if w[:1] == ['atom']:
                atoms.append((w[3], np.array([float(v) for v in w[4:7]])))
            elif w[:1] == ['bond']:
                bonds.add((min(int(w[1]), int(w[2])), max(int(w[1]), int(w[2]))))
            elif line.strip().startswith('a ') and 'gamma' in line and i + 1 < len(lines):
                cell = np.array([float(v) for v in lines[i + 1].split()[:3]])
        why = []
        if out.returncode != 0:
            why.append('status %d: %s' % (out.returncode, out.stdout.strip().splitlines()[-2:]))
        count = lambda items: {e: sum(1 for x, _ in items if x == e) for e in sorted({x for x, _ in items})}
        if count(atoms) != count(ref):
            why.append('elements %s, gemmi %s' % (count(atoms), count(ref)))
        elif [e for e, _ in atoms] != [e for e, _ in ref]:
            bad = [i for i, (a, r) in enumerate(zip(atoms, ref)) if a[0] != r[0]]
            why.append('atom %d is %s, gemmi %s' % (bad[0] + 1, atoms[bad[0]][0], ref[bad[0]][0]))
        if not why and cell is not None:
            got = np.array([f * cell for _, f in atoms])
            want = np.array([p for _, p in ref])
            shift = got - want
            far = np.abs(shift - shift[0]).max()
            if far > 2e-3:
                why.append('atoms up to %.4f Å off gemmi\'s places' % far)
        if not why and any(record_name(l) == 'CONECT' for l in text.splitlines()):
            want = conect_bonds(oracle_text[0] if oracle_text else text, [a.serial for a in gemmi_atoms])
            if bonds != want:
                why.append('bonds %s where the CONECT records give %s' % (sorted(bonds ^ want)[:4], len(want)))
        if not why:
            why += element_values_differ(path, [e for e, _ in ref], tmp)
        if why:
            failed.append(name)
            check(False, 'PDB row "%s": %s' % (name, '; '.join(why)))
    print('PDB table: %d rows, %d differ from gemmi' % (len(rows), len(failed)))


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
    elif CASE == 'gamess-symmetry':
        gamess_symmetry_case(tmp)
    elif CASE == 'pdb-gemmi':
        pdb_gemmi_case(tmp)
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

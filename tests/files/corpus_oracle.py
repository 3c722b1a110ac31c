#!/usr/bin/python3
"""Reads the real corpora with both drivers and compares them with the oracles.

    corpus_oracle.py TOKA_DRIVER RUMA_DRIVER WORK_DIR TABLE PIECE SHARD NSHARDS
    corpus_oracle.py --list [PIECE]

The corpora are the files of three Debian packages: libavogadro-data
(crystals as CIF), pymatgen-test-files (files of many programs) and
xcrysden-data (XSF, WIEN2k struct, PDB, xyz, cube). A missing package fails.

Which files: every file of a package whose name a driver's extension test
gives a format (the text after the last dot holding one of the format's
extension keys, as the drivers test it; a gzipped file is unpacked into
WORK_DIR and judged by the name beneath), and the VASP files that go by
their names (POSCAR and CONTCAR for TOKA, CHGCAR, CHG, LOCPOT, AECCARn,
ELFCAR and PARCHG for RUMA), which are read with the format given. A file
that its name selects but that is of another format (a VASP OUTCAR whose
suffix holds "ICS", a BoltzTraP ".dat" file) is listed in TABLE as excluded,
with what it is; an XSF file without a data grid, and a VASP position file,
give RUMA nothing to read and are left to TOKA.

The oracles, under /usr/bin/python3: gemmi for CIF (the file's own
operations applied to its sites, as cif_sites_oracle.py does; an R symbol
given with rhombohedral cell constants and no operations takes the
rhombohedral axes) and PDB; ase
for XSF, WIEN2k struct (with dft_oracle.py's mending of ase's R lattice),
VASP, xyz, cube and MDL molfiles; Open Babel for CSSR, which ase does not
read. Quantities compared:
  TOKA  read   the driver reads the file (status 0, a structure summary)
        cell   a, b, c within 1e-4 relative, angles within 0.01 degree
        atoms  the atoms of the unit cell per element: the displayed atoms
               inside the drawing range 0..1 reduced modulo 1, each place
               once (images closer than 1e-3 are one), against the oracle's
               sites of the cell, each place once; a site shared by atoms of
               several elements counts once per element
        sites  the fractional places per element within 2e-3 when the cells
               agree; when they do not (another cell choice), the volume per
               atom and every atom's 16 nearest-neighbour distances
               (dft_oracle.py's comparison, which no cell choice changes)
        For a molecule (an oracle without a periodic cell) TOKA's box is its
        own: the cell is not compared, the atoms are every displayed atom
        per element and the sites their Cartesian places within 2e-3 Å once
        both molecules' centroids are put at the origin.
  RUMA  read   the driver reads the file
        grid   the points per axis: the file's N, as NPIX = N - 1 (a closed
               cell, the last plane the cell's face) or NPIX = N with the
               closing planes copies of the first ones (one period)
        cell   NPIX steps of the file's grid per axis (lengths within 1e-4
               relative, angles within 0.01 degree), so that every value sits
               where the file puts it; the steps are ase's cell over N for a
               cube and a VASP grid, and the spanning vectors over N - 1 for
               XSF (ase reads the values of XSF but skips its spanning
               vectors, so they are read from the grid's header here; ase
               is given the grid's keywords in the spelling it knows,
               BEGIN_BLOCK_DATAGRID_3D and BEGIN_DATAGRID_3D_name, where a
               file writes the older DATAGRID3D or DATAGRID_3D_name)
        values every value of the file's N1 x N2 x N3 points against ase's
               (relative 1e-5 of the largest magnitude), with the sum, the
               minimum and the maximum printed

TABLE lists, one per line, "PATH | DRIVER | QUANTITY | KIND | REASON" (PATH
as "avogadro/...", "pymatgen/..." or "xcrysden/..." below the package's
folder of examples; DRIVER toka or ruma). KIND is "oracle" (the oracle's
fault), "self" (a file that contradicts itself or breaks its format's
layout, so that neither reading can be called right), "cell" (another cell
choice), "limit" (a file past a capacity that the viewers keep, refused with
its message), "excluded" (QUANTITY "-": not a file of the format its name
selects) or "fault" (one of our faults, being mended). A difference that
TABLE does not list fails, and so does an entry that no longer differs or
that names no file of the corpus.

PIECE is avogadro, pymatgen, pymatgen-grids or xcrysden; SHARD of NSHARDS
takes its part of the piece's files (balanced by file size). The last line
is "N passed, N failed" over the files of the part.
"""
import gzip
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True   # no cache files in the source tree
import cif_sites_oracle as cifo  # noqa: E402
import dft_oracle as dfto  # noqa: E402

PACKAGES = {
    'avogadro': ('libavogadro-data', '/usr/share/avogadro2'),
    'pymatgen': ('pymatgen-test-files', '/usr/share/doc/pymatgen-test-files/examples/test_files'),
    'xcrysden': ('xcrysden-data', '/usr/share/doc/xcrysden/examples'),
}
PIECES = {'avogadro': 'avogadro', 'pymatgen': 'pymatgen', 'pymatgen-grids': 'pymatgen', 'xcrysden': 'xcrysden'}
KINDS = ('oracle', 'self', 'cell', 'limit', 'excluded', 'fault')

# The drivers' extension tests: the first key that the text after the last
# dot holds decides, in this order.
TOKA_KEYS = [
    (0, 'tko TKO'), (1, 'amc AMC'), (2, 'CC1 cc1'), (3, 'cif CIF'), (4, 'cmt CMT'), (5, 'cry CRY'),
    (6, 'CSSR cssr css CSS'), (7, 'FDT fdt CSD csd'), (8, 'inp INP'), (9, 'cube CUBE cub CUB'),
    (10, 'ics ICS'), (11, 'mol MOL'), (12, 'min MIN'), (13, 'mld MLD'), (14, 'pdb PDB'), (15, 'ins INS'),
    (16, 'vasp VASP vas VAS'), (17, 'struct STRUCT str STR'), (18, 'xsf XSF'), (19, 'xyz XYZ'),
    (20, 'asse ASSE ass ASS'), (22, 'dat DAT')]
RUMA_KEYS = [
    (0, 'dlto DLTO dlt DLT'), (1, 'den DEN'), (2, 'cube CUBE cub CUB'), (3, 'mmp MMP'),
    (4, 'scat SCAT sca SCA'), (5, 'vasp VASP vas VAS'), (6, 'ked ped led ted KED PED LED TED qed QED 3ed'),
    (7, 'rho RHO'), (8, 'xsf XSF'), (9, 'eb EB'), (10, 'rmq RMQ'), (11, 'grd GRD')]
TOKA_NAMED = re.compile(r'(^|_)(POSCAR|CONTCAR)')
RUMA_NAMED = re.compile(r'(^|_)(CHGCAR|CHG|LOCPOT|AECCAR\d|ELFCAR|PARCHG)($|[._-])')

TOL_CELL = 1e-4     # relative, lengths
TOL_ANGLE = 0.01    # degrees
TOL_SITE = 2e-3     # fractional, per coordinate
TOL_MOL = 2e-3      # Å
TOL_VALUE = 1e-5    # relative to the largest magnitude of the grid


def by_extension(name, keys):
    if '.' not in name:
        if keys is TOKA_KEYS and ('f01' in name or 'F01' in name):
            return 21
        return None
    ext = name.rsplit('.', 1)[1]
    for number, forms in keys:
        if any(f in ext for f in forms.split()):
            return number
    return None


def package_files(piece):
    """The regular files of the piece's package, as (PATH, real path)."""
    short = PIECES[piece]
    pkg, root = PACKAGES[short]
    q = subprocess.run(['dpkg-query', '-W', '-f=${Status}', pkg], capture_output=True, text=True)
    if 'install ok installed' not in q.stdout:
        raise SystemExit('the corpus package %s is not installed (tools/install-deps.sh installs it)' % pkg)
    listed = subprocess.run(['dpkg', '-L', pkg], capture_output=True, text=True, check=True).stdout.splitlines()
    out = []
    for f in sorted(listed):
        if f.startswith(root + '/') and os.path.isfile(f) and not os.path.islink(f):
            out.append((short + '/' + os.path.relpath(f, root), f))
    return out


def jobs_of(piece):
    """(PATH, real path, driver, format argument) for every file the drivers'
    names select; the format is given only for a file that goes by its name
    (POSCAR, CHGCAR), the others are left to the driver's extension test."""
    jobs = []
    for path, real in package_files(piece):
        name = os.path.basename(real)
        if name.endswith('.gz'):
            name = name[:-3]
        t = by_extension(name, TOKA_KEYS)
        r = by_extension(name, RUMA_KEYS)
        if t is None and TOKA_NAMED.search(name):
            t = '16'
        if r is None and RUMA_NAMED.search(name):
            r = '5'
        if r is not None and not grid_inside(real, r):
            r = None
        if t is not None:
            jobs.append((path, real, 'toka', t if isinstance(t, str) else None))
        if r is not None:
            jobs.append((path, real, 'ruma', r if isinstance(r, str) else None))
    if piece == 'pymatgen':
        jobs = [j for j in jobs if j[2] == 'toka']
    elif piece == 'pymatgen-grids':
        jobs = [j for j in jobs if j[2] == 'ruma']
    return jobs


def grid_inside(real, number):
    """Whether a file that RUMA's name test selects holds a grid at all: an
    XSF file only with a 3-D data grid, a VASP file only with grid divisions
    after its atom positions (a position file has none)."""
    if number == 8:
        opener = gzip.open if real.endswith('.gz') else open
        with opener(real, 'rt', errors='replace') as f:
            return any('BEGIN_BLOCK_DATAGRID_3D' in line or 'BEGIN_BLOCK_DATAGRID3D' in line for line in f)
    if number == 5 and not RUMA_NAMED.search(os.path.basename(real)):
        opener = gzip.open if real.endswith('.gz') else open
        with opener(real, 'rt', errors='replace') as f:
            lines = [f.readline() for _ in range(8)]
            counts = lines[5].split() if lines[5].split() and lines[5].split()[0].isdigit() else lines[6].split()
            try:
                n = sum(int(x) for x in counts)
            except ValueError:
                return False
            rest = [l for l in (f.readline() for _ in range(n + 4)) if l.strip()]
        return any(re.fullmatch(r'\s*\d+\s+\d+\s+\d+\s*', l) for l in rest)
    return True


def shard(jobs, k, n):
    """Part k of n, balanced by the cost of each file (heaviest first to the
    lightest part): a start of the driver and the oracle, worth about half a
    megabyte of text, and the file's text (a gzipped file's about five times
    its size)."""
    def cost(j):
        return 500000 + os.path.getsize(j[1]) * (5 if j[1].endswith('.gz') else 1)
    loads = [0] * n
    mine = []
    for j in sorted(jobs, key=lambda j: (-cost(j), j[0], j[2])):
        i = loads.index(min(loads))
        loads[i] += cost(j)
        if i == k:
            mine.append(j)
    return sorted(mine)


def read_table(path):
    entries = {}
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            parts = [p.strip() for p in line.rstrip('\n').split('|')]
            if len(parts) != 5 or parts[1] not in ('toka', 'ruma') or parts[3] not in KINDS or not parts[4]:
                raise SystemExit('%s:%d: not "PATH | toka|ruma | QUANTITY | KIND | REASON": %s' % (path, n, line))
            key = (parts[0], parts[1], parts[2])
            if key in entries:
                raise SystemExit('%s:%d: %s listed twice' % (path, n, ' '.join(key)))
            entries[key] = (parts[3], parts[4])
    return entries


def local_copy(work, path, real):
    """The file itself, or its unpacked copy for a gzipped one (under the name
    beneath, in a folder of its own so that names never meet)."""
    if not real.endswith('.gz'):
        return real
    folder = os.path.join(work, hashlib.sha1(path.encode()).hexdigest()[:12])
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, os.path.basename(real)[:-3])
    if not os.path.exists(target):
        with gzip.open(real, 'rb') as src, open(target + '.tmp', 'wb') as dst:
            shutil.copyfileobj(src, dst)
        os.rename(target + '.tmp', target)
    return target


def run(cmd):
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=900, errors='replace')
    except subprocess.TimeoutExpired:
        return 124, 'timed out'
    return p.returncode, p.stdout + p.stderr


def tail(text, n=3):
    lines = [l for l in text.splitlines() if l.strip() and not l.startswith('!!!!')]
    return ' / '.join(lines[-n:])[:300]


def cellpar_of(vectors):
    v = np.asarray(vectors, float)
    a, b, c = (np.linalg.norm(x) for x in v)

    def ang(x, y):
        return float(np.degrees(np.arccos(np.clip(np.dot(x, y) / (np.linalg.norm(x) * np.linalg.norm(y)), -1, 1))))
    return [a, b, c, ang(v[1], v[2]), ang(v[0], v[2]), ang(v[0], v[1])]


def cell_differs(got, want):
    """Text saying how the cell differs, or None."""
    bad = [i for i in range(3) if abs(got[i] - want[i]) > TOL_CELL * max(abs(want[i]), 1e-6)]
    bad += [i for i in range(3, 6) if abs(got[i] - want[i]) > TOL_ANGLE]
    if not bad:
        return None
    return '%s, oracle %s' % (' '.join('%.5g' % x for x in got), ' '.join('%.5g' % x for x in want))


def counts(sites):
    out = {}
    for el, _ in sites:
        out[el] = out.get(el, 0) + 1
    return out


def counts_text(c):
    return ' '.join('%s%d' % (e, c[e]) for e in sorted(c))


def norm_element(e):
    return e[:1].upper() + e[1:].lower()


def frac_matrix(cell):
    """Rows: the cell vectors of lengths and angles in a standard orientation."""
    a, b, c = cell[:3]
    al, be, ga = (np.radians(x) for x in cell[3:6])
    cx = c * np.cos(be)
    cy = c * (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)
    return np.array([[a, 0, 0], [b * np.cos(ga), b * np.sin(ga), 0], [cx, cy, np.sqrt(max(c * c - cx * cx - cy * cy, 0))]])


# ---------------------------------------------------------------- TOKA side

def toka_read(driver, path, fmt):
    rc, out = run([driver, 'dump', path] + ([fmt] if fmt else []))
    if rc != 0 or 'Lattice parameters' not in out:
        return None, 'status %d: %s' % (rc, tail(out))
    lines = out.splitlines()
    cell = None
    for i, line in enumerate(lines):
        if line.split()[:3] == ['a', 'b', 'c'] and i + 1 < len(lines):
            cell = [float(v) for v in lines[i + 1].split()[:6]]
    atoms = []
    for line in lines:
        w = line.split()
        if len(w) == 7 and w[0] == 'atom':
            atoms.append((norm_element(w[3]), np.array([float(v) for v in w[4:7]])))
    if cell is None:
        return None, 'no cell in the summary'
    return plant({'cell': cell, 'atoms': atoms}), None


def toka_cell_sites(atoms):
    inside = [(e, f) for e, f in atoms if np.all(f >= -1e-5) and np.all(f <= 1 + 1e-5)]
    return cifo.unique([(e, cifo.reduce(list(f))) for e, f in inside])


class Oracle:
    """What an oracle read: the cell (lengths, angles) or None for a
    molecule, the sites (element and fractional place, Cartesian in Å for a
    molecule) and, from ase, the Atoms for the comparison that no cell
    choice changes."""
    def __init__(self, cell, sites, atoms=None):
        self.cell, self.sites, self.atoms = cell, sites, atoms


def from_ase(atoms):
    from ase.data import chemical_symbols
    symbols = [chemical_symbols[z] for z in atoms.numbers]
    if atoms.pbc.any() and atoms.cell.rank == 3:
        frac = atoms.get_scaled_positions(wrap=True)
        sites = cifo.unique([(s, cifo.reduce(list(f))) for s, f in zip(symbols, frac)])
        return Oracle(list(atoms.cell.cellpar()), sites, atoms)
    return Oracle(None, list(zip(symbols, atoms.positions)), atoms)


_file_operations = cifo.operations


def operations_for_the_cell(block):
    """The file's operations as cif_sites_oracle.py takes them, but for an R
    symbol without a symmetry list and without a setting, given with
    rhombohedral cell constants: there the rhombohedral axes are meant, as a
    crystallographer reads such a file, where gemmi's symbol alone gives the
    hexagonal ones."""
    import gemmi
    ops = _file_operations(block)
    listed = any(len(block.find_values(t)) for t in (
        '_space_group_symop_operation_xyz', '_symmetry_equiv_pos_as_xyz',
        '_space_group_symop.operation_xyz', '_symmetry_equiv.pos_as_xyz'))
    hm = cifo.value(block, '_symmetry_space_group_name_H-M', '_space_group_name_H-M_alt')
    cell = [cifo.value(block, t) for t in ('_cell_angle_alpha', '_cell_angle_beta', '_cell_angle_gamma')]
    if listed or not hm or ':' in hm or not hm.strip().upper().startswith('R') or None in cell:
        return ops
    angles = [float(re.sub(r'\(.*', '', a)) for a in cell]
    if max(angles) - min(angles) < 1e-3 and abs(angles[0] - 90) > 1e-3:
        sg = gemmi.find_spacegroup_by_name(hm.split('{')[0].strip() + ':R')
        if sg is not None:
            return list(sg.operations())
    return ops


cifo.operations = operations_for_the_cell


def oracle_cif(path):
    import gemmi
    doc = gemmi.cif.read(path)
    block = cifo.first_block(doc)
    if block is None or block.find_value('_cell_length_a') is None:
        # A file whose only crystal block is named global: TOKA reads from
        # the file's start, so that block is the one.
        block = next((b for b in doc if b.find_value('_cell_length_a') is not None), None)
    if block is None:
        raise ValueError('gemmi finds no crystal block')
    st = gemmi.make_small_structure_from_block(block)
    c = st.cell
    cell = [c.a, c.b, c.c, c.alpha, c.beta, c.gamma]
    # A site whose coordinates are unknown ("?") is no site.
    if not any(np.all(np.isfinite(s.fract.tolist())) for s in st.sites):
        return Oracle(cell, [])
    sites, why = cifo.expected_sites(block)
    if sites is None:
        raise ValueError('gemmi finds %s' % why)
    sites = cifo.unique([(norm_element(e), f) for e, f in sites if all(np.isfinite(f))])
    return Oracle(cell, sites)


def oracle_pdb(path):
    import gemmi
    st = gemmi.read_structure(path)
    sites = []
    for ch in st[0]:
        for res in ch:
            for a in res:
                sites.append((norm_element(a.element.name), np.array(a.pos.tolist())))
    return Oracle(None, sites)


def oracle_cssr(path):
    from openbabel import openbabel as ob
    conv = ob.OBConversion()
    conv.SetInFormat('cssr')
    mol = ob.OBMol()
    if not conv.ReadFile(mol, path):
        raise ValueError('Open Babel cannot read it')
    uc = mol.GetData(ob.UnitCell)
    atoms = list(ob.OBMolAtomIter(mol))
    if uc is None:
        return Oracle(None, [(ob.GetSymbol(a.GetAtomicNum()), np.array([a.GetX(), a.GetY(), a.GetZ()]))
                             for a in atoms])
    uc = ob.toUnitCell(uc)
    cell = [uc.GetA(), uc.GetB(), uc.GetC(), uc.GetAlpha(), uc.GetBeta(), uc.GetGamma()]
    sites = []
    for a in atoms:
        f = uc.CartesianToFractional(a.GetVector())
        sites.append((ob.GetSymbol(a.GetAtomicNum()), cifo.reduce([f.GetX(), f.GetY(), f.GetZ()])))
    return Oracle(cell, cifo.unique(sites))


def oracle_ase(path, fmt):
    from ase.io import read
    if fmt == 17:
        return from_ase(dfto.ase_struct(path))
    if fmt == 9:
        from ase.io.cube import read_cube
        with open(path) as f:
            atoms = read_cube(f, read_data=False)['atoms']
        atoms.pbc = True   # the cell that the grid spans
        return from_ase(atoms)
    if fmt == 19:
        # TOKA reads the first frame, the count line's atoms; ase is given
        # that frame alone, not what a file keeps after it.
        import io
        with open(path, errors='replace') as f:
            lines = f.read().splitlines(True)
        try:
            lines = lines[:int(lines[0].split()[0]) + 2]
        except (ValueError, IndexError):
            pass
        return from_ase(read(io.StringIO(''.join(lines)), format='xyz', index=0))
    name = {16: 'vasp', 18: 'xsf', 11: 'mol'}[fmt]
    return from_ase(read(path, format=name, index=0))


TOKA_ORACLES = {3: oracle_cif, 14: oracle_pdb, 6: oracle_cssr}


def lone_sites(mine, theirs, shift=(0.0, 0.0, 0.0)):
    """The sites of mine that no site of theirs of the same element matches
    modulo 1 once shifted."""
    return [s for s in mine
            if not any(s[0] == e and cifo.close(np.asarray(s[1]) - shift, f, TOL_SITE) for e, f in theirs)]


def molecule_differs(mine, theirs):
    """Cartesian places per element with both centroids at the origin."""
    a = np.array([p for _, p in mine])
    b = np.array([p for _, p in theirs])
    a, b = a - a.mean(axis=0), b - b.mean(axis=0)
    worst = 0.0
    for el in {e for e, _ in mine}:
        pa = a[[i for i, (e, _) in enumerate(mine) if e == el]]
        pb = b[[i for i, (e, _) in enumerate(theirs) if e == el]]
        dist = np.linalg.norm(pa[:, None, :] - pb[None, :, :], axis=2)
        worst = max(worst, dist.min(axis=1).max(), dist.min(axis=0).max())
    return 'an atom %.4f Å from the oracle\'s nearest of its element' % worst if worst > TOL_MOL else None


def environments_differ(cell, sites, ref_atoms):
    out = '\n'.join(['a b c', ' '.join(str(x) for x in cell)] +
                    ['atom %d %s %s %.6f %.6f %.6f' % (i, e, e, *f) for i, (e, f) in enumerate(sites)])
    try:
        fails, _ = dfto.compare_crystal('', out, ref_atoms.copy(), False)
    except Exception as e:  # noqa: BLE001 - a failing comparison is a difference
        fails = ['the environments could not be compared: %s' % e]
    return '; '.join(fails) if fails else None


def compare_toka(got, ref, fmt):
    diffs = {}
    if ref.cell is None:
        # A molecule: TOKA's box is its own, the places count up to a shift.
        mine = [(e, f @ frac_matrix(got['cell'])) for e, f in got['atoms']]
        theirs = [(norm_element(e), p) for e, p in ref.sites]
        cg, cr = counts(mine), counts(theirs)
        if cg != cr:
            diffs['atoms'] = '%s, oracle %s' % (counts_text(cg), counts_text(cr))
        else:
            d = molecule_differs(mine, theirs)
            if d:
                diffs['sites'] = d
        return diffs, '%d atoms (molecule)' % len(mine)
    sites = toka_cell_sites(got['atoms'])
    d = cell_differs(got['cell'], ref.cell)
    if d:
        diffs['cell'] = d
    cg, cr = counts(sites), counts(ref.sites)
    if cg != cr:
        diffs['atoms'] = '%s, oracle %s' % (counts_text(cg), counts_text(cr))
    if not d and cg == cr:
        # Every site where the file puts it, a cube's too (its atoms stand
        # at their places from the grid's origin).
        lone = lone_sites(sites, ref.sites)
        if lone:
            diffs['sites'] = '%d sites without a match, first %s %s' % (len(lone), lone[0][0],
                                                                        ' '.join('%.4f' % x for x in lone[0][1]))
    elif ref.atoms is not None and sites:
        e = environments_differ(got['cell'], sites, ref.atoms)
        if e:
            diffs['sites'] = e
    return diffs, '%d sites' % len(sites)


def check_toka(driver, path, fmt):
    got, err = toka_read(driver, path, str(fmt) if fmt is not None else None)
    number = fmt if fmt is not None else by_extension(os.path.basename(path), TOKA_KEYS)
    number = int(number)
    try:
        ref = TOKA_ORACLES[number](path) if number in TOKA_ORACLES else oracle_ase(path, number)
    except Exception as e:  # noqa: BLE001 - whatever stops the oracle is reported
        ref, why = None, '%s: %s' % (type(e).__name__, str(e).splitlines()[0][:160] if str(e) else '')
    if got is None:
        if ref is not None and not ref.sites and 'holds no atom' in err:
            return {}, 'no atoms, as the oracle finds none'
        return {'read': err}, 'not read'
    if ref is None:
        return {'oracle': 'the oracle cannot read it (%s)' % why}, 'read, no oracle'
    return compare_toka(got, ref, number)


# ---------------------------------------------------------------- RUMA side

def ruma_read(driver, path, fmt):
    rc, out = run([driver, 'read', path] + ([fmt] if fmt else []))
    if rc != 0 or '\nok' not in out:
        return None, 'status %d: %s' % (rc, tail(out))
    info = {}
    for line in out.splitlines():
        w = line.split()
        if w and w[0] in ('npix', 'cell'):
            info[w[0]] = [float(v) for v in w[1:]]
    rc, out = run([driver, 'dump', path] + ([fmt] if fmt else []))
    if rc != 0:
        return None, 'dump status %d: %s' % (rc, tail(out))
    n = [int(x) + 1 for x in info['npix']]
    grid = np.full(n, np.nan)
    for line in out.splitlines():
        if line.startswith('value '):
            _, i, j, k, v = line.split()
            grid[int(i), int(j), int(k)] = float(v)
    info['values'] = grid
    return plant(info), None


def xsf_spanning_vectors(path):
    with open(path) as f:
        lines = iter(f.read().splitlines())
    for line in lines:
        if 'BEGIN_BLOCK_DATAGRID' in line:
            next(lines)
            next(lines)
            next(lines)   # the point counts
            next(lines)   # the origin
            return np.array([[float(x) for x in next(lines).split()[:3]] for _ in range(3)])
    raise ValueError('no data grid')


def oracle_grid(path, number):
    """The file's values (N1, N2, N3) and the vectors of one grid step."""
    if number == 2:
        from ase.io.cube import read_cube
        with open(path) as f:
            d = read_cube(f)
        data = d['data']
        return data, np.array(d['atoms'].cell) / np.array(data.shape)[:, None]
    if number == 8:
        from ase.io.xsf import read_xsf
        with open(path) as f:
            text = f.read()
        # ase knows the grid's keywords only as BEGIN_BLOCK_DATAGRID_3D and
        # BEGIN_DATAGRID_3D_name, not in the older spellings
        # BEGIN_BLOCK_DATAGRID3D and DATAGRID_3D_name that some files use.
        text = re.sub(r'DATAGRID3D', 'DATAGRID_3D', text)
        text = re.sub(r'(?m)^(\s*)DATAGRID_3D_', r'\1BEGIN_DATAGRID_3D_', text)
        with tempfile.NamedTemporaryFile('w+', suffix='.xsf') as f:
            f.write(text)
            f.seek(0)
            data, _ = read_xsf(f, read_data=True)
        return data, xsf_spanning_vectors(path) / (np.array(data.shape)[:, None] - 1)
    if number == 5:
        from ase.calculators.vasp import VaspChargeDensity
        d = VaspChargeDensity(path)
        data = d.chg[0]
        return data, np.array(d.atoms[0].cell) / np.array(data.shape)[:, None]
    raise ValueError('no oracle for RUMA format %d' % number)


def compare_ruma(got, data, step):
    diffs = {}
    n = np.array(data.shape)
    npix = np.array(got['npix'], int)
    v = got['values']
    if np.any(np.isnan(v)):
        diffs['grid'] = 'the dump leaves points without a value'
        return diffs, ''
    closing_ok = True
    if np.all(npix == n):
        closing_ok = (np.array_equal(v[-1, :, :], v[0, :, :]) and np.array_equal(v[:, -1, :], v[:, 0, :])
                      and np.array_equal(v[:, :, -1], v[:, :, 0]))
    if not (np.all(npix == n - 1) or (np.all(npix == n) and closing_ok)):
        diffs['grid'] = 'NPIX %s for %s points%s' % (' '.join(map(str, npix)), ' '.join(map(str, n)),
                                                     '' if closing_ok else ', closing planes not the first ones')
    d = cell_differs(got['cell'], cellpar_of(step * npix[:, None]))
    if d:
        diffs['cell'] = d
    if np.all(npix + 1 >= n):
        mine = v[:n[0], :n[1], :n[2]]
        scale = max(float(np.max(np.abs(data))), 1e-30)
        err = np.abs(mine - data)
        if err.max() > TOL_VALUE * scale:
            at = np.unravel_index(np.argmax(err), err.shape)
            diffs['values'] = 'at %s %.6g, oracle %.6g (sum %.6g, oracle %.6g)' % (
                ' '.join(map(str, at)), mine[at], data[at], mine.sum(), data.sum())
    summary = '%s points, sum %.6g min %.6g max %.6g' % ('x'.join(map(str, n)), data.sum(), data.min(), data.max())
    return diffs, summary


def check_ruma(driver, path, fmt):
    got, err = ruma_read(driver, path, fmt)
    number = int(fmt) if fmt is not None else by_extension(os.path.basename(path), RUMA_KEYS)
    try:
        data, step = oracle_grid(path, number)
    except Exception as e:  # noqa: BLE001
        data, why = None, '%s: %s' % (type(e).__name__, str(e).splitlines()[0][:160] if str(e) else '')
    if got is None:
        return {'read': err}, 'not read'
    if data is None:
        return {'oracle': 'the oracle cannot read it (%s)' % why}, 'read, no oracle'
    return compare_ruma(got, data, step)


# ---------------------------------------------------------------- the run

def judge(path, drv, diffs, table):
    """The failures of one file: differences the table does not list, and
    entries of the table for it that no longer differ."""
    listed = {q: v for (p, d, q), v in table.items() if p == path and d == drv}
    bad = []
    for q, text in sorted(diffs.items()):
        if q in listed:
            print('  (%s: %s, %s: %s)' % (q, text, listed[q][0], listed[q][1]))
        else:
            bad.append('%s %s %s differs: %s' % (path, drv, q, text))
    for q, (kind, _) in sorted(listed.items()):
        if q not in diffs:
            bad.append('%s %s %s is listed (%s) but agrees' % (path, drv, q, kind))
    return bad


# Planted faults: (file, driver, what is changed in the driver's result, the
# quantity that must then differ). The files are ones that agree.
PLANTS = [
    ('avogadro/crystals/carbides/WC.cif', 'toka', 'atom', 'sites'),
    ('avogadro/crystals/carbides/WC.cif', 'toka', 'cell', 'cell'),
    ('xcrysden/WIEN_struct_files/gaas.struct', 'toka', 'atom', 'sites'),
    ('xcrysden/PDB/mol2.pdb', 'toka', 'atom', 'sites'),
    ('pymatgen/CHGCAR.nospin', 'ruma', 'value', 'values'),
    ('pymatgen/CHGCAR.nospin', 'ruma', 'cell', 'cell'),
]
PLANT = None


def plant(result):
    """The driver's result with the planted fault of PLANT, if any."""
    if PLANT == 'atom' and 'atoms' in result:
        # The first atom and its images, moved by 0.01 along a.
        e0, f0 = result['atoms'][0]
        result['atoms'] = [(e, f + np.array([0.01, 0, 0]) if e == e0 and cifo.close(f, f0, 1e-6) else f)
                           for e, f in result['atoms']]
    elif PLANT == 'cell':
        result['cell'][0] *= 1.001
    elif PLANT == 'value':
        result['values'][1, 2, 3] *= 1.01
    return result


def planted(toka, ruma, work, table):
    global PLANT
    jobs = {(j[0], j[2]): j for piece in PIECES for j in jobs_of(piece)}
    missed = []
    for path, drv, what, quantity in PLANTS:
        _, real, _, fmt = jobs[(path, drv)]
        local = local_copy(work, path, real)
        PLANT = what
        diffs, _ = check_toka(toka, local, fmt) if drv == 'toka' else check_ruma(ruma, local, fmt)
        PLANT = None
        print('%s %s with a planted %s: %s' % (drv, path, what, diffs.get(quantity, 'NOT REPORTED')))
        if quantity not in diffs or judge(path, drv, diffs, table) == []:
            missed.append('%s %s: the planted %s' % (drv, path, what))
    # An entry for a file that agrees fails too.
    stale = judge('x', 'toka', {}, {('x', 'toka', 'cell'): ('cell', 'planted')})
    print('a table entry for a file that agrees: %s' % (stale or 'NOT REPORTED'))
    if not stale:
        missed.append('the stale entry')
    print('%d passed, %d failed' % (len(PLANTS) + 1 - len(missed), len(missed)))
    sys.exit(1 if missed else 0)


def main():
    if sys.argv[1:2] == ['--list']:
        for piece in sys.argv[2:] or list(PIECES):
            for path, _, drv, fmt in jobs_of(piece):
                print('%s %s %s' % (drv, fmt or '-', path))
        return
    if sys.argv[5:6] == ['--plant']:
        os.makedirs(sys.argv[3], exist_ok=True)
        planted(sys.argv[1], sys.argv[2], sys.argv[3], read_table(sys.argv[4]))
        return
    toka, ruma, work, table_path, piece, k, n = sys.argv[1:8]
    k, n = int(k), int(n)
    os.makedirs(work, exist_ok=True)
    table = read_table(table_path)
    short = PIECES[piece]
    all_jobs = jobs_of(piece)
    mine = shard(all_jobs, k, n)
    failures = []
    agree = tabled = failed_files = 0
    if k == 0:
        known = {(j[0], j[2]) for j in all_jobs}
        for (path, drv, q), _ in table.items():
            if path.split('/')[0] == short and (path, drv) not in known and \
                    (piece != 'pymatgen' or drv == 'toka') and (piece != 'pymatgen-grids' or drv == 'ruma'):
                failures.append('%s %s %s: the table names a file the corpus does not select' % (path, drv, q))
                print('FAIL ' + failures[-1])
    for path, real, drv, fmt in mine:
        excluded = table.get((path, drv, '-'))
        if excluded and excluded[0] == 'excluded':
            print('excl %s %s: %s' % (drv, path, excluded[1]))
            continue
        local = local_copy(work, path, real)
        diffs, summary = (check_toka(toka, local, fmt) if drv == 'toka' else check_ruma(ruma, local, fmt))
        bad = judge(path, drv, diffs, table)
        if bad:
            failed_files += 1
        elif not diffs:
            agree += 1
        else:
            tabled += 1
        print('%s %s %s: %s' % ('FAIL' if bad else ('tab ' if diffs else 'ok  '), drv, path, summary))
        for b in bad:
            print('      ' + b)
        failures += bad
    print('%s shard %d/%d: %d files read, %d agree with the oracle, %d differ as the table says, %d otherwise' %
          (piece, k, n, agree + tabled + failed_files, agree, tabled, failed_files))
    table_faults = len(failures) - sum(1 for f in failures if ' differs: ' in f or ' agrees' in f)
    print('%d passed, %d failed' % (agree + tabled, failed_files + table_faults))
    sys.exit(1 if failures or not mine else 0)


if __name__ == '__main__':
    main()

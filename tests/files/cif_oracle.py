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

    cif_oracle.py TOKA_DRIVER FIXTURE_DIR items:NAME
writes rutile with its items in layout NAME of the item table and checks
toka-driver's atom records, cell and unit-cell sites against gemmi's
reading of the text.

    cif_oracle.py TOKA_DRIVER FIXTURE_DIR layout:NAME
writes the structure of the layout table (below) in layout NAME and checks
toka-driver's atom records (from the scene file it saves) and unit-cell
sites against gemmi's reading of the written text, or its refusal.

    cif_oracle.py TOKA_DRIVER FIXTURE_DIR corpus:PIECE/PATH
reads a real CIF of a Debian corpus (avogadro/..., pymatgen/...) that lists
its operations and checks its reading against gemmi: the note on listed
operations, the symbol of the summary and of the CIF export, the exported
operations (each read by gemmi.Op) and the unit-cell sites.
"""
import itertools
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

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


def compare_crystal(driver, path, count=None, bond=None, plant=False, case='', oracle=None, unnamed=False):
    """The displayed atoms (and bonds) of `toka-driver dump` against gemmi's
    unit cell of the same file: a list of failures, or None with the planted
    faults reported. With `unnamed`, the places of gemmi's sites without an
    element (X: a water label Wat, which TOKA reads as O) are left out of
    both sides."""
    cmd = [driver, 'dump', path]
    if bond:
        cmd += ['--bond', *bond]
    out = subprocess.run(cmd, capture_output=True, text=True)
    if out.returncode != 0:
        return ['toka-driver dump failed (status %d):\n%s%s' % (out.returncode, out.stdout[-1500:], out.stderr)]
    atoms, bonds = [], []
    for line in out.stdout.splitlines():
        w = line.split()
        if w and w[0] == 'atom':
            atoms.append((w[3], tuple(float(v) for v in w[4:7])))
        elif w and w[0] == 'bond':
            bonds.append((int(w[1]), int(w[2]), float(w[3])))
    inside = [(e, f) for e, f in atoms if all(-TOL <= v <= 1 + TOL for v in f)]
    ours = unique([(e, reduce(f)) for e, f in inside])

    st = small_structure(oracle or path)
    theirs = unique([(s.element.name, reduce((s.fract.x, s.fract.y, s.fract.z)))
                     for s in st.get_all_unit_cell_sites()])
    if unnamed:
        blank = [f for e, f in theirs if e == 'X']
        theirs = [(e, f) for e, f in theirs if e != 'X']
        ours = [(e, f) for e, f in ours if not any(close(f, g) for g in blank)]
        atoms = [(e, f) for e, f in atoms if not any(close(reduce(f), g) for g in blank)]
        inside = [(e, f) for e, f in inside if not any(close(reduce(f), g) for g in blank)]
    failures = []
    if count is not None and len(inside) != count:
        failures.append('%d atoms inside the range, expected %d' % (len(inside), count))
    missing = [s for s in theirs if not any(s[0] == e and close(s[1], f) for e, f in ours)]
    extra = [s for s in ours if not any(s[0] == e and close(s[1], f) for e, f in theirs)]
    if missing:
        failures.append('sites gemmi has and toka lacks: %s' % missing[:10])
    if extra:
        failures.append('sites toka has and gemmi lacks: %s' % extra[:10])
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
            return None
        failures += compare_bonds(listed, pairs)
    print('%s: %d unit-cell sites (gemmi %d), %d bonds' % (case, len(ours), len(theirs), len(bonds)))
    return failures


# ---- CIF layouts: one structure in every layout that CIF allows ----
#
# The structure is a gemmi document made from a fixed seed; each layout
# writes the document's items and loops out again in its own way. gemmi's
# reading of the written text is the oracle: toka-driver must give its atoms
# (labels, elements, places, occupancies, U_iso, U_ij where given) and its
# unit-cell sites, or refuse where gemmi refuses. Malformed layouts (a value
# too many or too few in the rows) are refused; a lone value after the last
# row ends the loop with a console line and the rows before it read.

SEED = 20240611
KINDS = [('Ca', 'Ca2+'), ('S', 'S'), ('O', 'O2-'), ('Fe', 'Fe3+'), ('Si', 'Si'), ('N', 'N'),
         ('C', 'C'), ('Cl', 'Cl1-'), ('H', 'H'), ('Na', 'Na1+'), ('Mg', 'Mg'), ('O', 'O')]
ATOMS = 24
ATOM_TAGS = ['label', 'type_symbol', 'fract_x', 'fract_y', 'fract_z', 'occupancy', 'adp_type',
             'U_iso_or_equiv', 'refinement_flags']
ANISO_TAGS = ['label', 'U_11', 'U_22', 'U_33', 'U_12', 'U_13', 'U_23']
OPERATIONS = ['x, y, z', '-x, y+1/2, -z+1/2', '-x, -y, -z', 'x, -y+1/2, z+1/2']


def general_position(rng):
    """A place at least 1 Å from its images under the operations of both
    groups of the layouts (gemmi merges images closer than 0.4 Å)."""
    ops = [op for hm in ('P 1 21/c 1', 'P m n m') for op in gemmi.find_spacegroup_by_name(hm).operations()]
    while True:
        f = [round(rng.uniform(0.02, 0.98), 4) for _ in range(3)]
        near = False
        for op in ops:
            if op.triplet() == 'x,y,z':
                continue
            d = [abs(a - b) % 1.0 for a, b in zip(f, op.apply_to_xyz(f))]
            near = near or sum(min(x, 1 - x) ** 2 for x in d) ** 0.5 * 7.0 < 1.0
        if not near:
            return f


def layout_document(symbol='P 1 21/c 1', beta='101.234(5)', operations=True, atoms=ATOMS,
                    flags=('P', 'U', '.', '?')):
    rng = random.Random(SEED)
    doc = gemmi.cif.Document()
    b = doc.add_new_block('layouts')
    for tag, v in (('a', '7.1234(5)'), ('b', '9.8765(6)'), ('c', '11.2233(7)')):
        b.set_pair('_cell_length_' + tag, v)
    for tag, v in (('alpha', '90'), ('beta', beta), ('gamma', '90')):
        b.set_pair('_cell_angle_' + tag, v)
    b.set_pair('_symmetry_space_group_name_H-M', gemmi.cif.quote(symbol))
    if operations:
        ops = b.init_loop('_space_group_symop_', ['id', 'operation_xyz'])
        for i, op in enumerate(OPERATIONS):
            ops.add_row([str(i + 1), gemmi.cif.quote(op)])
    loop = b.init_loop('_atom_site_', ATOM_TAGS)
    aniso = []
    counts = {}
    for i in range(atoms):
        el, ts = KINDS[i % len(KINDS)]
        counts[el] = counts.get(el, 0) + 1
        label = '%s%d' % (el, counts[el])
        xyz = ['%.4f(%d)' % (v, rng.randint(1, 9)) for v in general_position(rng)]
        occ = '0.5' if i % 5 == 3 else '1'
        uiso = '%.4f(%d)' % (rng.uniform(0.008, 0.04), rng.randint(1, 9))
        loop.add_row([label, ts] + xyz + [occ, 'Uiso' if el == 'H' else 'Uani', uiso,
                                          flags[i % len(flags)]])
        if el != 'H':
            diag = ['%.4f' % rng.uniform(0.01, 0.04) for _ in range(3)]
            off = ['%.4f' % rng.uniform(-0.004, 0.004) for _ in range(3)]
            aniso.append([label] + diag + off)
    a = b.init_loop('_atom_site_aniso_', ANISO_TAGS)
    for row in aniso:
        a.add_row(row)
    return doc


def document_parts(doc):
    """The items (tag, raw value) and the loops (tags, rows of raw values) of
    the document's block, by the first tag of each loop."""
    items, loops = [], {}
    for it in doc.sole_block():
        if it.pair is not None:
            items.append(tuple(it.pair))
        elif it.loop is not None:
            tags = list(it.loop.tags)
            vals = list(it.loop.values)
            w = len(tags)
            loops[tags[0]] = (tags, [vals[k:k + w] for k in range(0, len(vals), w)])
    return items, loops


SYMOP, ATOM, ANISO = '_space_group_symop_id', '_atom_site_label', '_atom_site_aniso_label'


def value_text(v):
    return '\n' + v + '\n' if v.startswith(';') else v


def loop_text(tags, lines):
    return 'loop_\n' + ''.join(t + '\n' for t in tags) + ''.join(l + '\n' for l in lines)


def one_per_line(rows):
    return [' '.join(value_text(v) for v in r) for r in rows]


def joined(rows, width, sep=' '):
    """Rows joined into lines of at least `width` characters."""
    out, cur = [], ''
    for r in rows:
        cur += (sep if cur else '') + sep.join(r)
        if len(cur) >= width:
            out.append(cur)
            cur = ''
    return out + ([cur] if cur else [])


def write(doc, atoms=one_per_line, aniso=one_per_line, order=(SYMOP, ATOM, ANISO), symbol_last=False,
          atom_rows=None, extra_head='', aniso_rows=None):
    items, loops = document_parts(doc)
    head = [(t, v) for t, v in items if not (symbol_last and 'H-M' in t)]
    tail = [(t, v) for t, v in items if symbol_last and 'H-M' in t]
    text = 'data_layouts\n' + ''.join('%s %s\n' % (t, v) for t, v in head) + extra_head
    for first in order:
        if first not in loops:
            continue
        tags, rows = loops[first]
        if first == ATOM:
            text += loop_text(tags, atoms(atom_rows(rows) if atom_rows else rows))
        elif first == ANISO:
            text += loop_text(tags, aniso(aniso_rows(rows) if aniso_rows else rows))
        else:
            text += loop_text(tags, one_per_line(rows))
    return text + ''.join('%s %s\n' % (t, v) for t, v in tail)


def rows_over_lines(rows):
    # A row over three lines, the refinement flag ('.', '?' among them) alone
    # on the last.
    return ['%s %s\n  %s\n    %s' % (r[0], r[1], ' '.join(r[2:8]), r[8]) for r in rows]


def value_per_line(rows):
    return [v for r in rows for v in r]


def rows_on_a_line(rows):
    return [' '.join(' '.join(r) for r in rows[k:k + 3]) for k in range(0, len(rows), 3)]


def blank_and_comments(rows):
    out = []
    for k, r in enumerate(rows):
        if k % 4 == 1:
            out += ['', '# loop_ _atom_site_label data_x: a comment, not a loop', '   ']
        if k % 4 == 2:
            out += ['%s %s %s # the row goes on' % tuple(r[:3]), '# a comment line inside the row', '',
                    ' '.join(r[3:]) + '\t# and ends here']
        else:
            out.append(' '.join(r) + (' #U_iso' if k % 3 == 0 else ''))
    return out + ['', '# the end of the loop']


def quoted(rows):
    out = []
    for k, r in enumerate(rows):
        label = "'%s'" % r[0] if k % 2 else '"%s"' % r[0]
        kind = '"%s"' % r[1]
        flag = ["'riding # H'", '"it\'s U"', "'it's P'", "' . '"][k % 4]
        out.append(' '.join([label, kind] + r[2:8] + [flag]))
    return out


def quoted_aniso(rows):
    return [' '.join(["'%s'" % r[0]] + r[1:]) for r in rows]


def semicolon_fields(rows):
    out = []
    for k, r in enumerate(rows):
        if k % 3 == 1:
            out += [' '.join(r[:8]), ';P,U # not a comment', 'loop_', '_atom_site_label H9 0.5 0.5 0.5', ';']
        else:
            out.append(' '.join(r))
    return out


def with_commas(rows):
    return [r[:8] + [['P,U', 'U,S,R', 'D,G', '.,U'][k % 4]] for k, r in enumerate(rows)]


def combined(doc):
    """One loop of the atom sites and their U_ij: rows without U_ij (H)
    carry '?' in the aniso columns."""
    items, loops = document_parts(doc)
    tags, rows = loops[ATOM]
    atags, arows = loops[ANISO]
    by_label = {r[0]: r for r in arows}
    text = 'data_layouts\n' + ''.join('%s %s\n' % (t, v) for t, v in items)
    text += loop_text(*[(loops[SYMOP][0], one_per_line(loops[SYMOP][1]))][0])
    lines = [' '.join(r + by_label.get(r[0], ['?'] * 7)) for r in rows]
    return text + loop_text(tags + atags, lines)


def as_items(doc):
    """The first atom and its U_ij as items, without loop_."""
    items, loops = document_parts(doc)
    tags, rows = loops[ATOM]
    atags, arows = loops[ANISO]
    text = 'data_layouts\n' + ''.join('%s %s\n' % (t, v) for t, v in items)
    text += loop_text(loops[SYMOP][0], one_per_line(loops[SYMOP][1]))
    text += ''.join('%s %s\n' % (t, v) for t, v in zip(tags, rows[0]))
    return text + ''.join('%s\t%s\n' % (t, v) for t, v in zip(atags, arows[0]))


def one_too_many(rows):
    return [r + ['0'] for r in rows]


def one_too_few(rows):
    return [r[:-1] for r in rows]


def one_lost(rows):
    return [r[:-1] if k == 10 else r for k, r in enumerate(rows)]


def stray_value(rows):
    return rows + [['0000']]


def too_many_then_too_few(rows):
    return [r + ['0'] if k == 10 else (r[:-1] if k == 11 else r) for k, r in enumerate(rows)]


# Values a row cannot use, each in a row of its own: (loop, row, column,
# value, the value the atom or tensor takes in its place). An occupancy,
# U_iso or U_ij that is no number takes the default (U_iso that of B = 1
# A^2 in this H atom without a tensor); a coordinate '.' is 0, as ICSD's
# files write it; a row whose coordinate is unknown ('?') is no atom.
U_OF_B1 = '%.7f' % (1 / (8 * math.pi ** 2))
ODD_VALUES = [(ATOM, 3, 5, 'n/a', '1'), (ATOM, 8, 7, '0.03(1)x', U_OF_B1), (ATOM, 7, 3, '.', '0'),
              (ATOM, 10, 4, '?', '?'), (ANISO, 2, 4, '1/2', '0')]


def with_odd_values(loop, taken=False):
    """The rows of `loop` with ODD_VALUES in their places, or (`taken`) the
    values that TOKA takes for them."""
    def rows_of(rows):
        rows = [list(r) for r in rows]
        for lp, k, col, v, t in ODD_VALUES:
            if lp == loop:
                rows[k][col] = t if taken else v
        return rows
    return rows_of


def aniso_over_lines(rows):
    return ['%s %s\n  %s' % (r[0], ' '.join(r[1:4]), ' '.join(r[4:])) for r in rows]


def wrapped(n):
    """The values of the rows, n to a line, so that rows begin mid-line."""
    def lines(rows):
        vals = [v for r in rows for v in r]
        return [' '.join(vals[k:k + n]) for k in range(0, len(vals), n)]
    return lines


def loop_value_lines(text, first_tag):
    """The line (from 1) of every value of the loop whose first data name is
    `first_tag` (plain values, no quotes or text fields)."""
    lines = text.split('\n')
    k = lines.index(first_tag) + 1
    while lines[k].startswith('_'):
        k += 1
    out = []
    while k < len(lines) and lines[k] != 'loop_' and not lines[k].startswith('_'):
        out += [k + 1] * len(lines[k].split())
        k += 1
    return out


def odd_values_layout(atoms, aniso):
    """The layout of rows laid out by `atoms` and `aniso` with ODD_VALUES,
    gemmi's text of the values TOKA takes for them, and the console texts
    that must name each of them with its data name and line."""
    d = layout_document()
    text = write(d, atoms=atoms, aniso=aniso, atom_rows=with_odd_values(ATOM), aniso_rows=with_odd_values(ANISO))
    oracle = write(d, atoms=atoms, aniso=aniso, atom_rows=with_odd_values(ATOM, True),
                   aniso_rows=with_odd_values(ANISO, True))
    _, loops = document_parts(d)
    notes = []
    for lp, k, col, v, t in ODD_VALUES:
        tags, rows = loops[lp]
        label, w = rows[k][0], len(tags)
        at = loop_value_lines(text, tags[0])
        if v == '?':
            first, last = at[k * w], at[k * w + w - 1]
            where = 'line %d' % first if first == last else 'lines %d to %d' % (first, last)
            notes.append('The atom row %s at %s gives no readable coordinates' % (label, where))
        elif v == '.':
            notes.append("The atom loop gives 1 coordinate as '.', its %s at line %d: it is read as 0" %
                         (tags[col], at[k * w + col]))
        else:
            taken = {U_OF_B1: 'the isotropic displacement U = 0.01267 Angstrom^2 (B = 1 Angstrom^2)',
                     '1': 'the occupancy 1', '0': '0'}[t]
            notes.append('row %s holds %s as its %s at line %d, which is no number: %s is taken in its place' %
                         (label, v, tags[col], at[k * w + col], taken))
    return text, ('noted', notes, oracle)


# name: (text of the layout, what toka-driver must do: 'gemmi' give gemmi's
# structure, 'refused' refuse the file, 'prefix' read the whole rows before
# the break with a console line that names it, ('noted', LINES, ORACLE) give
# gemmi's structure of ORACLE, the text with the values TOKA takes, with the
# console lines LINES)
def layouts():
    d = layout_document()
    return {
        'gemmi_writer': (d.as_string(), 'gemmi'),
        'rows_over_lines': (write(d, atoms=rows_over_lines), 'gemmi'),
        'value_per_line': (write(d, atoms=value_per_line, aniso=value_per_line), 'gemmi'),
        'rows_on_a_line': (write(d, atoms=rows_on_a_line, aniso=rows_on_a_line), 'gemmi'),
        'lines_of_600': (write(d, atoms=lambda r: joined(r, 600), aniso=lambda r: joined(r, 600, '  ')),
                         'gemmi'),
        'line_of_3000': (write(d, atoms=lambda r: joined(r, 10 ** 6, ' \t \t \t \t ')), 'gemmi'),
        'blank_and_comment_lines': (write(d, atoms=blank_and_comments, aniso=blank_and_comments), 'gemmi'),
        'quoted_values': (write(d, atoms=quoted, aniso=quoted_aniso), 'gemmi'),
        'semicolon_fields': (write(d, atoms=semicolon_fields,
                                   extra_head='_publ_section_comment\n;\nloop_\n_atom_site_label\n'
                                              '_atom_site_fract_x\nX1 0.5\n;\n'), 'gemmi'),
        'unquoted_commas': (write(d, atom_rows=with_commas), 'gemmi'),
        'combined_atom_and_aniso_loop': (combined(d), 'gemmi'),
        'aniso_loop_first': (write(d, order=(SYMOP, ANISO, ATOM)), 'gemmi'),
        'operations_and_symbol_last': (write(d, order=(ATOM, ANISO, SYMOP), symbol_last=True), 'gemmi'),
        'items_without_loop': (as_items(d), 'gemmi'),
        'upper_case_symbol': (write(layout_document(symbol='P 1 21/C 1', operations=False)), 'gemmi'),
        'upper_case_orthorhombic_symbol': (write(layout_document(symbol='P M N M', beta='90',
                                                                 operations=False)), 'gemmi'),
        'value_too_many': (write(d, atom_rows=one_too_many), 'refused'),
        # 9 rows of 10 values make 10 rows of the 9 columns: gemmi cuts them
        # so, into atoms without an element; the rows as the lines show them
        # hold one value too many each, which the file cannot mean.
        'value_too_many_whole_rows': (write(layout_document(atoms=9), atom_rows=one_too_many), 'refused'),
        'value_too_few': (write(d, atom_rows=one_too_few), 'refused'),
        'value_lost_in_a_row': (write(d, atom_rows=one_lost), 'refused'),
        'stray_value_after_the_rows': (write(d, atom_rows=stray_value), 'prefix'),
        'odd_values_in_rows_over_lines': odd_values_layout(rows_over_lines, aniso_over_lines),
        # Ten values to a line: the rows begin mid-line, and the odd values
        # shift no column.
        'odd_values_in_rows_across_lines': odd_values_layout(wrapped(10), wrapped(10)),
        # The value too many of one row makes up for the one too few of the
        # next: gemmi reads a phantom atom of the shifted columns.
        'value_too_many_then_too_few': (write(d, atom_rows=too_many_then_too_few), 'refused'),
    }


# ---- CIF items: one structure with its items in every layout CIF allows ----
#
# Rutile (P 42/m n m, a = 4.5937 Å, 6 atoms in the cell) written with its
# cell, its symbol and its loops laid out in each way the grammar allows, and
# with text that holds data names where CIF holds none (comments, text
# fields, quoted values, save frames, a second block). gemmi's reading of the
# written text is the oracle (of the `oracle` text where gemmi cannot read
# the text itself); a malformed number leaves its row out with a console line
# that names its line, or refuses the file.

CELL = [('_cell_length_a', '4.5937(3)'), ('_cell_length_b', '4.5937(3)'), ('_cell_length_c', '2.9587(2)'),
        ('_cell_angle_alpha', '90'), ('_cell_angle_beta', '90'), ('_cell_angle_gamma', '90')]
SYMBOL = ('_symmetry_space_group_name_H-M', "'P 42/m n m'")
RUTILE_ATOM_TAGS = ['_atom_site_label', '_atom_site_type_symbol', '_atom_site_fract_x', '_atom_site_fract_y',
                    '_atom_site_fract_z', '_atom_site_occupancy', '_atom_site_U_iso_or_equiv']
RUTILE_ATOMS = [['Ti1', 'Ti', '0.00000', '0.00000', '0.00000', '1.0', '0.0060(2)'],
                ['O1', 'O', '0.30479(9)', '0.30479(9)', '0.00000', '1.0', '0.0071(3)']]
RUTILE_ANISO_TAGS = ['_atom_site_aniso_label'] + ['_atom_site_aniso_U_' + k
                                                  for k in ('11', '22', '33', '12', '13', '23')]
RUTILE_ANISO = [['Ti1', '0.0060', '0.0060', '0.0040', '0.0002', '0', '0'],
                ['O1', '0.0070', '0.0070', '0.0050', '-0.0020', '0', '0']]
# What a block of another structure holds (a frame's, a second block's):
# read into rutile's, it changes its cell, group or atoms.
OTHER_ITEMS = "_cell_length_a 9.0\n_symmetry_space_group_name_H-M 'P 1'\n"
OTHER_ATOMS = ('loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n'
               '_atom_site_fract_z\n' + ''.join('C%d C 0.%02d 0.5 0.5\n' % (k, 5 * k) for k in range(1, 17)))


def rutile(head='data_rutile\n', items=None, middle='', atoms=None, aniso=None, tail='', loop='loop_'):
    """The rutile text: `items` the lines of its items (cell and symbol),
    `middle` text between the items and the loops, `atoms` and `aniso` the
    rows of the two loops (each a list of lines), `tail` text after them."""
    if items is None:
        items = ['%s %s' % tv for tv in CELL + [SYMBOL]]
    if atoms is None:
        atoms = [' '.join(r) for r in RUTILE_ATOMS]
    if aniso is None:
        aniso = [' '.join(r) for r in RUTILE_ANISO]
    return (head + ''.join(l + '\n' for l in items) + middle +
            loop + '\n' + ''.join(t + '\n' for t in RUTILE_ATOM_TAGS) + ''.join(l + '\n' for l in atoms) +
            loop + '\n' + ''.join(t + '\n' for t in RUTILE_ANISO_TAGS) + ''.join(l + '\n' for l in aniso) + tail)


def rutile_upper(mixed):
    def case(t):
        return t.title() if mixed else t.upper()
    items = ['%s %s' % (case(t), v) for t, v in CELL + [SYMBOL]]
    text = rutile(head=('Data_rutile\n' if mixed else 'DATA_rutile\n'), items=items,
                  loop=('Loop_' if mixed else 'LOOP_'))
    for t in RUTILE_ATOM_TAGS + RUTILE_ANISO_TAGS:
        text = text.replace(t + '\n', case(t) + '\n')
    return text


def with_coordinate(word):
    """O1's x written as `word`."""
    rows = [' '.join(r) for r in RUTILE_ATOMS]
    rows[1] = rows[1].replace('0.30479(9)', word, 1)
    return rutile(atoms=rows)


def silicon(symbol, origin2=True):
    """Diamond silicon in F d -3 m, at the place of origin choice 2 or 1."""
    place = '0.125 0.125 0.125' if origin2 else '0 0 0'
    return ('data_si\n_cell_length_a 5.4307\n_cell_length_b 5.4307\n_cell_length_c 5.4307\n'
            '_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n'
            '_symmetry_space_group_name_H-M %s\nloop_\n_atom_site_label\n_atom_site_type_symbol\n'
            '_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n'
            'Si1 Si %s 0.005\n' % (symbol, place))


def bismuth(symbol, cell=('4.546', '4.546', '11.862', '90', '90', '120'), code=None, place='0 0 0.2339'):
    """Bismuth in R -3 m, on hexagonal axes unless `cell` says otherwise,
    with the coordinate system `code` when given."""
    return ('data_bi\n_cell_length_a %s\n_cell_length_b %s\n_cell_length_c %s\n'
            '_cell_angle_alpha %s\n_cell_angle_beta %s\n_cell_angle_gamma %s\n' % cell +
            '_symmetry_space_group_name_H-M %s\n' % symbol +
            ('_space_group_IT_coordinate_system_code %s\n' % code if code else '') +
            'loop_\n_atom_site_label\n_atom_site_type_symbol\n'
            '_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n'
            'Bi1 Bi %s 0.01\n' % place)


# A cell of R -3 m that is neither hexagonal nor rhombohedral within 1e-3.
SKEWED_RHOMBOHEDRAL = ('4.7459', '4.7509', '4.7409', '57.23', '57.26', '57.2')


def with_atom_value(row, old, new):
    """Rutile's atom rows (lines) with the value `old` of row `row` (0 Ti1,
    1 O1) written as `new`."""
    rows = [' '.join(r) for r in RUTILE_ATOMS]
    rows[row] = ' '.join(new if v == old else v for v in rows[row].split())
    return rows


def cif2_lists(lists):
    """Rutile in a CIF 2.0 file with a refinement-flag column whose values
    are a list and a table with blanks, quotes and nesting inside, and a
    list over lines as an item; without `lists`, a CIF 1.1 text with '.' in
    their places, which gemmi reads."""
    values = ["[P 'U x' [1 2]]", '{\'a\':[1 \'2 ]\'] "b":"c d"}'] if lists else ['.', '.']
    item = "_publ_section_keywords [rutile\n  'titanium # dioxide'\n  [TiO2 {'k':'v'}]]\n" if lists else ''
    text = rutile(head=('#\\#CIF_2.0\n' if lists else '') + 'data_rutile\n', middle=item,
                  atoms=[' '.join(r) + ' ' + v for r, v in zip(RUTILE_ATOMS, values)])
    return text.replace('_atom_site_U_iso_or_equiv\n', '_atom_site_U_iso_or_equiv\n_atom_site_refinement_flags\n', 1)


def magnetic(name):
    """Rutile's cell and atoms with magnetic operations in place of its
    group."""
    return rutile(items=['%s %s' % tv for tv in CELL],
                  middle='loop_\n%s\n%s\n1 x,y,z,+1\n2 -x,-y,-z,+1\n' % (name.replace('xyz', 'id'), name))


def water(typed):
    """Ice's oxygens labelled Wat (as libavogadro-data's files label them),
    with or without their type symbols."""
    rows = ['Wat1 0 0.276 0.382 0.02', 'Wat2 0 0 0 0.02', 'WAT3 0.5 0.5 0.5 0.02', 'WatX4 0.1 0.2 0.3 0.02',
            'O5 0.25 0.25 0.25 0.02']
    if typed:
        rows = [r.split()[0] + ' O ' + ' '.join(r.split()[1:]) for r in rows]
    return ('data_ice\n_cell_length_a 6.181\n_cell_length_b 6.181\n_cell_length_c 5.698\n'
            '_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n'
            "_symmetry_space_group_name_H-M 'P 42/n m c'\nloop_\n_atom_site_label\n" +
            ('_atom_site_type_symbol\n' if typed else '') +
            '_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n' +
            ''.join(r + '\n' for r in rows))


def kmnf3():
    """KMnF3 as ICSD's CIF exports write it (0 as '.', 0.5 as '.5', 1 as
    '1.'), the text in which gemmi reads those zeros as numbers, and the
    console line that names them."""
    text = ('data_59959-ICSD\n_cell_length_a 4.1869(5)\n_cell_length_b 4.1869(5)\n_cell_length_c 4.1869(5)\n'
            '_cell_angle_alpha 90.\n_cell_angle_beta 90.\n_cell_angle_gamma 90.\n'
            "_symmetry_space_group_name_H-M 'P m -3 m'\n"
            'loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_symmetry_multiplicity\n'
            '_atom_site_Wyckoff_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n'
            '_atom_site_B_iso_or_equiv\n_atom_site_occupancy\n_atom_site_attached_hydrogens\n'
            'F1 F1- 3 d .5 . . .0231(5) 1. 0\nK1 K1+ 1 b .5 .5 .5 .01619(5) 1. 0\nMn1 Mn2+ 1 a . . . .00631(4) 1. 0\n'
            'loop_\n_atom_site_aniso_label\n_atom_site_aniso_type_symbol\n_atom_site_aniso_U_11\n'
            '_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n'
            '_atom_site_aniso_U_23\nF1 F1- .0068(2) .0313(3) .0313(3) . . .\n')
    line = text.split('\n').index('F1 F1- 3 d .5 . . .0231(5) 1. 0') + 1
    note = "The atom loop gives 5 coordinates as '.', the first its _atom_site_fract_y at line %d: they are read as 0" % line
    return text, re.sub(r'(?<= )\.(?=[ \n])', '0', text), ('noted', [note])


# The lines of a text field that would change rutile if they were read as
# CIF: another cell and group, a block header, a frame and an atom loop.
FIELD_LINES = ('_cell_length_a 9.9\n_symmetry_space_group_name_H-M \'P 1\'\ndata_collection at 100 K\n'
               'save_frame\nloop_\n' + ''.join(t + '\n' for t in RUTILE_ATOM_TAGS[:5]) +
               ''.join('C%d C 0.1 0.2 0.%d\n' % (k, k) for k in range(1, 17)))
TRIPLE = '\'\'\''
TRIPLE_DOUBLE = '"""'



def listing(block, cell, symbol, operations, atoms):
    """A crystal of `atoms` (rows of label, type, x, y, z, U) in `cell`, with
    its symbol and the operations given as a list (none: the symbol alone)."""
    names = ('a', 'b', 'c', 'alpha', 'beta', 'gamma')
    return ('data_%s\n' % block +
            ''.join('_cell_%s_%s %s\n' % ('length' if k < 3 else 'angle', names[k], v) for k, v in enumerate(cell)) +
            "_symmetry_space_group_name_H-M '%s'\n" % symbol +
            ('loop_\n_symmetry_equiv_pos_as_xyz\n' + ''.join("'%s'\n" % op for op in operations)
             if operations else '') +
            'loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n'
            '_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n' + ''.join(r + '\n' for r in atoms))


def gdfeo3(symbol, operations):
    """GdFeO3 in the axes of P b n m (setting c a b of P n m a)."""
    return listing('gdfeo3', ('5.3460', '5.6090', '7.6690', '90', '90', '90'), symbol, operations,
                   ['Gd1 Gd 0.9840 0.0620 0.2500 0.005', 'Fe1 Fe 0.5000 0.0000 0.0000 0.004',
                    'O1 O 0.1000 0.4700 0.2500 0.006', 'O2 O 0.6980 0.3010 0.0510 0.006'])


def monoclinic_c(symbol, operations):
    """Two atoms of a C 1 2/c 1 crystal at general places."""
    return listing('mono', ('12.31', '6.42', '9.87', '90', '104.5', '90'), symbol, operations,
                   ['Ru1 Ru 0.1123 0.2345 0.0912 0.01', 'S1 S 0.3012 0.0811 0.4123 0.01'])


def triplets(hm):
    return [op.triplet() for op in gemmi.find_spacegroup_by_name(hm).operations()]

def numeric_labels_packed_tensors():
    """Rutile whose atoms are labelled 1 and 2 with type symbols, and whose
    anisotropic loop gives a type column and its rows packed five values to
    a line, so that rows begin mid-line: the type names each row's element
    where the label names none."""
    atoms = ['1 Ti 0.00000 0.00000 0.00000 1.0 0.0060(2)', '2 O 0.30479(9) 0.30479(9) 0.00000 1.0 0.0071(3)']
    values = ['1', 'Ti', '0.011', '0.011', '0.004', '0.0002', '0', '0',
              '2', 'O', '0.021', '0.021', '0.005', '-0.002', '0', '0']
    aniso = [' '.join(values[k:k + 5]) for k in range(0, len(values), 5)]
    return rutile(atoms=atoms, aniso=aniso).replace('_atom_site_aniso_label\n',
                                                     '_atom_site_aniso_label\n_atom_site_aniso_type_symbol\n')


def longer_later_block():
    """Rutile, then a block of more items than rutile's block holds, whose
    last item repeats its first data name."""
    items = ''.join('_journal_coden_%02d x\n' % k for k in range(12))
    return rutile(tail='data_other\n' + items + '_journal_coden_00 y\n')

# The 4 operations of C 1 2/c 1 without its centring, as the COD file
# P24Ru4H252C296S24N16.cif lists them, each twice.
C2C_PRIMITIVE = ['x,y,z', '-x,y,-z+1/2', '-x,-y,-z', 'x,-y,z+1/2']
# A 2-fold axis through the origin: no operation of C 1 2/c 1.
OTHER_AXIS = ['x,y,z', '-x,y,-z']

# An mmCIF text: the cell and Cartesian atom sites under the
# macromolecular data names, which gemmi reads as a macromolecular model.
MMCIF = ('data_1ABC\n_entry.id 1ABC\n_cell.entry_id 1ABC\n_cell.length_a 30.000\n_cell.length_b 40.000\n'
         '_cell.length_c 50.000\n_cell.angle_alpha 90.00\n_cell.angle_beta 90.00\n_cell.angle_gamma 90.00\n'
         "_symmetry.entry_id 1ABC\n_symmetry.space_group_name_H-M 'P 21 21 21'\nloop_\n_atom_site.group_PDB\n"
         '_atom_site.id\n_atom_site.type_symbol\n_atom_site.label_atom_id\n_atom_site.label_alt_id\n'
         '_atom_site.label_comp_id\n_atom_site.label_asym_id\n_atom_site.label_entity_id\n_atom_site.label_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n'
         '_atom_site.Cartn_z\n_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n_atom_site.auth_seq_id\n'
         '_atom_site.auth_asym_id\n_atom_site.pdbx_PDB_model_num\n'
         'ATOM 1 N N . GLY A 1 1 10.100 12.200 14.300 1.00 20.00 1 A 1\n'
         'ATOM 2 C CA . GLY A 1 1 11.400 12.900 14.100 1.00 20.00 1 A 1\n'
         'ATOM 3 C C . GLY A 1 1 12.500 11.900 13.800 1.00 20.00 1 A 1\n'
         'ATOM 4 O O . GLY A 1 1 12.300 10.700 14.000 1.00 20.00 1 A 1\n')

def items_table():
    """name: (text, oracle text or None for the text itself, expectation):
    'gemmi' gemmi's structure, ('row_out', LINE) the structure without the
    row on line LINE, which a console line names, ('refused', WORDS) a
    refusal whose console holds WORDS."""
    cell_lines = ['%s %s' % tv for tv in CELL]
    next_line = [l for t, v in CELL + [SYMBOL] for l in (t, v)]
    next_line.insert(next_line.index('_cell_length_c') + 1, '# its value after a comment and a blank line\n')
    triple = rutile(head='#\\#CIF_2.0\ndata_rutile\n',
                    middle='_publ_section_comment ' + TRIPLE + '\n' + FIELD_LINES + TRIPLE + '\n' +
                    '_publ_section_title ' + TRIPLE_DOUBLE + "it's\ndata_ of 'rutile'" + TRIPLE_DOUBLE + '\n')
    triple_oracle = rutile(middle='_publ_section_comment\n;\n' + FIELD_LINES + ';\n' +
                           "_publ_section_title\n;it's\ndata_ of 'rutile'\n;\n")
    symbol_field = rutile(items=cell_lines + ['_symmetry_space_group_name_H-M', ';', 'P 42/m n m', ';'])
    return {
        'as_written': (rutile(), None, 'gemmi'),
        'values_on_the_next_line': (rutile(items=next_line), None, 'gemmi'),
        'several_items_on_a_line': (rutile(items=[' '.join(cell_lines[:3]), ' '.join(cell_lines[3:]) +
                                                  ' %s %s' % SYMBOL]), None, 'gemmi'),
        'items_on_the_data_line': (rutile(head='data_rutile %s %s\n' % CELL[0], items=cell_lines[1:] +
                                          ['%s %s' % SYMBOL]), None, 'gemmi'),
        'upper_case_names_and_keywords': (rutile_upper(False), None, 'gemmi'),
        'mixed_case_names_and_keywords': (rutile_upper(True), None, 'gemmi'),
        'aniso_loop_opened_by_upper_case': (rutile().replace('loop_\n_atom_site_aniso', 'LOOP_\n_atom_site_aniso'),
                                            None, 'gemmi'),
        'comments_holding_data_names': (rutile(items=cell_lines[:1] + ['#_cell_length_a 9.9'] + cell_lines[1:] +
                                               ['%s %s # _cell_length_c 9.9' % SYMBOL,
                                                "#_symmetry_space_group_name_H-M 'P 1'", '# data_other',
                                                '#loop_ _atom_site_label C1 0 0 0']), None, 'gemmi'),
        'text_field_holding_data_names': (rutile(middle='_publ_section_comment\n;\n' + FIELD_LINES + ';\n'),
                                          None, 'gemmi'),
        'quoted_values_holding_data_names': (rutile(
            middle="_publ_contact_author_name '_cell_length_a 9.9'\n"
                   "_chemical_name_systematic \"data_x _symmetry_space_group_name_H-M 'P 1'\"\n"
                   "loop_\n_publ_author_name\n'_symmetry_space_group_name_H-M P 1'\n\"data_y\"\n'loop_'\n"),
            None, 'gemmi'),
        'save_frame_with_items_and_loops': (rutile(middle='save_frag\n' + OTHER_ITEMS + OTHER_ATOMS + 'save_\n'),
                                            None, 'gemmi'),
        'second_block_indented': (rutile(tail='  data_other\n' + OTHER_ITEMS + OTHER_ATOMS), None, 'gemmi'),
        'second_block_upper_case': (rutile(tail='DATA_other\n' + OTHER_ITEMS + OTHER_ATOMS), None, 'gemmi'),
        'second_block_after_a_value': (rutile(aniso=[' '.join(r) for r in RUTILE_ANISO[:1]] +
                                              [' '.join(RUTILE_ANISO[1]) + ' data_other'],
                                              tail=OTHER_ITEMS + OTHER_ATOMS), None, 'gemmi'),
        'su_and_esd_items': (rutile(items=[l for t, v in CELL for l in (
            '%s %s' % (t, v.split('(')[0]), '%s_%s 0.000%d' % (t, 'su' if t[-1] in 'ac' else 'esd', len(t) % 7 + 1))] +
            ['%s %s' % SYMBOL]), None, 'gemmi'),
        'symbol_in_a_text_field': (symbol_field, rutile(), 'gemmi'),
        'cif2_triple_quoted_values': (triple, triple_oracle, 'gemmi'),
        'coordinate_with_a_comma': (with_coordinate('0,30479'), None, ('row_out', 18)),
        'exponent_without_digits': (with_coordinate('0.30479e'), None, ('row_out', 18)),
        'hexadecimal_coordinate': (with_coordinate('0x10'), None, ('row_out', 18)),
        'coordinate_with_two_points': (with_coordinate('0.30479.5'), None, ('row_out', 18)),
        'cell_length_with_a_comma': (rutile(items=['_cell_length_a 4,5937'] + cell_lines[1:] + ['%s %s' % SYMBOL]),
                                     None, ('refused', '4,5937')),
        'origin_suffix_Z': (silicon("'F d -3 m Z'"), silicon("'F d -3 m :2'"), 'gemmi'),
        'origin_suffix_z_lower_case': (silicon("'f d -3 m z'"), silicon("'F d -3 m :2'"), 'gemmi'),
        'origin_suffix_colon_2_lower_case': (silicon("'f d -3 m :2'"), silicon("'F d -3 m :2'"), 'gemmi'),
        'origin_suffix_s_lower_case': (silicon("'f d -3 m s'", False), silicon("'F d -3 m :1'", False), 'gemmi'),
        'origin_suffix_colon_1': (silicon("'F d -3 m :1'", False), None, 'gemmi'),
        'axes_suffix_h_lower_case': (bismuth("'r -3 m h'"), bismuth("'R -3 m :H'"), 'gemmi'),
        'axes_suffix_colon_h_lower_case': (bismuth("'r -3 m :h'"), bismuth("'R -3 m :H'"), 'gemmi'),
        'axes_suffix_H': (bismuth("'R -3 m H'"), bismuth("'R -3 m :H'"), 'gemmi'),
        'water_labels_without_types': (water(False), water(True), 'gemmi'),
        # A value that a row cannot use: the atom stands with the default,
        # or the row is no atom; the console names the value, its data name
        # and its line.
        'occupancy_written_as_a_fraction': (rutile(atoms=with_atom_value(1, '1.0', '1/2')), rutile(),
                                            ('noted', ['holds 1/2 as its _atom_site_occupancy at line 18'])),
        'value_beginning_with_a_semicolon_mid_line': (
            rutile(atoms=with_atom_value(0, '1.0', ';1.0')), rutile(),
            ('noted', ['holds ;1.0 as its _atom_site_occupancy at line 17'])),
        # '.' for a coordinate is 0, as ICSD's files write it; '?' leaves the
        # place unknown, and the row is no atom.
        'coordinate_written_as_a_point': (with_coordinate('.'), with_coordinate('0'), (
            'noted', ["The atom loop gives 1 coordinate as '.', its _atom_site_fract_x at line 18: it is read as 0"])),
        'coordinates_written_as_icsd_writes_them': kmnf3(),
        'coordinate_unknown': (with_coordinate('?'), None, ('row_out', 18)),
        # An isotropic displacement not given ('?') or no number: the
        # equivalent of the atom's tensor (Ti1), or without one the default
        # B = 1 A^2 (O1), which a U loop holds as U = 1/(8 pi^2).
        'isotropic_displacement_not_given': (
            rutile(atoms=[' '.join(r) for r in (RUTILE_ATOMS[0][:6] + ['n/a'], RUTILE_ATOMS[1][:6] + ['?'])],
                   aniso=[' '.join(RUTILE_ANISO[0])]),
            rutile(atoms=[' '.join(r) for r in (RUTILE_ATOMS[0][:6] + ['0.0053333'],
                                                RUTILE_ATOMS[1][:6] + [U_OF_B1])],
                   aniso=[' '.join(RUTILE_ANISO[0])]),
            ('noted', ['The atom row Ti1 holds n/a as its _atom_site_U_iso_or_equiv at line 17, which is no number: '
                       'the isotropic displacement U = 0.005333 Angstrom^2 (B = 0.4211 Angstrom^2) is taken in its '
                       'place'])),
        'cell_angle_not_given': (rutile(items=cell_lines[:4] + ['_cell_angle_beta ?'] + cell_lines[5:] +
                                        ['%s %s' % SYMBOL]), None,
                                 ('refused', 'The value ? of _cell_angle_beta at line 6 says that it is not given')),
        # The lines named after text fields and triple-quoted values: O1's row.
        'line_numbers_after_text_fields': (
            rutile(middle='_publ_section_comment\n;\nfirst\nsecond\n;\n_publ_section_title\n;\nrutile\n;\n',
                   atoms=with_atom_value(1, '0.30479(9)', 'n/a')), None, ('row_out', 27)),
        'line_numbers_after_triple_quoted_values': (
            rutile(head='#\\#CIF_2.0\ndata_rutile\n',
                   middle='_publ_section_title ' + TRIPLE + 'one\ntwo\nthree' + TRIPLE +
                          '\n_publ_section_comment\n;\nx\n;\n',
                   atoms=with_atom_value(1, '0.30479(9)', 'n/a')),
            rutile(atoms=with_atom_value(1, '0.30479(9)', 'n/a')), ('row_out', 26)),
        'text_field_never_closed': (rutile(tail='_publ_section_comment\n;\nnever closed\n'), None,
                                    ('refused', 'the text field that opens at line 30 is never closed')),
        'triple_quoted_value_never_closed': (
            rutile(head='#\\#CIF_2.0\ndata_rutile\n', tail='_publ_section_title ' + TRIPLE + 'never\nclosed\n'),
            None, ('refused', 'the triple-quoted value that opens at line 30 is never closed')),
        'data_name_given_twice': (rutile(items=cell_lines + ['%s %s' % SYMBOL, '_cell_length_a 9.0']), None,
                                  ('refused', 'the data name _cell_length_a is given twice in the block rutile, at '
                                              'lines 2 and 9')),
        'data_name_given_twice_in_another_case': (
            rutile(items=cell_lines + ['%s %s' % SYMBOL, '_CELL_LENGTH_A 9.0']), None,
            ('refused', 'the data name _CELL_LENGTH_A is given twice in the block rutile, at lines 2 and 9')),
        # Twice where no value is read: a line on the console, and rutile.
        'data_name_given_twice_in_a_later_block': (
            rutile(tail='data_other\n_cell_length_a 9.0\n_Cell_Length_A 9.0\n'), rutile(),
            ('noted', ['The data name _Cell_Length_A is given twice in the block other, at lines 30 and 31; the '
                       'structure is not read from it'])),
        'data_name_given_twice_in_a_global_block': (
            rutile(head='data_global\n_publ_contact_author_name a\n_publ_contact_author_name b\ndata_rutile\n'),
            rutile(), ('noted', ['The data name _publ_contact_author_name is given twice in the block global, at '
                                 'lines 2 and 3; the structure is not read from it'])),
        'data_name_given_twice_in_a_save_frame': (
            rutile(middle='save_frag\n_cell_length_a 9.0\n_CELL_LENGTH_A 9.0\nsave_\n'), None,
            ('noted', ['The data name _CELL_LENGTH_A is given twice in the save frame frag, at lines 10 and 11; the '
                       'structure is not read from it'])),
        # A block after the structure's with more items than it: the name
        # given twice is found over the whole later block.
        'data_name_given_twice_in_a_longer_later_block': (
            longer_later_block(), rutile(),
            ('noted', ['The data name _journal_coden_00 is given twice in the block other, at lines 30 and 42; the '
                       'structure is not read from it'])),
        # Labels that name no element, with the elements in the type column,
        # and packed rows: both tensors are read (gemmi: U11 0.011 and 0.021).
        'aniso_rows_typed_by_their_type_column': (numeric_labels_packed_tensors(), None, 'gemmi'),
        'cif2_lists_and_tables': (cif2_lists(True), cif2_lists(False), 'gemmi'),
        'magnetic_operations_only': (magnetic('_space_group_symop_magn_operation.xyz'), None,
                                     ('refused', 'only as magnetic operations (_space_group_symop_magn_operation.xyz),'
                                                 ' which are not read')),
        'magnetic_operations_only_dotted_name': (magnetic('_space_group_symop.magn_operation_xyz'), None,
                                                 ('refused', 'only as magnetic operations')),
        'hash_inside_labels': (rutile().replace('Ti1', 'Ti#1').replace('O1', 'O#1'), None, 'gemmi'),
        # Neither hexagonal nor rhombohedral within 1e-3: the code decides.
        'coordinate_code_R_of_a_skewed_cell': (
            bismuth("'R -3 m'", SKEWED_RHOMBOHEDRAL, 'R', '0.2339 0.2339 0.2339'), None, 'gemmi'),
        # The group by its number alone: the code decides as it does beside
        # a symbol (gemmi reads the text with the symbol).
        'coordinate_code_R_with_the_group_number_only': (
            bismuth("'R -3 m'", SKEWED_RHOMBOHEDRAL, 'R', '0.2339 0.2339 0.2339').replace(
                "_symmetry_space_group_name_H-M 'R -3 m'", '_space_group_IT_number 166'),
            bismuth("'R -3 m'", SKEWED_RHOMBOHEDRAL, 'R', '0.2339 0.2339 0.2339'), 'gemmi'),
        'coordinate_code_2_with_the_group_number_only': (
            silicon("'F d -3 m'").replace("_symmetry_space_group_name_H-M 'F d -3 m'",
                                          '_space_group_IT_number 227\n_space_group_IT_coordinate_system_code 2'),
            silicon("'F d -3 m :2'"), 'gemmi'),
        # The operations of an axis setting under its own symbol agree with
        # the symbol: no note, and the summary names the setting.
        'operations_of_an_axis_setting': (gdfeo3('P b n m', triplets('P b n m')), None,
                                          ('noted', [], {'absent': ['are not those of the space group'],
                                                         'symbol': 'P b n m'})),
        # Under the standard symbol they are another setting's: noted.
        'operations_of_an_axis_setting_under_the_standard_symbol': (
            gdfeo3('P n m a', triplets('P b n m')), gdfeo3('P b n m', []),
            ('noted', ['The symmetry operations listed in the file are not those of the space group P n m a '
                       '(number 62, setting 1); the listed operations are used'], {'symbol': 'P b n m'})),
        # Each operation twice: the repeats are dropped, the group is the list's.
        'operations_listed_twice': (
            gdfeo3('P b n m', [op for op in triplets('P b n m') for _ in (0, 1)]), None,
            ('noted', ['The symmetry operations listed in the file repeat themselves: of its 16 operations 8 are '
                       'distinct; the repeats are dropped'],
             {'absent': ['are not those of the space group', 'the list lacks'], 'symbol': 'P b n m'})),
        # A repeated list that lost the centring: the symbol's group, with
        # what the list lacked.
        'operations_listed_twice_without_the_centring': (
            monoclinic_c('C 1 2/c 1', [op for op in C2C_PRIMITIVE for _ in (0, 1)]), monoclinic_c('C 1 2/c 1', []),
            ('noted', ['The symmetry operations listed in the file repeat themselves: of its 8 operations 4 are '
                       'distinct; the repeats are dropped',
                       'The 4 distinct operations listed are part of the space group C 2/c (number 15, setting 1), '
                       "which has 8: the list lacks 4 of them, the images of its C centring (x+1/2,y+1/2,z and 3 "
                       "more); the space group's operations are used"], {})),
        # A repeated list with an operation outside the symbol's group is
        # the crystal's: its distinct operations are used.
        'operations_listed_twice_outside_the_symbol': (
            monoclinic_c('C 1 2/c 1', [op for op in OTHER_AXIS for _ in (0, 1)]), monoclinic_c('P 1 2 1', []),
            ('noted', ['of its 4 operations 2 are distinct; the repeats are dropped',
                       'are not those of the space group C 2/c'], {'absent': ['the list lacks']})),
        'macromolecular_names': (MMCIF, None, ('refused', 'is a macromolecular CIF (mmCIF)', 'mmcif', 4)),
    }



# ---- operations that a CIF lists: real files of the Debian corpora ----
#
# Files that list the operations of an orthorhombic axis setting (P b n m,
# A m m a, B m a b ...) whose symbol names that setting: gemmi finds the
# list to be exactly the symbol's group in the file's axes, so no note says
# that they differ, and the summary names the setting that the CIF export
# writes, the file's own symbol. The COD file whose list gives each of 4
# operations twice (its C centring lost) is read by its symbol, as gemmi
# reads it: the console drops the repeats and says what the list lacked.

CORPUS_DIRS = {'avogadro': '/usr/share/avogadro2',
               'pymatgen': '/usr/share/doc/pymatgen-test-files/examples/test_files'}
REPEATED_LIST = 'pymatgen/P24Ru4H252C296S24N16.cif'


def corpus_path(name):
    piece, rest = name.split('/', 1)
    path = os.path.join(CORPUS_DIRS[piece], rest)
    if not os.path.isfile(path):
        raise SystemExit('%s is not installed (tools/install-deps.sh installs its package)' % path)
    return path


def listed_operations(block):
    for tag in ('_space_group_symop_operation_xyz', '_symmetry_equiv_pos_as_xyz'):
        col = block.find_values(tag)
        if len(col):
            return [gemmi.Op(gemmi.cif.as_string(v).replace(' ', '')) for v in col]
    raise SystemExit('the file lists no operations: the case is wrong')


def op_key(op):
    d = gemmi.Op.DEN
    return tuple(map(tuple, op.rot)), tuple(t % d for t in op.tran)


def compact(symbol):
    return symbol.replace(' ', '').lower()


def driver_run(driver, *args):
    r = subprocess.run([driver, *args], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def summary_symbol(console):
    for line in console.splitlines():
        if line.startswith('Space group name'):
            return line[len('Space group name'):].strip()
    return None


def exported_operations(driver, path, work):
    """The symbol and the operations (parsed by gemmi.Op) of TOKA's CIF
    export of `path`; failures as texts."""
    out = os.path.join(work, 'export.cif')
    status, console = driver_run(driver, 'export', path, out, 'cif')
    if status != 0:
        return None, None, ['toka-driver export failed (status %d):\n%s' % (status, console[-1500:])]
    block = gemmi.cif.read(out).sole_block()
    symbol = gemmi.cif.as_string(block.find_value('_symmetry_space_group_name_H-M'))
    ops, failures = [], []
    for v in block.find_values('_symmetry_equiv_pos_as_xyz'):
        try:
            ops.append(gemmi.Op(gemmi.cif.as_string(v)))
        except (RuntimeError, ValueError) as e:
            failures.append('gemmi cannot read the exported operation %s: %s' % (gemmi.cif.as_string(v), e))
    return symbol, ops, failures


def run_corpus(driver, name):
    path = corpus_path(name)
    block = gemmi.cif.read(path).sole_block()
    listed = listed_operations(block)
    keys = [op_key(op) for op in listed]
    status, console = driver_run(driver, 'read', path)
    if status != 0:
        return ['toka-driver refused the file (status %d):\n%s' % (status, console[-1500:])]
    failures = []
    shown = summary_symbol(console)
    work = tempfile.mkdtemp(prefix='cif_corpus_')
    try:
        written, exported, failures = exported_operations(driver, path, work)
        if written is not None and compact(written.split(':')[0]) != compact(shown or ''):
            failures.append('the summary names %r, the CIF export writes %r' % (shown, written))
        if name == REPEATED_LIST:
            distinct = set(keys)
            sg = gemmi.find_spacegroup_by_name(gemmi.cif.as_string(block.find_value('_symmetry_space_group_name_H-M')))
            group = {op_key(op) for op in sg.operations()}
            if len(distinct) * 2 != len(keys) or not distinct < group:
                raise SystemExit('%s: the list is not 4 operations of its symbol each twice: the case is wrong' % name)
            for words in ('The symmetry operations listed in the file repeat themselves: of its %d operations %d '
                          'are distinct; the repeats are dropped' % (len(keys), len(distinct)),
                          'the list lacks %d of them' % (len(group) - len(distinct)),
                          "the space group's operations are used"):
                if words not in console:
                    failures.append('no console line says: %s\n%s' % (words, console[-1500:]))
            if exported is not None and {op_key(op) for op in exported} != group:
                failures.append('the export lists %d operations, not the %d of %s' % (len(exported), len(group),
                                                                                       sg.xhm()))
            # gemmi reads the file by its symbol: 8 Ru in the cell, as the
            # file's Z (8) and formula (one Ru) give.
            st = small_structure(path)
            ru = sum(1 for s in st.get_all_unit_cell_sites() if s.element.name == 'Ru')
            if ru != 8:
                raise SystemExit('gemmi makes %d Ru in the cell, not 8: the case is wrong' % ru)
        else:
            found = gemmi.find_spacegroup_by_ops(gemmi.GroupOps(listed))
            hm = gemmi.cif.as_string(block.find_value('_symmetry_space_group_name_H-M'))
            if found is None or compact(found.hm) != compact(hm):
                raise SystemExit('%s: gemmi finds the list to be %s, not %s: the case is wrong' %
                                 (name, found.hm if found else 'no group', hm))
            if 'are not those of the space group' in console:
                failures.append('the listed operations, exactly those of %s, are noted as others:\n%s' %
                                (hm, console[-1500:]))
            if compact(shown or '') != compact(hm):
                failures.append('the summary names %r, where the file and its operations name %r' % (shown, hm))
            if exported is not None and {op_key(op) for op in exported} != set(keys):
                failures.append('the export lists operations other than the file lists')
        failures += compare_crystal(driver, path, case=name, unnamed=True) or []
    finally:
        shutil.rmtree(work)
    print('%s: summary %r' % (name, shown))
    return failures

def cell_of_scene(path):
    lines = open(path).read().splitlines()
    k = lines.index('CELLP')
    return [float(v) for v in lines[k + 1].split()]


def run_items(driver, name):
    text, oracle_text, expect = items_table()[name]
    work = tempfile.mkdtemp(prefix='cif_items_')
    try:
        path = os.path.join(work, name + '.cif')
        with open(path, 'w') as f:
            f.write(text)
        oracle = path
        if oracle_text is not None:
            oracle = os.path.join(work, name + '_oracle.cif')
            with open(oracle, 'w') as f:
                f.write(oracle_text)
        try:
            st = gemmi.make_small_structure_from_block(gemmi.cif.read(oracle)[0])
        except (RuntimeError, ValueError) as e:
            # gemmi refuses the text: so must toka-driver.
            if expect[0] != 'refused':
                raise SystemExit('%s: gemmi refuses the text (%s): the case is wrong' % (name, e))
            st = None
        status, console, got = scene_records(driver, path, work)
        failures = []
        if expect == 'gemmi' or expect[0] in ('row_out', 'noted'):
            if status != 0:
                failures.append('toka-driver refused the file (status %d):\n%s' % (status, console[-1500:]))
            else:
                sites = list(st.sites)
                if expect[0] == 'noted':
                    failures += ['no console line says: %s\n%s' % (n, console[-1500:]) for n in expect[1]
                                 if n not in console]
                    extra = expect[2] if len(expect) > 2 else {}
                    failures += ['the console says: %s\n%s' % (n, console[-1500:]) for n in extra.get('absent', [])
                                 if n in console]
                    if 'symbol' in extra and summary_symbol(console) != extra['symbol']:
                        failures.append('the summary names %r, not %r' % (summary_symbol(console), extra['symbol']))
                elif expect != 'gemmi':
                    # The row of a malformed number is no atom: gemmi reads
                    # it as a site without a place.
                    placed = placed_sites(st)
                    if len(placed) != len(sites) - 1:
                        raise SystemExit('%s: gemmi reads %d sites without a place: the case is wrong' %
                                         (name, len(sites) - len(placed)))
                    sites = placed
                    if 'line %d' % expect[1] not in console:
                        failures.append('no console line names the row at line %d:\n%s' %
                                        (expect[1], console[-1500:]))
                failures += compare_records(got, st, sites)
                cell = cell_of_scene(os.path.join(work, 'out.tko'))
                want = st.cell.parameters
                if any(abs(p - q) > 1e-4 for p, q in zip(cell, want)):
                    failures.append('cell %s, gemmi %s' % (cell, list(want)))
                if expect == 'gemmi' or expect[0] == 'noted':
                    failures += compare_crystal(driver, path, case=name, oracle=oracle)
        else:
            if status == 0:
                failures.append('toka-driver read the file (%d atoms, cell %s) where it must refuse it' %
                                (len(got), cell_of_scene(os.path.join(work, 'out.tko'))))
            elif expect[1] not in console:
                failures.append('the refusal does not name %s:\n%s' % (expect[1], console[-1500:]))
            if expect[2:3] == ('mmcif',):
                # gemmi reads the text as a macromolecular model: a cell and
                # its atoms, so the refusal must name the kind of file, not
                # a missing cell.
                model = gemmi.make_structure_from_block(gemmi.cif.read(path).sole_block())
                atoms = sum(1 for m in model for ch in m for r in ch for a in r)
                if model.cell.a <= 0 or atoms != expect[3]:
                    raise SystemExit('%s: gemmi reads a cell of %g and %d atoms: the case is wrong' %
                                     (name, model.cell.a, atoms))
                for words in ('PDB files are read', 'no cell', 'no atom sites'):
                    if (words in console) != (words == 'PDB files are read'):
                        failures.append('the refusal %s %r:\n%s' % ('lacks' if words == 'PDB files are read'
                                                                    else 'says', words, console[-1500:]))
        print('%s: %s, gemmi %s' % (name, 'read %d atoms' % len(got) if got is not None else 'refused',
                                    'refuses' if st is None else 'reads %d atoms' % len(st.sites)))
        return failures
    finally:
        shutil.rmtree(work)


def scene_records(driver, path, work):
    """The atom records of TOKA's reading, from the scene file that
    `toka-driver save` writes: (status, console, atoms) with each atom's
    label, element, x, y, z, occupancy, B and U_ij (None without THERM)."""
    out = os.path.join(work, 'out.tko')
    r = subprocess.run([driver, 'save', path, out], capture_output=True, text=True)
    if r.returncode != 0:
        return r.returncode, r.stdout + r.stderr, None
    lines = open(out).read().splitlines()
    atoms = []

    def block(name):
        k = lines.index(name) + 1
        while k < len(lines) and not re.match(r'^\s*0 0', lines[k]):
            yield lines[k]
            k += 1
    rows = list(block('STRUC'))
    for line in rows[0::2]:
        w = line.split()
        if len(w) == 6:
            w.insert(1, '')
        atoms.append({'label': w[2], 'element': w[1], 'occ': float(w[3]),
                      'xyz': tuple(float(v) for v in w[4:7]), 'aniso': None})
    for k, line in enumerate(block('THERI')):
        atoms[k]['B'] = float(line.split()[-1])
    if 'THERM' in lines:
        for k, line in enumerate(block('THERM')):
            atoms[k]['aniso'] = tuple(float(v) for v in line.split()[-6:])
    return 0, r.stdout + r.stderr, atoms


def placed_sites(st):
    """gemmi's sites that have a place: it reads a coordinate that is no
    number as NaN, where TOKA reads no atom."""
    return [s for s in st.sites if not any(math.isnan(v) for v in (s.fract.x, s.fract.y, s.fract.z))]


def differs(a, b, tol):
    """a and b differ by more than tol, or one of them is no number (gemmi
    reads a value that is no number as NaN, which compares with nothing)."""
    return not abs(a - b) <= tol


def compare_records(got, st, sites=None):
    """TOKA's atom records against gemmi's sites of `st` (or `sites`)."""
    failures = []
    sites = st.sites if sites is None else sites
    if len(got) != len(sites):
        failures.append('%d atoms, gemmi %d: %s' % (len(got), len(sites), [a['label'] for a in got]))
    for a, s in zip(got, sites):
        want_label = s.label[:7]
        if a['label'] != want_label or a['element'] != s.element.name:
            failures.append('atom %s %s, gemmi %s %s' % (a['label'], a['element'], want_label, s.element.name))
            continue
        if any(differs(u, v, 1e-5) for u, v in zip(a['xyz'], (s.fract.x, s.fract.y, s.fract.z))):
            failures.append('%s at %s, gemmi %s' % (a['label'], a['xyz'], s.fract))
        if differs(a['occ'], s.occ, 1e-4):
            failures.append('%s occupancy %g, gemmi %g' % (a['label'], a['occ'], s.occ))
        if differs(a['B'], 8 * math.pi ** 2 * s.u_iso, 2e-3):
            failures.append('%s B %g, gemmi 8 pi^2 U_iso %g' % (a['label'], a['B'], 8 * math.pi ** 2 * s.u_iso))
        if s.aniso.nonzero():
            u = s.aniso
            want = (u.u11, u.u22, u.u33, u.u12, u.u13, u.u23)
            if a['aniso'] is None or any(differs(p, q, 1e-5) for p, q in zip(a['aniso'], want)):
                failures.append('%s U_ij %s, gemmi %s' % (a['label'], a['aniso'], want))
    return failures


def run_layout(driver, name):
    text, expect = layouts()[name]
    work = tempfile.mkdtemp(prefix='cif_layout_')
    try:
        path = os.path.join(work, name + '.cif')
        with open(path, 'w') as f:
            f.write(text)
        try:
            # A noted layout is compared with gemmi's reading of the values
            # TOKA takes.
            oracle = expect[2] if expect[0] == 'noted' else text
            st = gemmi.make_small_structure_from_block(gemmi.cif.read_string(oracle).sole_block())
        except (RuntimeError, ValueError) as e:
            st, why = None, str(e).splitlines()[0]
        status, console, got = scene_records(driver, path, work)
        failures = []
        if expect == 'gemmi' or expect[0] == 'noted':
            if st is None:
                raise SystemExit('%s: gemmi refuses the layout (%s): the case is wrong' % (name, why))
            if status != 0:
                failures.append('toka-driver refused the file (status %d):\n%s' % (status, console[-1500:]))
            elif expect == 'gemmi':
                failures += compare_records(got, st)
                failures += compare_crystal(driver, path, case=name)
            else:
                failures += compare_records(got, st, placed_sites(st))
                failures += ['no console line says: %s\n%s' % (n, console[-3000:]) for n in expect[1]
                             if n not in console]
        elif expect == 'refused':
            if status == 0:
                failures.append('toka-driver read %d atoms (%s) where the rows are broken' %
                                (len(got), ' '.join('%s:%s' % (a['label'], a['element']) for a in got)))
            elif 'where the loop has 9 columns' not in console:
                failures.append('the refusal does not name the broken row:\n' + console[-1500:])
        else:
            if st is not None:
                raise SystemExit('%s: gemmi reads the layout: the case is wrong' % name)
            whole = gemmi.make_small_structure_from_block(gemmi.cif.read_string(
                write(layout_document())).sole_block())
            if status != 0:
                failures.append('toka-driver refused the file (status %d):\n%s' % (status, console[-1500:]))
            else:
                failures += compare_records(got, whole)
                if 'holds 1 value where the loop has 9 columns: the loop ends there' not in console:
                    failures.append('no console line names the break:\n' + console[-1500:])
        print('%s: %s, gemmi %s' % (name, 'read %d atoms' % len(got) if got is not None else
                                    'refused', 'refuses' if st is None else 'reads %d atoms' % len(st.sites)))
        return failures
    finally:
        shutil.rmtree(work)


def main():
    driver, fixtures, case = sys.argv[1], sys.argv[2].rstrip('/') + '/', sys.argv[3]
    if case.startswith('layout:'):
        failures = run_layout(driver, case[len('layout:'):])
    elif case.startswith('items:'):
        failures = run_items(driver, case[len('items:'):])
    elif case.startswith('corpus:'):
        failures = run_corpus(driver, case[len('corpus:'):])
    else:
        name, count, bond = CASES[case]
        failures = compare_crystal(driver, fixtures + name, count, bond, sys.argv[4:] == ['--plant'], case)
    if failures:
        raise SystemExit('\n'.join(failures))


if __name__ == '__main__':
    main()

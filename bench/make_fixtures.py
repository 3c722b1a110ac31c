#!/usr/bin/python3
"""Writes the CIFs of the benchmark beside gemmi (run under /usr/bin/python3).

    make_fixtures.py [OUT_DIR]

framework_fd3m.cif   ideal beta-cristobalite in a cell of four times its edge
                     (35.80 A, 3000 atoms in the cell), described in
                     F d -3 m with origin choice 2 and its 192 listed
                     operations, as framework databases hand such files out.
framework_fddd.cif   the same crystal in the low-symmetry setting F d d d
                     with origin choice 2 (32 listed operations, a six times
                     larger asymmetric unit).
molecule_3000.cif    the 3000-atom molecule of rebuild_bench (100 zigzag
                     chains C10H20 on a 10 x 10 grid) in a P 1 box with a
                     margin.
"""
import os
import sys

import gemmi

N = 5          # base cells along each axis (5 = 1 mod 4 keeps the glide translations)
A0 = 7.16      # beta-cristobalite, origin choice 2: Si 8a (1/8,1/8,1/8), O 16c (0,0,0)


def reduce(v):
    return tuple(round(c - int(c // 1), 6) % 1.0 for c in v)


def close(a, b):
    return all(min(abs(x - y), 1 - abs(x - y)) < 1e-5 for x, y in zip(a, b))


def base_cell():
    sg = gemmi.find_spacegroup_by_name('F d -3 m:2')
    atoms = []
    for el, f in (('Si', (0.125, 0.125, 0.125)), ('O', (0.0, 0.0, 0.0))):
        images = []
        for op in sg.operations():
            p = reduce(op.apply_to_xyz(list(f)))
            if not any(close(p, q) for q in images):
                images.append(p)
        atoms += [(el, p) for p in images]
    return atoms


def supercell(atoms):
    out = []
    for el, (x, y, z) in atoms:
        for i in range(N):
            for j in range(N):
                for k in range(N):
                    out.append((el, reduce(((x + i) / N, (y + j) / N, (z + k) / N))))
    return out


def asymmetric_unit(cell_atoms, sg):
    """One representative per orbit of the group, in file order."""
    ops = list(sg.operations())
    keys = {}
    for idx, (el, p) in enumerate(cell_atoms):
        keys[(el, tuple(round(c, 5) % 1.0 for c in p))] = idx
    seen = [False] * len(cell_atoms)
    reps = []
    for idx, (el, p) in enumerate(cell_atoms):
        if seen[idx]:
            continue
        reps.append((el, p))
        for op in ops:
            q = reduce(op.apply_to_xyz(list(p)))
            j = keys.get((el, tuple(round(c, 5) % 1.0 for c in q)))
            if j is None:
                raise SystemExit('the supercell is not invariant under %s' % sg.xhm())
            seen[j] = True
    return reps


def write_framework(path, title, sg, symbol):
    cell_atoms = supercell(base_cell())
    reps = asymmetric_unit(cell_atoms, sg)
    a = A0 * N
    lines = ['data_%s' % title,
             '# Written by bench/make_fixtures.py: %d atoms in the cell, %d listed.' % (len(cell_atoms), len(reps)),
             "_chemical_name_mineral 'beta-cristobalite, cell of %d edges'" % N,
             '_cell_length_a %.4f' % a, '_cell_length_b %.4f' % a, '_cell_length_c %.4f' % a,
             '_cell_angle_alpha 90', '_cell_angle_beta 90', '_cell_angle_gamma 90',
             "_symmetry_space_group_name_H-M '%s'" % symbol,
             '_symmetry_Int_Tables_number %d' % sg.number,
             'loop_', '_symmetry_equiv_pos_as_xyz']
    lines += ["'%s'" % op.triplet() for op in sg.operations()]
    lines += ['loop_', '_atom_site_label', '_atom_site_type_symbol', '_atom_site_fract_x',
              '_atom_site_fract_y', '_atom_site_fract_z', '_atom_site_U_iso_or_equiv']
    count = {}
    for el, p in reps:
        count[el] = count.get(el, 0) + 1
        lines.append('%s%d %s %.6f %.6f %.6f 0.0150' % (el, count[el], el, p[0], p[1], p[2]))
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def write_molecule(path):
    atoms = []
    for gy in range(10):
        for gz in range(10):
            for i in range(10):
                x = i * 1.26
                up = 0.89 if i % 2 else 0.0
                side = 0.63 if i % 2 else -0.63
                y, z = gy * 5.0 + up, gz * 5.0
                atoms += [('C', x, y, z), ('H', x, y + side, z + 0.89), ('H', x, y + side, z - 0.89)]
    lo = [min(a[k + 1] for a in atoms) for k in range(3)]
    hi = [max(a[k + 1] for a in atoms) for k in range(3)]
    edge = max(h - l for h, l in zip(hi, lo)) * 1.5001
    lines = ['data_chains3000', '# Written by bench/make_fixtures.py: 3000 atoms in a P 1 box.',
             "_chemical_name_common 'chains of 3000 atoms'",
             '_cell_length_a %.5f' % edge, '_cell_length_b %.5f' % edge, '_cell_length_c %.5f' % edge,
             '_cell_angle_alpha 90', '_cell_angle_beta 90', '_cell_angle_gamma 90',
             "_symmetry_space_group_name_H-M 'P 1'", '_symmetry_Int_Tables_number 1',
             'loop_', '_symmetry_equiv_pos_as_xyz', "'x,y,z'",
             'loop_', '_atom_site_label', '_atom_site_type_symbol', '_atom_site_fract_x',
             '_atom_site_fract_y', '_atom_site_fract_z']
    for n, (el, x, y, z) in enumerate(atoms):
        f = [(v - (l + h) / 2) / edge + 0.5 for v, l, h in zip((x, y, z), lo, hi)]
        lines.append('%s%d %s %.6f %.6f %.6f' % (el, n % 1000 + 1, el, f[0], f[1], f[2]))
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixtures')
    write_framework(os.path.join(out, 'framework_fd3m.cif'), 'framework_fd3m',
                    gemmi.find_spacegroup_by_name('F d -3 m:2'), 'F d -3 m:2')
    write_framework(os.path.join(out, 'framework_fddd.cif'), 'framework_fddd',
                    gemmi.find_spacegroup_by_name('F d d d:2'), 'F d d d:2')
    write_molecule(os.path.join(out, 'molecule_3000.cif'))


if __name__ == '__main__':
    main()

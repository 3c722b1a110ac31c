#!/usr/bin/python3
"""PERO's reflection geometry against gemmi.

  check_reflections.py eqv PROBE DATA_DIR
      over every crystal group of spgra.dat, general reflections, zones and
      axes: the multiplicity counts h and -h together (a powder line holds
      both, whatever the group), the epsilon factor is that of the crystal's
      own point group without the centring (gemmi's
      epsilon_factor_without_centering).
  check_reflections.py dspacing PROBE DATA_DIR
      d of the *.hkl reader against gemmi's UnitCell.calculate_d for a
      triclinic, a monoclinic and a hexagonal cell, and 2-theta at 1.54 A.
"""
import math
import os
import subprocess
import sys

import gemmi

from check_patterson_symmetry import entries, gemmi_group, run_probe

HKL = [(3, 1, 2), (5, 2, 7), (2, 0, 3), (3, 4, 0), (0, 2, 5), (2, 2, 3), (3, 3, 0), (4, 0, 0), (0, 5, 0),
       (0, 0, 6), (2, 2, 2), (1, -1, 0), (2, -1, 3), (-2, 1, 1), (0, 0, 0)]


def laue_multiplicity(ops, h):
    images = set()
    for op in ops.sym_ops:
        r = [[v // gemmi.Op.DEN for v in row] for row in op.rot]
        hr = tuple(sum(h[i] * r[i][j] for i in range(3)) for j in range(3))
        images.add(hr)
        images.add(tuple(-v for v in hr))
    return len(images)


def check_eqv(probe, data_dir):
    faults = []
    table = list(entries(data_dir))
    args = []
    groups = {}
    for n, s, flag, code, ops in table:
        sg = gemmi_group(flag, code, ops)
        if sg is None:
            faults.append('gemmi finds no group for entry %d:%d' % (n, s))
            continue
        groups[(n, s)] = sg.operations()
        args += ['%d:%d' % (n, s)] + ['%d,%d,%d' % h for h in HKL]
    checked = 0
    for line in run_probe(probe, data_dir, ['eqv'] + args).splitlines():
        n, s, h, k, l, m, eps = (int(w) for w in line.split())
        ops = groups[(n, s)]
        want_m = laue_multiplicity(ops, (h, k, l))
        want_eps = ops.epsilon_factor_without_centering([h, k, l])
        checked += 1
        if (m, eps) != (want_m, want_eps):
            faults.append('%d:%d (%d %d %d): m %d eps %d, gemmi m %d eps %d' % (n, s, h, k, l, m, eps, want_m, want_eps))
    if checked != len(groups) * len(HKL):
        faults.append('%d answers for %d questions' % (checked, len(groups) * len(HKL)))
    print('%d groups, %d reflections checked' % (len(groups), checked))
    return faults


CELLS = [(5.1, 6.2, 7.3, 80.0, 95.0, 105.0), (8.4, 6.0, 5.2, 90.0, 104.0, 90.0), (5.0, 5.0, 8.0, 90.0, 90.0, 120.0),
         (10.0, 10.0, 10.0, 90.0, 90.0, 90.0)]


def check_dspacing(probe, data_dir):
    faults = []
    hkl = [h for h in HKL if h != (0, 0, 0)]
    for cellp in CELLS:
        cell = gemmi.UnitCell(*cellp)
        out = run_probe(probe, data_dir, ['dspacing'] + ['%g' % v for v in cellp] + ['%d,%d,%d' % h for h in hkl])
        rows = [line.split() for line in out.splitlines()]
        if len(rows) != len(hkl):
            faults.append('%s: %d rows for %d reflections' % (cellp, len(rows), len(hkl)))
            continue
        for h, row in zip(hkl, rows):
            d, tth = float(row[3]), float(row[4])
            want = cell.calculate_d(list(h))
            want_tth = 2 * math.degrees(math.asin(min(1.0, 1.54 / (2 * want))))
            if abs(d - want) > 2e-6 * want or abs(tth - want_tth) > 1e-4:
                faults.append('%s %s: d %.7f 2th %.5f, gemmi d %.7f 2th %.5f' % (cellp, h, d, tth, want, want_tth))
    return faults


def main():
    mode, probe, data_dir = sys.argv[1:4]
    faults = check_eqv(probe, data_dir) if mode == 'eqv' else check_dspacing(probe, data_dir)
    for f in faults[:40]:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
"""Writes PERO's bundled example: examples/pero/run.inp and run.raw.

Run with the system interpreter (Debian's python3-gemmi and python3-numpy):
    /usr/bin/python3 tools/gen_pero_example.py [OUT_DIR]

The crystal is a small Pnma structure, Fe and O on the mirror planes (4c),
with an overall displacement parameter B = 0.5 A^2. Its |F| are computed
here on the absolute scale from gemmi's IT92 form factors, one reflection
per orbit of the Laue group, systematic absences left out, d >= 1.1 A.

The standard deviations follow counting statistics: sigma(I) grows as the
square root of I, so sigma(|F|) = sigma(I) / (2 |F|) is nearly the same for
every reflection, here 0.8, with a 1 % term for the systematic errors of
the strong ones: sigma = sqrt((0.01 |F|)^2 + 0.8^2). (Standard deviations in
proportion to |F| make the strong reflections the slowest to fit by far, and
the iteration then needs thousands of passes.)
"""
import itertools
import math
import os
import sys

import gemmi
import numpy as np

CELL = (7.6, 5.4, 6.1, 90.0, 90.0, 90.0)
SPACE_GROUP = 62
ATOMS = [('Fe', (0.12, 0.25, 0.33)), ('O', (0.41, 0.25, 0.78))]
B_OVERALL = 0.5
D_MIN = 1.1
SIGMA_RELATIVE, SIGMA_COUNTING = 0.01, 0.8
GRID = (38, 28, 30)
LAMBDA, T_ADJUST, MAX_ITERATIONS = 0.02, 0.1, 300

SETTINGS = """\
# Title (CHARACTER*80).
Pnma example: Fe and O on mirror planes, raw |Fo| on the absolute scale
# Lattice parameters.
{cell}
# Space-group number, setting and number of pixels.
{group} 1 {grid}
# Integrated intensities were determined from
# 0: X-ray diffraction data.
0
# The number of chemical species.
{nspec}
# Real chemical species and numbers of atoms in the unit cell.
{species}# The name of an intensity data file including its absolute path.
run.raw
# Wavelength (dummy for *.ffo and *.raw).
1.54
# Which integrated intensities will you use?
0
# The initial Lagrangian multiplier.
{lam}
# The coefficient, t, to adjust the Lagrangian multiplier.
{tadj}
# The coefficient, SCIO, to adjust estimated standard deviations.
1000
# Will you group overlapped reflections? (NGSW)
1
# Maximum difference in d/Angstrom in the grouped reflections
0.00001
# Parameters (v, p, and b) to estimate standard deviations, s.
1.0 0.1 0.0
# The maximum number of MEP iterations.
{maxit}
"""


def cell_atoms(sg):
    out = []
    for el, pos in ATOMS:
        seen = []
        for op in sg.operations():
            p = np.array(op.apply_to_xyz(list(pos))) % 1.0
            if not any(np.allclose((p - q + 0.5) % 1.0 - 0.5, 0, atol=1e-4) for q in seen):
                seen.append(p)
        out += [(el, p) for p in seen]
    return out


def reflections():
    sg = gemmi.find_spacegroup_by_number(SPACE_GROUP)
    cell = gemmi.UnitCell(*CELL)
    asu = gemmi.ReciprocalAsu(sg)
    atoms = cell_atoms(sg)
    hmax = [int(CELL[i] / D_MIN) + 1 for i in range(3)]
    rows = []
    for h in itertools.product(*(range(-m, m + 1) for m in hmax)):
        if h == (0, 0, 0) or not asu.is_in(list(h)) or sg.operations().is_systematically_absent(list(h)):
            continue
        d = cell.calculate_d(list(h))
        if d < D_MIN:
            continue
        s2 = 1.0 / (4 * d * d)
        f = sum(gemmi.Element(el).it92.calculate_sf(s2) * math.exp(-B_OVERALL * s2)
                * np.exp(2j * np.pi * np.dot(h, p)) for el, p in atoms)
        fo = abs(f)
        if fo < 1e-3:  # absent by the special positions
            continue
        rows.append((h, fo, math.hypot(SIGMA_RELATIVE * fo, SIGMA_COUNTING)))
    return atoms, rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'examples', 'pero')
    os.makedirs(out, exist_ok=True)
    atoms, rows = reflections()
    counts = {}
    for el, _ in atoms:
        counts[el] = counts.get(el, 0) + 1
    with open(os.path.join(out, 'run.raw'), 'w') as f:
        f.write('# Pnma example (Fe and O, B = %.1f A^2): h k l |Fo| sigma, |Fo| on the absolute scale,\n'
                '# sigma = sqrt((%g |Fo|)^2 + %g^2) (counting statistics)\n'
                % (B_OVERALL, SIGMA_RELATIVE, SIGMA_COUNTING))
        for h, fo, sig in rows:
            f.write('%4d%4d%4d %13.5f %10.5f\n' % (h + (fo, sig)))
    with open(os.path.join(out, 'run.inp'), 'w') as f:
        f.write(SETTINGS.format(cell=' '.join('%g' % v for v in CELL), group=SPACE_GROUP,
                                grid=' '.join(str(g) for g in GRID), nspec=len(counts),
                                species=''.join('%-5s %d\n' % kv for kv in counts.items()),
                                lam=LAMBDA, tadj=T_ADJUST, maxit=MAX_ITERATIONS))
    return 0


if __name__ == '__main__':
    sys.exit(main())

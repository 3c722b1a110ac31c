#!/usr/bin/python3
"""Checks data/asfdc.dat: PERO's three-line layout, at most 300 entries,
f(0) = Z - charge, the neutral form factors against periodictable's
Waasmaier-Kirfel curves (a source apart from the International Tables
coefficients the file copies), the ions against the neutral atom's core at
high angles, and b_c against periodictable's neutron table."""
import re
import sys

import numpy as np
import periodictable as pt
from periodictable import cromermann

path = sys.argv[1]
faults = []
with open(path) as f:
    lines = f.read().split('\n')
if lines and lines[-1] == '':
    lines.pop()
if len(lines) % 3:
    faults.append('%d lines, not a multiple of 3' % len(lines))
entries = {}
for i in range(0, len(lines) - 2, 3):
    name, coef_line, bc_line = lines[i:i + 3]
    if not (1 <= len(name) <= 5) or name != name.strip():
        faults.append('line %d: bad name %r' % (i + 1, name))
        continue
    try:
        coef = [float(v) for v in coef_line.split()]
        bc = [float(v) for v in bc_line.split()]
    except ValueError:
        faults.append('entry %s: values do not read' % name)
        continue
    if len(coef) != 9 or len(bc) != 1:
        faults.append('entry %s: %d coefficients, %d lengths' % (name, len(coef), len(bc)))
        continue
    if name in entries:
        faults.append('entry %s twice' % name)
    entries[name] = (coef, bc[0])
if len(entries) > 300:
    faults.append('%d entries: only 300 can be found' % len(entries))

ION = re.compile(r'^([A-Z][a-z]?)(\d)([+-])$')
s = np.linspace(0.0, 1.5, 31)


def f_of(coef, s):
    return sum(coef[2 * i] * np.exp(-coef[2 * i + 1] * s * s) for i in range(4)) + coef[8]


neutral = ions = 0
for name, (coef, bc) in entries.items():
    m = ION.match(name)
    sym = m.group(1) if m else ('H' if name == 'D' else name)
    try:
        el = getattr(pt, sym)
    except AttributeError:
        faults.append('entry %s: no such element' % name)
        continue
    charge = 0
    if m:
        charge = int(m.group(2)) * (1 if m.group(3) == '+' else -1)
    f0 = sum(coef[0:8:2]) + coef[8]
    # Tabulated neutral coefficients miss Z by up to 0.06.
    tol = 0.1 if not m else 0.001
    if abs(f0 - (el.number - charge)) > tol:
        faults.append('entry %s: f(0) = %.4f, Z - charge = %d' % (name, f0, el.number - charge))
    ours = f_of(coef, s)
    if m:
        ions += 1
        # Beyond s = 0.8 only the core scatters: the ion follows its atom.
        hi = s >= 0.8
        atom = cromermann.fxrayatstol(sym, s[hi])
        dev = np.abs(ours[hi] - atom).max()
        if dev > 0.35:
            faults.append('entry %s: %.3f off the neutral atom at high angles' % (name, dev))
    else:
        neutral += 1
        other = cromermann.fxrayatstol(sym, s)
        dev = np.abs(ours - other).max()
        if dev > 0.15:
            faults.append('entry %s: %.3f off the Waasmaier-Kirfel curve' % (name, dev))
    # The two neutron tables differ by a few per cent for some elements, and
    # wholly for the strong absorbers, whose b_c is complex.
    ref = (pt.D if name == 'D' else el).neutron.b_c
    if sym in ('Sm', 'Eu', 'Gd'):
        ref = None
    if ref is not None and abs(bc - ref) > 0.1 + 0.06 * abs(ref):
        faults.append('entry %s: b_c %.4f, periodictable %.4f' % (name, bc, ref))

for must in ('H', 'D', 'O', 'Si', 'Cu', 'Cf', 'Fe3+', 'O1-'):
    if must not in entries:
        faults.append('entry %s missing' % must)
if neutral != 99:
    faults.append('%d neutral entries, 99 wanted (H to Cf and D)' % neutral)

for fault in faults:
    print(fault)
print('%d entries (%d neutral, %d ions), %d faults' % (len(entries), neutral, ions, len(faults)))
sys.exit(1 if faults else 0)

#!/usr/bin/python3
"""Checks data/elements.ini: 96 well-formed rows, row Z-1 holding element Z
by an independent source, sound radii and colours, and the file being what
tools/gen_elements.py writes."""
import filecmp
import math
import os
import subprocess
import sys
import tempfile

import gemmi
from ase.data import chemical_symbols, covalent_radii
from ase.data.colors import jmol_colors

path, generator = sys.argv[1], sys.argv[2]
faults = []

with open(path) as f:
    lines = [ln for ln in f.read().split("\n") if ln.strip()]
if len(lines) != 96:
    faults.append("%d rows, 96 wanted" % len(lines))

for row, line in enumerate(lines):
    fields = line.split()
    if len(fields) != 8:
        faults.append("row %d: %d fields" % (row, len(fields)))
        continue
    try:
        z = int(fields[0])
        ra, rv, ri, r, g, b = (float(x) for x in fields[2:])
    except ValueError:
        faults.append("row %d: not numbers: %r" % (row, line))
        continue
    sym = fields[1]
    if z != row + 1:
        faults.append("row %d holds Z=%d" % (row, z))
    if len(sym) > 3:
        faults.append("row %d: symbol %r longer than 3" % (row, sym))
    if sym != chemical_symbols[row + 1] or sym != gemmi.Element(row + 1).name:
        faults.append("row %d: symbol %r, element %d is %r" % (row, sym, row + 1, chemical_symbols[row + 1]))
    for name, v in (("atomic", ra), ("vdW", rv), ("ionic", ri)):
        if not (0.1 <= v <= 4.0) or math.isnan(v):
            faults.append("row %d: %s radius %g" % (row, name, v))
    if not all(0.0 <= c <= 1.0 for c in (r, g, b)) or max(r, g, b) < 0.2:
        faults.append("row %d: colour %g %g %g not visible" % (row, r, g, b))
    if row < 95:
        if abs(ra - covalent_radii[z]) > 6e-4:
            faults.append("row %d: atomic radius %g, ase %g" % (row, ra, covalent_radii[z]))
        if any(abs(c - e) > 6e-4 for c, e in zip((r, g, b), jmol_colors[z])):
            faults.append("row %d: colour differs from jmol colours" % row)
        if rv <= ra:
            faults.append("row %d: vdW radius %g not above atomic %g" % (row, rv, ra))

with tempfile.TemporaryDirectory() as d:
    fresh = os.path.join(d, "elements.ini")
    subprocess.run([sys.executable, generator, fresh], check=True)
    if not filecmp.cmp(fresh, path, shallow=False):
        faults.append("elements.ini differs from what %s writes" % generator)

for f in faults:
    print(f)
sys.exit(1 if faults else 0)

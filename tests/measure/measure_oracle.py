#!/usr/bin/python3
"""Checks toka-driver measure against an independent computation.

  measure_oracle.py DRIVER FILE.cif

For tuples of displayed atoms (2: distance, 3: angle, 4: torsion angle) the
value and its s.u. are computed from the CIF's own numbers: gemmi reads the
cell and the sites and applies the operations that TOKA names on its atom
lines; the s.u. is first-order propagation in numpy from the coordinate s.u.
of the sites (an image shares the coordinates of its site) and the s.u. of
the cell parameters that the crystal system leaves free (gemmi names the
system): a cubic cell has a alone, tetragonal and hexagonal axes a and c,
rhombohedral axes a and alpha, each moving every cell value tied to it;
angles the system fixes are exact.
The printed value must agree to its last decimal, and the printed s.u.
digits must be those of the crystallographers' rule stated in printed_su.
"""
import itertools
import math
import re
import subprocess
import sys
from decimal import Decimal, ROUND_HALF_UP

import gemmi
import numpy as np

driver, path = sys.argv[1], sys.argv[2]


def run(*args):
    r = subprocess.run([driver, *args], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"toka-driver {' '.join(args)} failed ({r.returncode}):\n{r.stdout}{r.stderr}")
    return r.stdout


def value_su(text):
    """Value and s.u. of a CIF number such as 0.2113(2)."""
    m = re.fullmatch(r"([-+]?\d*\.?\d*)(?:\((\d+)\))?", text)
    v = float(m.group(1))
    if not m.group(2):
        return v, 0.0
    decimals = len(m.group(1).split(".")[1]) if "." in m.group(1) else 0
    return v, int(m.group(2)) * 10.0 ** -decimals


# The first block with a cell (TOKA reads the same one).
block = next(b for b in gemmi.cif.read(path) if b.find_value("_cell_length_a"))
cell = [value_su(block.find_value(t)) for t in
        ("_cell_length_a", "_cell_length_b", "_cell_length_c",
         "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma")]
sites = {}
for row in block.find("_atom_site_", ["label", "fract_x", "fract_y", "fract_z"]):
    sites[row[0]] = [value_su(row[i]) for i in (1, 2, 3)]
site_order = list(sites)


def space_group():
    for tag in ("_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M"):
        name = block.find_value(tag)
        if name:
            sg = gemmi.find_spacegroup_by_name(gemmi.cif.as_string(name), cell[3][0], cell[5][0])
            if sg:
                return sg
    for tag in ("_space_group_IT_number", "_symmetry_Int_Tables_number"):
        number = block.find_value(tag)
        if number:
            return gemmi.find_spacegroup_by_number(int(number))
    sys.exit(f"{path}: no space group")


def free_cell_parameters(sg):
    """Groups of cell parameters (0-5: a b c alpha beta gamma) that move together."""
    system = sg.crystal_system_str()
    if system == "cubic":
        return [[0, 1, 2]]
    if system == "trigonal" and sg.ext == "R":
        return [[0, 1, 2], [3, 4, 5]]
    if system in ("tetragonal", "trigonal", "hexagonal"):
        return [[0, 1], [2]]
    if system == "orthorhombic":
        return [[0], [1], [2]]
    if system == "monoclinic":
        return [[0], [1], [2], [3 + "abc".index(sg.qualifier[0])]]
    return [[p] for p in range(6)]


free_cell = free_cell_parameters(space_group())

dump = [l.split() for l in run("dump", path).splitlines() if l.startswith("atom ")]
n_atoms = len(dump)

ATOM_LINE = re.compile(r"^ *(\d+) +(\S+) *(\S+) +(\S+) +(\S+) +(\S+)  ?\( *(-?\d+), *(-?\d+), *(-?\d+)\)\+ (\S+)$")
RESULT = re.compile(r"^(l|phi|omega)\((.*)\) = ?\s*(-?[\d.]+)\((\d+|0|>1\.0)\) (Angstrom|deg)$")


def quantity(kind, frac, cellpar):
    uc = gemmi.UnitCell(*cellpar)
    r = [np.array(uc.orthogonalize(gemmi.Fractional(*f)).tolist()) for f in frac]
    if kind == 2:
        return np.linalg.norm(r[0] - r[1])
    if kind == 3:
        u, v = r[0] - r[1], r[2] - r[1]
        return math.degrees(math.acos(np.dot(u, v) / np.linalg.norm(u) / np.linalg.norm(v)))
    # Signed, so that differences stay smooth through 180 degrees.
    b1, b2, b3 = r[1] - r[0], r[2] - r[1], r[3] - r[2]
    n1, n2 = np.cross(b1, b2), np.cross(b2, b3)
    return math.degrees(math.atan2(np.dot(np.cross(n1, n2), b2) / np.linalg.norm(b2), np.dot(n1, n2)))


def change(kind, a, b):
    d = a - b
    return d - 360.0 * math.floor((d + 180.0) / 360.0) if kind == 4 else d


def printed_su(su, finest):
    """Decimals of the value and the s.u. text by the crystallographers' rule.

    The s.u. keeps two significant digits when they read 10 to 14, else one
    (rounded half up; a one digit 1 stands for a rounded 15 and reads 2); the
    value takes the decimals of the s.u.'s last digit, at most `finest` (an
    s.u. needing more is rounded there; one rounding to nothing reads 0), and
    an s.u. reading 1.0 or more at one decimal is ">1.0".
    """
    s = Decimal(repr(su))
    def at(k):
        return int(s.quantize(Decimal(1).scaleb(-k), rounding=ROUND_HALF_UP).scaleb(k))
    if s == 0 or at(finest) == 0:
        return finest, "0"
    first = -s.adjusted()          # decimal of the first significant digit
    if first <= 0:
        return 1, ">1.0"
    last = first + 1
    two = at(last)
    if two == 100:
        two, last = 10, last - 1
    if last > finest:
        decimals, shown = finest, at(finest)
    elif two <= 14:
        decimals, shown = last, two
    else:
        decimals, shown = last - 1, max(at(last - 1), 2)
    if decimals < 1 or (decimals == 1 and shown >= 10):
        return 1, ">1.0"
    return decimals, str(shown)


def distance_digits(su):
    return printed_su(su, 5)


def angle_digits(su):
    return printed_su(su, 3)


failures = []
checked = 0


def check(atoms):
    global checked
    kind = len(atoms)
    out = run("measure", path, *map(str, atoms))
    lines = [l for l in out.splitlines() if l.strip()]
    result = [RESULT.match(l) for l in lines]
    result = [m for m in result if m]
    if len(result) != 1:
        failures.append(f"{atoms}: no result line in\n{out}")
        return
    res = result[0]
    alines = [ATOM_LINE.match(l) for l in lines[lines.index(res.group(0)) + 1:]]
    if len(alines) != kind or not all(alines):
        failures.append(f"{atoms}: atom lines\n{out}")
        return
    # Each atom: site label, operation and lattice translation as TOKA lists them.
    frac0, params = [], []
    for k, m in enumerate(alines):
        label = m.group(2)
        op = gemmi.Op(m.group(10))
        shift = [int(m.group(i)) for i in (7, 8, 9)]
        rot = np.array(op.rot, float) / gemmi.Op.DEN
        tra = np.array(op.tran, float) / gemmi.Op.DEN + shift
        x = np.array([v for v, _ in sites[label]])
        f = rot @ x + tra
        listed = [float(m.group(i)) for i in (4, 5, 6)]
        dumped = [float(v) for v in dump[atoms[k]][4:7]]
        if max(abs(f - listed)) > 2e-5 or max(abs(f - dumped)) > 2e-5:
            failures.append(f"{atoms}: atom {k} at {listed} (dump {dumped}), operation gives {f}")
        frac0.append((label, rot, tra))
    def frac_of(sitepos):
        return [rot @ sitepos[label] + tra for label, rot, tra in frac0]
    base_sites = {l: np.array([v for v, _ in sites[l]]) for l in site_order}
    base_cell = [v for v, _ in cell]
    q0 = abs(quantity(kind, frac_of(base_sites), base_cell))
    var = 0.0
    h = 1e-6
    for label in {l for l, _, _ in frac0}:
        for j in range(3):
            s = sites[label][j][1]
            if s == 0:
                continue
            plus = {l: p.copy() for l, p in base_sites.items()}
            minus = {l: p.copy() for l, p in base_sites.items()}
            plus[label][j] += h
            minus[label][j] -= h
            g = change(kind, quantity(kind, frac_of(plus), base_cell), quantity(kind, frac_of(minus), base_cell)) / (2 * h)
            var += (g * s) ** 2
    for tied in free_cell:
        s = cell[tied[0]][1]
        if s == 0:
            continue
        cp, cm = list(base_cell), list(base_cell)
        for p in tied:
            cp[p] += 1e-5
            cm[p] -= 1e-5
        g = change(kind, quantity(kind, frac_of(base_sites), cp), quantity(kind, frac_of(base_sites), cm)) / 2e-5
        var += (g * s) ** 2
    su = math.sqrt(var)
    decimals, digits = distance_digits(su) if kind == 2 else angle_digits(su)
    printed = res.group(3)
    got_decimals = len(printed.split(".")[1])
    # An s.u. on a step of the tables (a distance along c has the s.u. of c)
    # may fall either way by rounding: the forms of a hair on each side count.
    forms = {distance_digits(su * f) if kind == 2 else angle_digits(su * f) for f in (1 - 1e-6, 1, 1 + 1e-6)}
    if (got_decimals, res.group(4)) not in forms:
        failures.append(f"{atoms}: printed {printed}({res.group(4)}), oracle {q0:.6f} with s.u. {su:.6f}"
                        f" -> {decimals} decimals ({digits})")
    if abs(float(printed) - q0) > 0.5 * 10 ** -got_decimals + 1e-5:
        failures.append(f"{atoms}: printed {printed}, oracle {q0:.6f}")
    checked += 1


# A spread of tuples over the first eight displayed atoms, images of the
# same site among them (a few runs: each one reads and builds the crystal).
idx = range(min(n_atoms, 8))
tuples = (list(itertools.combinations(idx, 2))[::4] + list(itertools.permutations(idx, 3))[::67]
          + list(itertools.permutations(idx, 4))[::337] + [(0, 2, 1, 3)])
for t in tuples:
    check(t)

if failures:
    sys.exit("\n".join(failures[:20]) + f"\n{len(failures)} of {checked} measurements differ")
print(f"{checked} measurements agree")

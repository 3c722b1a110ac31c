#!/usr/bin/python3
"""Writes data/elements.ini, TOKA's element table.

96 lines "Z symbol R_atomic R_vdw R_ionic red green blue" (radii in Angstrom,
colours 0..1).  Line Z (row Z-1) holds element Z for Z = 1..95 (H..Am); the
96th line is the row that both Z = 96 (Cm) and every symbol the table lacks
(for example "D" or a dummy atom) fall back to, so it carries neutral values
rather than curium's own: a medium radius and a light grey that is visible
on dark and light backgrounds and is not the colour of any common element.

Sources (Debian's python3-ase):
  atomic radius  ase.data.covalent_radii (Cordero et al. 2008)
  vdW radius     ase.data.vdw_radii (Bondi 1964 and later additions); the
                 elements it lacks, and U, whose Bondi value (1.86) lies
                 below its atomic radius, take ase.data.vdw_alvarez
                 (Alvarez 2013);
                 an element missing from both takes the mean of its
                 neighbours in Z
  colour         ase.data.colors.jmol_colors
  ionic radius   the table IONIC below: Shannon (1976) effective ionic radii
                 for six-fold coordination in the common oxidation state.

Run: /usr/bin/python3 tools/gen_elements.py [output]   (default data/elements.ini)
"""
import math
import os
import sys

from ase.data import chemical_symbols, covalent_radii, vdw_radii
from ase.data import vdw_alvarez
from ase.data.colors import jmol_colors

ROWS = 96  # rows 0..94: Z = 1..95, row 95: Z = 96 and the default

# Shannon, Acta Cryst. A32 (1976) 751, effective ionic radii, CN VI unless
# marked.  Z: (radius, ion, note).  None means Shannon gives no usable radius
# (noble gases; H+ is negative); those elements take their atomic radius.
IONIC = {
    1: (None, "H+", "negative in Shannon; atomic radius used"),
    2: (None, "He", ""), 3: (0.76, "Li+", ""), 4: (0.45, "Be2+", ""),
    5: (0.27, "B3+", ""), 6: (0.16, "C4+", ""),
    7: (1.46, "N3-", "CN IV, no CN VI value"), 8: (1.40, "O2-", ""),
    9: (1.33, "F-", ""), 10: (None, "Ne", ""), 11: (1.02, "Na+", ""),
    12: (0.72, "Mg2+", ""), 13: (0.535, "Al3+", ""), 14: (0.40, "Si4+", ""),
    15: (0.38, "P5+", ""), 16: (1.84, "S2-", ""), 17: (1.81, "Cl-", ""),
    18: (None, "Ar", ""), 19: (1.38, "K+", ""), 20: (1.00, "Ca2+", ""),
    21: (0.745, "Sc3+", ""), 22: (0.605, "Ti4+", ""), 23: (0.54, "V5+", ""),
    24: (0.615, "Cr3+", ""), 25: (0.83, "Mn2+", "high spin"),
    26: (0.645, "Fe3+", "high spin"), 27: (0.745, "Co2+", "high spin"),
    28: (0.69, "Ni2+", ""), 29: (0.73, "Cu2+", ""), 30: (0.74, "Zn2+", ""),
    31: (0.62, "Ga3+", ""), 32: (0.53, "Ge4+", ""), 33: (0.46, "As5+", ""),
    34: (1.98, "Se2-", ""), 35: (1.96, "Br-", ""), 36: (None, "Kr", ""),
    37: (1.52, "Rb+", ""), 38: (1.18, "Sr2+", ""), 39: (0.90, "Y3+", ""),
    40: (0.72, "Zr4+", ""), 41: (0.64, "Nb5+", ""), 42: (0.59, "Mo6+", ""),
    43: (0.645, "Tc4+", ""), 44: (0.62, "Ru4+", ""), 45: (0.665, "Rh3+", ""),
    46: (0.86, "Pd2+", ""), 47: (1.15, "Ag+", ""), 48: (0.95, "Cd2+", ""),
    49: (0.80, "In3+", ""), 50: (0.69, "Sn4+", ""), 51: (0.76, "Sb3+", ""),
    52: (2.21, "Te2-", ""), 53: (2.20, "I-", ""), 54: (None, "Xe", ""),
    55: (1.67, "Cs+", ""), 56: (1.35, "Ba2+", ""), 57: (1.032, "La3+", ""),
    58: (1.01, "Ce3+", ""), 59: (0.99, "Pr3+", ""), 60: (0.983, "Nd3+", ""),
    61: (0.97, "Pm3+", ""), 62: (0.958, "Sm3+", ""), 63: (0.947, "Eu3+", ""),
    64: (0.938, "Gd3+", ""), 65: (0.923, "Tb3+", ""), 66: (0.912, "Dy3+", ""),
    67: (0.901, "Ho3+", ""), 68: (0.89, "Er3+", ""), 69: (0.88, "Tm3+", ""),
    70: (0.868, "Yb3+", ""), 71: (0.861, "Lu3+", ""), 72: (0.71, "Hf4+", ""),
    73: (0.64, "Ta5+", ""), 74: (0.60, "W6+", ""), 75: (0.53, "Re7+", ""),
    76: (0.63, "Os4+", ""), 77: (0.625, "Ir4+", ""), 78: (0.80, "Pt2+", ""),
    79: (0.85, "Au3+", ""), 80: (1.02, "Hg2+", ""), 81: (1.50, "Tl+", ""),
    82: (1.19, "Pb2+", ""), 83: (1.03, "Bi3+", ""), 84: (0.94, "Po4+", ""),
    85: (0.62, "At7+", ""), 86: (None, "Rn", ""), 87: (1.80, "Fr+", ""),
    88: (1.48, "Ra2+", "CN VIII, no CN VI value"), 89: (1.12, "Ac3+", ""),
    90: (0.94, "Th4+", ""), 91: (0.78, "Pa5+", ""), 92: (0.73, "U6+", ""),
    93: (0.75, "Np5+", ""), 94: (0.86, "Pu4+", ""), 95: (0.975, "Am3+", ""),
}

# The last row: Z = 96 keeps its symbol so that readers indexing row Z-1 and
# readers searching the Z column both find curium; the values are the
# defaults for symbols the table lacks.
DEFAULT_ROW = (96, "Cm", 1.00, 2.00, 1.00, (0.70, 0.70, 0.70))


def vdw(z):
    for table in (vdw_radii, vdw_alvarez.vdw_radii):
        if z < len(table) and not math.isnan(table[z]) and table[z] > covalent_radii[z]:
            return float(table[z])
    return None


def rows():
    out = []
    for z in range(1, ROWS):
        r_vdw = vdw(z)
        if r_vdw is None:
            lo, hi = vdw(z - 1), vdw(z + 1)
            r_vdw = (lo + hi) / 2.0
        r_ion = IONIC[z][0]
        if r_ion is None:
            r_ion = float(covalent_radii[z])
        out.append((z, chemical_symbols[z], float(covalent_radii[z]), r_vdw,
                    r_ion, tuple(float(c) for c in jmol_colors[z])))
    out.append(DEFAULT_ROW)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "elements.ini")
    table = rows()
    assert len(table) == ROWS
    with open(path, "w") as f:
        for z, sym, ra, rv, ri, (r, g, b) in table:
            assert len(sym) <= 3 and ra > 0 and rv > 0 and ri > 0
            f.write("%i %s %.3f %.3f %.3f %.3f %.3f %.3f\n" % (z, sym, ra, rv, ri, r, g, b))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Checks the structure editor's setting changes and origin shifts with gemmi.

  setting_oracle.py DRIVER FIXTURES_DIR

For each case TOKA writes the structure as a CIF before the change
(toka-driver export) and after it (toka-driver setting / origin). gemmi reads
both files; the unit-cell sites it generates from each file's own symmetry
operations must agree, once the sites before are carried into the new axes by
the change-of-basis matrix (International Tables), within 1e-5; the cell
after must be the metric P G P^T of the cell before; and every U_ij must
transform as a tensor (beta' = Q^T beta Q with Q = P^-1).
"""
import math
import os
import subprocess
import sys
import tempfile

import gemmi
import numpy as np

TOL_SITE = 1e-5
TOL_U = 1e-5
LATTICE_STEPS = [np.array([i, j, k]) for i in range(-2, 3) for j in range(-2, 3) for k in range(-2, 3)]

# P: new axes in terms of the old ones, row by row.
HEX_TO_RH = [[2 / 3, 1 / 3, 1 / 3], [-1 / 3, 1 / 3, 1 / 3], [-1 / 3, -2 / 3, 1 / 3]]
RH_TO_HEX = [[1, -1, 0], [0, 1, -1], [1, 1, 1]]
MONO_CHOICE_UP = [[-1, 0, -1], [0, 1, 0], [1, 0, 0]]    # cell choice 1->2, 2->3
MONO_CHOICE_DOWN = [[0, 0, 1], [0, 1, 0], [-1, 0, -1]]  # 2->1, 3->2
MONO_B_TO_C = [[0, 0, 1], [1, 0, 0], [0, 1, 0]]         # a'=c, b'=a, c'=b
MONO_C_TO_B = [[0, 1, 0], [0, 0, 1], [1, 0, 0]]
# orthorhombic axis settings abc, ba-c, cab, -cba, bca, a-cb in terms of abc
ORTHO = [
    [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [[0, 1, 0], [1, 0, 0], [0, 0, -1]],
    [[0, 0, 1], [1, 0, 0], [0, 1, 0]], [[0, 0, -1], [0, 1, 0], [1, 0, 0]],
    [[0, 1, 0], [0, 0, 1], [1, 0, 0]], [[1, 0, 0], [0, 0, -1], [0, 1, 0]],
]


def ortho(i, j):
    """Axes of setting j in terms of those of setting i."""
    return (np.array(ORTHO[j - 1]) @ np.array(ORTHO[i - 1]).T).tolist()


def chain(*steps):
    """The product of successive changes (the first applied first)."""
    p = np.eye(3)
    for s in steps:
        p = np.array(s, dtype=float) @ p
    return p.tolist()


# Origin shift (added to the coordinates) from origin choice 1 to 2, from
# gemmi's change-of-basis of the two tabulated origins.
def origin_shift(hm):
    one = gemmi.find_spacegroup_by_name(hm + ":1").basisop
    two = gemmi.find_spacegroup_by_name(hm + ":2").basisop
    op = two * one.inverse()
    return [t / gemmi.Op.DEN for t in op.tran]


def report(name, fails):
    """Prints a case's outcome and its faults; true when it failed."""
    print(("FAIL " if fails else "ok   ") + name)
    for f in fails:
        print("     " + f)
    return bool(fails)


def run(driver, *args):
    r = subprocess.run([driver, *args], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"toka-driver {' '.join(args)} failed ({r.returncode}):\n{r.stdout}{r.stderr}")
    return r.stdout


def read(path):
    block = gemmi.cif.read(path).sole_block()
    st = gemmi.make_small_structure_from_block(block)
    ops = [gemmi.Op(t) for t in block.find_values("_symmetry_equiv_pos_as_xyz")]
    if not ops:
        sys.exit(f"{path}: no symmetry operations")
    aniso = {}
    table = block.find("_atom_site_aniso_", ["label", "U_11", "U_22", "U_33", "U_12", "U_13", "U_23"])
    for row in table:
        aniso[row[0]] = [gemmi.cif.as_number(v) for v in list(row)[1:]]
    return st, ops, aniso


def printed_precision(path):
    """Half a unit of the last printed decimal of the six cell values (the
    export prints them to the digits of their standard uncertainties)."""
    block = gemmi.cif.read(path).sole_block()
    tols = []
    for tag in ("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"):
        text = block.find_value("_cell_" + tag).split("(")[0]
        digits = len(text.split(".")[1]) if "." in text else 0
        tols.append(max(0.5 * 10.0 ** -digits, 1e-4) + 1e-9)
    return tols


def frac_wrap(v):
    v = np.asarray(v, dtype=float) % 1.0
    v[v > 1 - 1e-6] = 0.0
    return v


def unit_cell_sites(st, ops, label):
    site = next(s for s in st.sites if s.label == label)
    out = []
    for op in ops:
        p = frac_wrap(op.apply_to_xyz(site.fract.tolist()))
        if not any(periodic_close(p, q, 1e-4) for q in out):
            out.append(p)
    return out


def periodic_close(p, q, tol):
    d = np.asarray(p) - np.asarray(q)
    d -= np.round(d)
    return np.max(np.abs(d)) <= tol


def metric(cell):
    a, b, c = cell.a, cell.b, cell.c
    ca, cb, cg = (math.cos(math.radians(x)) for x in (cell.alpha, cell.beta, cell.gamma))
    return np.array([[a * a, a * b * cg, a * c * cb], [a * b * cg, b * b, b * c * ca], [a * c * cb, b * c * ca, c * c]])


def cell_from_metric(g):
    a, b, c = (math.sqrt(g[i][i]) for i in range(3))
    al = math.degrees(math.acos(g[1][2] / (b * c)))
    be = math.degrees(math.acos(g[0][2] / (a * c)))
    ga = math.degrees(math.acos(g[0][1] / (a * b)))
    return [a, b, c, al, be, ga]


def beta_of(cell, u):
    r = cell.reciprocal()
    n = np.diag([r.a, r.b, r.c])
    U = np.array([[u[0], u[3], u[4]], [u[3], u[1], u[5]], [u[4], u[5], u[2]]])
    return n @ U @ n, n


def check(driver, fixtures, tmp, name, src, args, P, shift=(0, 0, 0)):
    before = os.path.join(tmp, name + "_before.cif")
    after = os.path.join(tmp, name + "_after.cif")
    run(driver, "export", src, before, "cif", "aniso")
    run(driver, *args[:1], src, *args[1:], after)
    st0, ops0, an0 = read(before)
    st1, ops1, an1 = read(after)
    P = np.array(P, dtype=float)
    Q = np.linalg.inv(P)
    fails = []
    want = cell_from_metric(P @ metric(st0.cell) @ P.T)
    got = [st1.cell.a, st1.cell.b, st1.cell.c, st1.cell.alpha, st1.cell.beta, st1.cell.gamma]
    for w, g, tol in zip(want, got, printed_precision(after)):
        if abs(w - g) > tol:
            fails.append(f"cell {got} expected {want}")
            break
    labels = [s.label for s in st0.sites]
    if sorted(labels) != sorted(s.label for s in st1.sites):
        fails.append(f"labels {labels} became {[s.label for s in st1.sites]}")
    for label in labels:
        # A larger new cell holds several images of each old site: the old
        # lattice translations that fall inside it.
        mapped = []
        for p in unit_cell_sites(st0, ops0, label):
            for t in LATTICE_STEPS:
                q = frac_wrap(Q.T @ (p + t) + np.array(shift))
                if not any(periodic_close(q, m, 1e-4) for m in mapped):
                    mapped.append(q)
        now = unit_cell_sites(st1, ops1, label)
        unmatched = [m for m in mapped if not any(periodic_close(m, n, TOL_SITE) for n in now)]
        if unmatched or len(now) != len(mapped):
            fails.append(f"{label}: {len(mapped)} sites mapped, {len(now)} after, unmatched {unmatched[:2]}")
        if label in an0:
            if label not in an1:
                fails.append(f"{label}: no U_ij after the change")
                continue
            b0, _ = beta_of(st0.cell, an0[label])
            b1 = Q.T @ b0 @ Q
            r = st1.cell.reciprocal()
            n1 = np.diag([1 / r.a, 1 / r.b, 1 / r.c])
            U1 = n1 @ b1 @ n1
            want_u = [U1[0, 0], U1[1, 1], U1[2, 2], U1[0, 1], U1[0, 2], U1[1, 2]]
            if max(abs(w - g) for w, g in zip(want_u, an1[label])) > TOL_U:
                fails.append(f"{label}: U {an1[label]} expected {want_u}")
    return fails


def main():
    driver, fx = sys.argv[1], sys.argv[2]
    ed = os.path.join(fx, "editor")
    cif = os.path.join(fx, "cif")
    p21c = os.path.join(cif, "p21c_molecule.cif")
    s48, s70 = origin_shift("P n n n"), origin_shift("F d d d")
    cases = [
        # monoclinic, six settings (P 21/c and C 2/c): neighbours and jumps
        ("p21c_1_2", p21c, ["setting", "2"], MONO_CHOICE_UP),
        ("p21c_1_3", p21c, ["setting", "3"], chain(MONO_CHOICE_UP, MONO_CHOICE_UP)),
        ("p21c_1_4", p21c, ["setting", "4"], chain(MONO_CHOICE_UP, MONO_CHOICE_UP, [[1, 0, 0], [-1, 0, -1], [0, 1, 0]])),
        ("p21c_1_6", p21c, ["setting", "6"], chain(MONO_B_TO_C, [[0, 1, 0], [-1, -1, 0], [0, 0, 1]],
                                                   [[0, 1, 0], [-1, -1, 0], [0, 0, 1]])),
        ("c2c_1_5", os.path.join(ed, "c2c_aniso.cif"), ["setting", "5"],
         chain(MONO_B_TO_C, [[0, 1, 0], [-1, -1, 0], [0, 0, 1]])),
        # monoclinic, two settings
        ("p21m_1_2", os.path.join(ed, "p21m_aniso.cif"), ["setting", "2"], MONO_B_TO_C),
        ("p21m_c_b", os.path.join(ed, "p21m_unique_c.cif"), ["setting", "1"], MONO_C_TO_B),
        # orthorhombic axis settings
        ("p212121_1_2", os.path.join(ed, "p212121_aniso.cif"), ["setting", "2"], ortho(1, 2)),
        ("p212121_1_4", os.path.join(ed, "p212121_aniso.cif"), ["setting", "4"], ortho(1, 4)),
        ("p212121_1_6", os.path.join(ed, "p212121_aniso.cif"), ["setting", "6"], ortho(1, 6)),
        ("pbnm_3_5", os.path.join(cif, "gdfeo3_pbnm.cif"), ["setting", "5"], ortho(3, 5)),
        ("pmmn_8_9", os.path.join(fx, "holmar", "pmmn_origin2.cif"), ["setting", "9"], ortho(1, 3)),
        # rhombohedral: hexagonal to rhombohedral axes and back
        ("r3_hex_rh", os.path.join(ed, "r3_hex_aniso.cif"), ["setting", "2"], HEX_TO_RH),
        ("r3m_rh_hex", os.path.join(cif, "bismuth_rhomb.cif"), ["setting", "1"], RH_TO_HEX),
        ("r3c_hex_rh", os.path.join(cif, "corundum_hex.cif"), ["setting", "2"], HEX_TO_RH),
        # origin shifts
        ("pnnn_origin", os.path.join(ed, "pnnn_origin1.cif"), ["origin"], np.eye(3), s48),
        ("fddd_origin", os.path.join(ed, "fddd_origin1.cif"), ["origin"], np.eye(3), s70),
        ("pmmn_origin", os.path.join(fx, "holmar", "pmmn_origin2.cif"), ["origin"], np.eye(3),
         [-v for v in origin_shift("P m m n")]),
    ]
    # the shifts the editor applies are the tabulated ones
    for got, want in ((s48, [0.25] * 3), (s70, [-0.125] * 3)):
        if max(abs((g - w + 0.5) % 1.0 - 0.5) for g, w in zip(got, want)) > 1e-9:
            sys.exit(f"gemmi's origin shift {got}, expected {want}")
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for case in cases:
            failed = report(case[0], check(driver, fx, tmp, *case)) or failed
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Standard uncertainties through the structure editor's monoclinic setting steps.

  setting_su_oracle.py DRIVER FIXTURES_DIR

A setting re-expresses what was measured; it cannot change it. For a small
Cu complex in P 21/c (six settings: cell choices 1 to 3 with unique axis b,
then with unique axis c) and in P 21 (two settings: unique axis b and c):

- a step and back in one working copy (toka-driver setting IN N,1 OUT)
  writes the CIF that the export of the structure as read writes, and every
  bond length and bond angle of the molecule (toka-driver measure) prints
  the same value and s.u.;
- a step alone writes the cell s.u. and the coordinate s.u. of first-order
  propagation, computed here with gemmi and numpy from the file as read and
  the change-of-basis matrix: a new cell parameter takes its s.u. from the
  old a, b, c and monoclinic angle it depends on, an angle the new setting
  fixes at 90 takes none, and x'_i = sum_j C_ij x_j takes
  s'_i = sqrt(sum_j C_ij^2 s_j^2); every bond length and angle keeps its
  value, and where the step only relabels the axes (P 21) its s.u. too.
"""
import itertools
import math
import os
import re
import sys
import tempfile

import gemmi
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from setting_oracle import (MONO_B_TO_C, MONO_CHOICE_DOWN, MONO_CHOICE_UP, cell_from_metric, chain,  # noqa: E402
                            metric, report, run)

BOND_LIMIT = 2.05  # Å: the molecule's bonds, no contact between molecules
# Three cells along each axis: whatever the setting, some molecule is whole.
SPAN = ["--range", "-1", "2"]
RESULT = re.compile(r"^(l|phi)\((.*)\) = ?\s*(-?[\d.]+)\((\d+|>1\.0)\) (Angstrom|deg)$")
NUMBER = re.compile(r"^([-+]?\d*\.?\d*)(?:\((\d+)\))?$")

# New axes of the monoclinic steps in terms of the old ones (the editor's
# steps between neighbouring settings of a six-setting group).
STEP_3_4 = [[1, 0, 0], [-1, 0, -1], [0, 1, 0]]
STEP_4_5 = [[0, 1, 0], [-1, -1, 0], [0, 0, 1]]
SIX = {
    2: chain(MONO_CHOICE_UP),
    3: chain(MONO_CHOICE_UP, MONO_CHOICE_UP),
    4: chain(MONO_CHOICE_UP, MONO_CHOICE_UP, STEP_3_4),
    5: chain(MONO_CHOICE_UP, MONO_CHOICE_UP, STEP_3_4, STEP_4_5),
    6: chain(MONO_CHOICE_UP, MONO_CHOICE_UP, STEP_3_4, STEP_4_5, STEP_4_5),
}
assert np.allclose(np.array(MONO_CHOICE_DOWN) @ np.array(MONO_CHOICE_UP), np.eye(3))


def number(text):
    """Value, s.u. and decimals of a CIF number such as 0.2113(2)."""
    m = NUMBER.match(text.strip())
    if not m:
        sys.exit(f"not a number: {text}")
    decimals = len(m.group(1).split(".")[1]) if "." in m.group(1) else 0
    su = int(m.group(2)) * 10.0 ** -decimals if m.group(2) else 0.0
    return float(m.group(1)), su, decimals


class Structure:
    """Cell and sites of a CIF, with the s.u. as the file prints them."""

    def __init__(self, path):
        self.path = path
        self.block = gemmi.cif.read(path).sole_block()
        self.cell = [number(self.block.find_value("_cell_" + t)) for t in (
            "length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma")]
        self.unit_cell = gemmi.UnitCell(*[v for v, _, _ in self.cell])
        self.sites = {}
        for row in self.block.find("_atom_site_", ["label", "fract_x", "fract_y", "fract_z"]):
            self.sites[row[0]] = [number(row[i]) for i in (1, 2, 3)]


def new_cell(p, P):
    """Cell parameters of the axes P (rows) of the cell p."""
    return np.array(cell_from_metric(P @ metric(gemmi.UnitCell(*p)) @ P.T))


def propagated_cell(st, P):
    """Cell of the new axes and the first-order s.u. of each of its parameters
    from the s.u. of the old a, b, c and monoclinic angle."""
    P = np.array(P, dtype=float)
    p0 = np.array([v for v, _, _ in st.cell])
    unique = 4 if abs(p0[4] - 90.0) > 1e-6 else 5
    var = np.array([st.cell[k][1] ** 2 if k in (0, 1, 2, unique) else 0.0 for k in range(6)])
    J = np.zeros((6, 6))
    for k in range(6):
        h = 1e-6 * max(1.0, abs(p0[k]))
        up, down = p0.copy(), p0.copy()
        up[k] += h
        down[k] -= h
        J[:, k] = (new_cell(up, P) - new_cell(down, P)) / (2 * h)
    return new_cell(p0, P), np.sqrt((J ** 2) @ var)


def as_exported(expected, printed_su, decimals):
    """The export writes an s.u.'s first two significant digits as they
    stand (not rounded): the printed s.u. lies within one unit of its last
    digit below the exact one."""
    unit = 10.0 ** -decimals
    return expected - unit * (1 + 1e-6) - 1e-12 <= printed_su <= expected + 1e-3 * unit + 1e-12


def check_step_numbers(before, after, P):
    """The cell and coordinate s.u. that `after` prints against first-order
    propagation from `before`."""
    fails = []
    want_cell, want_su = propagated_cell(before, P)
    names = ("a", "b", "c", "alpha", "beta", "gamma")
    for k in range(6):
        value, su, decimals = after.cell[k]
        if abs(value - want_cell[k]) > 0.5 * 10.0 ** -decimals + 1e-4:
            fails.append(f"cell {names[k]} {value}, expected {want_cell[k]:.5f}")
        if k >= 3 and abs(want_cell[k] - 90.0) < 1e-6:
            if su != 0.0:
                fails.append(f"cell {names[k]} = 90 by the setting carries the s.u. {su}")
        elif not as_exported(want_su[k], su, decimals):
            fails.append(f"cell {names[k]} s.u. {su}, first-order propagation {want_su[k]:.6f}")
    C = np.linalg.inv(np.array(P, dtype=float)).T  # x' = C x
    for label, old in before.sites.items():
        s = np.array([q[1] for q in old])
        want = np.sqrt((C ** 2) @ (s ** 2))
        for k, (value, su, decimals) in enumerate(after.sites[label]):
            if not as_exported(want[k], su, decimals):
                fails.append(f"{label} coordinate {k + 1}: s.u. {su}, propagated {want[k]:.6f}")
    return fails


def displayed(driver, path):
    """Labels and Cartesian positions of the displayed atoms, in dump order."""
    uc = Structure(path).unit_cell
    out = []
    for line in run(driver, "dump", path, *SPAN).splitlines():
        if line.startswith("atom "):
            w = line.split()
            f = gemmi.Fractional(*map(float, w[4:7]))
            out.append((w[2], np.array(uc.orthogonalize(f).tolist())))
    return out


def angle_of(a, v, b):
    u, w = a - v, b - v
    return math.degrees(math.acos(np.dot(u, w) / np.linalg.norm(u) / np.linalg.norm(w)))


def geometry(atoms):
    """The molecule's bonds and bond angles: key (labels) -> [(value, atoms)]."""
    out = {}
    labels = [a[0] for a in atoms]
    r = np.array([a[1] for a in atoms])
    near = {}
    for i in range(len(atoms)):
        d = np.linalg.norm(r - r[i], axis=1)
        near[i] = [int(j) for j in np.nonzero((d < BOND_LIMIT) & (d > 0.0))[0]]
        for j in near[i]:
            if labels[i] < labels[j] or (labels[i] == labels[j] and i < j):
                out.setdefault((labels[i], labels[j]), []).append((d[j], (i, j)))
    for v in range(len(atoms)):
        for i, j in itertools.combinations(near[v], 2):
            if labels[i] > labels[j]:
                i, j = j, i
            key = (labels[i], labels[v], labels[j])
            out.setdefault(key, []).append((angle_of(r[i], r[v], r[j]), (i, v, j)))
    return out


def measured(driver, path, atoms):
    out = run(driver, "measure", path, *map(str, atoms), *SPAN)
    found = [m for m in map(RESULT.match, out.splitlines()) if m]
    if len(found) != 1:
        sys.exit(f"measure {path} {atoms}: no result line in\n{out}")
    return found[0].group(3), found[0].group(4)


def reference(driver, path):
    """Printed value and s.u. of every bond and angle of the molecule."""
    ref = {}
    for key, instances in geometry(displayed(driver, path)).items():
        values = {round(v, 3) for v, _ in instances}
        if len(values) != 1:
            sys.exit(f"{path}: {key} has several values {values}: not one molecule's geometry")
        ref[key] = (instances[0][0], measured(driver, path, instances[0][1]))
    if not any(len(k) == 3 for k in ref) or not any(k[0].startswith("Cu") for k in ref):
        sys.exit(f"{path}: the molecule's bonds and angles were not found")
    return ref


def check_measurements(driver, path, ref, same_su):
    """Each bond and angle of `ref` measured in `path`: the same value, and,
    when `same_su`, the same s.u."""
    fails = []
    geo = geometry(displayed(driver, path))
    for key, (value, (text, su)) in ref.items():
        # the same bond or angle (the export's rounding of the coordinates
        # may move it a little), not a contact between molecules
        inst = [t for v, t in geo.get(key, []) if abs(v - value) < (0.01 if len(key) == 2 else 0.1)]
        if not inst:
            fails.append(f"{'-'.join(key)} is not displayed whole in {os.path.basename(path)}")
            continue
        got, got_su = measured(driver, path, inst[0])
        decimals = min(len(text.split(".")[1]), len(got.split(".")[1]))
        if abs(float(got) - float(text)) > 0.5 * 10.0 ** -decimals + 1e-9:
            fails.append(f"{'-'.join(key)} = {got}({got_su}), as read {text}({su})")
        elif same_su and (got, got_su) != (text, su):
            fails.append(f"{'-'.join(key)} = {got}({got_su}), as read {text}({su})")
    return fails


def file_lines(path):
    with open(path) as f:
        return [line.rstrip() for line in f]


def main():
    driver, fx = sys.argv[1], sys.argv[2]
    six = os.path.join(fx, "measure", "cu_complex_p21c.cif")
    two = os.path.join(fx, "measure", "cu_complex_p21.cif")
    # (name, file, settings as the spinner takes them, new axes of the whole
    # change or None for a round trip, the step only relabels the axes)
    cases = [(f"p21c_1_{n}", six, str(n), SIX[n], False) for n in range(2, 7)]
    cases += [(f"p21c_1_{n}_1", six, f"{n},1", None, False) for n in range(2, 7)]
    cases += [("p21c_2_3_4_3_2_1", six, "2,3,4,3,2,1", None, False),
              ("p21_1_2", two, "2", MONO_B_TO_C, True),
              ("p21_1_2_1", two, "2,1", None, True)]
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        refs, exported = {}, {}
        for src in (six, two):
            # The export prints each coordinate to the digits of its s.u.:
            # the measurements as read are those of the export, so that a
            # round trip compares like with like.
            exported[src] = os.path.join(tmp, os.path.basename(src))
            run(driver, "export", src, exported[src], "cif", "iso")
            refs[src] = reference(driver, exported[src])
        for name, src, settings, P, relabels in cases:
            out = os.path.join(tmp, name + ".cif")
            run(driver, "setting", src, settings, out)
            if P is None:
                fails = [f"line {k + 1}: {a!r} became {b!r}" for k, (a, b) in
                         enumerate(zip(file_lines(exported[src]), file_lines(out))) if a != b][:8]
                if len(file_lines(out)) != len(file_lines(exported[src])):
                    fails.append("the CIF has another number of lines than the export of the file as read")
                fails += check_measurements(driver, out, refs[src], True)
            else:
                fails = check_step_numbers(Structure(src), Structure(out), P)
                fails += check_measurements(driver, out, refs[src], relabels)
            failed = report(name, fails) or failed
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

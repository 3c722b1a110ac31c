#!/usr/bin/python3
"""Checks TOKA's structure exports with independent readers.

  export_oracle.py DRIVER cif SRC.cif      CIF export (anisotropic) read by gemmi
  export_oracle.py DRIVER holmar SRC.cif   SRC -> HOLMAR -> TOKA -> CIF, read by gemmi
  export_oracle.py DRIVER cartesian SRC    PDB and xyz exports read by openbabel
  export_oracle.py DRIVER all-types DIR    every export type for every CIF of DIR

Each check compares against what the oracle reads from SRC itself.
"""
import math
import os
import subprocess
import sys
import tempfile

import gemmi


def run(driver, *args):
    r = subprocess.run([driver, *args], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"toka-driver {' '.join(args)} failed ({r.returncode}):\n{r.stdout}{r.stderr}")
    return r.stdout


def wrap(v):
    v = v - math.floor(v)
    return 0.0 if v > 1 - 1e-4 else v


def read_structure(path):
    """The first data block that has a cell (TOKA reads the same one)."""
    doc = gemmi.cif.read(path)
    for block in doc:
        if block.find_value("_cell_length_a") is not None:
            return gemmi.make_small_structure_from_block(block)
    sys.exit(f"{path}: no block with a cell")


def axes_matrix(st, standard):
    """Signed permutation P with X = P x into the standard axes (identity
    when the source is to be compared as it stands)."""
    if not standard:
        return [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    op = st.find_spacegroup().basisop.inverse()
    return [[v // gemmi.Op.DEN for v in row] for row in op.rot]


def summary(st, standard=False):
    """Cell, unit-cell sites and per-label values, in the standard axes of
    the group when `standard` is set."""
    P = axes_matrix(st, standard)
    old = [st.cell.a, st.cell.b, st.cell.c]
    ang = [st.cell.alpha, st.cell.beta, st.cell.gamma]
    cell = [0.0] * 6
    for i in range(3):
        for j in range(3):
            if P[i][j]:
                cell[i], cell[3 + i] = old[j], ang[j]

    def move(f):
        return tuple(round(wrap(sum(P[i][j] * f[j] for j in range(3))), 3) % 1.0 for i in range(3))

    keys = set()
    for site in st.get_all_unit_cell_sites():
        keys.add((site.element.name, move((site.fract.x, site.fract.y, site.fract.z))))
    values = {}
    for site in st.sites:
        u = None
        if site.aniso.nonzero():
            a = site.aniso
            M = [[a.u11, a.u12, a.u13], [a.u12, a.u22, a.u23], [a.u13, a.u23, a.u33]]
            T = [[sum(P[i][k] * M[k][l] * P[j][l] for k in range(3) for l in range(3)) for j in range(3)]
                 for i in range(3)]
            u = (T[0][0], T[1][1], T[2][2], T[0][1], T[0][2], T[1][2])
        values[site.label] = (site.occ, u, site.u_iso)
    return cell, keys, values


def compare_structures(ref_path, out_path, what, standard=False):
    rc, rk, rv = summary(read_structure(ref_path), standard)
    oc, ok, ov = summary(read_structure(out_path))
    for p, r, o in zip(("a", "b", "c", "alpha", "beta", "gamma"), rc, oc):
        if abs(r - o) > 1e-4:
            sys.exit(f"{what}: cell {p} {o} != {r}")
    if rk != ok:
        sys.exit(f"{what}: unit-cell sites differ\n only in source: {sorted(rk - ok)}\n only in export: {sorted(ok - rk)}")
    for label, (occ, u, uiso) in rv.items():
        if label not in ov:
            sys.exit(f"{what}: site {label} missing")
        oocc, ou, ouiso = ov[label]
        if abs(occ - oocc) > 1e-3:
            sys.exit(f"{what}: {label} occupancy {oocc} != {occ}")
        if u is not None:
            if ou is None:
                sys.exit(f"{what}: {label} lost its U_ij")
            for r, v in zip(u, ou):
                if abs(r - v) > 2e-5 + 1e-3 * abs(r):
                    sys.exit(f"{what}: {label} U_ij {ou} != {u}")
        else:
            if ou is not None:
                sys.exit(f"{what}: isotropic {label} got a U_ij row")
            # A source without displacement values gets TOKA's default.
            if uiso > 0 and abs(uiso - ouiso) > 5e-4 + 1e-2 * uiso:
                sys.exit(f"{what}: {label} U_iso {ouiso} != {uiso}")
    print(f"{what}: {len(ok)} unit-cell sites agree")


def check_cif(driver, src, tmp):
    out = os.path.join(tmp, "export.cif")
    run(driver, "export", src, out, "cif", "aniso")
    compare_structures(src, out, "CIF export of " + os.path.basename(src))


def check_holmar(driver, src, tmp):
    ins = os.path.join(tmp, "export.ins")
    back = os.path.join(tmp, "back.cif")
    run(driver, "export", src, ins, "ins")
    run(driver, "export", ins, back, "cif", "aniso")
    # The instruction file holds the standard axes of the group.
    compare_structures(src, back, "HOLMAR round trip of " + os.path.basename(src), standard=True)


def dump_cartesian(driver, src):
    """Displayed atoms of TOKA as Cartesian Å, from its fractional dump and
    the source cell (a along x, b in the xy plane, as gemmi orthogonalises)."""
    cell = read_structure(src).cell
    atoms = []
    for line in run(driver, "dump", src).splitlines():
        w = line.split()
        if w and w[0] == "atom":
            p = cell.orthogonalize(gemmi.Fractional(float(w[4]), float(w[5]), float(w[6])))
            atoms.append((w[3], (p.x, p.y, p.z)))
    return atoms


def check_cartesian(driver, src, tmp):
    from openbabel import pybel
    want = dump_cartesian(driver, src)
    for kind in ("pdb", "xyz"):
        out = os.path.join(tmp, "export." + kind)
        run(driver, "export", src, out, kind)
        mols = list(pybel.readfile(kind, out))
        if len(mols) != 1:
            sys.exit(f"{kind}: openbabel read {len(mols)} molecules")
        got = [(a.atomicnum, a.coords) for a in mols[0].atoms]
        if len(got) != len(want):
            sys.exit(f"{kind}: {len(got)} atoms, TOKA shows {len(want)}")
        for (el, p), (z, q) in zip(want, got):
            if gemmi.Element(el).atomic_number != z:
                sys.exit(f"{kind}: element {z} where TOKA has {el}")
            d = math.dist(p, q)
            if d > 1e-3:
                sys.exit(f"{kind}: atom at {q} is {d:.5f} Å from TOKA's {p}")
        print(f"{kind}: {len(got)} atoms within 1e-3 Å")


def check_all_types(driver, folder, tmp):
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".cif"):
            continue
        src = os.path.join(folder, name)
        for kind in ("cif", "pdb", "ins", "xyz"):
            out = os.path.join(tmp, name + "." + kind)
            run(driver, "export", src, out, kind)
            if os.path.getsize(out) == 0:
                sys.exit(f"{name}: empty {kind} export")
            # What TOKA writes, TOKA reads (PDB has its own reader elsewhere).
            if kind in ("cif", "ins"):
                run(driver, "read", out)
        print(f"{name}: cif, pdb, ins and xyz written")


def main():
    driver, mode, src = sys.argv[1:4]
    checks = {"cif": check_cif, "holmar": check_holmar, "cartesian": check_cartesian,
              "all-types": check_all_types}
    with tempfile.TemporaryDirectory() as tmp:
        checks[mode](driver, src, tmp)


if __name__ == "__main__":
    main()

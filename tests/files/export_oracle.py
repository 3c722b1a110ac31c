#!/usr/bin/python3
"""Checks TOKA's structure exports with independent readers.

  export_oracle.py DRIVER cif SRC.cif      CIF export (anisotropic) read by gemmi
  export_oracle.py DRIVER holmar SRC.cif   SRC -> HOLMAR -> TOKA -> CIF, read by gemmi
  export_oracle.py DRIVER cartesian SRC    PDB and xyz exports read by openbabel
  export_oracle.py DRIVER all-types DIR    every export type for every CIF of DIR,
                                           each compared as above
  export_oracle.py DRIVER plant nacl.cif   a cell edge, a coordinate and an element
                                           changed in written exports are reported
  export_oracle.py DRIVER entries SPGRA    every entry of the space-group table, as a
                                           structure in its group and setting: the
                                           symbol of its CIF export names the entry's
                                           group and operations in gemmi, and the
                                           summary and a saved scene show the same
  export_oracle.py DRIVER scene SRC.tko    CIF export of a scene: gemmi finds the
                                           scene's group and operations in the symbol
                                           and the sites that they make of its atoms,
                                           and reads every operation written (gemmi.Op)
                                           as one of the scene's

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


def read_block(path):
    """The first data block that has a cell (TOKA reads the same one)."""
    doc = gemmi.cif.read(path)
    for block in doc:
        if block.find_value("_cell_length_a") is not None:
            return block
    sys.exit(f"{path}: no block with a cell")


def read_structure(path):
    block = read_block(path)
    st = gemmi.make_small_structure_from_block(block)
    # gemmi reads the U kind of tensor only; a B-kind loop is taken here, as
    # U = B / (8 pi^2).
    comps = ("11", "22", "33", "12", "13", "23")
    rows = block.find("_atom_site_aniso_", ["label"] + ["B_" + c for c in comps])
    if rows:
        by_label = {site.label: site for site in st.sites}
        for row in rows:
            site = by_label.get(row.str(0))
            if site is None:
                continue
            b = [gemmi.cif.as_number(row[i + 1]) / (8 * math.pi ** 2) for i in range(6)]
            site.aniso = gemmi.SMat33d(*b)
    return st


def unit_cell_sites(path, named=False):
    """(element, fractional position) of every site image: by gemmi from the
    space-group name, or, for a source whose name it does not know, by the
    operations the file lists. An export (`named`) must name its group: the
    symbol is what other programs read."""
    block = read_block(path)
    st = gemmi.make_small_structure_from_block(block)
    if st.find_spacegroup() is not None:
        return [(s.element.name, (s.fract.x, s.fract.y, s.fract.z)) for s in st.get_all_unit_cell_sites()]
    if named:
        sys.exit(f"{path}: gemmi finds no space group in the symbol {st.spacegroup_hm!r}")
    ops = list(block.find_values("_symmetry_equiv_pos_as_xyz")) or \
        list(block.find_values("_space_group_symop_operation_xyz"))
    if not ops:
        sys.exit(f"{path}: neither a known space group nor listed operations")
    return [(s.element.name, tuple(gemmi.Op(gemmi.cif.as_string(o)).apply_to_xyz([s.fract.x, s.fract.y, s.fract.z])))
            for s in st.sites for o in ops]


def axes_matrix(st, standard):
    """Signed permutation P with X = P x into the standard axes (identity
    when the source is to be compared as it stands)."""
    identity = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    if not standard:
        return identity
    op = st.find_spacegroup().basisop.inverse()
    P = [[v / gemmi.Op.DEN for v in row] for row in op.rot]
    # Rhombohedral axes are no permutation of the hexagonal ones: the
    # instruction file keeps them (setting 2 of the group).
    if any(sorted(abs(v) for v in row) != [0, 0, 1] for row in P):
        return identity
    return [[int(v) for v in row] for row in P]


def summary(path, standard=False, named=False):
    """Cell, unit-cell sites and per-label values, in the standard axes of
    the group when `standard` is set; `named` as for unit_cell_sites."""
    st = read_structure(path)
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

    keys = {(element, move(f)) for element, f in unit_cell_sites(path, named)}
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
    rc, rk, rv = summary(ref_path, standard)
    oc, ok, ov = summary(out_path, named=True)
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


def check_cif(driver, src, tmp, mode=("aniso",)):
    out = os.path.join(tmp, "export.cif")
    run(driver, "export", src, out, "cif", *mode)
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


def compare_cartesian(kind, out, want):
    from openbabel import pybel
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


def check_cartesian(driver, src, tmp):
    want = dump_cartesian(driver, src)
    for kind in ("pdb", "xyz"):
        out = os.path.join(tmp, "export." + kind)
        run(driver, "export", src, out, kind)
        compare_cartesian(kind, out, want)


def check_planted(driver, src, tmp):
    """Faults planted in written exports: a cell edge, a coordinate and an
    element. Each comparison must report its fault."""
    def edited(kind, old, new):
        out = os.path.join(tmp, "planted." + kind)
        run(driver, "export", src, out, kind)
        with open(out) as f:
            text = f.read()
        if old not in text:
            sys.exit(f"{kind} export holds no {old!r} to change")
        with open(out, "w") as f:
            f.write(text.replace(old, new, 1))
        return out

    want = dump_cartesian(driver, src)
    cases = [
        ("cell edge", "cell a", lambda: compare_structures(src, edited("cif", "5.6406", "5.6506"), "planted")),
        ("coordinate", "sites differ", lambda: compare_structures(src, edited("cif", "0.50000 ", "0.45000 "), "planted")),
        ("element", "element", lambda: compare_cartesian("xyz", edited("xyz", "Cl ", "Br "), want)),
    ]
    for what, message, check in cases:
        try:
            check()
        except SystemExit as e:
            if message not in str(e):
                sys.exit(f"the planted {what} fault gave another report: {e}")
            print(f"planted {what} fault reported: {str(e).splitlines()[0]}")
            continue
        sys.exit(f"the planted {what} fault went unseen")


def check_all_types(driver, folder, tmp):
    """Every export type of every CIF of the folder, each read back and
    compared with the source: the CIF by gemmi, the instruction file through
    TOKA's own reader and a CIF export, the PDB and xyz files by openbabel."""
    names = sorted(n for n in os.listdir(folder) if n.endswith(".cif"))
    if not names:
        sys.exit(f"{folder}: no CIF")
    for name in names:
        src = os.path.join(folder, name)
        sub = os.path.join(tmp, name)
        os.mkdir(sub)
        check_cif(driver, src, sub, ())
        check_holmar(driver, src, sub)
        check_cartesian(driver, src, sub)
        print(f"{name}: cif, ins, pdb and xyz read back to the source")


def op_set(ops):
    """Operations as (rotation, translation in 24ths) pairs, translations
    brought into [0, 1)."""
    d = gemmi.Op.DEN
    return {(tuple(map(tuple, op.rot)), tuple(t % d for t in op.tran)) for op in ops}


# The centring codes of the table's second line and their translations.
CENTRING = {1: [], 4: ["0,1/2,1/2"], 5: ["1/2,0,1/2"], 6: ["1/2,1/2,0"], 7: ["0,1/2,1/2", "1/2,0,1/2", "1/2,1/2,0"],
            8: ["1/2,1/2,1/2"], 14: ["2/3,1/3,1/3", "1/3,2/3,2/3"]}


def table_entries(path):
    """(number, setting, symbol, complete operations) of every entry of
    spgra.dat, read here from the file's own layout: the operator lines, their
    inversions when the flag is 1, and the centring of the code."""
    with open(path) as f:
        lines = f.read().split("\n")
    entries = []
    i = 0
    while i < len(lines) and lines[i].strip():
        head = lines[i]
        number, setting, flag, count = (int(head[k:k + 3]) for k in (0, 3, 9, 12))
        code = int(lines[i + 1][12:14])
        texts = lines[i + 2:i + 2 + count]
        i += 2 + count
        ops = [gemmi.Op(t) for t in texts]
        if flag == 1:
            ops += [gemmi.Op("-x,-y,-z") * op for op in ops]
        shifts = [gemmi.Op("x,y,z")] + [gemmi.Op("x+%s,y+%s,z+%s" % tuple(c.split(","))) for c in CENTRING[code]]
        ops = [s * op for s in shifts for op in ops]
        entries.append((number, setting, head[18:].strip(), op_set(ops)))
    if len(entries) != 306:
        sys.exit(f"{path}: {len(entries)} entries, where every group and setting are 306")
    return entries


def entry_cell(number, setting):
    """A cell that the entry's setting fits (the readers tell the unique axis
    and the rhombohedral axes from it)."""
    alpha = beta = gamma = 90.0
    if 3 <= number <= 15:
        unique_c = setting >= (2 if number in (3, 4, 6, 10, 11) else 4)
        if unique_c:
            gamma = 100.0
        else:
            beta = 100.0
    elif 143 <= number <= 194:
        gamma = 120.0
        if number in (146, 148, 155, 160, 161, 166, 167) and setting == 2:
            alpha = beta = gamma = 70.0
    return alpha, beta, gamma


def scene_text(number, setting, cell):
    """A scene that names only the group and setting: its symbol and
    operations come from the table."""
    return ("TITLE\nentry %d %d\nGROUP\n%d %d\nSYMOP\n -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n"
            "CELLP\n 6.0 6.0 6.0 %.1f %.1f %.1f\n 0 0 0 0 0 0\n"
            "STRUC\n  1 C C1 1.0 0.11 0.23 0.37\n 0 0 0\n  0 0 0 0 0 0 0\n"
            % (number, setting, number, setting, *cell))


def summary_symbol(stdout):
    for line in stdout.splitlines():
        if line.startswith("Space group name"):
            return line[len("Space group name"):].strip()
    sys.exit("no space-group name in the summary:\n" + stdout)


def scene_symbol(path):
    with open(path) as f:
        lines = f.read().split("\n")
    for k, line in enumerate(lines):
        if "GROUP" in line:
            return " ".join(lines[k + 1].split()[2:])
    sys.exit(f"{path}: no GROUP block")


def check_entries(driver, spgra, tmp):
    """Each entry of the table as a structure in its group and setting: the
    symbol that the CIF export writes names, in gemmi, the entry's group
    with exactly its operations; the summary and the saved scene show the
    same symbol."""
    bad = []
    entries = table_entries(spgra)
    for number, setting, symbol, ops in entries:
        # Orthorhombic groups count the second origin's settings from 7.
        asked = 7 if 16 <= number <= 74 and setting == 2 else setting
        src = os.path.join(tmp, "entry.tko")
        with open(src, "w") as f:
            f.write(scene_text(number, asked, entry_cell(number, setting)))
        out = os.path.join(tmp, "entry.cif")
        shown = summary_symbol(run(driver, "export", src, out, "cif"))
        st = gemmi.make_small_structure_from_block(read_block(out))
        where = f"{number}/{setting} ({symbol!r})"
        found = st.find_spacegroup()
        if found is None:
            bad.append(f"{where}: gemmi finds no group in {st.spacegroup_hm!r}")
            continue
        if found.number != number or op_set(found.operations()) != ops:
            bad.append(f"{where}: gemmi reads {st.spacegroup_hm!r} as {found.xhm()} ({found.number}), "
                       f"whose operations are not the entry's")
            continue
        saved = os.path.join(tmp, "entry_saved.tko")
        run(driver, "save", src, saved)
        written = st.spacegroup_hm.split(":")[0].strip()
        if shown != written or scene_symbol(saved) != written:
            bad.append(f"{where}: the CIF names {written!r}, the summary {shown!r}, "
                       f"the scene {scene_symbol(saved)!r}")
    for line in bad:
        print(line)
    if bad:
        sys.exit(f"{len(bad)} of {len(entries)} entries are not named by the symbol written for them")
    print(f"{len(entries)} entries: each symbol written names the entry's group and operations")


def read_scene(path):
    """Number, operations, cell and (element, fractional position) atoms of a
    scene, as its GROUP, SYMOP, CELLP and STRUC blocks hold them."""
    with open(path) as f:
        lines = f.read().split("\n")
    number, ops, atoms = None, [], []
    k = 0
    while k < len(lines):
        line = lines[k]
        if "GROUP" in line:
            number = int(lines[k + 1].split()[0])
            k += 2
            continue
        if "SYMOP" in line:
            k += 1
            while True:
                w = lines[k].split()
                k += 1
                if float(w[0]) == -1.0:
                    break
                t = [float(v) for v in w[:3]]
                r = [int(v) for v in w[3:12]]
                rows = [[r[3 * i + j] for j in range(3)] for i in range(3)]
                ops.append((rows, t))
            continue
        if "STRUC" in line:
            k += 1
            while True:
                w = lines[k].split()
                if int(w[0]) == 0:
                    break
                atoms.append((w[1], tuple(float(v) for v in w[4:7])))
                k += 2
            continue
        k += 1
    if number is None or not ops or not atoms:
        sys.exit(f"{path}: no group, operations or atoms")
    return number, ops, atoms


def check_scene(driver, src, tmp):
    """The CIF export of a scene (one saved by an earlier TOKA holds the short
    symbol of its table, P 32 2 for P 32 2 1): gemmi finds in the symbol the
    scene's group with the scene's operations, and the sites they make."""
    number, ops, atoms = read_scene(src)
    d = gemmi.Op.DEN
    want_ops = {(tuple(tuple(v * d for v in row) for row in rows), tuple(round(v * d) % d for v in t))
                for rows, t in ops}
    out = os.path.join(tmp, "scene.cif")
    run(driver, "export", src, out, "cif")
    name = os.path.basename(src)
    # Every operation written is one that gemmi's operation parser reads
    # (a translation the scene stores as 0.66667 written 2/3), and together
    # they are the scene's.
    written, unread = [], []
    for v in read_block(out).find_values("_symmetry_equiv_pos_as_xyz"):
        text = gemmi.cif.as_string(v)
        try:
            written.append(gemmi.Op(text))
        except (RuntimeError, ValueError) as e:
            unread.append(f"{text} ({str(e).splitlines()[0]})")
    if unread:
        sys.exit(f"CIF export of {name}: gemmi cannot read {len(unread)} of {len(unread) + len(written)} "
                 f"operations: {'; '.join(unread)}")
    if op_set(written) != want_ops:
        sys.exit(f"CIF export of {name}: the operations written are not the scene's")
    st = gemmi.make_small_structure_from_block(read_block(out))
    found = st.find_spacegroup()
    if found is None or found.number != number or op_set(found.operations()) != want_ops:
        sys.exit(f"CIF export of {name}: gemmi reads {st.spacegroup_hm!r} as "
                 f"{found.xhm() if found else 'no group'}, not the scene's group {number} and operations")

    def key(element, f):
        return element, tuple(round(wrap(v), 3) % 1.0 for v in f)

    want = {key(el, [sum(r[i][j] * p[j] for j in range(3)) + t[i] for i in range(3)])
            for el, p in atoms for r, t in ops}
    got = {key(s.element.name, (s.fract.x, s.fract.y, s.fract.z)) for s in st.get_all_unit_cell_sites()}
    if got != want:
        sys.exit(f"CIF export of {name}: gemmi makes {len(got)} sites, the scene {len(want)}")
    print(f"CIF export of {name}: {st.spacegroup_hm!r} is group {number}, {len(got)} sites agree")


def main():
    driver, mode, src = sys.argv[1:4]
    checks = {"cif": check_cif, "holmar": check_holmar, "cartesian": check_cartesian,
              "all-types": check_all_types, "plant": check_planted,
              "entries": check_entries, "scene": check_scene}
    with tempfile.TemporaryDirectory() as tmp:
        checks[mode](driver, src, tmp)


if __name__ == "__main__":
    main()

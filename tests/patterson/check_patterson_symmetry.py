#!/usr/bin/python3
"""PERO's Patterson symmetry against gemmi and brute force.

  check_patterson_symmetry.py groups PROBE DATA_DIR
      every entry of spgra.dat: gemmi identifies the group that the entry's
      operations generate; the Patterson group PERO loads for it must have
      exactly gemmi's rotations with their negatives and gemmi's centring.
  check_patterson_symmetry.py asym PROBE DATA_DIR
      a table of Patterson groups and grids: NASYM and every m_k against a
      brute-force orbit count of gemmi's operations, sum(NGEN/m_k) = N.
"""
import os
import subprocess
import sys

import gemmi
import numpy as np

GRID = 12  # divisible by 2, 3 and 4: every centring vector is exact


def entries(data_dir):
    lines = open(os.path.join(data_dir, 'spgra.dat')).read().split('\n')
    i = 0
    while i + 1 < len(lines) and lines[i].strip():
        h = lines[i]
        n, setting, laue, flag, nops = (int(h[j:j + 3]) for j in range(0, 15, 3))
        code = int(lines[i + 1][12:14])
        ops = lines[i + 2:i + 2 + nops]
        yield n, setting, flag, code, ops
        i += nops + 2


CENTRING = {1: [], 4: [(0, 12, 12)], 5: [(12, 0, 12)], 6: [(12, 12, 0)], 7: [(0, 12, 12), (12, 0, 12), (12, 12, 0)],
            8: [(12, 12, 12)], 14: [(16, 8, 8), (8, 16, 16)]}  # in 24ths


def gemmi_group(flag, code, ops):
    """The space group that the entry's operations generate, found by gemmi."""
    full = [gemmi.Op(t) for t in ops]
    if flag:
        full += [gemmi.Op('-x,-y,-z') * gemmi.Op(t) for t in ops]
    cen = [gemmi.Op('x,y,z')] + [gemmi.Op('x+%d/24,y+%d/24,z+%d/24' % c) for c in CENTRING[code]]
    everything = [c * o for c in cen for o in full]
    group = gemmi.find_spacegroup_by_ops(gemmi.GroupOps(everything))
    return group


def run_probe(probe, data_dir, args):
    env = dict(os.environ, PERO=data_dir)
    r = subprocess.run([probe] + args, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                       timeout=300)
    if r.returncode != 0:
        raise AssertionError('probe ended with %d: %s %s' % (r.returncode, r.stdout[-2000:], r.stderr[-2000:]))
    return r.stdout.split('---\n', 1)[1]


def parse_groups(text):
    out = {}
    cur = None
    for line in text.splitlines():
        w = line.split()
        if w[0] == 'group':
            cur = dict(psg=(int(w[4]), int(w[5])), ncen=int(w[7]), rots=[], cen=[])
            out[(int(w[1]), int(w[2]))] = cur
        elif w[0] == 'R':
            cur['rots'].append(np.array([int(x) for x in w[1:]]).reshape(3, 3))
        else:
            cur['cen'].append(tuple(int(x) for x in w[1:]))
    return out


def check_groups(probe, data_dir):
    faults = []
    table = list(entries(data_dir))
    got = parse_groups(run_probe(probe, data_dir, ['sg', str(GRID), str(GRID), str(GRID)] +
                                 ['%d:%d' % (n, s) for n, s, _, _, _ in table]))
    for n, s, flag, code, ops in table:
        sg = gemmi_group(flag, code, ops)
        if sg is None or sg.number != n:
            faults.append('%d/%d: gemmi finds %s' % (n, s, sg and sg.xhm()))
            continue
        want = set()
        for op in sg.operations():
            r = tuple(tuple(v // gemmi.Op.DEN for v in row) for row in op.rot)
            want.add(r)
            want.add(tuple(tuple(-v for v in row) for row in r))
        g = got[(n, s)]
        rots = set()
        for r in g['rots']:
            for sign in ([1, -1] if g['ncen'] else [1]):
                rots.add(tuple(map(tuple, sign * r)))
        if rots != want:
            faults.append('%d/%d: Patterson %d/%d has %d rotations, gemmi %d (or other ones)'
                          % (n, s, g['psg'][0], g['psg'][1], len(rots), len(want)))
        cen = set(tuple(int(round(v * GRID / gemmi.Op.DEN)) % GRID for v in c)
                  for c in sg.operations().cen_ops)
        if set(g['cen']) != cen or len(g['cen']) != len(cen):
            faults.append('%d/%d: centring %s, gemmi %s' % (n, s, sorted(g['cen']), sorted(cen)))
    print('%d entries checked, %d faults' % (len(table), len(faults)))
    return faults


# Patterson groups (number, setting) and grids that fit them.
ASYM_CASES = [
    ((2, 1), (4, 4, 4)), ((2, 1), (5, 6, 7)), ((10, 1), (6, 5, 4)), ((10, 2), (4, 6, 5)),
    ((12, 1), (6, 4, 6)), ((12, 3), (6, 6, 4)), ((12, 5), (4, 6, 6)), ((47, 1), (6, 4, 8)),
    ((65, 1), (8, 6, 5)), ((69, 1), (8, 8, 4)), ((71, 1), (6, 8, 4)), ((83, 1), (8, 8, 6)),
    ((87, 1), (8, 8, 6)), ((123, 1), (8, 8, 5)), ((139, 1), (8, 8, 6)), ((147, 1), (6, 6, 5)),
    ((148, 1), (6, 6, 9)), ((148, 2), (6, 6, 6)), ((162, 1), (6, 6, 4)), ((164, 1), (9, 9, 4)),
    ((166, 1), (6, 6, 12)), ((175, 1), (6, 6, 4)), ((191, 1), (12, 12, 5)), ((200, 1), (6, 6, 6)),
    ((202, 1), (8, 8, 8)), ((204, 1), (6, 6, 6)), ((221, 1), (8, 8, 8)), ((225, 1), (8, 8, 8)),
    ((229, 1), (8, 8, 8)),
]


def brute_force(psg, grid, data_dir):
    table = {(n, s): (flag, code, ops) for n, s, flag, code, ops in entries(data_dir)}
    flag, code, ops = table[psg]
    sg = gemmi_group(flag, code, ops)
    n = np.array(grid)
    elements = []
    for op in sg.operations():
        rot = np.array(op.rot) // gemmi.Op.DEN
        t = np.array(op.tran) * n / gemmi.Op.DEN
        assert np.allclose(t, np.rint(t)), 'grid does not fit'
        elements.append((rot, np.rint(t).astype(int)))
        elements.append((-rot, -np.rint(t).astype(int)))
    # The Patterson group: no translations but the centring.
    cen = [np.rint(np.array(c) * n / gemmi.Op.DEN).astype(int) for c in sg.operations().cen_ops]
    rots = {tuple(map(tuple, r)) for r, _ in elements}
    ngen = len(rots) * len(cen)
    # Grid points in scan order (x fastest): column i is the point of index i.
    zz, yy, xx = np.meshgrid(*[np.arange(g) for g in grid[::-1]], indexing='ij')
    pts = np.array([xx.ravel(), yy.ravel(), zz.ravel()])
    images = []
    for r in rots:
        q = np.array(r) @ pts
        for c in cen:
            images.append(((q.T + c) % n))
    # index of a grid point in scan order (x fastest)
    idx = [im[:, 0] + grid[0] * (im[:, 1] + grid[1] * im[:, 2]) for im in images]
    idx = np.array(idx)  # ngen x N
    self_idx = pts[0] + grid[0] * (pts[1] + grid[1] * pts[2])
    orbit_min = idx.min(axis=0)
    reps = np.sort(np.unique(orbit_min))
    out = []
    for rep in reps:
        stab = int(np.sum(idx[:, rep] == self_idx[rep]))
        out.append(((rep % grid[0], (rep // grid[0]) % grid[1], rep // (grid[0] * grid[1])), stab))
    return ngen, out


def check_asym(probe, data_dir):
    faults = []
    for psg, grid in ASYM_CASES:
        # A crystal group whose Patterson group is psg: psg itself.
        text = run_probe(probe, data_dir, ['asym', str(psg[0]), str(psg[1])] + [str(g) for g in grid])
        lines = text.splitlines()
        head = lines[0].split()
        nasym, ngen = int(head[1]), float(head[3])
        pixels = [tuple(int(v) for v in ln.split()[:3]) for ln in lines[1:]]
        counts = [float(ln.split()[3]) for ln in lines[1:]]
        want_ngen, want = brute_force(psg, grid, data_dir)
        if ngen != want_ngen or nasym != len(want):
            faults.append('%s on %s: NASYM %d NGEN %g, brute force %d and %d' % (psg, grid, nasym, ngen, len(want),
                                                                                 want_ngen))
            continue
        if pixels != [w[0] for w in want] or counts != [w[1] for w in want]:
            faults.append('%s on %s: pixels or site counts differ from the orbits' % (psg, grid))
        total = sum(ngen / m for m in counts)
        if abs(total - np.prod(grid)) > 1e-6:
            faults.append('%s on %s: sum NGEN/m = %g, N = %d' % (psg, grid, total, np.prod(grid)))
    print('%d cases checked, %d faults' % (len(ASYM_CASES), len(faults)))
    return faults


def main():
    mode, probe, data_dir = sys.argv[1:4]
    faults = check_groups(probe, data_dir) if mode == 'groups' else check_asym(probe, data_dir)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())

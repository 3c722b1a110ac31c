#!/usr/bin/python3
"""The bonded build beside gemmi, on the same files, in one run.

    compare_gemmi.py TOKA_DRIVER [FIXTURES_DIR] [REPEATS]

TOKA: the whole process `toka-driver read FILE --bond A1 A2 MAX` (read,
expand, Si-O bonds or the molecule's bonds, tetrahedra, summary). gemmi, in
this process: read the CIF, expand it to the unit cell and find every pair of
sites within 2 A with NeighborSearch. Medians of REPEATS runs (default 5);
the target is TOKA's time at most gemmi's. Set SELKO to the data folder.
"""
import os
import statistics
import subprocess
import sys
import time

import gemmi

CASES = [
    ('framework_fd3m.cif', ('Si', 'O', '1.8')),
    ('framework_fddd.cif', ('Si', 'O', '1.8')),
    ('molecule_3000.cif', ('XX', 'XX', '2.0')),
]


def toka(driver, path, bond):
    t0 = time.perf_counter()
    out = subprocess.run([driver, 'read', path, '--bond', *bond], capture_output=True, text=True)
    t = time.perf_counter() - t0
    if out.returncode != 0:
        raise SystemExit('toka-driver failed on %s:\n%s' % (path, out.stdout[-2000:]))
    return t, out.stdout.strip().splitlines()[-1]


def gemmi_run(path):
    t0 = time.perf_counter()
    st = gemmi.read_small_structure(path)
    sites = st.get_all_unit_cell_sites()
    ns = gemmi.NeighborSearch(st, 2.0).populate()
    pairs = 0
    for s in sites:
        pairs += len(ns.find_site_neighbors(s, 0.1, 2.0))
    return time.perf_counter() - t0, 'sites=%d pairs=%d' % (len(sites), pairs // 2)


def main():
    driver = sys.argv[1]
    fixtures = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixtures')
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    worst = 0.0
    for name, bond in CASES:
        path = os.path.join(fixtures, name)
        tt, gt = [], []
        for _ in range(repeats):
            t, tsum = toka(driver, path, bond)
            tt.append(t)
            g, gsum = gemmi_run(path)
            gt.append(g)
        t, g = statistics.median(tt), statistics.median(gt)
        worst = max(worst, t / g)
        print('%-20s toka read --bond %s %s %s: %7.1f ms (%s)   gemmi in-process: %7.1f ms (%s)   ratio %.2f%s'
              % (name, bond[0], bond[1], bond[2], t * 1e3, tsum, g * 1e3, gsum, t / g,
                 '' if t <= g else '  OVER TARGET'))
    print('worst ratio %.2f (target <= 1)' % worst)


if __name__ == '__main__':
    main()

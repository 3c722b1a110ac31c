#!/usr/bin/python3
"""The bonded build beside gemmi, on the same files, in one run.

    compare_gemmi.py TOKA_DRIVER [FIXTURES_DIR] [REPEATS] [BOND_BUILD_BENCH]

TOKA, whole process: `toka-driver read FILE --bond A1 A2 MAX` (start-up,
read, expand, Si-O bonds or the molecule's bonds, tetrahedra, summary).
TOKA, in-process (when BOND_BUILD_BENCH is given): the same read and bonded
build repeated inside one process, so that process start-up is left out;
the first (cold) run and the median of the later (warm) runs.
gemmi, in this process: read the CIF, expand it to the unit cell and find
every pair of sites within 2 A with NeighborSearch; the first call for the
file and the median of the later ones. Python's start-up and the import of
gemmi are left out, as TOKA's start-up is in the in-process figures.

Every figure is given as wall-clock time and as CPU time of the process
(the CPU time is steadier on a loaded machine). The target: TOKA at most
gemmi's time. Set SELKO to the data folder.
"""
import os
import resource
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


def toka_process(driver, path, bond):
    t0 = time.perf_counter()
    c0 = os.times()
    out = subprocess.run([driver, 'read', path, '--bond', *bond], capture_output=True, text=True)
    t = time.perf_counter() - t0
    c1 = os.times()
    if out.returncode != 0:
        raise SystemExit('toka-driver failed on %s:\n%s' % (path, out.stdout[-2000:]))
    cpu = (c1.children_user - c0.children_user) + (c1.children_system - c0.children_system)
    return t, cpu, out.stdout.strip().splitlines()[-1]


def toka_in_process(bench, path, bond, repeats):
    out = subprocess.run([bench, path, *bond, str(repeats)], capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit('bond_build_bench failed on %s:\n%s' % (path, out.stdout[-2000:]))
    words = out.stdout.split()
    value = {words[i]: float(words[i + 1]) for i in range(len(words) - 1)
             if words[i + 2:i + 3] == ['ms'] or words[i].startswith('faults-')}
    return value


def page_faults():
    u = resource.getrusage(resource.RUSAGE_SELF)
    return u.ru_minflt + u.ru_majflt


def gemmi_run(path):
    f0 = page_faults()
    t0 = time.perf_counter()
    c0 = time.process_time()
    st = gemmi.read_small_structure(path)
    sites = st.get_all_unit_cell_sites()
    ns = gemmi.NeighborSearch(st, 2.0).populate()
    pairs = 0
    for s in sites:
        pairs += len(ns.find_site_neighbors(s, 0.1, 2.0))
    t, c = time.perf_counter() - t0, time.process_time() - c0
    return t, c, 'sites=%d pairs=%d faults=%d' % (len(sites), pairs // 2, page_faults() - f0)


def main():
    driver = sys.argv[1]
    fixtures = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixtures')
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    bench = sys.argv[4] if len(sys.argv) > 4 else None
    worst = 0.0
    for name, bond in CASES:
        path = os.path.join(fixtures, name)
        pt, pc, gt, gc = [], [], [], []
        g_first = None
        for _ in range(repeats):
            t, c, tsum = toka_process(driver, path, bond)
            pt.append(t)
            pc.append(c)
            g, gcpu, gsum = gemmi_run(path)
            if g_first is None:
                g_first = (g, gcpu, gsum)
            else:
                gt.append(g)
                gc.append(gcpu)
        if not gt:
            gt, gc = [g_first[0]], [g_first[1]]
        t, c = statistics.median(pt), statistics.median(pc)
        g, gcpu = statistics.median(gt), statistics.median(gc)
        print('%s (%s %s %s; toka %s; gemmi %s)' % (name, bond[0], bond[1], bond[2], tsum, gsum))
        print('  gemmi in-process        first %7.1f ms (cpu %6.1f)   later median %7.1f ms (cpu %6.1f)'
              '   first call: %s' % (g_first[0] * 1e3, g_first[1] * 1e3, g * 1e3, gcpu * 1e3, g_first[2]))
        print('  toka whole process      median %7.1f ms (cpu %6.1f)   ratio to gemmi later: %.2f (cpu %.2f)'
              % (t * 1e3, c * 1e3, t / g, c / gcpu))
        ratio = c / gcpu
        if bench:
            v = toka_in_process(bench, path, bond, repeats)
            print('  toka in-process         first %7.1f ms (cpu %6.1f)   later median %7.1f ms (cpu %6.1f)'
                  '   ratio first %.2f (cpu %.2f), later %.2f (cpu %.2f); page faults first %d, later %d'
                  % (v['first'], v['cpu-first'], v['median'], v['cpu-median'], v['first'] / (g_first[0] * 1e3),
                     v['cpu-first'] / (g_first[1] * 1e3), v['median'] / (g * 1e3), v['cpu-median'] / (gcpu * 1e3),
                     v.get('faults-first', -1), v.get('faults-median', -1)))
            ratio = v['cpu-median'] / (gcpu * 1e3)
        worst = max(worst, ratio)
    print('worst CPU-time ratio %.2f (%s against gemmi in-process; target <= 1)'
          % (worst, 'in-process' if bench else 'whole process'))


if __name__ == '__main__':
    main()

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
(the CPU time is steadier on a loaded machine), with the page faults taken
(on a virtual machine each fresh page costs tens of microseconds, so they
explain most of a cold run). The target: the whole TOKA process at most
gemmi's in-process time, taken as the median of all of gemmi's calls, the
first included. The load average is printed with the figures. Build TOKA in
a Release tree (no sanitizers). Set SELKO to the data folder.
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


def children():
    """CPU seconds (to the microsecond, unlike os.times' clock ticks) and
    page faults of the finished children."""
    u = resource.getrusage(resource.RUSAGE_CHILDREN)
    return u.ru_utime + u.ru_stime, u.ru_minflt + u.ru_majflt


def toka_process(driver, path, bond):
    c0, f0 = children()
    t0 = time.perf_counter()
    out = subprocess.run([driver, 'read', path, '--bond', *bond], capture_output=True, text=True)
    t = time.perf_counter() - t0
    c1, f1 = children()
    if out.returncode != 0:
        raise SystemExit('toka-driver failed on %s:\n%s' % (path, out.stdout[-2000:]))
    return t, c1 - c0, f1 - f0, out.stdout.strip().splitlines()[-1]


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
    print('load average %.1f %.1f %.1f; %d runs per file' % (os.getloadavg() + (repeats,)))
    for name, bond in CASES:
        path = os.path.join(fixtures, name)
        pt, pc, pf, gt, gc = [], [], [], [], []
        g_first = None
        for _ in range(repeats):
            t, c, faults, tsum = toka_process(driver, path, bond)
            pt.append(t)
            pc.append(c)
            pf.append(faults)
            g, gcpu, gsum = gemmi_run(path)
            if g_first is None:
                g_first = (g, gcpu, gsum)
            gt.append(g)
            gc.append(gcpu)
        t, c = statistics.median(pt), statistics.median(pc)
        g, gcpu = statistics.median(gt), statistics.median(gc)
        print('%s (%s %s %s; toka %s; gemmi %s)' % (name, bond[0], bond[1], bond[2], tsum, gsum))
        print('  gemmi in-process        median %7.1f ms (cpu %6.1f)   first call %7.1f ms (cpu %6.1f): %s'
              % (g * 1e3, gcpu * 1e3, g_first[0] * 1e3, g_first[1] * 1e3, g_first[2]))
        print('  toka whole process      median %7.1f ms (cpu %6.1f)   page faults %d   ratio to gemmi %.2f (cpu %.2f)'
              % (t * 1e3, c * 1e3, statistics.median(pf), t / g, c / gcpu))
        worst = max(worst, c / gcpu)
        if bench:
            v = toka_in_process(bench, path, bond, repeats)
            print('  toka in-process         first %7.1f ms (cpu %6.1f)   later median %7.1f ms (cpu %6.1f)'
                  '   page faults first %d, later %d'
                  % (v['first'], v['cpu-first'], v['median'], v['cpu-median'],
                     v.get('faults-first', -1), v.get('faults-median', -1)))
    print('worst CPU-time ratio %.2f (the whole toka-driver process against gemmi in-process; target <= 1)' % worst)


if __name__ == '__main__':
    main()

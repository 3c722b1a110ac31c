#!/usr/bin/python3
"""RUMA's isosurface beside VTK's vtkFlyingEdges3D with normals on, on one
thread and on the thread count RUMA used, on the grid isosurface_bench wrote,
timed the same way (best of three): a first build at LEVEL, and a rebuild at
LEVEL2 right after a build at LEVEL. Prints both, and the ratios
VTK seconds / RUMA seconds (above 1: RUMA is faster), then RUMA's one-thread
seconds over its seconds on the other thread count.

    compare_isosurface.py RAW N LEVEL LEVEL2 RUMA_REPORT

RUMA_REPORT is what isosurface_bench printed.
"""
import re
import sys
import time

import numpy as np


def best_of(fn, runs=3):
    best, out = 1e30, None
    for _ in range(runs):
        t0 = time.perf_counter()
        out = fn()
        best = min(best, time.perf_counter() - t0)
    return best, out


def ruma_times(path):
    times, threads = {}, []
    with open(path) as f:
        for line in f:
            m = re.match(r'ruma threads (\d+) (first|rebuild) ([0-9.]+) triangles (\d+)', line)
            if m:
                t = int(m.group(1))
                times[(t, m.group(2))] = (float(m.group(3)), int(m.group(4)))
                if t not in threads:
                    threads.append(t)
    return times, threads


def main():
    raw, n, level, level2, report = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
    ruma, threads = ruma_times(report)
    d = n + 1
    grid = np.fromfile(raw, dtype=np.float32).reshape(d, d, d)   # [k][j][i]: x fastest

    import vtk
    from vtk.util import numpy_support
    img = vtk.vtkImageData()
    img.SetDimensions(d, d, d)
    arr = numpy_support.numpy_to_vtk(grid.ravel(), deep=False, array_type=vtk.VTK_FLOAT)
    img.GetPointData().SetScalars(arr)

    def vtk_times(nthreads):
        vtk.vtkSMPTools.SetBackend('Sequential' if nthreads == 1 else 'STDThread')
        vtk.vtkSMPTools.Initialize(nthreads)
        fe = vtk.vtkFlyingEdges3D()
        fe.SetInputData(img)
        fe.ComputeNormalsOn()
        fe.ComputeGradientsOff()
        fe.ComputeScalarsOff()

        def first():
            fe.SetValue(0, level)
            fe.Modified()
            fe.Update()
            return fe.GetOutput().GetNumberOfCells()

        def rebuild():
            fe.SetValue(0, level)
            fe.Update()
            t0 = time.perf_counter()
            fe.SetValue(0, level2)
            fe.Update()
            return time.perf_counter() - t0, fe.GetOutput().GetNumberOfCells()

        t_first, tri_first = best_of(first)
        rebuilds = [rebuild() for _ in range(3)]
        t_re = min(r[0] for r in rebuilds)
        return {'first': (t_first, tri_first), 'rebuild': (t_re, rebuilds[0][1]),
                'backend': vtk.vtkSMPTools.GetBackend(), 'threads': vtk.vtkSMPTools.GetEstimatedNumberOfThreads()}

    print('%-28s %-8s %10s %12s %12s %8s' % ('', 'step', 'seconds', 'triangles', 'M tri/s', 'VTK/RUMA'))
    for t in threads:
        v = vtk_times(t)
        for step in ('first', 'rebuild'):
            rs, rt = ruma[(t, step)]
            vs, vt = v[step]
            print('%-28s %-8s %10.4f %12d %12.1f' % ('RUMA %d thread%s' % (t, '' if t == 1 else 's'), step, rs, rt,
                                                    rt / rs / 1e6))
            print('%-28s %-8s %10.4f %12d %12.1f %8.2f' % ('VTK normals on, %s %d' % (v['backend'], v['threads']),
                                                          step, vs, vt, vt / vs / 1e6, vs / rs))
    # RUMA on every core beside RUMA on one thread.
    for t in threads[1:]:
        print('RUMA 1 thread / %d threads: first %.2f, rebuild %.2f' %
              (t, ruma[(1, 'first')][0] / ruma[(t, 'first')][0], ruma[(1, 'rebuild')][0] / ruma[(t, 'rebuild')][0]))


if __name__ == '__main__':
    main()

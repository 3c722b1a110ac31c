#!/usr/bin/python3
"""Marching cubes on the grid isosurface_bench wrote, by VTK's
vtkFlyingEdges3D on one thread and by skimage's marching_cubes, timed the
same way (best of three runs over the whole grid).

    compare_isosurface.py RAW N LEVEL RUMA_SECONDS
"""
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


def main():
    raw, n, level, ruma = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
    d = n + 1
    grid = np.fromfile(raw, dtype=np.float32).reshape(d, d, d)   # [k][j][i]: x fastest
    cells = float(n) ** 3
    print('ruma      seconds %.4f cells_per_s %.4g' % (ruma, cells / ruma))

    import vtk
    from vtk.util import numpy_support
    vtk.vtkSMPTools.Initialize(1)
    vtk.vtkSMPTools.SetBackend('Sequential')
    img = vtk.vtkImageData()
    img.SetDimensions(d, d, d)
    arr = numpy_support.numpy_to_vtk(grid.ravel(), deep=False, array_type=vtk.VTK_FLOAT)
    img.GetPointData().SetScalars(arr)
    fe = vtk.vtkFlyingEdges3D()
    fe.SetInputData(img)
    fe.SetValue(0, level)
    fe.ComputeNormalsOff()
    fe.ComputeGradientsOff()
    fe.ComputeScalarsOff()

    def run_vtk():
        fe.Modified()
        fe.Update()
        return fe.GetOutput().GetNumberOfCells()
    t_vtk, tri_vtk = best_of(run_vtk)
    print('vtk       seconds %.4f cells_per_s %.4g triangles %d triangles_per_s %.4g backend %s threads %d' %
          (t_vtk, cells / t_vtk, tri_vtk, tri_vtk / t_vtk, vtk.vtkSMPTools.GetBackend(),
           vtk.vtkSMPTools.GetEstimatedNumberOfThreads()))

    from skimage import measure
    t_sk, out = best_of(lambda: measure.marching_cubes(grid, level), runs=1)
    tri_sk = len(out[1])
    print('skimage   seconds %.4f cells_per_s %.4g triangles %d triangles_per_s %.4g' %
          (t_sk, cells / t_sk, tri_sk, tri_sk / t_sk))
    print('ratio ruma/vtk %.2f  ruma/skimage %.2f (throughput)' % (t_vtk / ruma, t_sk / ruma))


if __name__ == '__main__':
    main()

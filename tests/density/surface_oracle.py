#!/usr/bin/python3
"""Isosurfaces, contours and the structure overlay of ruma-driver against
independent computations.

    surface_oracle.py DRIVER WORKDIR iso          a Gaussian blob against
        skimage's marching_cubes on the same grid and level (triangle count,
        area within 1e-3), the same for a Gaussian times 1, 1e-3 and 1e-4
        at the level scaled alike, and a sphere against its analytic area and volume
        (1 %); a two-sign density gives both spheres
    surface_oracle.py DRIVER WORKDIR contours     a radial density's contour
        length against 2 pi r (2 %) and against skimage's find_contours
    surface_oracle.py DRIVER WORKDIR oblique_contours   circles on the oblique
        maps of hexagonal (001) and monoclinic (010) planes at several angles:
        length within 0.5 % of 2 pi r and of skimage's find_contours
    surface_oracle.py DRIVER WORKDIR overlay TOKA_DRIVER CIF DATA
        a NaCl scene written by toka-driver save over a grid of its cell:
        14 Na and 13 Cl instances, 54 Na-Cl bonds up to 3.0 A

Grids are written as GSAS grids (one period per axis, the reader closes
the cell), so grid point i lies at i/N of the cell.
"""
import math
import os
import subprocess
import sys

import numpy as np


def write_grd(path, f, cell):
    n = f.shape
    with open(path, 'w') as o:
        o.write('oracle grid\n')
        o.write('%8.5f %8.5f %8.5f %8.4f %8.4f %8.4f\n' % tuple(cell))
        o.write('%5i %5i %5i\n' % n)
        for i in range(n[0]):
            for j in range(n[1]):
                col = f[i, j, :]
                for s in range(0, n[2], 6):
                    o.write(' '.join('%.9E' % v for v in col[s:s + 6]) + ' \n')


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit('%s failed (%d):\n%s%s' % (' '.join(cmd), r.returncode, r.stdout, r.stderr))
    out = {}
    for line in r.stdout.splitlines():
        w = line.split()
        if w and w[0] in ('triangles', 'vertices', 'area', 'volume', 'faces', 'samples', 'levels', 'length',
                          'polygons', 'instances', 'bonds'):
            out[w[0] if w[0] != 'instances' else 'instances ' + w[1]] = w[1:] if w[0] != 'instances' else w[2:]
    return out


failures = []


def check(name, ok, detail):
    print('%-50s %s  %s' % (name, 'ok' if ok else 'FAILED', detail))
    if not ok:
        failures.append(name)


def coords(n, a):
    x = np.arange(n) / n * a
    return np.meshgrid(x, x, x, indexing='ij')


def iso(driver, work):
    from skimage import measure
    a, n = 10.0, 40
    X, Y, Z = coords(n, a)
    r2 = (X - 5.1) ** 2 + (Y - 4.9) ** 2 + (Z - 5.0) ** 2
    blob = np.exp(-r2 / (2 * 1.3 ** 2)).astype(np.float32)
    p = os.path.join(work, 'blob.grd')
    write_grd(p, blob, [a, a, a, 90, 90, 90])
    level = 0.37
    got = run([driver, 'iso', p, str(level)])
    # The driver's grid closes the cell with a copy of layer 0.
    closed = np.pad(blob, ((0, 1), (0, 1), (0, 1)), mode='wrap').astype(np.float64)
    v, f, _, _ = measure.marching_cubes(closed, level, spacing=(a / n,) * 3, method='lorensen')
    sk_area = measure.mesh_surface_area(v, f)
    tri, area = int(got['triangles'][0]), float(got['area'][0])
    check('blob triangle count vs skimage', abs(tri - len(f)) <= 4, '%d vs %d' % (tri, len(f)))
    check('blob area vs skimage', abs(area - sk_area) <= 1e-3 * sk_area, '%.5f vs %.5f' % (area, sk_area))
    faces = [int(x) for x in got['faces']]
    check('blob inside the box: no cut face', faces == [0] * 6, str(faces))

    # The surface does not depend on the unit of the density: a periodic
    # Gaussian times S at the level 0.35 S, for values of order 1 and for
    # values as small as densities in e/bohr^3 (no grid value lies so near
    # the level that a vertex is put onto its grid point).
    a, n = 10.0, 48
    X, Y, Z = coords(n, a)
    d2 = sum(((C - 5 + a / 2) % a - a / 2) ** 2 for C in (X, Y, Z))
    gauss = np.exp(-d2 / (2 * 1.2 ** 2))
    for scale in (1.0, 1e-3, 1e-4):
        g = (gauss * scale).astype(np.float32)
        p = os.path.join(work, 'gauss_%g.grd' % scale)
        write_grd(p, g, [a, a, a, 90, 90, 90])
        level = np.float32(0.35 * scale)
        got = run([driver, 'iso', p, '%.9g' % level])
        closed = np.pad(g, ((0, 1), (0, 1), (0, 1)), mode='wrap').astype(np.float64)
        v, f, _, _ = measure.marching_cubes(closed, float(level), spacing=(a / n,) * 3, method='lorensen')
        sk_area = measure.mesh_surface_area(v, f)
        tri, area = int(got['triangles'][0]), float(got['area'][0])
        check('Gaussian x %g: triangle count vs skimage' % scale, abs(tri - len(f)) <= 4, '%d vs %d' % (tri, len(f)))
        check('Gaussian x %g: area vs skimage' % scale, abs(area - sk_area) <= 1e-3 * sk_area,
              '%.5f vs %.5f' % (area, sk_area))

    # A cone f = 3 - r: the level 0.53 is the sphere r = 2.47 (a level that
    # no grid value equals, so no vertex is snapped onto a grid point).
    a, n = 10.0, 64
    X, Y, Z = coords(n, a)
    r = np.sqrt((X - 5) ** 2 + (Y - 5) ** 2 + (Z - 5) ** 2)
    cone = np.maximum(0.0, 3.0 - r)
    p = os.path.join(work, 'cone.grd')
    write_grd(p, cone, [a, a, a, 90, 90, 90])
    got = run([driver, 'iso', p, '0.53'])
    area, vol = float(got['area'][0]), float(got['volume'][0])
    sa, sv = 4 * math.pi * 2.47 ** 2, 4 / 3 * math.pi * 2.47 ** 3
    check('sphere area vs 4 pi r^2', abs(area - sa) <= 0.01 * sa, '%.4f vs %.4f' % (area, sa))
    check('sphere volume vs 4/3 pi r^3', abs(vol - sv) <= 0.01 * sv, '%.4f vs %.4f' % (vol, sv))
    check('closed sphere: V = F/2 + 2', int(got['vertices'][0]) == int(got['triangles'][0]) // 2 + 2,
          '%s vertices, %s triangles' % (got['vertices'][0], got['triangles'][0]))

    # Two signs: f = 2 - r is +0.5 at r = 1.5 and -0.5 at r = 2.5.
    two = 2.0 - r
    p = os.path.join(work, 'two.grd')
    write_grd(p, two, [a, a, a, 90, 90, 90])
    got = run([driver, 'iso', p, '0.5'])
    area, vol = float(got['area'][0]), float(got['volume'][0])
    sa = 4 * math.pi * (1.5 ** 2 + 2.5 ** 2)
    sv = 4 / 3 * math.pi * 1.5 ** 3
    check('two-sign areas vs both spheres', abs(area - sa) <= 0.01 * sa, '%.4f vs %.4f' % (area, sa))
    check('two-sign positive volume vs inner sphere', abs(vol - sv) <= 0.015 * sv, '%.4f vs %.4f' % (vol, sv))


def contours(driver, work):
    from skimage import measure
    a, n, nz = 10.0, 64, 4
    x = np.arange(n) / n * a
    X, Y = np.meshgrid(x, x, indexing='ij')
    rho = np.sqrt((X - 5) ** 2 + (Y - 5) ** 2)
    f2 = 4.0 - rho
    f = np.repeat(f2[:, :, None], nz, axis=2)
    p = os.path.join(work, 'disc.grd')
    write_grd(p, f, [a, a, a, 90, 90, 90])
    # The (001) map adds the nz layers of one period: the level nz * 1.5
    # is the circle rho = 2.5.
    level = nz * 1.5
    got = run([driver, 'map', p, '0', '0', '1', str(level)])
    length = float(got['length'][0])
    want = 2 * math.pi * 2.5
    check('contour length vs 2 pi r', abs(length - want) <= 0.02 * want, '%.4f vs %.4f' % (length, want))
    check('map samples: the grid points of a and b', got['samples'] == [str(n + 1), str(n + 1)], str(got['samples']))
    closed = np.pad(nz * f2, ((0, 1), (0, 1)), mode='wrap')
    sk = 0.0
    for c in measure.find_contours(closed, level):
        d = np.diff(c, axis=0) * (a / n)
        sk += np.sqrt((d ** 2).sum(axis=1)).sum()
    check('contour length vs skimage find_contours', abs(length - sk) <= 2e-3 * sk, '%.4f vs %.4f' % (length, sk))
    # The default levels: ten from the minimum in steps of a tenth of the range.
    got = run([driver, 'map', p, '0', '0', '1'])
    check('default level count', got['levels'] == ['10'], str(got['levels']))


def oblique_contours(driver, work):
    """A cone 4 - rho about the middle of an oblique map plane, constant along
    the summed axis; its level line at rho = r is a circle in the plane's
    Cartesian frame, however oblique the map's cells are."""
    from skimage import measure
    n, ns, r = 48, 4, 2.5
    # (name, cell, map plane as indices, the two map axes, the summed axis)
    cases = [
        ('hexagonal (001) 120', [8, 8, 5, 90, 90, 120], '0 0 1', (0, 1), 2),
        ('hexagonal (001) 60', [8, 8, 5, 90, 90, 60], '0 0 1', (0, 1), 2),
        ('monoclinic (010) 100', [8, 5, 9, 90, 100, 90], '0 1 0', (0, 2), 1),
        ('monoclinic (010) 115', [8, 5, 9, 90, 115, 90], '0 1 0', (0, 2), 1),
        ('monoclinic (010) 130', [8, 5, 9, 90, 130, 90], '0 1 0', (0, 2), 1),
    ]
    for name, cell, hkl, (a1, a2), summed in cases:
        L1, L2 = cell[a1], cell[a2]
        theta = math.radians(cell[3 + summed])
        # Cartesian frame of the plane: first axis along x.
        e1 = np.array([L1, 0.0])
        e2 = np.array([L2 * math.cos(theta), L2 * math.sin(theta)])
        u = np.arange(n) / n
        U, V = np.meshgrid(u, u, indexing='ij')
        rho = np.full(U.shape, 1e9)
        for k1 in (-1, 0, 1):
            for k2 in (-1, 0, 1):
                du, dv = U - 0.5 + k1, V - 0.5 + k2
                x = du * e1[0] + dv * e2[0]
                y = du * e1[1] + dv * e2[1]
                rho = np.minimum(rho, np.hypot(x, y))
        f2 = 4.0 - rho
        shape = [0, 0, 0]
        shape[a1], shape[a2], shape[summed] = n, n, ns
        f = np.empty(shape)
        for s in range(ns):
            idx = [slice(None)] * 3
            idx[summed] = s
            f[tuple(idx)] = f2
        p = os.path.join(work, name.replace(' ', '_') + '.grd')
        write_grd(p, f, cell)
        level = ns * (4.0 - r)
        got = run([driver, 'map', p] + hkl.split() + [str(level)])
        length = float(got['length'][0])
        want = 2 * math.pi * r
        check('%s: length vs 2 pi r' % name, abs(length - want) <= 5e-3 * want, '%.4f vs %.4f' % (length, want))
        closed = np.pad(ns * f2, ((0, 1), (0, 1)), mode='wrap')
        sk = 0.0
        for c in measure.find_contours(closed, level):
            q = c / n
            xy = np.outer(q[:, 0], e1) + np.outer(q[:, 1], e2)
            d = np.diff(xy, axis=0)
            sk += np.sqrt((d ** 2).sum(axis=1)).sum()
        check('%s: length vs skimage find_contours' % name, abs(length - sk) <= 5e-3 * sk,
              '%.4f vs %.4f' % (length, sk))


def overlay(driver, work, toka_driver, cif, data):
    scene = os.path.join(work, 'nacl.tko')
    r = subprocess.run([toka_driver, 'save', cif, scene, '--bond', 'Na', 'Cl', '3.0'], capture_output=True, text=True,
                       env=dict(os.environ, SELKO=data))
    if r.returncode != 0:
        sys.exit('toka-driver save failed:\n' + r.stdout + r.stderr)
    a, n = 5.6406, 8
    X, Y, Z = coords(n, a)
    grid = np.cos(2 * math.pi * X / a) * np.cos(2 * math.pi * Y / a) * np.cos(2 * math.pi * Z / a) + 1
    p = os.path.join(work, 'nacl.grd')
    write_grd(p, grid, [a, a, a, 90, 90, 90])
    got = run([driver, 'model', p, scene])
    check('Na instances in the box 0..1', got.get('instances Na') == ['14'], str(got.get('instances Na')))
    check('Cl instances in the box 0..1', got.get('instances Cl') == ['13'], str(got.get('instances Cl')))
    check('Na-Cl bonds up to 3.0 A', got.get('bonds') == ['54'], str(got.get('bonds')))


def main():
    driver, work, what = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    if what == 'iso':
        iso(driver, work)
    elif what == 'contours':
        contours(driver, work)
    elif what == 'oblique_contours':
        oblique_contours(driver, work)
    elif what == 'overlay':
        overlay(driver, work, *sys.argv[4:7])
    else:
        sys.exit('unknown check ' + what)
    if failures:
        sys.exit('%d check(s) failed' % len(failures))


if __name__ == '__main__':
    main()

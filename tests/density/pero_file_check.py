#!/usr/bin/python3
"""A DELTO file written by PERO itself, read by ruma-driver.

    pero_file_check.py PERO RUMA_DRIVER EXAMPLE_DIR WORK_DIR

PERO runs the bundled Pnma example (4 Fe and 4 O in the cell); ruma-driver
must read its run.dlt with every grid point reached by the symmetry images,
and the expanded grid must keep the scale PERO gives its density: the sum
over one period times the pixel volume is F000^2 = (4*26 + 4*8)^2.
"""
import os
import shutil
import subprocess
import sys


def fail(msg):
    print('FAIL:', msg)
    sys.exit(1)


pero, driver, example, work = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
shutil.copytree(example, work)
p = subprocess.run([pero, 'run.inp'], cwd=work, stdin=subprocess.DEVNULL, capture_output=True, text=True)
if p.returncode != 0 or not os.path.exists(os.path.join(work, 'run.dlt')):
    fail('pero exit %d\n%s' % (p.returncode, p.stdout[-2000:]))
p = subprocess.run([driver, 'read', os.path.join(work, 'run.dlt'), '0'], capture_output=True, text=True)
if p.returncode != 0:
    fail('ruma-driver exit %d\n%s' % (p.returncode, p.stdout))
if 'reached by no symmetry image' in p.stdout:
    fail('points left unreached:\n' + p.stdout)
out = {l.split()[0]: [float(x) for x in l.split()[1:]] for l in p.stdout.splitlines()
       if l.split() and l.split()[0] in ('npix', 'cell', 'sum')}
nx, ny, nz = out['npix']
a, b, c = out['cell'][:3]
dv = a * b * c / (nx * ny * nz)      # the example's cell is orthorhombic
f000 = (4 * 26 + 4 * 8) ** 2
total = out['sum'][0] * dv
if abs(total - f000) > 0.01 * f000:
    fail('sum x pixel volume %.1f, expected F000^2 = %d' % (total, f000))
print('PERO run.dlt: grid %dx%dx%d, sum x dV = %.1f (F000^2 = %d)' % (nx, ny, nz, total, f000))

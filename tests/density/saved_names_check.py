"""ruma-driver save writes each name as the format the name is read back as,
in any case of its extension: the grid read again from what was written
holds the values of the grid saved (the same divisions and sum), and a name
that would read as another format, or as none, is refused with the console
line of the save chooser and leaves no file.

    saved_names_check.py RUMA_DRIVER WORK_DIR EXAMPLES_DIR
"""
import os
import shutil
import subprocess
import sys


def run(driver, *args, cwd):
    p = subprocess.run([driver, *args], capture_output=True, text=True, cwd=cwd, timeout=120)
    return p.returncode, p.stdout + p.stderr


def summary(driver, path, cwd):
    rc, out = run(driver, 'read', path, cwd=cwd)
    if rc != 0:
        return None, out
    rows = {l.split()[0]: l.split()[1:] for l in out.splitlines() if l.split()}
    if 'npix' not in rows or 'sum' not in rows:
        return None, out
    return (tuple(int(n) for n in rows['npix']), float(rows['sum'][0])), out


def same_grid(a, b):
    # The text grids keep seven digits of each value.
    return a is not None and b is not None and a[0] == b[0] and abs(a[1] - b[1]) <= 1e-6 * abs(b[1])


def main():
    driver, work, examples = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shutil.copy(os.path.join(examples, 'ruma', 'nacl.dlt'), os.path.join(work, 'in.dlt'))
    want, out = summary(driver, 'in.dlt', work)
    if want is None:
        print('FAIL: in.dlt does not read:\n' + out)
        return 1
    faults = []
    # Each name, and the format it must be written in (the line the writer
    # prints, or the scene's own read).
    written = [('b.grd', 'GSAS'), ('b2.Grd', 'GSAS'), ('B3.GRD', 'GSAS'),
               ('c.rmq', 'scene'), ('c2.Rmq', 'scene'), ('C3.RMQ', 'scene'),
               ('g.qed', 'ELEN'), ('g2.Qed', 'ELEN'), ('G3.KED', 'ELEN'), ('g4.ged', 'ELEN')]
    for name, kind in written:
        rc, out = run(driver, 'save', 'in.dlt', name, cwd=work)
        if rc != 0 or not os.path.isfile(os.path.join(work, name)):
            faults.append('%s: save exit %d, not written\n%s' % (name, rc, out[-800:]))
            continue
        if ('ELEN FORMAT' in out) != (kind == 'ELEN'):
            faults.append('%s: not written as %s:\n%s' % (name, kind, out[-800:]))
        got, out = summary(driver, name, work)
        if not same_grid(got, want):
            faults.append('%s: reads back as %s where the grid saved is %s\n%s' % (name, got, want, out[-800:]))
    for name in ('o.cube', 'o.Cube', 'o.dlt', 'o.txt', 'o'):
        rc, out = run(driver, 'save', 'in.dlt', name, cwd=work)
        if rc == 0 or 'Nothing appropriate for your selection' not in out:
            faults.append('%s: save exit %d, not refused:\n%s' % (name, rc, out[-800:]))
        if os.path.exists(os.path.join(work, name)):
            faults.append('%s: a refused name was written' % name)
    for f in faults:
        print('FAIL:', f)
    if not faults:
        print('ok: %d names written as they read back, 5 refused' % len(written))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())

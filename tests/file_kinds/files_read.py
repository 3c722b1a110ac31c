#!/usr/bin/python3
"""No program writes over a file it reads, and none opens an installation
file that is not a regular file.

    files_read.py drivers|windows TOKA_DRIVER RUMA_DRIVER PERO TOKA RUMA SOURCE_DIR WORK_DIR

Every run has a private copy of data/ as SELKO and PERO.

The writers (toka-driver save and export, the editor's CIF export,
ruma-driver save; with `windows`, the picture drivers) are given as their
output a file the run reads: a companion of the input (a GAMESS input's grid
file, the VASP listing with the POTCAR lines, the SCAT cell file, a RUMA
scene's data file) or an installation file (space-group tables, elements,
preferences, palette, the HOLMAR template), under another spelling or
through a link. Each must end with status 1 and "The output (OUT) is the
ROLE (PATH): it is not written over", and every file of the run keeps its
bytes.

Then each installation file is replaced by a named pipe without a writer and
by devices made with mknod in the run's folder (null-like and full-like),
and a program that reads it is run (the drivers and PERO; with `windows`,
TOKA and RUMA themselves). Each run must end within seconds, with the status
a missing file gives (1, or 0 where built-in values stand in) and its own
line naming the file and its kind.
"""
import os
import re
import shutil
import subprocess
import sys

mode = sys.argv[1]
toka, ruma, pero, toka_gui, ruma_gui, source, work = (os.path.abspath(a) for a in sys.argv[2:9])
fixtures = os.path.join(source, 'tests', 'fixtures')
selko = os.path.join(work, 'selko') + '/'
env = dict(os.environ, SELKO=selko, PERO=selko)
LIMIT = 20  # seconds; a run that opens a pipe or reads a device never ends
failures = []


def fixture(*parts):
    return os.path.join(fixtures, *parts)


def at(name):
    return os.path.join(work, name)


def write(name, text):
    with open(at(name), 'w') as f:
        f.write(text)
    return at(name)


def fresh_run_folder():
    """The run folder with a private installation directory and the inputs."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shutil.copytree(os.path.join(source, 'data'), selko)
    shutil.copy(fixture('cif', 'quartz.cif'), at('in.cif'))
    shutil.copy(fixture('editor', 'fddd_origin1.cif'), at('fddd.cif'))
    shutil.copy(fixture('molecules', 'paracetamol_c1.inp'), at('gam.inp'))
    shutil.copy(fixture('molecules', 'paracetamol_c1.mmp'), at('gam.mmp'))
    shutil.copy(fixture('molecules', 'water.cube'), at('grid.cube'))
    write('feo.vasp', 'FeO\n2.0\n4 0 0\n0 5 0\n0 0 6\n2 3\nDirect\n'
          '0 0 0\n0.5 0.5 0.5\n0.5 0 0\n0 0.5 0\n0 0 0.5\n')
    write('feo.out', ' vasp.5 header\n POTCAR:    PAW_PBE Fe_pv 06Sep2000\n POTCAR:    PAW_PBE O 08Apr2002\n')
    write('cellf01', 'head\n 8 1 2.0 2.0 2.0\n-\n 1 Unit\n')
    write('cellC04D', '1 1 1\n10.0 10.0 10.0\n2.0 2.0 2.0\n')
    for name in ('run.inp', 'run.raw'):
        shutil.copy(os.path.join(source, 'examples', 'pero', name), at(name))
    # A RUMA scene that names grid.cube as its data file.
    r = subprocess.run([ruma, 'save', at('grid.cube'), at('scene.rmq')], cwd=work, env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        sys.exit('the scene could not be written:\n' + r.stdout.decode(errors='replace'))


def run(cmd):
    """Exit status (None when the run did not end in time) and output."""
    try:
        r = subprocess.run(cmd, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=LIMIT)
    except subprocess.TimeoutExpired as e:
        return None, e.output.decode(errors='replace') if e.output else ''
    return r.returncode, r.stdout.decode(errors='replace')


def contents():
    """Every regular file of the run folder with its bytes."""
    found = {}
    for top, _, names in os.walk(work):
        for n in names:
            p = os.path.join(top, n)
            if os.path.isfile(p) and not os.path.islink(p):
                with open(p, 'rb') as f:
                    found[p] = f.read()
    return found


# ---- a file the run reads given as the output ----

S = selko
# (label, command, output as given, role, the file that is read)
drivers = [
    ('toka save over the GAMESS grid', [toka, 'save', 'gam.inp', 'gam.mmp'], 'gam.mmp',
     'grid file of the input', 'gam.mmp'),
    ('toka export over the GAMESS grid', [toka, 'export', 'gam.inp', './gam.mmp', 'xyz'], './gam.mmp',
     'grid file of the input', 'gam.mmp'),
    ('toka save over the VASP listing', [toka, 'save', 'feo.vasp', 'feo.out'], 'feo.out',
     'POTCAR listing of the input', 'feo.out'),
    ('toka save over the SCAT cell file', [toka, 'save', 'cellf01', 'cellC04D'], 'cellC04D',
     'cell file of the input', 'cellC04D'),
    ('toka save over spgra.dat', [toka, 'save', 'in.cif', S + 'spgra.dat'], S + 'spgra.dat',
     'space-group table', S + 'spgra.dat'),
    ('toka save through a link to spgra.dat', [toka, 'save', 'in.cif', 'link.tko'], 'link.tko',
     'space-group table', S + 'spgra.dat'),
    ('toka export over elements.ini', [toka, 'export', 'in.cif', S + 'elements.ini', 'cif'], S + 'elements.ini',
     'element table', S + 'elements.ini'),
    ('toka export over preferences_TOKA.ini', [toka, 'export', 'in.cif', S + 'preferences_TOKA.ini', 'pdb'],
     S + 'preferences_TOKA.ini', 'preferences file', S + 'preferences_TOKA.ini'),
    ('toka export over the template', [toka, 'export', 'in.cif', S + 'template.ins', 'ins'], S + 'template.ins',
     'HOLMAR template', S + 'template.ins'),
    ('toka editor export over spgro.dat', [toka, 'origin', 'fddd.cif', S + 'spgro.dat'], S + 'spgro.dat',
     'orthorhombic setting table', S + 'spgro.dat'),
    ('ruma save over the scene\'s data file', [ruma, 'save', 'scene.rmq', 'grid.cube'], 'grid.cube',
     'data file of the scene', at('grid.cube')),
]
windows = [
    ('toka picture over the GAMESS grid', [toka, 'picture', 'gam.inp', 'gam.mmp', '0'], 'gam.mmp',
     'grid file of the input', 'gam.mmp'),
    ('toka picture over spgra.dat', [toka, 'picture', 'in.cif', S + 'spgra.dat', '0'], S + 'spgra.dat',
     'space-group table', S + 'spgra.dat'),
    ('ruma picture over the scene\'s data file', [ruma, 'picture', 'scene.rmq', '0.001', 'grid.cube', '0'],
     'grid.cube', 'data file of the scene', at('grid.cube')),
    ('ruma picture over palette.ini', [ruma, 'picture', 'grid.cube', '0.001', S + 'palette.ini', '0'],
     S + 'palette.ini', 'palette file', S + 'palette.ini'),
    ('ruma picture over preferences_RUMA.ini', [ruma, 'picture', 'grid.cube', '0.001', 'prefs.bmp', '0'],
     'prefs.bmp', 'preferences file', S + 'preferences_RUMA.ini'),
]
for label, cmd, out, role, read in drivers if mode == 'drivers' else windows:
    fresh_run_folder()
    os.symlink(S + 'spgra.dat', at('link.tko'))
    os.symlink(S + 'preferences_RUMA.ini', at('prefs.bmp'))
    before = contents()
    status, text = run(cmd)
    line = r'(?m)^The output \(%s\) is the %s \((%s|%s)\): it is not written over$' % (
        re.escape(out), re.escape(role), re.escape(read), re.escape(os.path.relpath(read, work)))
    if status != 1:
        failures.append('%s: exit status %s, not 1\n%s' % (label, status, text))
    elif not re.search(line, text):
        failures.append('%s: no line matching %r\n%s' % (label, line, text))
    after = contents()
    for path, data in before.items():
        if after.get(path) != data:
            failures.append('%s: %s was written over' % (label, path))

# ---- an installation file that is not a regular file ----

fresh_run_folder()
try:
    os.mknod(at('probe'), 0o600 | 0o020000, os.makedev(1, 3))
    os.remove(at('probe'))
    kinds = ['pipe', 'null device', 'full device']
except PermissionError:
    print('the device rows are skipped: mknod is not permitted here')
    kinds = ['pipe']

WHAT = {'pipe': 'a named pipe', 'null device': 'a device', 'full device': 'a device'}
toka_line = r'(?m)^The file \({path}\) was not opened: it is {what}$'
prefs_line = r'(?m)^The preferences file \({path}\) was not read: it is {what}; TOKA starts with its built-in preferences$'
template_line = r'(?m)^The file \({path}\) could not be read: it is {what}$'
pero_line = r'(?m)^ !!!!! ERROR : File {path} can not be read \(it is {what}\) !!!!!$'
ruma_prefs = (r'(?m)^The preferences file \({path}\) was not read: it is {what}; '
              r'RUMA starts with its built-in preferences\.$')
ruma_palette = r'(?m)^The palette file \({path}\) was not read: it is {what}; RUMA uses its built-in palette\.$'
shot = dict(TOKA_SCREENSHOT=at('shot.png'), TOKA_SCREENSHOT_EXIT='1', RUMA_SCREENSHOT=at('shot.png'),
            RUMA_SCREENSHOT_EXIT='1')
# (installation file, command, exit status as without the file, line)
installation = [
    ('spgra.dat', [toka, 'read', 'in.cif'], 1, toka_line),
    ('spgro.dat', [toka, 'read', fixture('cif', 'gdfeo3_pbnm.cif')], 1, toka_line),
    ('spgro.dat', [toka, 'origin', 'fddd.cif', 'o.cif'], 1, toka_line),
    ('elements.ini', [toka, 'read', 'in.cif'], 1, toka_line),
    ('preferences_TOKA.ini', [toka, 'read', 'in.cif'], 0, prefs_line),
    ('template.ins', [toka, 'export', 'in.cif', 'o.ins', 'ins'], 1, template_line),
    ('spgra.dat', [toka, 'save', 'in.cif', 'o.tko'], 1, toka_line),
    ('asfdc.dat', [pero, 'run.inp'], 1, pero_line),
    ('spgra.dat', [pero, 'run.inp'], 1, pero_line),
]
if mode == 'windows':
    installation = [
        ('preferences_TOKA.ini', [toka_gui, 'in.cif'], 0, prefs_line),
        ('spgra.dat', [toka_gui, 'in.cif'], 1, toka_line),
        ('elements.ini', [toka_gui, 'in.cif'], 1, toka_line),
        ('preferences_RUMA.ini', [ruma_gui, 'grid.cube'], 0, ruma_prefs),
        ('palette.ini', [ruma_gui, 'grid.cube'], 0, ruma_palette),
    ]
    env.update(shot)
for name, cmd, status_expected, expected in installation:
    for kind in kinds:
        path = S + name
        saved = path + '.sound'
        os.rename(path, saved)
        if kind == 'pipe':
            os.mkfifo(path)
        else:
            os.mknod(path, 0o600 | 0o020000, os.makedev(1, 3 if kind == 'null device' else 7))
        status, text = run(cmd)
        os.remove(path)
        os.rename(saved, path)
        label = '%s as %s, %s' % (name, kind, ' '.join(os.path.basename(c) for c in cmd))
        what = WHAT[kind]
        line = expected.format(path=re.escape(path), what=what)
        if status is None:
            failures.append('%s: did not end within %d s\n%s' % (label, LIMIT, text))
        elif status != status_expected:
            failures.append('%s: exit status %d, not %d\n%s' % (label, status, status_expected, text))
        elif not re.search(line, text):
            failures.append('%s: no line matching %r\n%s' % (label, line, text))

if failures:
    print('\n\n'.join(failures))
    sys.exit('%d of the runs failed' % len(failures))
print('no run wrote over a file it reads, and none opened an installation file that is not a regular file')

#!/usr/bin/python3
"""Every program given an input that is not a regular file.

    file_kinds.py TOKA_DRIVER RUMA_DRIVER PERO QUORVIL SOURCE_DIR WORK_DIR

Each input each program takes (TOKA's structure files, RUMA's grid files and
model, PERO's settings and data files, quorvil's parameter file and listing)
is given as a folder, as a named pipe that a writer feeds with a sound file,
and as the device /dev/zero (through a link that carries the extension).
Each run must end within seconds with status 1 and the program's own line
that says what the file is, before any other complaint about it. Then the
drivers are asked to write over their own input (or the data file of a
scene they read): they refuse, with status 1, and the input keeps its bytes.
"""
import os
import re
import shutil
import subprocess
import sys

toka, ruma, pero, quorvil, source, work = (os.path.abspath(a) for a in sys.argv[1:7])
fixtures = os.path.join(source, 'tests', 'fixtures')
data_dir = os.path.join(source, 'data') + '/'
env = dict(os.environ, SELKO=data_dir, PERO=data_dir)
LIMIT = 20  # seconds; a run that blocks on a pipe or reads a device never ends

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def fixture(*parts):
    return os.path.join(fixtures, *parts)


def run(cmd, cwd=work):
    """Exit status (None when the run did not end in time) and output."""
    try:
        r = subprocess.run(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=LIMIT)
    except subprocess.TimeoutExpired as e:
        out = e.output.decode(errors='replace') if e.output else ''
        return None, out
    return r.returncode, r.stdout.decode(errors='replace')


# The sound file a named pipe's writer feeds: each case's pipe gets its own
# writer, which blocks until a reader opens the pipe.
writers = []


def make_input(kind, name, sound):
    """NAME in the work folder as a folder, a named pipe fed with SOUND, or a link to /dev/zero."""
    path = os.path.join(work, name)
    if os.path.lexists(path):
        if os.path.isdir(path) and not os.path.islink(path):
            os.rmdir(path)
        else:
            os.remove(path)
    if kind == 'folder':
        os.mkdir(path)
    elif kind == 'pipe':
        os.mkfifo(path)
        writers.append(subprocess.Popen(['sh', '-c', 'cat "$0" > "$1"', sound, path]))
    else:
        os.symlink('/dev/zero', path)
    return path


def stop_writers():
    for w in writers:
        w.kill()
        w.wait()
    writers.clear()


WHAT = {'folder': 'a folder', 'pipe': 'a named pipe', 'device': 'a device'}
PERO_WHAT = dict(WHAT, folder='a directory')


def write(name, text):
    path = os.path.join(work, name)
    with open(path, 'w') as f:
        f.write(text)
    return path


# PERO's settings (the form of its own tests) around a data file name.
def pero_settings(data):
    return ('File kinds\n5.1 6.2 5.7 90 95 90\n14 1 8 8 8\n0\n1\nCu 4\n' + data +
            '\n1.54\n0\n0.01\n0\n1000\n1\n0.00001\n1 0.1 0\n5\n')


raw = write('sound.raw', '1 0 0 10 1\n0 1 0 8 1\n0 0 1 6 1\n1 1 0 5 0.5\n')
inp = write('sound.inp', pero_settings('sound.raw'))
with open(fixture('quorvil', 'gsas_pnc.par')) as f:
    par_lines = f.read().split('\n')


def quorvil_par(listing):
    # The listing's line is the first that names a .lst file.
    lines = [listing if l.strip() == 'gsas_two_phases.lst' else l for l in par_lines]
    return '\n'.join(lines)


par = write('sound.par', quorvil_par('gsas_two_phases.lst'))
shutil.copy(fixture('quorvil', 'gsas_two_phases.lst'), work)
dlt = os.path.join(work, 'sound.dlt')
subprocess.run([sys.executable, os.path.join(source, 'tools', 'gen_ruma_example.py'), dlt], check=True,
               stdout=subprocess.DEVNULL)
cube = fixture('molecules', 'water.cube')
shutil.copy(cube, os.path.join(work, 'grid.cube'))

# (program, input name, sound file it stands for, command given the name,
#  the line expected before any other word about the file: {path} and {what})
toka_line = r'^The file \({path}\) could not be read: it is {what}\nThe file \({path}\) was not read\n$'
ruma_line = r'^!+\nThe file \({path}\) could not be read:\nIt is {what}\.\n!+\n$'
ruma_model_line = r'(?m)^The file \({path}\) could not be read: it is {what}\n$'
pero_line = r'\n !!!!! ERROR : File {path} can not be read \(it is {what}\) !!!!!\n'
quorvil_line = r'^ Cannot open file: {path} \(it is {what}\)\n$'
structure = {'mol': fixture('molecules', 'paracetamol.mol'), 'cif': fixture('cif', 'nacl.cif'),
             'tko': fixture('scene', 'rich.tko'), 'cube': cube, 'pdb': fixture('molecules', 'paracetamol.pdb'),
             'ins': fixture('holmar', 'two_phase.ins'), 'xyz': fixture('molecules', 'paracetamol.xyz'),
             'cssr': fixture('readers', 'water.cssr')}
cases = [('toka', 'k.' + ext, sound, lambda p: [toka, 'read', p], toka_line) for ext, sound in structure.items()]
# The grid file a GAMESS input is read with (a sound input, its companion
# not a file).
shutil.copy(fixture('molecules', 'paracetamol_c1.inp'), os.path.join(work, 'g.inp'))
cases.append(('toka', 'g.mmp', fixture('molecules', 'paracetamol_c1.mmp'),
              lambda p: [toka, 'read', os.path.join(work, 'g.inp')],
              r'(?m)^The file \({path}\) could not be read: it is {what}\n'))
# Every grid format RUMA tells by its extension, fed with a cube (only the
# file's kind is at stake) and a scene file of its own.
for ext in ('dlt', 'den', 'cube', 'mmp', 'scat', 'vasp', 'ked', 'rho', 'xsf', 'eb', 'grd', 'rmq'):
    cases.append(('ruma', 'k.' + ext, dlt if ext == 'dlt' else cube, lambda p: [ruma, 'read', p], ruma_line))
cases += [
    ('ruma', 'k.tko', fixture('scene', 'rock_salt_model.tko'),
     lambda p: [ruma, 'model', os.path.join(work, 'grid.cube'), p], ruma_model_line),
    ('pero', 'k.inp', inp, lambda p: [pero, os.path.basename(p)], pero_line),
    ('pero', 'k.raw', raw, lambda p: [pero, os.path.basename(write('data.inp', pero_settings('k.raw')))],
     pero_line),
    ('quorvil', 'k.par', par, lambda p: [quorvil, os.path.basename(p)], quorvil_line),
    ('quorvil', 'k.lst', os.path.join(work, 'gsas_two_phases.lst'),
     lambda p: [quorvil, os.path.basename(write('listing.par', quorvil_par('k.lst')))], quorvil_line),
]

for program, name, sound, command, expected in cases:
    for kind in ('folder', 'pipe', 'device'):
        path = make_input(kind, name, sound)
        cmd = command(path)
        shown = os.path.basename(path) if program in ('pero', 'quorvil') else path
        what = (PERO_WHAT if program == 'pero' else WHAT)[kind]
        status, out = run(cmd)
        stop_writers()
        label = '%s %s as %s' % (program, name, what)
        line = expected.format(path=re.escape(shown), what=what)
        if status is None:
            failures.append('%s: did not end within %d s\n%s' % (label, LIMIT, out))
        elif status != 1:
            failures.append('%s: exit status %d, not 1\n%s' % (label, status, out))
        elif not re.search(line, out):
            failures.append('%s: no line matching %r\n%s' % (label, line, out))
        if os.path.isdir(path) and not os.path.islink(path):
            os.rmdir(path)
        else:
            os.remove(path)

# The drivers do not write over their own input, however the name is spelt.
scene = os.path.join(work, 'own.tko')
cif = os.path.join(work, 'own.cif')
own_cube = os.path.join(work, 'own.cube')
rmq = os.path.join(work, 'own.rmq')
over = [
    ([toka, 'export', cif, './own.cif', 'cif'], cif, './own.cif', 'input'),
    ([toka, 'save', scene, scene], scene, scene, 'input'),
    ([toka, 'setting', cif, '1', 'own.cif'], cif, 'own.cif', 'input'),
    ([ruma, 'save', own_cube, './own.cube'], own_cube, './own.cube', 'input'),
    # A scene that names the cube as its data: the cube is read too.
    ([ruma, 'save', rmq, own_cube], own_cube, own_cube, 'data file of the scene'),
]
for cmd, victim, out_name, role in over:
    # Each run starts from the sound files (a run that wrote over one must
    # not change what the next reads).
    shutil.copy(fixture('scene', 'rich.tko'), scene)
    shutil.copy(fixture('cif', 'nacl.cif'), cif)
    shutil.copy(cube, own_cube)
    subprocess.run([ruma, 'save', own_cube, rmq], cwd=work, env=env, check=True, stdout=subprocess.DEVNULL)
    with open(victim, 'rb') as f:
        before = f.read()
    status, out = run(cmd)
    label = ' '.join(os.path.basename(c) for c in cmd)
    line = r'The output \(%s\) is the %s \(.*\): it is not written over\n' % (re.escape(out_name), role)
    with open(victim, 'rb') as f:
        after = f.read()
    if status != 1:
        failures.append('%s: exit status %s, not 1\n%s' % (label, status, out))
    elif not re.search(line, out):
        failures.append('%s: no line matching %r\n%s' % (label, line, out))
    if after != before:
        failures.append('%s: the input %s was written over' % (label, victim))

if failures:
    print('\n\n'.join(failures))
    sys.exit('%d of the runs failed' % len(failures))
print('every program refused every input that is not a regular file, and no driver wrote over its input')

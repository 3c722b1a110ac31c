#!/usr/bin/python3
"""Every writer given an output name that is not a plain new file.

    output_kinds.py TOKA_DRIVER RUMA_DRIVER TOKA_PICTURE RUMA_PICTURE PERO QUORVIL SOURCE_DIR WORK_DIR [pictures|files]

One table: each writer (TOKA's scene and exports, RUMA's saves, both
viewers' picture export of every type, PERO's listing and result files,
quorvil's reflection file) against each row (the name a link, a chain of
links, a dangling link, a link into a missing folder, a null-like and a
full-like device, a named pipe with a reader and one without, a folder and
an empty folder, a write that fails part-way under a file-size limit (the
signal it sends at its default action), a raster picture's write that
fails in the last rows of the window's raw image, a link to a file the run
reads: an installation file or an input; an installation file of another
program that the run does not open, named as it is and through a link; and,
run as an ordinary user, a file of that user at mode 0444 and a file of
root's at mode 0666 in a folder with the sticky bit, and such a file there
and in a folder the user may not write on a full disk, on a file system
that cannot reserve room (a ramfs) and under a file-size limit; for the
writers that are given the output's name, in the command or in quorvil's
parameter file, a name whose first 511 bytes name another file, a name
longer than the system takes and one whose last part is longer than its
folder takes). Each case runs in a
folder of its own and checks the exit status, the program's line, and what
stands at the name afterwards: the kind of file, the link kept, the target's
content (the bytes a run onto a new name writes), no temporary file left,
and the bytes of every input and installation file unchanged (a changed
installation file is told with the case and put back).

A row is a name, the writers it applies to and three functions: make(case)
puts something at the name, expect(case) gives the status and the line
(a regular expression) the run must show, and after(case) returns the faults
of what stands there afterwards. New rows are appended to ROWS.

Device rows need mknod; where it is not permitted they are skipped with a
line that says so. The rows of an ordinary user need root (to run as nobody
and to give a file to root); elsewhere they are skipped with a line, and in
CI that fails the table. With "pictures" only the picture drivers run (they need
the display), with "files" only the others.
"""
import atexit
import errno
import hashlib
import os
import re
import resource
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time

(toka, ruma, toka_picture, ruma_picture, pero, quorvil, source, work) = (os.path.abspath(a) for a in sys.argv[1:9])
fixtures = os.path.join(source, 'tests', 'fixtures')
LIMIT = 120  # seconds; a run that blocks on a pipe never ends
PREVIOUS = b'previous content\n'

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
data_dir = os.path.join(work, 'data') + '/'
shutil.copytree(os.path.join(source, 'data'), data_dir)
home = os.path.join(work, 'home')
os.makedirs(home)
env = dict(os.environ, SELKO=data_dir, PERO=data_dir, HOME=home, XDG_DATA_HOME=home)

# The rows of an ordinary user: the runs are nobody's. Every folder on the
# way to what they read must be open to nobody, and the work folder may lie
# in one that is not (a clone in a private folder): their cases run in a
# folder of the system's temporary folder that holds copies of the programs
# and of the installation, nobody's home, and copies of the X server's key
# and of the sanitizer's suppressions, which nobody may not read where they
# are.
AS_NOBODY = ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups']
NOBODY = 65534
is_root = os.geteuid() == 0
open_root = tempfile.mkdtemp(prefix='output_kinds_')
atexit.register(shutil.rmtree, open_root, True)
os.chmod(open_root, 0o755)
open_data = os.path.join(open_root, 'data') + '/'
shutil.copytree(os.path.join(source, 'data'), open_data)
os.makedirs(os.path.join(open_root, 'bin'))
nobody_home = os.path.join(open_root, 'home')
os.makedirs(nobody_home)
env_nobody = dict(env, SELKO=open_data, PERO=open_data, HOME=nobody_home, XDG_DATA_HOME=nobody_home)
# The system's folder of temporary files of nobody's runs, where a copy
# kept of a file that could not be written in place is looked for.
nobody_tmp = os.path.join(open_root, 'tmp')
os.makedirs(nobody_tmp)
env_nobody['TMPDIR'] = nobody_tmp
for top, folders, files in os.walk(open_root):
    for name in folders:
        os.chmod(os.path.join(top, name), 0o755)
    for name in files:
        os.chmod(os.path.join(top, name), 0o644)
os.chmod(nobody_tmp, 0o1777)
if is_root:
    os.chown(nobody_home, NOBODY, NOBODY)
    if os.path.isfile(os.environ.get('XAUTHORITY', '')):
        env_nobody['XAUTHORITY'] = os.path.join(nobody_home, 'Xauthority')
        shutil.copy(os.environ['XAUTHORITY'], env_nobody['XAUTHORITY'])
        os.chown(env_nobody['XAUTHORITY'], NOBODY, NOBODY)
    suppressions = re.search(r'suppressions=([^:]+)', env_nobody.get('LSAN_OPTIONS', ''))
    if suppressions:
        shutil.copy(suppressions.group(1), os.path.join(open_root, 'lsan.supp'))
        os.chmod(os.path.join(open_root, 'lsan.supp'), 0o644)
        env_nobody['LSAN_OPTIONS'] = env_nobody['LSAN_OPTIONS'].replace(
            suppressions.group(0), 'suppressions=' + os.path.join(open_root, 'lsan.supp'))


def open_program(argument):
    """The copy of a program that nobody may run, made when first asked for;
    any other argument as it is."""
    if argument not in (toka, ruma, toka_picture, ruma_picture, pero, quorvil):
        return argument
    copy = os.path.join(open_root, 'bin', os.path.basename(argument))
    if not os.path.exists(copy):
        shutil.copy(argument, copy)
        os.chmod(copy, 0o755)
    return copy


def digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


installation = {name: digest(os.path.join(data_dir, name)) for name in sorted(os.listdir(data_dir))}
# The role each installation file is refused in, whichever program runs.
ROLES = {'spgra.dat': 'space-group table', 'spgro.dat': 'orthorhombic setting table',
         'elements.ini': 'element table', 'asfdc.dat': 'scattering-factor table', 'template.ins': 'HOLMAR template',
         'palette.ini': 'palette file', 'preferences_TOKA.ini': 'preferences file',
         'preferences_RUMA.ini': 'preferences file'}
# The installation files of the other programs, which a writer's run does
# not open: the writers of a program take them in turn.
NOT_OPENED = {'toka': ['asfdc.dat', 'palette.ini', 'preferences_RUMA.ini'],
              'ruma': ['spgra.dat', 'spgro.dat', 'elements.ini', 'template.ins', 'preferences_TOKA.ini', 'asfdc.dat'],
              'pero': ['palette.ini', 'spgro.dat', 'elements.ini', 'template.ins', 'preferences_TOKA.ini',
                       'preferences_RUMA.ini'],
              'quorvil': ['spgra.dat']}
taken = {program: 0 for program in NOT_OPENED}


def not_opened(program):
    """The next installation file of another program for a writer of `program`."""
    names = NOT_OPENED[program]
    taken[program] += 1
    return names[(taken[program] - 1) % len(names)]

# ---- the inputs, made once and copied into every case's folder ----------

inputs = os.path.join(work, 'inputs')
os.makedirs(inputs)
shutil.copy(os.path.join(fixtures, 'cif', 'quartz.cif'), os.path.join(inputs, 'in.cif'))
subprocess.run([sys.executable, os.path.join(source, 'tools', 'gen_ruma_example.py'),
                os.path.join(inputs, 'in.dlt')], check=True, stdout=subprocess.DEVNULL)
with open(os.path.join(inputs, 'sound.raw'), 'w') as f:
    f.write('1 0 0 10 1\n0 1 0 8 1\n0 0 1 6 1\n1 1 0 5 0.5\n')
with open(os.path.join(inputs, 'sound.inp'), 'w') as f:
    f.write('Outputs\n5.1 6.2 5.7 90 95 90\n14 1 8 8 8\n0\n1\nCu 4\nsound.raw\n'
            '1.54\n0\n0.01\n0\n1000\n1\n0.00001\n1 0.1 0\n5\n')
# X-ray *.hkl data of a cubic crystal whose (300) and (221) overlap: the run
# writes the Wilson plot, the *.hki values and the overlap report too.
with open(os.path.join(inputs, 'grp.hkl'), 'w') as f:
    f.write('1 0 0 10 100\n1 1 0 9 80\n1 1 1 8 70\n2 0 0 7 60\n2 1 0 6 50\n2 1 1 5 40\n'
            '2 2 0 4 30\n3 0 0 3 20\n2 2 1 3 25\n3 1 0 2 15\n')
with open(os.path.join(inputs, 'grp.inp'), 'w') as f:
    f.write('Groups\n4.1 4.1 4.1 90 90 90\n221 1 8 8 8\n0\n1\nCu 1\ngrp.hkl\n'
            '1.54\n0\n0.01\n0\n1000\n0\n0.00001\n1 0.1 0\n5\n')
shutil.copy(os.path.join(fixtures, 'quorvil', 'gsas_two_phases.lst'), inputs)
with open(os.path.join(fixtures, 'quorvil', 'gsas_pnc.par')) as f:
    par = f.read().replace('gsas_pnc.hkl ', 'q.hkl ')
with open(os.path.join(inputs, 'q.par'), 'w') as f:
    f.write(par)

# ---- the writers ----------------------------------------------------------


class Writer:
    """A program's write of one file.

    label: how the table names it; name: the output name the run is given
    (relative to the case's folder); argv: the command; inputs: the files of
    `inputs` the case's folder gets; also: the other files the run writes
    beside it; fails: the writer's own line for a file it could not write
    ({name} and {why}); first_fails: the line when every write fails (the
    first file written tells it; by default `fails`); rows: the only rows
    it takes (None: every row but those in `skip`); same: how a written file
    is compared with the reference; reads: a file the run reads (an
    installation file or an input) and the line (a regular expression, with
    {name}) that refuses it as the output, or None where the run reads none;
    other: an installation file of another program, which the run does not
    open; named(folder, name): the command that writes the output `name`
    from the case's folder, or None where the run names its output itself
    (PERO's results take the name of the intensity file); before: the files
    written before the run knows that it writes this one and looks at its
    name (PERO's overlap report waits for the grouping), which a refused
    name leaves; raster: for a raster picture of a window, the label of
    the same program's BMP writer, whose picture gives the size of the
    window's raw image (3 bytes a pixel) that the run writes first.
    """

    def __init__(self, label, name, argv, inputs, fails, also=(), rows=None, skip=(), same=None,
                 first_fails=None, reads=None, other=None, named=None, before=(), raster=None):
        self.label, self.name, self.argv, self.inputs = label, name, argv, inputs
        self.raster = raster
        self.before = set(before)
        self.reads, self.other = reads, other
        self.fails, self.also, self.rows, self.skip = fails, list(also), rows, set(skip)
        self.first_fails = first_fails or fails
        self.same = same or (lambda a, b, folder: a == b)
        self.named = (lambda folder, out: [out if a == name else a for a in argv]) if named is None else named


def masked_folder(a, b, folder):
    return a.replace(folder.encode(), b'@') == b.replace(folder.encode(), b'@')


def listing_same(a, b, folder):
    # The listing's CPU times differ from run to run.
    strip = lambda t: re.sub(rb'=\s+[0-9.]+ s\n', b'= s\n', t)
    return strip(a) == strip(b)


SAVED = r'The file \({name}\) was not written: {why}'
PICTURE_TYPES = ['bmp', 'eps', 'jpg', 'jp2', 'ppm', 'raw', 'rgb', 'tga', 'tif', 'eps']
# The rows every picture type takes; type 0 (BMP) takes them all. The
# window dump of a raster picture goes through a temporary raw image of its
# own, which a file-size limit stops before the picture writer is reached:
# the picture is refused all the same, named with the reason (the writers'
# own failed writes are tested in picture_writers_test).
TYPE_ROWS = {'link', 'chain', 'missing folder'}
LIMIT_ROWS = {'write fails', 'sticky folder under a file-size limit', 'closed folder under a file-size limit'}


def installation_file(name, role):
    """An installation file a run reads, and the line that refuses it as the output."""
    return (os.path.join(data_dir, name),
            r'The output \({name}\) is the %s \(%s\): it is not written over' % (role, re.escape(data_dir + name)))


SPACE_GROUPS = installation_file('spgra.dat', 'space-group table')
EXPORT_READS = {'cif': installation_file('elements.ini', 'element table'),
                'ins': installation_file('template.ins', 'HOLMAR template')}
WRITERS = [Writer('toka save', 'o.tko', [toka, 'save', 'in.cif', 'o.tko'], ['in.cif'], SAVED, reads=SPACE_GROUPS,
                  other=not_opened('toka'))]
WRITERS += [Writer('toka export ' + t, 'o.' + t, [toka, 'export', 'in.cif', 'o.' + t, t], ['in.cif'], SAVED,
                   reads=EXPORT_READS.get(t, SPACE_GROUPS), other=not_opened('toka'))
            for t in ('cif', 'pdb', 'ins', 'xyz')]
# The structure editor's setting change, then its CIF export (the origin
# choice goes the same way).
WRITERS.append(Writer('toka setting', 'o.cif', [toka, 'setting', 'in.cif', '1', 'o.cif'], ['in.cif'], SAVED,
                      reads=EXPORT_READS['cif'], other=not_opened('toka')))
WRITERS += [Writer('ruma save ' + e, 'o.' + e, [ruma, 'save', 'in.dlt', 'o.' + e], ['in.dlt'], SAVED,
                   same=masked_folder, other=not_opened('ruma')) for e in ('grd', 'rmq', 'ked')]
for t, ext in enumerate(PICTURE_TYPES):
    name = 'o.' + ext
    rows = None if t == 0 else TYPE_ROWS | LIMIT_ROWS
    WRITERS.append(Writer('toka-picture type %d' % t, name, [toka_picture, 'in.cif', name, str(t)], ['in.cif'],
                          SAVED, rows=rows, reads=SPACE_GROUPS, other=not_opened('toka'),
                          raster=None if t == 9 else 'toka-picture type 0'))
    WRITERS.append(Writer('ruma-picture type %d' % t, name, [ruma_picture, 'in.dlt', '0.5', name, str(t)],
                          ['in.dlt'], SAVED, rows=rows,
                          reads=installation_file('preferences_RUMA.ini', 'preferences file'),
                          other=not_opened('ruma'), raster=None if t == 9 else 'ruma-picture type 0'))
PERO_FAILS = {
    'out': r'!!!!! ERROR : The listing {name} (can not be created|could not be written): {why} !!!!!',
    'wil': r'!!!!! ERROR : The Wilson-plot file {name} (can not be created|could not be written): {why} !!!!!',
    'dlt': r'!!!!! ERROR : The 3D data file {name} could not be written: {why} !!!!!',
}
for base, results, inp, data in (('sound', ['out', 'dlt', 'rai'], 'sound.inp', 'sound.raw'),
                                 ('grp', ['out', 'wil', 'dlt', 'hki', 'ovr'], 'grp.inp', 'grp.hkl')):
    for ext in results:
        name = base + '.' + ext
        fails = PERO_FAILS.get(ext, r'!!!!! ERROR : The file {name} could not be written: {why} !!!!!')
        # With a file-size limit the first file written fails, whichever the
        # row names; every result must keep what stood there.
        WRITERS.append(Writer('pero %s' % name, name, [pero, inp], [inp, data], fails,
                              also=[base + '.' + e for e in results if e != ext],
                              same=listing_same if ext == 'out' else None,
                              first_fails=r'!!!!! ERROR : The .* could not be written: {why} !!!!!',
                              reads=(os.path.join(data_dir, 'asfdc.dat'),
                                     r'!!!!! ERROR : The result file {name} would replace the input file '
                                     + re.escape(data_dir + 'asfdc.dat') + ' !!!!!'),
                              other=not_opened('pero'), named=False,
                              before=[base + '.out', base + '.wil'] if ext == 'ovr' else ()))


def quorvil_named(folder, out):
    # The reflection file is named in the parameter file.
    with open(os.path.join(folder, 'q.par')) as f:
        text = f.read()
    with open(os.path.join(folder, 'q.par'), 'w') as f:
        f.write(text.replace('q.hkl ', out + ' '))
    return [quorvil, 'q.par']


WRITERS.append(Writer('quorvil', 'q.hkl', [quorvil, 'q.par'], ['q.par', 'gsas_two_phases.lst'],
                      r'^ Cannot write file: {name} \({why}\)$',
                      reads=('gsas_two_phases.lst',
                             r'The output file {name} would replace the input file gsas_two_phases\.lst'),
                      other=not_opened('quorvil'), named=quorvil_named))
if len(sys.argv) > 9:
    pictures = sys.argv[9] == 'pictures'
    WRITERS = [w for w in WRITERS if ('picture' in w.label) == pictures]

# ---- one case: a writer and a row in a folder of their own ----------------


class Case:
    def __init__(self, writer, row):
        self.writer, self.row = writer, row
        self.nobody = row.needs in ('nobody', 'full disk', 'ramfs')  # run as an ordinary user
        self.folder = os.path.join(open_root if self.nobody else work, 'cases',
                                   re.sub(r'\W+', '_', writer.label + ' ' + row.name))
        os.makedirs(self.folder)
        for name in writer.inputs:
            shutil.copy(os.path.join(inputs, name), self.folder)
        if self.nobody:
            for path in [os.path.dirname(self.folder), self.folder]:
                os.chmod(path, 0o755)
            for name in writer.inputs:
                os.chmod(os.path.join(self.folder, name), 0o644)
        self.name = writer.name
        self.path = os.path.join(self.folder, self.name)
        self.made = set()  # names beside the output that the row made
        self.prefix = None  # the file the first 511 bytes of a long name name
        self.reader = None
        self.limit = None  # a file-size limit for the run
        self.argv = [open_program(a) for a in writer.argv] if self.nobody else writer.argv

    def at(self, name):
        return os.path.join(self.folder, name)

    def reference(self):
        return REFERENCE[self.writer.label]


def run(argv, folder, limit=None, nobody=False):
    """Exit status (None when the run did not end in time) and output."""
    # The run meets the limit with the signal the system sends at its
    # default action (subprocess restores it), as a shell starts a program:
    # the program itself keeps the signal from ending it.
    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    try:
        r = subprocess.run(AS_NOBODY + argv if nobody else argv, cwd=folder, env=env_nobody if nobody else env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=LIMIT, preexec_fn=limited if limit else None)
    except subprocess.TimeoutExpired as e:
        return None, e.output.decode(errors='replace') if e.output else ''
    return r.returncode, r.stdout.decode(errors='replace')


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def kind(path):
    """What stands at the name, links not followed."""
    try:
        st = os.lstat(path)
    except FileNotFoundError:
        return 'nothing'
    for test, what in ((stat.S_ISLNK, 'link'), (stat.S_ISREG, 'file'), (stat.S_ISDIR, 'folder'),
                       (stat.S_ISFIFO, 'named pipe'), (stat.S_ISCHR, 'device')):
        if test(st.st_mode):
            return what
    return 'other'


def written_as_reference(case, path):
    if kind(path) != 'file':
        return ['%s is a %s, not the written file' % (os.path.relpath(path, case.folder), kind(path))]
    if not case.writer.same(read(path), case.reference(), case.folder):
        return ['%s does not hold what a write onto a new name holds' % os.path.relpath(path, case.folder)]
    return []


def link_kept(case, name, target):
    path = case.at(name)
    if kind(path) != 'link':
        return ['%s is a %s, no longer the link' % (name, kind(path))]
    if os.readlink(path) != target:
        return ['%s now leads to %s, not %s' % (name, os.readlink(path), target)]
    return []


# ---- the rows -------------------------------------------------------------


class Row:
    """needs: 'mknod' for a row that makes a device, 'reads' for one that
    takes the file the run reads, 'named' for one that names the output in
    the command, 'nobody' for one run as an ordinary user (which needs root),
    'full disk' for one run as an ordinary user on a disk of the case's own
    (which needs root to mount it), 'ramfs' the same on a file system that
    cannot reserve room, 'raster' for one that takes a raster picture of a
    window;
    stops_late: the run may stop after other files were written (a failed
    write, not a refusal)."""

    def __init__(self, name, make, expect, after, needs=None, stops_late=False):
        self.name, self.make, self.expect, self.after, self.needs = name, make, expect, after, needs
        self.stops_late = stops_late


WRITTEN = (0, None)


def refused(what):
    return lambda case: (1, r'The output \(%s\) is not written: it is %s' % (re.escape(case.name), what))


def failed(why, first=False):
    def expect(case):
        line = case.writer.first_fails if first else case.writer.fails
        return 1, line.format(name=re.escape(case.name), why=re.escape(why))
    return expect


def make_link(case):
    with open(case.at('real.' + case.name), 'wb') as f:
        f.write(PREVIOUS)
    os.symlink('real.' + case.name, case.path)
    case.made.add('real.' + case.name)


def after_link(case):
    return link_kept(case, case.name, 'real.' + case.name) + written_as_reference(case, case.at('real.' + case.name))


def make_chain(case):
    # Through a second link in a subfolder whose own target is relative to it.
    os.mkdir(case.at('sub'))
    with open(case.at('real.' + case.name), 'wb') as f:
        f.write(PREVIOUS)
    os.symlink('../real.' + case.name, case.at('sub/hop'))
    os.symlink('sub/hop', case.path)
    case.made |= {'sub', 'real.' + case.name}


def after_chain(case):
    faults = link_kept(case, case.name, 'sub/hop') + link_kept(case, 'sub/hop', '../real.' + case.name)
    if os.listdir(case.at('sub')) != ['hop']:
        faults.append('sub holds %s' % sorted(os.listdir(case.at('sub'))))
    return faults + written_as_reference(case, case.at('real.' + case.name))


def make_dangling(case):
    os.symlink('new.' + case.name, case.path)
    case.made.add('new.' + case.name)


def after_dangling(case):
    return link_kept(case, case.name, 'new.' + case.name) + written_as_reference(case, case.at('new.' + case.name))


def make_missing_folder(case):
    os.symlink('missing/new.' + case.name, case.path)


def after_missing_folder(case):
    faults = link_kept(case, case.name, 'missing/new.' + case.name)
    if os.path.lexists(case.at('missing')):
        faults.append('the missing folder was made')
    return faults


def device(minor):
    def make(case):
        os.mknod(case.path, stat.S_IFCHR | 0o644, os.makedev(1, minor))
    return make


def device_kept(minor):
    def after(case):
        st = os.lstat(case.path)
        if not stat.S_ISCHR(st.st_mode) or st.st_rdev != os.makedev(1, minor):
            return ['the device is now a %s' % kind(case.path)]
        return []
    return after


def make_pipe(case):
    os.mkfifo(case.path)


def make_pipe_with_reader(case):
    os.mkfifo(case.path)
    # Blocks in its open until a writer comes; what it reads is kept.
    case.reader = subprocess.Popen(['cat', case.path], stdout=subprocess.PIPE)
    time.sleep(0.2)  # the reader is in its open before the run


def pipe_kept(case):
    faults = [] if kind(case.path) == 'named pipe' else ['the named pipe is now a %s' % kind(case.path)]
    if case.reader is not None:
        # Let the reader go (a writer comes and goes once the reader is in
        # its open): it has read whatever the program wrote.
        for _ in range(500):
            try:
                os.close(os.open(case.path, os.O_WRONLY | os.O_NONBLOCK))
                break
            except OSError as e:
                if e.errno != errno.ENXIO:
                    break
                time.sleep(0.01)
        try:
            got, _ = case.reader.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            case.reader.kill()
            got, _ = case.reader.communicate()
        if got:
            faults.append('the reader of the pipe got %d bytes' % len(got))
    return faults


def make_folder(case):
    os.mkdir(case.path)
    with open(os.path.join(case.path, 'kept'), 'wb') as f:
        f.write(PREVIOUS)


def folder_kept(entries):
    def after(case):
        if kind(case.path) != 'folder':
            return ['the folder is now a %s' % kind(case.path)]
        if sorted(os.listdir(case.path)) != entries:
            return ['the folder holds %s, not %s' % (sorted(os.listdir(case.path)), entries)]
        if entries and read(os.path.join(case.path, 'kept')) != PREVIOUS:
            return ['the file in the folder was changed']
        return []
    return after


def make_failing_write(case):
    # A file-size limit stops the writes part-way, as a full disk would;
    # every file the run writes stands there before.
    for name in [case.name] + case.writer.also:
        with open(case.at(name), 'wb') as f:
            f.write(PREVIOUS)
    case.limit = 64


def after_failing_write(case):
    return ['%s was changed' % name for name in [case.name] + case.writer.also
            if kind(case.at(name)) != 'file' or read(case.at(name)) != PREVIOUS]


def make_limit_in_last_rows(case):
    """A file-size limit one byte under the window's raw image, which the
    run writes whole but for its last rows, which stand in the stream's
    buffer until it is flushed; the picture's name holds an old file."""
    make_failing_write(case)
    bmp = REFERENCE[case.writer.raster]
    width, height = struct.unpack('<ii', bmp[18:26])
    case.limit = 3 * width * abs(height) - 1


def make_limited_in_place(sticky):
    """Root's files that anyone may write, every file the run writes, in a
    folder with the sticky bit (the temporary file is made beside them) or
    one that the user may not write (it is made in the system's folder), and
    a file-size limit between their old and their new length."""
    def make(case):
        for name in [case.name] + case.writer.also:
            with open(case.at(name), 'wb') as f:
                f.write(PREVIOUS)
            os.chmod(case.at(name), 0o666)
        if sticky:
            os.chmod(case.folder, 0o1777)
        case.limit = 64
    return make


def after_limited_in_place(case):
    faults = after_failing_write(case)
    for name in [case.name] + case.writer.also:
        st = os.lstat(case.at(name))
        if st.st_uid != 0 or stat.S_IMODE(st.st_mode) != 0o666:
            faults.append('%s is now of uid %d at mode %o' % (name, st.st_uid, stat.S_IMODE(st.st_mode)))
    return faults + copies_left_in_tmp(case)


def make_long_last_part(case):
    # One character longer than the folder takes in a name.
    longest = os.pathconf(case.folder, 'PC_NAME_MAX')
    case.name = 'y' * (longest + 1 - len(case.writer.name)) + case.writer.name
    case.path = case.at(case.name)
    case.argv = case.writer.named(case.folder, case.name)


def long_last_part_refused(case):
    # The line ends with the reason: no copy of the content is kept.
    status, line = failed('File name too long')(case)
    return status, line + '$'


def make_read_file_link(case):
    os.symlink(case.writer.reads[0], case.path)


def read_file_refused(case):
    return 1, case.writer.reads[1].format(name=re.escape(case.name))


def after_read_file_link(case):
    # The file's bytes are checked with the inputs' and the installation's.
    return link_kept(case, case.name, case.writer.reads[0])


def make_long_name(case):
    # Folders and a file whose path is 511 bytes long, holding the previous
    # content; the output's name is that path with the writer's name after
    # it, so that a copy of the name cut to 511 bytes names that file.
    seg = 'd' * 200
    os.makedirs(case.at(seg + '/' + seg))
    prefix = seg + '/' + seg + '/'
    case.prefix = prefix + 'f' * (511 - len(prefix))
    with open(case.at(case.prefix), 'wb') as f:
        f.write(PREVIOUS)
    case.name = case.prefix + case.writer.name
    case.path = case.at(case.name)
    case.argv = case.writer.named(case.folder, case.name)
    case.made.add(seg)


def after_long_name(case):
    faults = written_as_reference(case, case.path)
    if read(case.at(case.prefix)) != PREVIOUS:
        faults.append('the file named by the first 511 bytes of the name was changed')
    folder = os.path.dirname(case.path)
    want = sorted([os.path.basename(case.prefix), os.path.basename(case.name)])
    if sorted(os.listdir(folder)) != want:
        faults.append('the folder of the name holds %s, not %s' % (sorted(os.listdir(folder)), want))
    return faults


def make_over_path_max(case):
    # Past PATH_MAX (4096 bytes), in folders that do not exist.
    case.name = 'x/' * 2100 + case.writer.name
    case.path = case.at(case.name)
    case.argv = case.writer.named(case.folder, case.name)


def after_over_path_max(case):
    return ['a folder x was made'] if os.path.lexists(case.at('x')) else []


def other_installation_file(case):
    return os.path.join(data_dir, case.writer.other)


def other_file_refused(case):
    return 1, r'The output \(%s\) is the %s \(%s\): it is not written over' % (
        re.escape(case.name), ROLES[case.writer.other], re.escape(other_installation_file(case)))


def name_other_file(case):
    # The output named as the installation file itself.
    case.name = other_installation_file(case)
    case.argv = case.writer.named(case.folder, case.name)


def link_other_file(case):
    os.symlink(other_installation_file(case), case.path)


def make_protected(case):
    # The user's own file at mode 0444 in the user's own folder.
    with open(case.path, 'wb') as f:
        f.write(PREVIOUS)
    os.chmod(case.path, 0o444)
    os.chown(case.path, NOBODY, NOBODY)
    os.chown(case.folder, NOBODY, NOBODY)


def protected_refused(case):
    return 1, r'The output \(%s\) is not written: Permission denied' % re.escape(case.name)


def protected_kept(case):
    if kind(case.path) != 'file' or read(case.path) != PREVIOUS:
        return ['the write-protected file was changed']
    if stat.S_IMODE(os.stat(case.path).st_mode) != 0o444:
        return ['the write-protected file is now at mode %o' % stat.S_IMODE(os.stat(case.path).st_mode)]
    return []


def make_sticky(case):
    # A shared folder: root's file that anyone may write, in a folder where
    # anyone may make files but only their owner may rename or remove them.
    with open(case.path, 'wb') as f:
        f.write(PREVIOUS)
    os.chmod(case.path, 0o666)
    os.chmod(case.folder, 0o1777)


def written_in_place(case):
    faults = written_as_reference(case, case.path)
    st = os.lstat(case.path)
    if st.st_uid != 0 or stat.S_IMODE(st.st_mode) != 0o666:
        faults.append('the file is now of uid %d at mode %o, not root\'s at 666' % (st.st_uid, stat.S_IMODE(st.st_mode)))
    return faults


PAGE = 4096
mounted = []


def unmount_all():
    for at in reversed(mounted):
        subprocess.run(['umount', '-l', at], check=False)


def make_full_disk(sticky):
    """The case's folder on a small disk of its own (a tmpfs), holding root's
    file that anyone may write, in a folder with the sticky bit (the rename
    onto it is not permitted) or one that the user may not write (the
    temporary file is made in the system's folder). The disk is filled so
    that the write in place cannot be whole: beside the file there is room
    for the temporary file and half the rest."""
    def make(case):
        if not mounted:
            atexit.register(unmount_all)
        subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=8m,mode=%s' % ('1777' if sticky else '0755'),
                        'tmpfs', case.folder], check=True)
        mounted.append(case.folder)
        for name in case.writer.inputs:
            shutil.copy(os.path.join(inputs, name), case.folder)
            os.chmod(case.at(name), 0o644)
        with open(case.path, 'wb') as f:
            f.write(PREVIOUS)
        os.chmod(case.path, 0o666)
        pages = -(-len(case.reference()) // PAGE)
        room = (pages + (pages - 1) // 2 if sticky else (pages - 1) // 2) * PAGE
        fd = os.open(case.at('filler'), os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(fd, b'f' * PAGE) == PAGE:
                pass
        except OSError as e:
            if e.errno != errno.ENOSPC:
                raise
        os.ftruncate(fd, os.fstat(fd).st_size - room)
        os.close(fd)
        case.made.add('filler')
    return make


def full_disk_failed(case):
    line = case.writer.fails.format(name=re.escape(case.name),
                                    why=r'No space left on device; the content is kept in \S+')
    return 1, line


def full_disk_kept(sticky):
    def after(case):
        faults = []
        st = os.lstat(case.path)
        if not stat.S_ISREG(st.st_mode) or read(case.path) != PREVIOUS:
            faults.append('the file holds %d bytes, not what stood there' % st.st_size)
        elif st.st_uid != 0 or stat.S_IMODE(st.st_mode) != 0o666:
            faults.append('the file is now of uid %d at mode %o' % (st.st_uid, stat.S_IMODE(st.st_mode)))
        folder = case.folder if sticky else nobody_tmp
        copies = [n for n in os.listdir(folder) if n.startswith(case.name + '.')]
        if len(copies) != 1:
            return faults + ['%s holds the copies %s, not one' % (folder, copies)]
        copy = os.path.join(folder, copies[0])
        if not case.writer.same(read(copy), case.reference(), case.folder):
            faults.append('the kept copy does not hold the whole content')
        mode = stat.S_IMODE(os.stat(copy).st_mode)
        if mode != (0o666 if sticky else 0o600):
            faults.append('the kept copy %s is at mode %o' % (copy, mode))
        if sticky:
            case.made.add(copies[0])
        else:
            os.remove(copy)
        return faults
    return after


def make_ramfs(sticky):
    """The case's folder on a file system that cannot reserve room (a ramfs,
    as NFS version 3 and many FUSE file systems), holding root's file of
    several blocks that anyone may write, in a folder with the sticky bit or
    one that the user may not write (the content comes from the system's
    folder)."""
    def make(case):
        if not mounted:
            atexit.register(unmount_all)
        subprocess.run(['mount', '-t', 'ramfs', '-o', 'mode=%s' % ('1777' if sticky else '0755'),
                        'ramfs', case.folder], check=True)
        mounted.append(case.folder)
        for name in case.writer.inputs:
            shutil.copy(os.path.join(inputs, name), case.folder)
            os.chmod(case.at(name), 0o644)
        with open(case.path, 'wb') as f:
            f.write(PREVIOUS * (6 * PAGE // len(PREVIOUS)))
        os.chmod(case.path, 0o666)
    return make


def copies_left_in_tmp(case):
    """The faults of copies of the run's files left in nobody's system
    folder of temporary files, which are removed."""
    names = [case.name] + case.writer.also
    copies = [n for n in os.listdir(nobody_tmp) if any(n.startswith(name + '.') for name in names)]
    for n in copies:
        os.remove(os.path.join(nobody_tmp, n))
    return ['%s holds the copies %s' % (nobody_tmp, copies)] if copies else []


def ramfs_written(case):
    return written_in_place(case) + copies_left_in_tmp(case)


def mknod_permitted():
    probe = os.path.join(work, 'probe')
    try:
        os.mknod(probe, stat.S_IFCHR | 0o600, os.makedev(1, 3))
    except PermissionError:
        return False
    os.remove(probe)
    return True


ROWS = [
    Row('link', make_link, lambda case: WRITTEN, after_link),
    Row('chain', make_chain, lambda case: WRITTEN, after_chain),
    Row('dangling link', make_dangling, lambda case: WRITTEN, after_dangling),
    Row('missing folder', make_missing_folder, failed('No such file or directory'), after_missing_folder,
        stops_late=True),
    Row('null-like device', device(3), refused('a device'), device_kept(3), needs='mknod'),
    Row('full-like device', device(7), refused('a device'), device_kept(7), needs='mknod'),
    Row('pipe with a reader', make_pipe_with_reader, refused('a named pipe'), pipe_kept),
    Row('pipe without a reader', make_pipe, refused('a named pipe'), pipe_kept),
    Row('folder', make_folder, refused('a folder'), folder_kept(['kept'])),
    Row('empty folder', lambda case: os.mkdir(case.path), refused('a folder'), folder_kept([])),
    Row('write fails', make_failing_write, failed('File too large', first=True), after_failing_write,
        stops_late=True),
    Row('write fails in the last rows of the raw image', make_limit_in_last_rows, failed('File too large'),
        after_failing_write, needs='raster', stops_late=True),
    Row('a file the run reads', make_read_file_link, read_file_refused, after_read_file_link, needs='reads'),
    Row('name of over 511 bytes', make_long_name, lambda case: WRITTEN, after_long_name, needs='name argument'),
    Row('name of over 4096 bytes', make_over_path_max, failed('File name too long'), after_over_path_max,
        needs='name argument'),
    Row('last part longer than its folder takes', make_long_last_part, long_last_part_refused,
        lambda case: [], needs='name argument'),
    Row("another program's installation file", name_other_file, other_file_refused, lambda case: [],
        needs='named'),
    Row("a link to another program's installation file", link_other_file, other_file_refused,
        lambda case: link_kept(case, case.name, other_installation_file(case))),
    Row('write-protected', make_protected, protected_refused, protected_kept, needs='nobody'),
    Row('sticky folder', make_sticky, lambda case: WRITTEN, written_in_place, needs='nobody'),
    Row('sticky folder on a full disk', make_full_disk(True), full_disk_failed, full_disk_kept(True),
        needs='full disk'),
    Row('closed folder on a full disk', make_full_disk(False), full_disk_failed, full_disk_kept(False),
        needs='full disk'),
    Row('sticky folder on a ramfs', make_ramfs(True), lambda case: WRITTEN, ramfs_written, needs='ramfs'),
    Row('closed folder on a ramfs', make_ramfs(False), lambda case: WRITTEN, ramfs_written, needs='ramfs'),
    Row('sticky folder under a file-size limit', make_limited_in_place(True), failed('File too large', first=True),
        after_limited_in_place, needs='nobody', stops_late=True),
    Row('closed folder under a file-size limit', make_limited_in_place(False), failed('File too large', first=True),
        after_limited_in_place, needs='nobody', stops_late=True),
]

# ---- the run --------------------------------------------------------------

failures = []
skipped = []
can_mknod = mknod_permitted()
if not can_mknod:
    skipped.append('the device rows: mknod is not permitted here')
if not is_root:
    (failures if os.environ.get('CI') == 'true' else skipped).append(
        'the rows of an ordinary user: they need root, to run as nobody and to give a file to root')

# What each writer writes onto a new name (and that it does).
REFERENCE = {}
for w in WRITERS:
    folder = os.path.join(work, 'reference', re.sub(r'\W+', '_', w.label))
    os.makedirs(folder)
    for name in w.inputs:
        shutil.copy(os.path.join(inputs, name), folder)
    status, out = run(w.argv, folder)
    if status != 0 or not os.path.isfile(os.path.join(folder, w.name)):
        failures.append('%s onto a new name: status %s\n%s' % (w.label, status, out))
        continue
    REFERENCE[w.label] = read(os.path.join(folder, w.name))
    # The reference run's folder is the template of what a written case holds.
    if sorted(os.listdir(folder)) != sorted(set(w.inputs) | {w.name} | set(w.also)):
        failures.append('%s onto a new name leaves %s' % (w.label, sorted(os.listdir(folder))))

for row in ROWS:
    if row.needs == 'mknod' and not can_mknod:
        continue
    for w in WRITERS:
        if w.label not in REFERENCE or row.name in w.skip or (w.rows is not None and row.name not in w.rows):
            continue
        if row.needs == 'reads' and w.reads is None:
            continue
        if row.needs == 'raster' and (w.raster is None or w.raster not in REFERENCE):
            continue
        # The picture drivers keep the window's 511-byte picture name and
        # refuse a longer one with status 2; PERO names its results itself.
        if row.needs == 'name argument' and (not w.named or 'picture' in w.label):
            continue
        if (row.needs == 'named' and not w.named) or (row.needs == 'nobody' and not is_root):
            continue
        # The full disk takes the writers of one file whose content is more
        # than a page (a write in place of one page fits where the old file
        # stood), as an ordinary user; not the picture drivers, which write
        # through the same writer and whose table is long already.
        if row.needs == 'full disk' and (not is_root or w.also or len(REFERENCE[w.label]) <= PAGE
                                         or 'picture' in w.label):
            continue
        # A file system that cannot reserve room takes the same writers, each
        # over an old file of several blocks, whatever the length it writes.
        if row.needs == 'ramfs' and (not is_root or w.also or 'picture' in w.label):
            continue
        case = Case(w, row)
        label = '%s, the output %s' % (w.label, row.name)
        row.make(case)
        # As the run finds them (a row may name the output in an input).
        before = {name: digest(case.at(name)) for name in w.inputs}
        status, line = row.expect(case)
        got, out = run(case.argv, case.folder, case.limit, case.nobody)
        faults = []
        if got is None:
            faults.append('did not end within %d s' % LIMIT)
        elif got != status:
            faults.append('exit status %d, not %d' % (got, status))
        if line is not None and not re.search(line, out, re.M):
            faults.append('no line matching %r' % line)
        faults += row.after(case)
        for name, d in before.items():
            if digest(case.at(name)) != d:
                faults.append('the input %s was changed' % name)
        # Every later run reads the installation: a file written over is put
        # back.
        for folder in (data_dir, open_data):
            for name, d in installation.items():
                if digest(os.path.join(folder, name)) != d:
                    faults.append('the installation file %s was changed' % os.path.join(folder, name))
                    shutil.copy(os.path.join(source, 'data', name), os.path.join(folder, name))
        # Nothing else is left beside them: no temporary file.
        # A refused name stops the run before anything is written (but what
        # comes before its name is looked at); a failed write may come after
        # other results (PERO's listing keeps what was written up to its
        # stop), never leaves a temporary file.
        expected = set(w.inputs) | {w.name} | case.made | (set(w.also) if status == 0 or row.stops_late else w.before)
        left = set(os.listdir(case.folder)) - expected
        if left:
            faults.append('left beside it: %s' % sorted(left))
        if faults:
            failures.append('%s:\n  %s\n%s' % (label, '\n  '.join(faults), out))

for name, d in installation.items():
    if digest(os.path.join(data_dir, name)) != d:
        failures.append('the installation file %s was changed' % name)

for s in skipped:
    print('skipped ' + s)
if failures:
    print('\n\n'.join(failures))
    sys.exit('%d of the cases failed' % len(failures))
print('every writer wrote through links, refused devices, pipes, folders, the files its run reads, the '
      'installation files and what the user may not write, wrote in place where it may not rename, and told its '
      'failed writes')

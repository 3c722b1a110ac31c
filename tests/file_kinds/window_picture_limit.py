#!/usr/bin/python3
"""TOKA and RUMA themselves under a file-size limit.

    window_picture_limit.py TOKA RUMA SOURCE_DIR WORK_DIR

Each viewer is started on a file with its picture of the graphics window
(TOKA_SCREENSHOT, RUMA_SCREENSHOT) over a file that stands there, under a
file-size limit between that file's length and the picture's, and the
signal the system sends past the limit at its default action, as a shell
leaves it. The run must end with status 1 and "The picture (PATH) was not
written: File too large", the old file keeps its bytes, and nothing else is
left in its folder. A run onto a new name without the limit shows that the
picture is longer than the limit.
"""
import os
import re
import resource
import shutil
import subprocess
import sys

toka, ruma, source, work = (os.path.abspath(a) for a in sys.argv[1:5])
LIMIT = 64  # bytes
PREVIOUS = b'previous content\n'
TIMEOUT = 120  # seconds

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
home = os.path.join(work, 'home')
os.makedirs(home)
shutil.copy(os.path.join(source, 'tests', 'fixtures', 'cif', 'quartz.cif'), work)
subprocess.run([sys.executable, os.path.join(source, 'tools', 'gen_ruma_example.py'),
                os.path.join(work, 'nacl.dlt')], check=True, stdout=subprocess.DEVNULL)
data = os.path.join(source, 'data') + '/'
# The graphics library keeps no cache of its own: its writes would meet the
# limit before the picture does.
env = dict(os.environ, SELKO=data, HOME=home, XDG_DATA_HOME=home, XDG_CACHE_HOME=home,
           MESA_SHADER_CACHE_DISABLE='true')

VIEWERS = [('TOKA', toka, 'quartz.cif'), ('RUMA', ruma, 'nacl.dlt')]
failures = []


def run(program, variable, name, folder, limit):
    """Exit status (None when the run did not end in time) and output."""
    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    argv = [program, os.path.join(work, name)]
    try:
        r = subprocess.run(argv, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=TIMEOUT, preexec_fn=limited if limit else None,
                           env=dict(env, **{variable + '_SCREENSHOT': os.path.join(folder, 'shot.png'),
                                            variable + '_SCREENSHOT_EXIT': '1'}))
    except subprocess.TimeoutExpired as e:
        return None, e.output.decode(errors='replace') if e.output else ''
    return r.returncode, r.stdout.decode(errors='replace')


for label, program, name in VIEWERS:
    new = os.path.join(work, label + '_new')
    os.makedirs(new)
    status, out = run(program, label, name, new, None)
    shot = os.path.join(new, 'shot.png')
    if status != 0 or not os.path.isfile(shot):
        failures.append('%s onto a new name: status %s\n%s' % (label, status, out))
        continue
    if os.path.getsize(shot) <= LIMIT:
        failures.append('%s: the picture of %d bytes fits under the limit' % (label, os.path.getsize(shot)))
        continue

    folder = os.path.join(work, label + '_limited')
    os.makedirs(folder)
    shot = os.path.join(folder, 'shot.png')
    with open(shot, 'wb') as f:
        f.write(PREVIOUS)
    status, out = run(program, label, name, folder, LIMIT)
    faults = []
    if status != 1:
        faults.append('exit status %s, not 1' % status)
    line = r'(?m)^The picture \(%s\) was not written: File too large$' % re.escape(shot)
    if not re.search(line, out):
        faults.append('no line matching %r' % line)
    with open(shot, 'rb') as f:
        if f.read() != PREVIOUS:
            faults.append('the old file was changed')
    if os.listdir(folder) != ['shot.png']:
        faults.append('the folder holds %s' % sorted(os.listdir(folder)))
    if faults:
        failures.append('%s under a file-size limit:\n  %s\n%s' % (label, '\n  '.join(faults), out))

if failures:
    print('\n\n'.join(failures))
    sys.exit('%d of the viewers failed' % len(failures))
print('TOKA and RUMA told a picture past the file-size limit as not written and left the old file whole')

#!/usr/bin/python3
"""A viewer on a file under a limit on its address space (ulimit -v).

    viewer_under_limit.py PROGRAM VARIABLE FILE LIMIT_MB WORK_DIR [draws|refuses] [soft] [NAME=VALUE...]

The viewer is started as a user starts it for a picture (VARIABLE_SCREENSHOT
and VARIABLE_SCREENSHOT_EXIT=1, see the README) under an address-space limit
of LIMIT_MB megabytes, and must end by itself, by no signal: either with
status 0 and the picture of its graphics window, or with status 1 and the
line "Insufficient memory to open the graphics window: the address space is
limited to LIMIT_MB MB", before the GL library made anything (no "Video
configuration" line, no picture). With "draws" the limit is one the viewer
draws under: only the picture passes; with "refuses" one it may not start
under: only the message passes. With "soft" only the soft limit is LIMIT_MB,
the hard one stays unlimited (prlimit --as=SOFT:unlimited). NAME=VALUE sets a
variable of the viewer's environment (LP_NUM_THREADS=-1).
"""
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys

program, variable, data_file, limit_mb, work = sys.argv[1:6]
options = [a for a in sys.argv[6:] if '=' not in a]
settings = dict(a.split('=', 1) for a in sys.argv[6:] if '=' in a)
if not set(options) <= {'draws', 'refuses', 'soft'} or {'draws', 'refuses'} <= set(options):
    sys.exit('unknown or contrary options: %s' % ' '.join(options))
must_draw = 'draws' in options
must_refuse = 'refuses' in options
limit = int(limit_mb) << 20
hard = resource.RLIM_INFINITY if 'soft' in options else limit
TIMEOUT = 120  # seconds

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
picture = os.path.join(work, 'shot.png')
# The GL library's shader cache as a user has it, in the run's own folder.
env = dict(os.environ, HOME=work, XDG_DATA_HOME=work, XDG_CACHE_HOME=work)
env[variable + '_SCREENSHOT'] = picture
env[variable + '_SCREENSHOT_EXIT'] = '1'
env.update(settings)


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (limit, hard))


try:
    r = subprocess.run([program, os.path.abspath(data_file)], cwd=work, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT, preexec_fn=limited)
except subprocess.TimeoutExpired as e:
    sys.exit('did not end within %d s under %s MB:\n%s' % (TIMEOUT, limit_mb, (e.output or b'').decode(errors='replace')))
out = r.stdout.decode(errors='replace')
lines = out.splitlines()


def png_size(path):
    """Width and height of a PNG file, None when it is not one."""
    try:
        with open(path, 'rb') as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or head[:8] != b'\x89PNG\r\n\x1a\n' or head[12:16] != b'IHDR':
        return None
    return struct.unpack('>II', head[16:24])


message = 'Insufficient memory to open the graphics window: the address space is limited to %s MB' % limit_mb
faults = []
if r.returncode < 0:
    faults.append('ended by signal %s' % signal.Signals(-r.returncode).name)
elif r.returncode == 0:
    size = png_size(picture)
    if size is None or 0 in size:
        faults.append('status 0 without a picture of the graphics window')
    if message in lines:
        faults.append('status 0 after the message')
elif r.returncode == 1 and not must_draw:
    if message not in lines:
        faults.append('status 1 without the line %r' % message)
    if any(line.startswith('Video configuration:') for line in lines):
        faults.append('the GL library was started before the message')
    if os.path.exists(picture):
        faults.append('a picture was written')
else:
    faults.append('exit status %d' % r.returncode)
if must_draw and r.returncode != 0:
    faults.append('no picture under %s MB, a limit the viewer draws under' % limit_mb)
if must_refuse and r.returncode != 1:
    faults.append('no refusal under %s MB, a limit the viewer may not start under' % limit_mb)
what = '%s under %s MB%s%s' % (os.path.basename(program), limit_mb, ' (soft)' if 'soft' in options else '',
                               ''.join(' %s=%s' % kv for kv in settings.items()))
if faults:
    print(out)
    sys.exit('%s: %s' % (what, '; '.join(faults)))
print('%s: %s' % (what, 'the picture' if r.returncode == 0 else 'the message and status 1'))

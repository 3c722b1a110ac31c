#!/usr/bin/python3
"""RUMA as a user starts it, under the X server in $DISPLAY.

    ruma_program_check.py RUMA SOURCE_DIR WORK_DIR

1. `ruma nacl.dlt -l0.5` prints the load report and the triangle count line
   by line while its window stays open, and its picture shows the cell
   (pixel statistics of the PNG, kept in WORK_DIR).
2. A file that does not exist, a named pipe and a device show the message
   box, the console says why; RUMA keeps running.
3. A picture run ends with status 0 on a good file and 1 on a missing one.
"""
import os
import select
import subprocess
import sys
import time

from PIL import Image

from check_support import fail, home_in, installation

ruma, source, work = sys.argv[1:4]
home = home_in(work)

# An installation directory whose preferences put the windows where no
# other test's windows are.
inst = installation(source, work, '640 20', '640 80', '880 80 400 400')
env = dict(os.environ, SELKO=inst, HOME=home, XDG_DATA_HOME=os.path.join(home, '.local', 'share'))

density = os.path.join(work, 'nacl.dlt')
subprocess.run([sys.executable, os.path.join(source, 'tools', 'gen_ruma_example.py'), density], check=True)


def read_until(proc, marker, seconds):
    """Lines of the running program until one contains `marker`."""
    got = []
    end = time.time() + seconds
    buf = b''
    while time.time() < end:
        ready, _, _ = select.select([proc.stdout], [], [], 0.2)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 4096)
            if not chunk:
                break
            buf += chunk
            while b'\n' in buf:
                line, buf = buf.split(b'\n', 1)
                got.append(line.decode(errors='replace'))
                if marker in got[-1]:
                    return got
        elif proc.poll() is not None:
            break
    fail('no line with %r within %d s' % (marker, seconds), '\n'.join(got))


# 1. The report line by line while the window is open.
shot = os.path.join(work, 'nacl.png')
p = subprocess.Popen([ruma, density, '-l0.5'], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                     stdin=subprocess.DEVNULL, env=dict(env, RUMA_SCREENSHOT=shot))
try:
    out = read_until(p, 'Picture of the graphics window', 60)
    text = '\n'.join(out)
    for want in ['Title                rock salt, Gaussian peaks', 'Dimensions           20 20 20',
                 'Lattice parameters in Angstrom or degree',
                 ' 5.64000  5.64000  5.64000  90.0000  90.0000  90.0000',
                 'Total number of triangles (isosurface) generated: ']:
        if want not in text:
            fail('missing %r' % want, text)
    if p.poll() is not None:
        fail('RUMA ended with its window', text)
    count = [l for l in out if l.startswith('Total number of triangles (isosurface) generated: ')]
    if not count or int(count[0].split(':')[1]) <= 0:
        fail('no isosurface triangles', text)
    img = Image.open(shot).convert('RGB')
    px = list(img.getdata())
    white = sum(1 for r, g, b in px if r > 200 and g > 200 and b > 200)
    # The surface in the positive colour (the material's yellow, lit).
    yellow = sum(1 for r, g, b in px if r > 60 and g > 60 and b < 0.5 * r and abs(r - g) < 0.25 * r)
    print('picture %dx%d: %d white, %d yellow pixels' % (img.size[0], img.size[1], white, yellow))
    if white < 200:
        fail('the cell is not in the picture')
    if yellow < 500:
        fail('the positive surface is not in the picture')
finally:
    p.kill()
    p.wait()

# 2. A file that cannot be read: a missing one, a named pipe with a writer
# and a device. The console says why, the message box opens, RUMA goes on.
missing = os.path.join(work, 'missing.dlt')
pipe = os.path.join(work, 'pipe.dlt')
zero = os.path.join(work, 'zero.cube')
for name in (pipe, zero):
    if os.path.lexists(name):
        os.remove(name)
os.mkfifo(pipe)
os.symlink('/dev/zero', zero)
writer = subprocess.Popen(['sh', '-c', 'cat "$0" > "$1"', density, pipe])
try:
    for path, says in [(missing, 'was not opened'), (pipe, 'It is a named pipe.'), (zero, 'It is a device.')]:
        p = subprocess.Popen([ruma, path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             stdin=subprocess.DEVNULL, env=env)
        try:
            out = read_until(p, says, 60)
            box = ''
            for _ in range(100):
                r = subprocess.run(['xdotool', 'search', '--pid', str(p.pid), '--name', '^RUMA message$'],
                                   capture_output=True, text=True)
                box = r.stdout.strip()
                if box:
                    break
                time.sleep(0.2)
            if not box:
                fail('no message box for %s' % path, '\n'.join(out))
            if not subprocess.run(['xdotool', 'search', '--pid', str(p.pid), '--name', '^Graphics$'],
                                  capture_output=True).stdout.strip():
                fail('no Graphics window for %s' % path)
            time.sleep(2)
            if p.poll() is not None:
                fail('RUMA ended after the message box for %s' % path)
        finally:
            p.kill()
            p.wait()
finally:
    writer.kill()
    writer.wait()

# 3. Picture runs report by their status.
for path, status in [(density, 0), (missing, 1)]:
    r = subprocess.run([ruma, path], stdin=subprocess.DEVNULL, capture_output=True, timeout=90,
                       env=dict(env, RUMA_SCREENSHOT=os.path.join(work, 'run.png'), RUMA_SCREENSHOT_EXIT='1'))
    if r.returncode != status:
        fail('picture run on %s ended with %d, not %d' % (path, r.returncode, status), r.stdout.decode())
print('PASS')

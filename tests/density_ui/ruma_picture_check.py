#!/usr/bin/python3
"""`ruma-driver picture` under the X server in $DISPLAY: every picture type
written from RUMA's running graphics window, read back by other programs.

    ruma_picture_check.py RUMA-DRIVER SOURCE_DIR WORK_DIR

1. The graphics window is sized (through the preferences file) so that its
   drawing area is 800 x 600; at Scale 3 the TIFF and JPEG 2000 pictures are
   2400 x 1800 as PIL, tiffinfo and opj_dump read them, and their tiles join
   into the picture of Scale 1.
2. The vector EPS, drawn by ghostscript, is close to the raster picture of
   scale 1, and ghostscript's bounding box agrees with its BoundingBox,
   which names the corners of the drawing area above the status bar.
3. A vector EPS that cannot be created fails (status 1) and leaves no file; a
   picture type outside 0..9 is refused (status 2).
The pictures stay in WORK_DIR to be looked at.
"""
import os
import re
import shutil
import subprocess
import sys

from PIL import Image

from check_support import fail, home_in, installation

driver, source, work = sys.argv[1:4]
home = home_in(work)

for tool in ('gs', 'tiffinfo', 'opj_dump'):
    if shutil.which(tool) is None:
        if os.environ.get('CI') == 'true':
            fail(tool + ' is missing (CI=true)')
        print('SKIP: ' + tool + ' is missing')
        sys.exit(0)

grid = os.path.join(work, 'nacl.dlt')
subprocess.run([sys.executable, os.path.join(source, 'tools', 'gen_ruma_example.py'), grid], check=True)


def picture(inst, out, kind, scale=None, expect=0):
    args = [driver, 'picture', grid, '0.5', out, str(kind)] + ([str(scale)] if scale else [])
    env = dict(os.environ, SELKO=inst, HOME=home)
    r = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
    if r.returncode != expect:
        fail('%s gave status %d, not %d' % (' '.join(args[1:]), r.returncode, expect), r.stdout)
    return r.stdout


def tool(args):
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
    if r.returncode != 0:
        fail(' '.join(args) + ' failed', r.stdout)
    return r.stdout


# 1. The drawing area made 800 x 600: the window is the area and the status
# bar below it (27 pixels high; measured again when it is not).
bar = 27
for attempt in range(2):
    # The windows where no other test's windows are.
    inst = installation(source, work, '840 20', '840 80', '20 540 800 %d' % (600 + bar))
    out = picture(inst, os.path.join(work, 'scale1.ppm'), 4)
    area = re.search(r'drawing area (\d+) x (\d+)', out)
    if not area:
        fail('no drawing area reported', out)
    if area.groups() == ('800', '600'):
        break
    bar += 600 - int(area.group(2))
else:
    fail('the drawing area is not 800 x 600', out)
if Image.open(os.path.join(work, 'scale1.ppm')).size != (800, 600):
    fail('scale 1 is not 800 x 600')

# TIFF and JPEG 2000 at Scale 3, as PIL and the formats' own tools read
# them (every type is written from the window in ruma_window_test).
for kind, name in ((8, 'scale3.tif'), (3, 'scale3.jp2')):
    path = os.path.join(work, name)
    picture(inst, path, kind, 3)
    im = Image.open(path)
    im.load()
    if im.size != (2400, 1800):
        fail('%s is %d x %d, not 2400 x 1800' % (name, im.size[0], im.size[1]))

info = tool(['tiffinfo', os.path.join(work, 'scale3.tif')])
if not re.search(r'Image Width: 2400 Image Length: 1800', info):
    fail('tiffinfo does not read 2400 x 1800', info)
dump = tool(['opj_dump', '-i', os.path.join(work, 'scale3.jp2')])
if not re.search(r'x1=2400, y1=1800', dump):
    fail('opj_dump does not read 2400 x 1800', dump)

# The tiles join: the picture of Scale 3, shrunk to a third, is the picture
# of Scale 1.
one = Image.open(os.path.join(work, 'scale1.ppm')).convert('RGB')
three = Image.open(os.path.join(work, 'scale3.tif')).convert('RGB').resize((800, 600), Image.BOX)
diff = sum(1 for a, b in zip(one.getdata(), three.getdata()) if max(abs(x - y) for x, y in zip(a, b)) > 60)
if diff > 800 * 600 // 20:
    fail('scale 3 differs from scale 1 in %d pixels' % diff)

# 2. Vector EPS beside the raster picture.
vector = os.path.join(work, 'vector.eps')
picture(inst, vector, 9)
with open(vector) as f:
    text = f.read()
declared = re.search(r'%%BoundingBox: (\S+) (\S+) (\S+) (\S+)\n', text)
if not declared:
    fail('no BoundingBox line')
box = [float(v) for v in declared.groups()]
if box[2] - box[0] != 800 or box[3] - box[1] != 600 or box[1] != bar:
    fail('the BoundingBox is %s, not the drawing area above a bar of %d' % (box, bar))
measured = tool(['gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=bbox', vector])
hires = re.search(r'%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+)', measured)
if not hires or any(abs(float(m) - d) > 0.5 for m, d in zip(hires.groups(), box)):
    fail('ghostscript measures %s for the BoundingBox %s' % (hires.groups() if hires else measured, box))
if text.count('gouraudtriangle\n') < 100:
    fail('the lit surface has no Gouraud triangles')
drawn = os.path.join(work, 'vector_gs.png')
tool(['gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-dEPSCrop', '-r72', '-sDEVICE=png16m',
      '-sOutputFile=' + drawn, vector])
vec = Image.open(drawn).convert('RGB')
if vec.size != (800, 600):
    fail('the vector EPS draws as %d x %d' % vec.size)
# Flat triangles in the mean of their corner colours against smooth
# shading, the cell lines' widths and the axes' letters (bitmaps, which a
# vector page leaves out) differ; the areas agree.
diff = sum(1 for a, b in zip(one.getdata(), vec.getdata()) if max(abs(x - y) for x, y in zip(a, b)) > 80)
if diff > 800 * 600 // 10:
    fail('the vector EPS differs from the raster picture in %d of %d pixels' % (diff, 800 * 600))

# 3. Failures.
missing = os.path.join(work, 'no-such-folder', 'x.eps')
out = picture(inst, missing, 9, expect=1)
if 'not written' not in out or os.path.exists(missing):
    fail('a picture that cannot be created was not reported', out)
picture(inst, os.path.join(work, 'x.bmp'), 10, expect=2)
print('PASS')

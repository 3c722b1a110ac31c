#!/usr/bin/python3
"""Reads back the pictures of picture-gradient-tool with independent readers.

  check_pictures.py TOOL OUTDIR WIDTH HEIGHT

Every lossless type must give the gradient pixel for pixel; JPEG (quality
100) must stay within a few levels of it. Readers: Pillow, netpbm, libtiff's
tiffinfo, OpenJPEG's opj_decompress and ghostscript for the raster EPS.
"""
import io
import os
import subprocess
import sys

import numpy as np
from PIL import Image

tool, outdir, W, H = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
os.makedirs(outdir, exist_ok=True)
r = subprocess.run([tool, outdir, str(W), str(H)], capture_output=True, text=True)
if r.returncode != 0:
    sys.exit(f"picture-gradient-tool failed ({r.returncode}):\n{r.stdout}{r.stderr}")

# The gradient of picture_test_image.h, top row first as readers give it.
x = np.arange(W)[None, :].repeat(H, 0)
y = (H - 1 - np.arange(H))[:, None].repeat(W, 1)
expected = np.stack([x * 255 // max(W - 1, 1), y * 255 // max(H - 1, 1), (x + 2 * y) * 255 // (W + 2 * H - 3)],
                    axis=2).astype(np.uint8)

failures = []


def compare(what, pixels, tolerance=0, mean_tolerance=0.0):
    a = np.asarray(pixels)
    if a.shape != expected.shape:
        failures.append(f"{what}: shape {a.shape}, expected {expected.shape}")
        return
    diff = np.abs(a.astype(int) - expected.astype(int))
    if diff.max() > tolerance or diff.mean() > mean_tolerance:
        failures.append(f"{what}: differs by up to {diff.max()} levels, {diff.mean():.2f} on average")


def pil(path):
    with Image.open(path) as im:
        return im.convert("RGB")


def pnm_of(cmd):
    r = subprocess.run(cmd, capture_output=True)
    if r.returncode != 0:
        failures.append(f"{' '.join(cmd)}: exit {r.returncode}: {r.stderr.decode()}")
        return None
    return Image.open(io.BytesIO(r.stdout)).convert("RGB")


def path(ext):
    return os.path.join(outdir, "grad." + ext)


for ext, fmt in [("bmp", "BMP"), ("ppm", "PPM"), ("rgb", "SGI"), ("tga", "TGA"), ("tif", "TIFF"),
                 ("jp2", "JPEG2000")]:
    with Image.open(path(ext)) as im:
        if im.format != fmt:
            failures.append(f"{ext}: Pillow sees {im.format}")
    compare(f"{ext} (Pillow)", pil(path(ext)))

for ext, cmd in [("bmp", "bmptopnm"), ("ppm", "pnmtopnm"), ("rgb", "sgitopnm"), ("tga", "tgatoppm")]:
    im = pnm_of([cmd, path(ext)])
    if im is not None:
        compare(f"{ext} ({cmd})", im)

compare("raw", np.frombuffer(open(path("raw"), "rb").read(), np.uint8).reshape(H, W, 3)
        if os.path.getsize(path("raw")) == 3 * W * H else np.zeros((1,)))

with Image.open(path("jpg")) as im:
    if im.format != "JPEG" or "adobe" not in im.info:
        failures.append(f"jpg: format {im.format}, Adobe marker {'adobe' in im.info}")
compare("jpg (Pillow)", pil(path("jpg")), tolerance=10, mean_tolerance=1.5)

# libtiff must read the directory without complaint.
r = subprocess.run(["tiffinfo", path("tif")], capture_output=True, text=True)
if r.returncode != 0 or r.stderr.strip() or f"Image Width: {W} Image Length: {H}" not in r.stdout:
    failures.append(f"tiffinfo: exit {r.returncode}: {r.stdout}{r.stderr}")

r = subprocess.run(["opj_decompress", "-i", path("jp2"), "-o", path("jp2.ppm")],
                   capture_output=True, text=True)
if r.returncode != 0:
    failures.append(f"opj_decompress: exit {r.returncode}: {r.stderr}")
else:
    compare("jp2 (opj_decompress)", pil(path("jp2.ppm")))

# The raster EPS at 72 dpi: one device pixel per picture pixel.
r = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-r72",
                    "-sDEVICE=ppmraw", "-sOutputFile=" + path("eps.ppm"), path("eps")],
                   capture_output=True, text=True)
if r.returncode != 0:
    failures.append(f"gs: exit {r.returncode}: {r.stdout}{r.stderr}")
else:
    compare("eps (ghostscript)", pil(path("eps.ppm")))

if failures:
    sys.exit("\n".join(failures))
print(f"all picture types of {W} x {H} read back")

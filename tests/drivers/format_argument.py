#!/usr/bin/python3
"""format_argument.py TOKA_DRIVER RUMA_DRIVER SOURCE_DIR

The FORMAT argument of both drivers' read command: a number beyond the range
of int is refused with status 1 and a line that names the field (atoi and
the int cast read 4294967296 as format 0 and 4294967302 as 6), a word that
is no number is refused as such, and a format number in range reads.
"""
import os
import re
import subprocess
import sys

toka, ruma, source = (os.path.abspath(a) for a in sys.argv[1:4])
data_dir = os.path.join(source, 'data') + '/'
env = dict(os.environ, SELKO=data_dir, PERO=data_dir)
dlt = os.path.join(source, 'examples', 'ruma', 'nacl.dlt')
cssr = os.path.join(source, 'tests', 'fixtures', 'readers', 'water.cssr')

cases = [
    # driver, file, format, status, output
    (ruma, dlt, '4294967296', 1, r'^The format 4294967296 lies outside the range of its field '
                                 r'\(-2147483648 to 2147483647\)\n$'),
    (ruma, dlt, '-4294967296', 1, r'The format -4294967296 lies outside the range of its field'),
    (ruma, dlt, '0', 0, r'\nok\n'),
    (ruma, dlt, '0x', 1, r'The format "0x" is not a number'),
    (toka, cssr, '4294967302', 1, r'^The format 4294967302 lies outside the range of its field '
                                  r'\(-2147483648 to 2147483647\)\n$'),
    (toka, cssr, '6', 0, r'atoms=3 bonds=2'),
    (toka, cssr, 'x', 1, r'^The format "x" is not a number\n$'),
]
failures = []
for driver, path, fmt, status, pattern in cases:
    r = subprocess.run([driver, 'read', path, fmt], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                       text=True, timeout=120)
    name = f'{os.path.basename(driver)} read {os.path.basename(path)} {fmt}'
    if r.returncode != status:
        failures.append(f'{name}: status {r.returncode}, not {status}\n{r.stdout}{r.stderr}')
    elif not re.search(pattern, r.stdout):
        failures.append(f'{name}: the output does not match {pattern!r}\n{r.stdout}')
    else:
        print(f'{name}: status {status} as expected')
for f in failures:
    print('FAIL', f)
sys.exit(1 if failures else 0)

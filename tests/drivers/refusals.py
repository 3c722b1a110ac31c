#!/usr/bin/python3
"""Arguments the drivers refuse, each with a line that names it and says why.

    refusals.py ruma RUMA_DRIVER SOURCE_DIR
    refusals.py toka TOKA_DRIVER SOURCE_DIR

Every refused case must end with status 1 and print its reason; the
accepted cases beside them (the same commands with sound values) end with
status 0, so that the refusals take no sound value with them.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

which, driver, source = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
env = dict(os.environ, SELKO=os.path.join(source, 'data') + '/')
if which == 'ruma':
    dlt = os.path.join(source, 'examples', 'ruma', 'nacl.dlt')
    finite = r'The %s "%s" is not a finite single-precision number\n'
    index = r'The index "%s" of \(H K L\) is not a whole number from -32768 to 32767\n'
    refused = [
        (['slice', dlt, '1000000', '0', '0'], index % '1000000'),
        (['slice', dlt, '1', '0.5', '0'], index % r'0\.5'),
        (['slice', dlt, '0', '0', 'nan'], index % 'nan'),
        (['map', dlt, '1', '-40000', '1'], index % '-40000'),
        (['iso', dlt, 'nan'], finite % ('level', 'nan')),
        (['iso', dlt, '-inf'], finite % ('level', '-inf')),
        (['iso', dlt, '1e39'], finite % ('level', '1e39')),
        (['slice', dlt, '1', '0', '0', 'nan'], finite % ('position', 'nan')),
        (['slice', dlt, '1', '2', '3', 'inf'], finite % ('position', 'inf')),
        (['map', dlt, '1', '1', '1', 'nan'], finite % ('contour level', 'nan')),
    ]
    accepted = [
        ['iso', dlt, '0.5'],
        ['slice', dlt, '1', '0', '0', '0.25'],
        ['slice', dlt, '-32768', '0', '32767'],
        ['map', dlt, '1', '1', '1', '0.5'],
    ]
else:
    group = r'The group number "%s" is not a whole number from -2147483648 to 2147483647\n'
    setting = r'Group %d has no setting %d in the file \(.*spgra\.dat\): its settings are %s\n'
    refused = [
        (['sg', '230', '2'], setting % (230, 2, '1')),
        (['sg', '16', '7'], setting % (16, 7, '1 to 6')),
        (['sg', '48', '2000'], setting % (48, 2000, '1 to 12')),
        (['sg', '3', '3'], setting % (3, 3, '1 and 2')),
        (['sg', '231', '1'], r'The file \(.*spgra\.dat\) holds no group 231\n'),
        (['sg', 'abc', '1'], group % 'abc'),
        (['sg', '99999999999', '1'], group % '99999999999'),
        (['sg', '14', '1x'], r'The setting "1x" is not a whole number'),
        (['frame', 'abc', '5', '5', '90', '90', '90'], r'The cell parameter "abc" is not a number\n'),
        (['frame', '5', '5', '5', '90', '90', '90x'], r'The cell parameter "90x" is not a number\n'),
        # The structure is known by its name, which FileName holds whole or
        # not at all: cut to 511 characters it named another file.
        (['read', 'x' * 600 + '.cif'], r'The file name is longer than 511 characters: x{40}\.\.\.\n'),
    ]
    accepted = [['sg', '230', '1'], ['sg', '48', '12'], ['sg', '3', '2'], ['frame', '5', '6', '7', '90', '95', '120']]
    # A structure of group 0 (C -1, a setting the table lacks, read with the
    # operations its CIF lists; and its scene) has no setting of the table
    # to change to: the setting command keeps the crystal by refusing, where
    # it wrote P 1 with the asymmetric unit alone.
    tmp = tempfile.mkdtemp()
    c_minus1 = os.path.join(source, 'tests', 'fixtures', 'editor', 'c_minus1_operations.cif')
    scene = os.path.join(tmp, 'c_minus1.tko')
    subprocess.run([driver, 'save', c_minus1, scene], env=env, capture_output=True, check=True)
    own_ops = r'The structure keeps the symmetry operations of its file \(group 0\): it has no setting'
    for structure in (c_minus1, scene):
        for wanted in ('1', '2'):
            refused.append((['setting', structure, wanted, os.path.join(tmp, 'out.cif')], own_ops))
    accepted.append(['read', scene])

failures = []
for args, reason in refused:
    r = subprocess.run([driver] + args, env=env, capture_output=True, text=True)
    out = r.stdout + r.stderr
    if r.returncode != 1 or not re.search(reason, out):
        failures.append('%s: status %d, output\n%s' % (' '.join(args), r.returncode, out[-600:]))
for args in accepted:
    r = subprocess.run([driver] + args, env=env, capture_output=True, text=True)
    if r.returncode != 0:
        failures.append('%s: status %d (accepted before)\n%s' % (' '.join(args), r.returncode,
                                                                (r.stdout + r.stderr)[-600:]))
if which == 'toka':
    if os.path.exists(os.path.join(tmp, 'out.cif')):
        failures.append('a refused setting wrote its CIF')
    shutil.rmtree(tmp)
for f in failures:
    print('FAIL', f)
print('%d refused and %d accepted cases, %d failures' % (len(refused), len(accepted), len(failures)))
sys.exit(1 if failures else 0)

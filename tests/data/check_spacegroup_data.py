#!/usr/bin/python3
"""Checks data/spgra.dat and data/spgro.dat.

    check_spacegroup_data.py layout DATA_DIR
        every line keeps the layout that TOKA's and PERO's readers need, and
        every operator text reads the same under both readers' grammars
    check_spacegroup_data.py operations DATA_DIR TOKA_DRIVER
        the operation table that toka-driver sg-all builds for each entry
        equals spglib's for that group and setting
    check_spacegroup_data.py ortho DATA_DIR
        column k of spgro.dat names the standard operations carried through
        the crystal builder's axis permutation k
"""
import os
import re
import subprocess
import sys
from fractions import Fraction

import gemmi
import spglib

MONO_TWO = (3, 4, 6, 10, 11)
MONO_SIX = (5, 7, 8, 9, 12, 13, 14, 15)
RHOMBO = (146, 148, 155, 160, 161, 166, 167)
TWO_ORIGINS = (48, 50, 59, 68, 70, 85, 86, 88, 125, 126, 129, 130, 133, 134,
               137, 138, 141, 142, 201, 203, 222, 224, 227, 228)
FRACTIONS = (('1/2', 0.5), ('1/3', 1 / 3), ('2/3', 2 / 3), ('1/4', 0.25),
             ('3/4', 0.75), ('1/6', 1 / 6), ('5/6', 5 / 6))
# PERO's centring codes; 8 is the body centring agreed for this suite.
CENTRING = {1: 'P', 4: 'A', 5: 'B', 6: 'C', 7: 'F', 8: 'I', 14: 'R'}

failures = []


def fail(msg):
    failures.append(msg)


def expected_settings():
    """The (number, setting) keys the two readers need, and spglib's choice."""
    keys = {}
    for n in range(1, 231):
        if n in MONO_TWO:
            keys[(n, 1)], keys[(n, 2)] = 'b', 'c'
        elif n in MONO_SIX:
            for s, q in enumerate(('b1', 'b2', 'b3', 'c1', 'c2', 'c3'), 1):
                keys[(n, s)] = q
        elif n in RHOMBO:
            keys[(n, 1)], keys[(n, 2)] = 'H', 'R'
        elif n in TWO_ORIGINS:
            keys[(n, 1)], keys[(n, 2)] = '1', '2'
        else:
            keys[(n, 1)] = ''
    return keys


def read_entries(path):
    with open(path, 'rb') as f:
        raw = f.read()
    if b'\r' in raw or b'\t' in raw:
        fail('spgra.dat holds CR or TAB characters')
    lines = raw.decode('ascii').split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    entries = []
    i = 0
    while i < len(lines):
        head = lines[i]
        try:
            n = int(head[12:15])
        except ValueError:
            fail('line %d: unreadable header %r' % (i + 1, head))
            return entries
        entries.append((i + 1, head, lines[i + 1] if i + 1 < len(lines) else '',
                        lines[i + 2:i + 2 + n]))
        if i + 2 + n > len(lines):
            fail('line %d: entry runs past the end of the file' % (i + 1))
        i += 2 + n
    return entries


def toka_old_component(t):
    """Part of TOKA's original component grammar: coefficients, translation."""
    c = [0, 0, 0]
    var = {'x': 0, 'y': 1, 'z': 2}
    at = lambda k: t[k] if k < len(t) else '\0'
    if at(1) == '/':
        if at(3) in '+-' and at(4) in var:
            c[var[at(4)]] = 1 if at(3) == '+' else -1
        if at(5) in '+-' and at(6) in 'xy':
            c[var[at(6)]] = 1 if at(5) == '+' else -1
    else:
        if at(0) == '-':
            if at(1) in var:
                c[var[at(1)]] = -1
            s, v = at(2), at(3)
        else:
            if at(0) in var:
                c[var[at(0)]] = 1
            s, v = at(1), at(2)
        if s in '+-' and v in 'xy':
            c[var[v]] = 1 if s == '+' else -1
    tr = 0.0
    for text, value in FRACTIONS:
        if text in t:
            tr = value
    return c, tr


def pero_rotation(line):
    """PERO's reading of the rotation part of an operator line (A20)."""
    text = line[:20].ljust(20)
    p1 = text.find(',')
    p2 = -1
    for col in range(p1 + 2, 19):
        if text[col] == ',':
            p2 = col
            break
    if p1 < 0 or p2 < 0:
        return None
    comps = [text[:p1], text[p1 + 1:p2], text[p2 + 1:20]]
    rows = []
    for comp in comps:
        comp = comp[:10].ljust(10)
        row = []
        for up in 'XYZ':
            k = comp.find(up)
            if k < 0:
                k = comp.find(up.lower())
            if k < 0:
                row.append(0)
            elif k == 0 or comp[k - 1] == '+':
                row.append(1)
            else:
                row.append(-1)
        rows.append(row)
    return rows


def check_layout(data):
    keys = expected_settings()
    entries = read_entries(os.path.join(data, 'spgra.dat'))
    seen = []
    for lineno, head, cen, ops in entries:
        where = 'spgra.dat line %d' % lineno
        fields = [head[k:k + 3] for k in range(0, 15, 3)]
        if not all(re.fullmatch(r' *[1-9][0-9]*', f) or f == '  0' for f in fields):
            fail('%s: header integers not right-aligned without leading zeros: %r' % (where, head))
            continue
        n, s, laue, flag, count = (int(f) for f in fields)
        seen.append((n, s))
        if head[15:18] != '   ' or head[18:19] == ' ':
            fail('%s: symbol must start in column 19 after three blanks' % where)
        sym = head[18:]
        tokens = sym.split(' ')
        if not 1 <= len(tokens) <= 4 or '' in tokens or len(head) > 39:
            fail('%s: symbol %r is not 1-4 single-blank tokens ending by column 39' % (where, sym))
        if len(tokens[0]) > 3 or any(len(t) > 7 for t in tokens[1:]):
            fail('%s: symbol token too long in %r' % (where, sym))
        if len(' '.join(tokens + [''] * (4 - len(tokens)))) > 19:
            fail('%s: joined symbol longer than 19 characters' % where)
        if len(sym) > 10:
            fail('%s: symbol %r does not fit the ten columns (19 to 28) that PERO prints' % (where, sym))
        if not 1 <= laue <= 15 or flag not in (0, 1) or not 1 <= count <= 48:
            fail('%s: Laue code, flag or operator count out of range' % where)
        if not re.fullmatch(r'( [0-9]| [1-9][0-9]|[1-9][0-9]){14}', cen):
            fail('%s: centring line is not 14 fields of I2: %r' % (where, cen))
            continue
        code = int(cen[12:14])
        letter = tokens[0][0]
        want = 'P' if (letter == 'R' and s == 2) else letter
        if CENTRING.get(code) != want:
            fail('%s: centring code %d does not match lattice %s' % (where, code, letter))
        mult = {'P': 1, 'A': 2, 'B': 2, 'C': 2, 'I': 2, 'F': 4, 'R': 3}[want]
        if count * (2 if flag == 1 else 1) * mult > 201:
            fail('%s: more than 201 operations after doubling and centring' % where)
        if len(ops) != count:
            fail('%s: %d operator lines for a count of %d' % (where, len(ops), count))
        for op in ops:
            if len(op) > 20 or op != op.strip() or ' ' in op or op != op.lower():
                fail('%s: operator %r breaks the 20-column lower-case form' % (where, op))
                continue
            parts = op.split(',')
            if len(parts) != 3 or any(not 1 <= len(p) <= 9 for p in parts):
                fail('%s: operator %r is not three components of 1-9 characters' % (where, op))
                continue
            g = gemmi.Op(op)
            rot = [[v // gemmi.Op.DEN for v in row] for row in g.rot]
            tr = [Fraction(v % gemmi.Op.DEN, gemmi.Op.DEN) for v in g.tran]
            for k, part in enumerate(parts):
                c, t = toka_old_component(part)
                if c != rot[k] or abs(t - float(tr[k])) > 1e-9:
                    fail('%s: TOKA reads %r of %r as %s %s' % (where, part, op, c, t))
            if pero_rotation(op) != rot:
                fail('%s: PERO reads %r as %s' % (where, op, pero_rotation(op)))
    if len(seen) != len(set(seen)):
        fail('spgra.dat: repeated (number, setting) keys')
    if seen != sorted(seen):
        fail('spgra.dat: entries not in ascending group and setting order')
    if set(seen) != set(keys):
        fail('spgra.dat: settings differ from the needed ones: missing %s, extra %s'
             % (sorted(set(keys) - set(seen))[:10], sorted(set(seen) - set(keys))[:10]))
    check_spgro_layout(data)
    print('spgra.dat: %d entries checked' % len(entries))


def compact_ok(sym):
    rest, parts, i = sym[1:], 0, 0
    while i < len(rest):
        i += 2 if i + 1 < len(rest) and rest[i + 1] == '1' else 1
        parts += 1
    return parts == 3 and len(sym) <= 11 and sym[0] in 'PABCIF'


def check_spgro_layout(data):
    with open(os.path.join(data, 'spgro.dat')) as f:
        lines = f.read().split('\n')
    if lines[-1] == '':
        lines.pop()
    groups = []
    for k, line in enumerate(lines, 1):
        words = line.split()
        if len(words) != 7 or not re.fullmatch(r'[1-9][0-9]*', words[0]):
            fail('spgro.dat line %d: not a number and six symbols' % k)
            continue
        groups.append(int(words[0]))
        for sym in words[1:]:
            if not compact_ok(sym):
                fail('spgro.dat line %d: %r is not a compact symbol' % (k, sym))
    if sorted(groups) != list(range(16, 75)):
        fail('spgro.dat: the lines do not hold groups 16 to 74 once each')


def spglib_hall(number, choice):
    for h in range(1, 531):
        t = spglib.get_spacegroup_type(h)
        if t['number'] == number and t['choice'] == choice:
            return h
    return None


def op_key(rot, tran):
    return (tuple(tuple(int(v) for v in row) for row in rot),
            tuple(Fraction(t).limit_denominator(24) % 1 for t in tran))


def spglib_ops(hall):
    d = spglib.get_symmetry_from_database(hall)
    return [op_key(r, t) for r, t in zip(d['rotations'], d['translations'])]


def parse_driver(text):
    blocks = {}
    cur = None
    for line in text.splitlines():
        if line.startswith('entry '):
            n, s = map(int, line.split()[1:3])
            cur = blocks.setdefault((n, s), {'ops': []})
        elif cur is None:
            continue
        elif line.startswith(('symbol:', 'lattice:', 'operations:')):
            key, _, val = line.partition(':')
            cur[key] = val.strip()
        else:
            g = gemmi.Op(line)
            rot = [[v // gemmi.Op.DEN for v in row] for row in g.rot]
            cur['ops'].append(op_key(rot, [Fraction(v, gemmi.Op.DEN) for v in g.tran]))
    return blocks


def check_operations(data, driver):
    env = dict(os.environ, SELKO=data)
    out = subprocess.run([driver, 'sg-all'], env=env, capture_output=True, text=True)
    if out.returncode != 0:
        fail('toka-driver sg-all ended with %d: %s' % (out.returncode, out.stderr[-500:]))
    blocks = parse_driver(out.stdout)
    keys = expected_settings()
    for (n, s), choice in sorted(keys.items()):
        b = blocks.get((n, s))
        if b is None:
            fail('%d/%d: no operation table printed' % (n, s))
            continue
        hall = spglib_hall(n, choice)
        want = spglib_ops(hall)
        got = b['ops']
        if len(got) != len(set(got)):
            fail('%d/%d: repeated operations' % (n, s))
        if int(b.get('operations', -1)) != len(got) or sorted(set(got)) != sorted(set(want)) \
                or len(got) != len(want):
            fail('%d/%d (hall %d): %d operations, spglib has %d; differing %s'
                 % (n, s, hall, len(got), len(want),
                    sorted(set(got) ^ set(want))[:2]))
        if not all(0 <= t < 1 for _, tr in got for t in tr):
            fail('%d/%d: a translation outside [0, 1)' % (n, s))
    print('%d operation tables compared with spglib' % len(blocks))


# Axis setting k: a position (x, y, z) of the setting lies at M_k (x, y, z)
# in the standard axes.
AXES = (((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((0, 1, 0), (1, 0, 0), (0, 0, -1)),
        ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, 0, 1), (0, 1, 0), (-1, 0, 0)),
        ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((1, 0, 0), (0, 0, 1), (0, -1, 0)))


def mat(a, b):
    return tuple(tuple(sum(a[i][l] * b[l][j] for l in range(3)) for j in range(3))
                 for i in range(3))


def carry(ops, m):
    mt = tuple(tuple(m[j][i] for j in range(3)) for i in range(3))
    return {(mat(mt, mat(rot, m)),
             tuple(sum(mt[i][l] * tr[l] for l in range(3)) % 1 for i in range(3)))
            for rot, tr in ops}


def shift(ops, s):
    return {(rot, tuple((tr[i] + sum(rot[i][l] * s[l] for l in range(3)) - s[i]) % 1
                        for i in range(3))) for rot, tr in ops}


def check_ortho(data):
    steps = [Fraction(k, 8) for k in range(8)]
    with open(os.path.join(data, 'spgro.dat')) as f:
        for line in f:
            words = line.split()
            n = int(words[0])
            std = set(spglib_ops(spglib_hall(n, '1' if n in TWO_ORIGINS else '')))
            for k, sym in enumerate(words[1:]):
                sg = gemmi.find_spacegroup_by_name(sym)
                if sg is None or sg.number != n:
                    fail('spgro.dat %d column %d: %r is not a symbol of group %d' % (n, k + 1, sym, n))
                    continue
                named = {op_key([[v // gemmi.Op.DEN for v in r] for r in op.rot],
                                [Fraction(v, gemmi.Op.DEN) for v in op.tran])
                         for op in sg.operations()}
                want = carry(std, AXES[k])
                if named != want and not any(shift(named, (x, y, z)) == want
                                             for x in steps for y in steps for z in steps):
                    fail('spgro.dat %d column %d: %s is not permutation %d of the standard axes'
                         % (n, k + 1, sym, k + 1))
    print('spgro.dat: columns checked against the axis permutations')


def main():
    mode, data = sys.argv[1], sys.argv[2]
    if mode == 'layout':
        check_layout(data)
    elif mode == 'operations':
        check_operations(data, sys.argv[3])
    elif mode == 'ortho':
        check_ortho(data)
    else:
        sys.exit('unknown mode %s' % mode)
    for msg in failures[:40]:
        print('FAIL', msg)
    if failures:
        print('%d failures' % len(failures))
        sys.exit(1)


if __name__ == '__main__':
    main()

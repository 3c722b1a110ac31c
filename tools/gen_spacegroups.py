#!/usr/bin/python3
"""Writes data/spgra.dat and data/spgro.dat from gemmi's space-group table.

Run with the system interpreter (Debian's python3-gemmi):
    /usr/bin/python3 tools/gen_spacegroups.py [DATA_DIR]

spgra.dat: one entry per group and setting, read by TOKA and by PERO.
  header     "%3d%3d%3d%3d%3d   SYMBOL": number, setting, Laue-class code,
             centrosymmetric flag, operator count; symbol from column 19
  line 2     fourteen "%2d" fields; field 7 is the centring code
             (P 1, A 4, B 5, C 6, F 7, I 8, R on hexagonal axes 14)
  n lines    "x,y,z" operator texts without blanks, centring copies omitted
Settings: groups 3, 4, 6, 10, 11: 1 = unique axis b, 2 = unique axis c;
groups 5, 7, 8, 9, 12, 13, 14, 15: 1-3 = unique b cell choices 1-3,
4-6 = unique c cell choices 1-3; orthorhombic, tetragonal and cubic groups
with two origins: 2 = origin choice 2; the seven rhombohedral groups:
1 = hexagonal axes, 2 = rhombohedral axes.
Flag 1 (operators completed by the inversion through the origin, t -> 1-t)
only where -x,-y,-z belongs to the group; then only the rotations of
determinant +1 are listed.
Symbols: the short symbol (the full one with the explicit 1s dropped, as the
CIF reader drops them) where it names this entry alone; the full symbol where
the short one would be the compact symbol of an earlier group (P 3 2 1,
P 31 2 1), or would name another group or setting, or none, as the CIF export
writes it (P 32 2 1, P 3 m 1, P -3 c 1, and the unique-axis-c settings such
as P 1 1 2 and P 1 1 21/b: P 2 is P 1 2 1 to other programs). The lookups
also take the short form of a full symbol, which earlier tables held.

spgro.dat: the orthorhombic groups 16-74, one line each: the number and the
compact symbols of the axis settings abc, ba-c, cab, -cba, bca, a-cb (the
column order of the crystal builder's axis permutations).
"""
import os
import sys

import gemmi

MONO_TWO = (3, 4, 6, 10, 11)
MONO_SIX = (5, 7, 8, 9, 12, 13, 14, 15)
RHOMBO = (146, 148, 155, 160, 161, 166, 167)
ORTHO_AXES = ('', 'ba-c', 'cab', '-cba', 'bca', 'a-cb')
CENTRING_CODE = {'P': 1, 'A': 4, 'B': 5, 'C': 6, 'F': 7, 'I': 8, 'R': 14}


def ext_of(sg):
    e = sg.ext
    return '' if e in ('\x00', '') else e


def setting_of(sg):
    """Setting number of a gemmi entry in spgra.dat, or None if not used."""
    n, q, e = sg.number, sg.qualifier, ext_of(sg)
    if n in MONO_TWO:
        return {'b': 1, 'c': 2}.get(q)
    if n in MONO_SIX:
        return {'b1': 1, 'b2': 2, 'b3': 3, 'c1': 4, 'c2': 5, 'c3': 6}.get(q)
    if q != '':
        return None
    return {'': 1, '1': 1, '2': 2, 'H': 1, 'R': 2}.get(e)


def laue_code(n, setting):
    if n <= 2:
        return 1
    if n <= 15:
        if n in MONO_TWO:
            return 2 if setting == 1 else 4
        return 2 if setting <= 3 else 4
    if n <= 74:
        return 5
    if n <= 88:
        return 6
    if n <= 142:
        return 7
    if n <= 148:
        return 8 if n in RHOMBO else 9
    if n <= 167:
        return 10 if n in RHOMBO else 11
    if n <= 176:
        return 12
    if n <= 194:
        return 13
    if n <= 206:
        return 14
    return 15


def reduce_symbol(tokens):
    """Drops explicit 1s the way the CIF reader does (four-word symbols)."""
    if len(tokens) != 4:
        return list(tokens)
    w1, w2, w3, w4 = tokens
    if w2 == '1':
        w2 = ''
    if w3 == '1' and '3' not in w2:
        w3 = ''
    if '1' in w4 and len(w4) == 1:
        w4 = ''
    return [w for w in (w1, w2, w3, w4) if w]


def names_entry(tokens, sg):
    """Whether the symbol, as the CIF export writes it (with ":2" for the
    second origin, the axes of a rhombohedral group told by the cell), names
    the operations of the gemmi entry and no others."""
    name = ' '.join(tokens)
    e = ext_of(sg)
    if e == '2':
        name += ':2'
    alpha, gamma = {'H': (90.0, 120.0), 'R': (70.0, 70.0)}.get(e, (0.0, 0.0))
    found = gemmi.find_spacegroup_by_name(name, alpha, gamma)
    return found is not None and full_ops(found) == full_ops(sg)


def has_origin_inversion(ops):
    d = gemmi.Op.DEN
    cen = [tuple(c) for c in ops.cen_ops]
    for op in ops.sym_ops:
        if op.rot == [[-d, 0, 0], [0, -d, 0], [0, 0, -d]]:
            t = tuple(x % d for x in op.tran)
            if t in cen:
                return True
    return False


def det(r):
    return (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1])
            - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0])
            + r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]))


def centring_code(sg, setting):
    letter = sg.hm[0]
    if letter == 'R' and setting == 2:
        return 1  # rhombohedral axes: primitive
    return CENTRING_CODE[letter]


def spgra_entries():
    chosen = {}
    for sg in gemmi.spacegroup_table():
        s = setting_of(sg)
        if s is not None and (sg.number, s) not in chosen:
            chosen[(sg.number, s)] = sg
    entries = []
    seen_compact = {}
    for (n, s) in sorted(chosen):
        sg = chosen[(n, s)]
        ops = sg.operations()
        flag = 1 if has_origin_inversion(ops) else 0
        listed = [op for op in ops.sym_ops if flag == 0 or det(op.rot) > 0]
        tokens = reduce_symbol(sg.hm.split())
        compact = ''.join(tokens)
        if seen_compact.get(compact, n) != n or not names_entry(tokens, sg):
            tokens = sg.hm.split()
            compact = ''.join(tokens)
        assert seen_compact.get(compact, n) == n, (n, s, compact)
        assert names_entry(tokens, sg), (n, s, tokens)
        seen_compact.setdefault(compact, n)
        texts = [op.triplet() for op in listed]
        entries.append((n, s, laue_code(n, s), flag, tokens,
                        centring_code(sg, s), texts))
    return entries


def check_entry(n, s, flag, tokens, texts):
    assert 1 <= len(tokens) <= 4
    assert len(tokens[0]) <= 3 and all(len(t) <= 7 for t in tokens[1:])
    assert len(' '.join(tokens + [''] * (4 - len(tokens)))) <= 19
    assert len(' '.join(tokens)) <= 10  # PERO prints columns 19 to 28
    assert 1 <= len(texts) <= 48
    for t in texts:
        assert len(t) <= 20 and t == t.lower() and ' ' not in t, t
        parts = t.split(',')
        assert len(parts) == 3 and all(1 <= len(p) <= 9 for p in parts), t
        assert len(parts[0]) + 1 + len(parts[1]) <= 18, t


def write_spgra(path):
    entries = spgra_entries()
    assert len(entries) == 306, len(entries)
    with open(path, 'w', newline='\n') as f:
        for n, s, laue, flag, tokens, code, texts in entries:
            check_entry(n, s, flag, tokens, texts)
            f.write('%3d%3d%3d%3d%3d   %s\n'
                    % (n, s, laue, flag, len(texts), ' '.join(tokens)))
            fields = [0] * 14
            fields[6] = code
            f.write(''.join('%2d' % v for v in fields) + '\n')
            for t in texts:
                f.write(t + '\n')
    return entries


def compact_parts_ok(sym):
    rest = sym[1:]
    parts = 0
    i = 0
    while i < len(rest):
        i += 2 if i + 1 < len(rest) and rest[i + 1] == '1' else 1
        parts += 1
    return parts == 3 and len(sym) <= 11


# Axis setting k: a position (x, y, z) of the setting lies at M_k (x, y, z)
# in the standard axes (the crystal builder's table).
AXIS_PERMUTATIONS = (
    ((1, 0, 0), (0, 1, 0), (0, 0, 1)),
    ((0, 1, 0), (1, 0, 0), (0, 0, -1)),
    ((0, 1, 0), (0, 0, 1), (1, 0, 0)),
    ((0, 0, 1), (0, 1, 0), (-1, 0, 0)),
    ((0, 0, 1), (1, 0, 0), (0, 1, 0)),
    ((1, 0, 0), (0, 0, 1), (0, -1, 0)),
)


def full_ops(sg):
    """All operations of a gemmi entry: (rotation rows, translation in 24ths)."""
    d = gemmi.Op.DEN
    return {(tuple(map(tuple, op.rot)), tuple(x % d for x in op.tran))
            for op in sg.operations()}


def carry_into_setting(ops, m):
    """The operations seen from axis setting m: M^-1 (R M x + t)."""
    mt = [[m[j][i] for j in range(3)] for i in range(3)]
    d = gemmi.Op.DEN
    out = set()
    for rot, tran in ops:
        rm = [[sum(rot[i][l] * m[l][j] for l in range(3)) for j in range(3)]
              for i in range(3)]
        r2 = tuple(tuple(sum(mt[i][l] * rm[l][j] for l in range(3))
                         for j in range(3)) for i in range(3))
        t2 = tuple(sum(mt[i][l] * tran[l] for l in range(3)) % d
                   for i in range(3))
        out.add((r2, t2))
    return out


def shifted(ops, s):
    """The operations with the origin moved by s (24ths): t + R s - s."""
    d = gemmi.Op.DEN
    return {(rot, tuple((tran[i] + sum(rot[i][l] * s[l] for l in range(3)) // d
                         - s[i]) % d for i in range(3)))
            for rot, tran in ops}


def same_up_to_origin(a, b):
    if a == b:
        return True
    steps = range(0, gemmi.Op.DEN, 3)
    return any(shifted(a, (x, y, z)) == b
               for x in steps for y in steps for z in steps)


def write_spgro(path):
    by_key = {}
    groups = {}
    for sg in gemmi.spacegroup_table():
        if 16 <= sg.number <= 74 and ext_of(sg) in ('', '1'):
            by_key.setdefault((sg.number, sg.qualifier), sg)
            groups.setdefault(sg.number, []).append(sg)
    with open(path, 'w', newline='\n') as f:
        for n in range(16, 75):
            std = full_ops(by_key[(n, '')])
            syms = []
            for q, m in zip(ORTHO_AXES, AXIS_PERMUTATIONS):
                want = carry_into_setting(std, m)
                # gemmi omits axis settings that coincide with another one
                hits = [sg for sg in groups[n] if full_ops(sg) == want]
                if not hits:
                    hits = [sg for sg in groups[n]
                            if same_up_to_origin(full_ops(sg), want)]
                assert hits, (n, q)
                if (n, q) in by_key:
                    assert by_key[(n, q)] in hits, (n, q)
                    hits = [by_key[(n, q)]]
                syms.append(''.join(hits[0].hm.split()))
            for sym in syms:
                assert compact_parts_ok(sym), (n, sym)
            f.write('%d %s\n' % (n, ' '.join(syms)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'data')
    write_spgra(os.path.join(out, 'spgra.dat'))
    write_spgro(os.path.join(out, 'spgro.dat'))


if __name__ == '__main__':
    main()

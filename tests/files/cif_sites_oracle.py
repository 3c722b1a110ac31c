#!/usr/bin/python3
"""Every CIF given, read by TOKA, holds the crystal that its own operations make.

    cif_sites_oracle.py TOKA_DRIVER PATH...

PATH is a CIF or a folder searched for *.cif. For each file, the displayed
atoms that `toka-driver dump` prints inside the drawing range 0..1, reduced
modulo 1, must be the sites computed from the file's atoms with the symmetry
operations the file lists (or, without a list, those of its Hermann-Mauguin
symbol with its coordinate-system code), each with its element. A list that
repeats its operations and, without the repeats, is only part of its
symbol's group stands for the symbol's group. gemmi reads
the file: the block, the atoms with their labels, type symbols and elements,
the operations and the space group. Where gemmi has no element for a label
(X), the label's first letter names it (but D: Du is a dummy atom); a site
whose name gives no element is no atom.
"""
import os
import subprocess
import sys

import gemmi

TOL = 2e-3     # positions: fractional, per coordinate (the builder merges at 1e-3)
MERGE = 1e-3   # images of one atom closer than this are one site


def cif_files(paths):
    out = []
    for p in paths:
        if os.path.isdir(p):
            for root, _, names in os.walk(p):
                out += [os.path.join(root, n) for n in names if n.lower().endswith('.cif')]
        else:
            out.append(p)
    return sorted(out)


def first_block(doc):
    """The block TOKA reads: the first data block that is not a global one."""
    for block in doc:
        name = block.name.lower()
        if any(w in name for w in ('global', 'publ', 'default')):
            continue
        return block
    return None


def value(block, *tags):
    for t in tags:
        v = block.find_value(t)
        if v is not None and v not in ('?', '.'):
            return gemmi.cif.as_string(v)
    return None


def op_key(op):
    return tuple(map(tuple, op.rot)), tuple(t % gemmi.Op.DEN for t in op.tran)


def operations(block):
    """The file's operations: those it lists, each once; a list that repeats
    operations and whose distinct ones are fewer than its symbol's group and
    each in it has lost part of the group (its centring): the symbol's
    operations. Without a list, the symbol's."""
    for tag in ('_space_group_symop_operation_xyz', '_symmetry_equiv_pos_as_xyz',
                '_space_group_symop.operation_xyz', '_symmetry_equiv.pos_as_xyz'):
        col = block.find_values(tag)
        if len(col):
            listed = [gemmi.Op(gemmi.cif.as_string(v).replace(' ', '')) for v in col]
            distinct = {}
            for op in listed:
                distinct.setdefault(op_key(op), op)
            if len(distinct) < len(listed):
                group = symbol_operations(block)
                keys = {op_key(op) for op in group or []}
                if len(distinct) < len(keys) and set(distinct) <= keys:
                    return group
            return list(distinct.values())
    return symbol_operations(block)


def symbol_operations(block):
    """The operations of the block's Hermann-Mauguin symbol (with its
    coordinate-system code), or of its group number; None without either."""
    hm = value(block, '_symmetry_space_group_name_H-M', '_space_group_name_H-M_alt')
    number = value(block, '_symmetry_Int_Tables_number', '_space_group_IT_number')
    code = value(block, '_space_group_IT_coordinate_system_code', '_space_group.IT_coordinate_system_code')
    sg = None
    if hm:
        hm = hm.split('{')[0].strip()
        if code and ':' not in hm and code.strip() in ('1', '2'):
            hm += ':' + code.strip()
        sg = gemmi.find_spacegroup_by_name(hm)
    if sg is None and number:
        sg = gemmi.find_spacegroup_by_number(int(number))
    if sg is None:
        return None
    return list(sg.operations())


def element_of(site):
    """The site's element; None for a site whose name gives none (a dummy
    atom Du, a residual peak Q), which is no atom. Where gemmi has no
    element for the name, its first letter names one (O in Ow1, H in Hb2),
    except D: Du is no deuterium."""
    if site.element.name != 'X':
        return site.element.name
    text = site.type_symbol or site.label
    if not text or not text[0].isalpha() or text[0].upper() == 'D':
        return None
    name = gemmi.Element(text[0]).name
    return None if name == 'X' else name


def reduce(v):
    out = []
    for c in v:
        c -= int(c // 1)
        if c >= 1.0 - 1e-6 or c < 1e-6:
            c = 0.0
        out.append(c)
    return tuple(out)


def close(f, g, tol):
    for a, b in zip(f, g):
        d = abs(a - b) % 1.0
        if min(d, 1.0 - d) > tol:
            return False
    return True


def expected_sites(block):
    st = gemmi.make_small_structure_from_block(block)
    ops = operations(block)
    if ops is None:
        return None, 'no space group'
    sites = []
    for s in st.sites:
        el = element_of(s)
        if el is None:
            continue
        mine = []
        for op in ops:
            f = reduce(op.apply_to_xyz([s.fract.x, s.fract.y, s.fract.z]))
            if not any(close(f, g, MERGE) for g in mine):
                mine.append(f)
        sites += [(el, f) for f in mine]
    return sites, None


def toka_sites(driver, path):
    out = subprocess.run([driver, 'dump', path], capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        return None, out.stdout[-600:] + out.stderr[-600:]
    sites = []
    for line in out.stdout.splitlines():
        w = line.split()
        if len(w) == 7 and w[0] == 'atom':
            f = tuple(float(v) for v in w[4:7])
            if all(-1e-5 <= v <= 1 + 1e-5 for v in f):
                sites.append((w[3], reduce(f)))
    return sites, None


def unique(sites):
    out = []
    for el, f in sites:
        if not any(el == e and close(f, g, MERGE) for e, g in out):
            out.append((el, f))
    return out


def check(driver, path):
    doc = gemmi.cif.read(path)
    block = first_block(doc)
    if block is None or block.find_value('_cell_length_a') is None:
        return 'skipped (no crystal block)', True
    want, why = expected_sites(block)
    if want is None:
        return 'skipped (%s)' % why, True
    if not want:
        return 'skipped (no atoms)', True
    got, err = toka_sites(driver, path)
    if got is None:
        return 'toka-driver failed: ' + err, False
    want, got = unique(want), unique(got)
    missing = [s for s in want if not any(s[0] == e and close(s[1], f, TOL) for e, f in got)]
    extra = [s for s in got if not any(s[0] == e and close(s[1], f, TOL) for e, f in want)]
    if missing or extra:
        return ('%d sites, toka %d; missing %s; extra %s' %
                (len(want), len(got), missing[:4], extra[:4])), False
    return '%d sites' % len(want), True


def main():
    driver = sys.argv[1]
    files = cif_files(sys.argv[2:])
    if not files:
        raise SystemExit('no CIF files found')
    bad = checked = 0
    for path in files:
        try:
            text, ok = check(driver, path)
        except (RuntimeError, ValueError) as e:
            text, ok = 'skipped (gemmi cannot read it: %s)' % str(e).splitlines()[0][:80], True
        if not text.startswith('skipped'):
            checked += 1
        if not ok:
            bad += 1
        print('%s %s: %s' % ('ok  ' if ok else 'FAIL', path, text))
    print('%d files, %d compared, %d failed' % (len(files), checked, bad))
    if bad or checked == 0:
        sys.exit(1)


if __name__ == '__main__':
    main()

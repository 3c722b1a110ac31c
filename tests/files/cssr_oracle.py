#!/usr/bin/python3
"""Checks TOKA's CSSR reading against Open Babel's CSSR writer.

    cssr_oracle.py TOKA_DRIVER CIF_FILE [--symbol]

Open Babel writes the unit-cell contents of the CIF as a CSSR file in
orthogonal Å (coordinate flag 1). With --symbol gemmi writes the CIF's
asymmetric unit in fractions (flag 0) with no group number and the group's
symbol of several words ("P 21/c", the axes of 1 left out) from column 59
of a second line of fewer than 76 characters. TOKA must read it to the same
displayed atoms as the CIF itself: the same count, and for every atom of one
an atom of the other with the same element within 1e-3 in fractional
coordinates (the CSSR cell edges carry three decimals only).
"""
import os
import subprocess
import sys
import tempfile

TOL = 1e-3


def dump(driver, path):
    out = subprocess.run([driver, 'dump', path], capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit('toka-driver failed on %s:\n%s%s' % (path, out.stdout, out.stderr))
    atoms = []
    for line in out.stdout.splitlines():
        w = line.split()
        if w and w[0] == 'atom':
            atoms.append((w[3], tuple(float(v) for v in w[4:7])))
    return atoms


def close(f, g):
    return all(abs(a - b) <= TOL for a, b in zip(f, g))


def write_with_symbol(cif, cssr):
    """The CIF's asymmetric unit as a CSSR file that names its group by a
    symbol of several words only."""
    import gemmi
    doc = gemmi.cif.read(cif)
    block = next(b for b in doc if b.find_value('_cell_length_a'))
    st = gemmi.make_small_structure_from_block(block)
    symbol = ' '.join(w for w in st.find_spacegroup().hm.split() if w != '1')
    if ' ' not in symbol:
        raise SystemExit('the group of %s has a symbol of one word: %s' % (cif, symbol))
    c = st.cell
    line2 = '%-22s%8.3f%8.3f%8.3f' % ('', c.alpha, c.beta, c.gamma)
    line2 = line2.ljust(59) + symbol
    if len(line2) >= 76:
        raise SystemExit('the second line is %d characters long' % len(line2))
    with open(cssr, 'w') as f:
        f.write('%-40s%8.3f%8.3f%8.3f\n%s\n%4d   0\n%s\n' % ('', c.a, c.b, c.c, line2, len(st.sites), 'by gemmi'))
        for i, site in enumerate(st.sites):
            f.write('%4d %-6s %9.5f %9.5f %9.5f\n' % ((i + 1, site.label) + tuple(site.fract.tolist())))


def main():
    driver, cif = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        cssr = os.path.join(tmp, 'out.cssr')
        if sys.argv[3:] == ['--symbol']:
            write_with_symbol(cif, cssr)
            ours = dump(driver, cssr)
            return compare(driver, cif, ours)
        run = subprocess.run(['obabel', cif, '-O', cssr, '--fillUC', 'strict'], capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(cssr):
            raise SystemExit('obabel failed:\n' + run.stdout + run.stderr)
        with open(cssr) as f:
            third = f.read().split('\n')[2].split()
        if len(third) < 2 or third[1] != '1':
            raise SystemExit('obabel no longer writes orthogonal coordinates: ' + ' '.join(third))
        ours = dump(driver, cssr)
    compare(driver, cif, ours)


def compare(driver, cif, ours):
    theirs = dump(driver, cif)
    failures = []
    if len(ours) != len(theirs):
        failures.append('%d atoms from the CSSR file, %d from the CIF' % (len(ours), len(theirs)))
    missing = [a for a in theirs if not any(a[0] == e and close(a[1], f) for e, f in ours)]
    extra = [a for a in ours if not any(a[0] == e and close(a[1], f) for e, f in theirs)]
    if missing:
        failures.append('CIF atoms the CSSR read lacks: %s' % missing[:5])
    if extra:
        failures.append('CSSR atoms the CIF lacks: %s' % extra[:5])
    print('%s: %d atoms from CSSR, %d from CIF' % (os.path.basename(cif), len(ours), len(theirs)))
    if failures:
        raise SystemExit('\n'.join(failures))


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Writes data/asfdc.dat, PERO's table of scattering data.

Run with the system interpreter (Debian's python3-gemmi, python3-periodictable,
python3-numpy and python3-scipy):
    /usr/bin/python3 tools/gen_asfdc.py [DATA_DIR]

Three lines per species, no other lines:
  1  the species name from column 1 (at most five characters)
  2  nine values a1 b1 a2 b2 a3 b3 a4 b4 c of the X-ray form factor
     f(s) = sum a_i exp(-b_i s^2) + c, s = sin(theta)/lambda in 1/A
  3  the coherent neutron scattering length b_c in fm

Neutral atoms H to Cf: gemmi's International Tables (1992) coefficients as
tabulated (their f(0) lies within 0.1 of Z) and its neutron table, with periodictable's b_c where gemmi has none. D: the X-ray
coefficients of H with the b_c of deuterium. Ions: periodictable's
five-Gaussian curves (Waasmaier and Kirfel) refitted as four Gaussians plus a
constant over 0 <= s <= 2, with the constant set so that f(0) = Z - charge;
their b_c is that of the element.
"""
import os
import re
import sys

import gemmi
import numpy as np
import periodictable as pt
from periodictable import cromermann
from scipy.optimize import least_squares

S_FIT = np.linspace(0.0, 2.0, 201)
ION = re.compile(r'^([A-Z][a-z]?)(\d)([+-])$')


def neutral_bc(sym):
    b = gemmi.Element(sym).neutron92.get_coefs()[0]
    if b == 0.0:
        alt = getattr(pt, sym).neutron.b_c
        if alt is not None:
            b = alt
    return b


def four_gauss(p, s2):
    a, b, c = p[0:8:2], p[1:8:2], p[8]
    return (a[:, None] * np.exp(-b[:, None] * s2[None, :])).sum(axis=0) + c


def fit_ion(label, z, charge):
    """Four Gaussians and a constant through the ion's curve, f(0) = Z - q."""
    target = cromermann.fxrayatstol(label, S_FIT)
    el = gemmi.Element(z).it92
    start = []
    for a, b in zip(el.a, el.b):
        start += [a, b]
    start.append(el.c)
    start = np.array(start, dtype=float)
    s2 = S_FIT ** 2
    f0 = float(z - charge)

    def resid(p):
        q = p.copy()
        q[8] = f0 - q[0:8:2].sum()
        return four_gauss(q, s2) - target

    lower = [-np.inf if i % 2 == 0 else 0.01 for i in range(8)] + [-np.inf]
    fit = least_squares(resid, start, bounds=(lower, np.inf), xtol=1e-12,
                        ftol=1e-12, gtol=1e-12, max_nfev=20000)
    p = fit.x.copy()
    p[8] = f0 - p[0:8:2].sum()
    err = np.abs(four_gauss(p, s2) - target).max()
    assert err < 0.05, (label, err)
    return list(p)


def fmt(v):
    return '%.6f' % v


def entries():
    out = []
    for z in range(1, 99):
        el = gemmi.Element(z)
        coef = []
        for a, b in zip(el.it92.a, el.it92.b):
            coef += [a, b]
        coef.append(el.it92.c)
        out.append((el.name, coef, neutral_bc(el.name), float(z)))
        if z == 1:
            out.append(('D', coef, pt.D.neutron.b_c, 1.0))
    cromermann._update_cmformulas()
    for label in sorted(cromermann._cmformulas):
        m = ION.match(label)
        if not m:
            continue
        sym, q, sign = m.group(1), int(m.group(2)), m.group(3)
        charge = q if sign == '+' else -q
        z = gemmi.Element(sym).atomic_number
        out.append((label, fit_ion(label, z, charge), neutral_bc(sym),
                    float(z - charge)))
    return out


def main():
    data_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'data')
    table = entries()
    assert len(table) <= 300, len(table)
    names = [e[0] for e in table]
    assert len(set(names)) == len(names)
    lines = []
    for name, coef, bc, f0 in table:
        assert 1 <= len(name) <= 5 and ' ' not in name, name
        # The tabulated neutral coefficients miss Z by up to 0.06 (Tl);
        # the refitted ions meet Z - charge exactly.
        assert abs(sum(coef[0:8:2]) + coef[8] - f0) < 0.1, (name, coef)
        lines.append(name)
        lines.append(' '.join(fmt(v) for v in coef))
        lines.append(fmt(bc))
    with open(os.path.join(data_dir, 'asfdc.dat'), 'w', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""PERO on *.hkl and *.ffo data, end to end, against values made here.

  powder_runs.py PERO DATA_DIR WORK_DIR

- overlap: a cubic P crystal (Pm-3m, neutron data in a *.hkl file) whose
  (300) and (221) lie at the same d; grouped, the run converges, the group's
  fitted sum of m |Fc|^2 is its observed one, and the *.ovr shows the two
  members with their shares.
- wilson: noise-free X-ray intensities c eps NSUB sum(n f^2) exp(-2 B s^2) of
  a triclinic crystal; the Wilson plot gives K = 1/c and B back, and the
  *.wil table has the shells, bounds and counts of the plot.
- ffi: a *.ffo file with an Io = 0 record among the used ones and two at the
  end; the *.ffi file, parsed by its fixed columns, holds the used records
  in file order with the calculated |F|^2, then the unused ones.
- dialogue: the console dialogue driven through standard input for a *.ffo,
  a *.hkl and a *.raw file saves a settings file that reads back to the same
  settings (the same listing head and prior) and runs on.
"""
import itertools
import math
import os
import re
import subprocess
import sys

import gemmi
import numpy as np

from patterson_oracle import expand_atoms


def run(pero, data_dir, work, args, stdin=None):
    env = dict(os.environ, PERO=data_dir)
    r = subprocess.run([pero] + args, cwd=work, env=env, input=stdin if stdin is not None else '',
                       capture_output=True, text=True, timeout=600)
    return r.returncode, r.stdout + r.stderr


def neutron_b(data_dir, el):
    lines = open(os.path.join(data_dir, 'asfdc.dat')).read().split('\n')
    i = [j for j in range(0, len(lines) - 2, 3) if lines[j] == el][0]
    return float(lines[i + 2].split()[0])


def unique_reflections(sg, cell, dmin):
    asu = gemmi.ReciprocalAsu(sg)
    hmax = [int(cell.parameters[i] / dmin) + 1 for i in range(3)]
    rows = []
    for h in itertools.product(*(range(-m, m + 1) for m in hmax)):
        if h == (0, 0, 0) or not asu.is_in(list(h)) or sg.operations().is_systematically_absent(list(h)):
            continue
        d = cell.calculate_d(list(h))
        if d >= dmin:
            rows.append((h, d))
    rows.sort(key=lambda r: (-r[1], r[0]))
    return rows


def settings(title, cellp, nsg, grid, irad, counts, data, lam, tadj, ngsw, ddmax, vpb, maxit, intkind=0, scio=1000):
    species = ''.join('%s %d\n' % kv for kv in counts.items())
    return ('%s\n%s\n%d 1 %d %d %d\n%d\n%d\n%s%s\n1.54\n%d\n%g\n%g\n%d\n%d\n%g\n%s\n%d\n'
            % (title, ' '.join('%g' % v for v in cellp), nsg, grid[0], grid[1], grid[2], irad, len(counts),
               species, data, intkind, lam, tadj, scio, ngsw, ddmax, vpb, maxit))


def closing(out):
    m = re.findall(r' +C = +(\S+)\n +wRF = +(\S+)\n +lambda = +(\S+)\n Number of cycles = +(\d+)', out)
    return (float(m[-1][0]), float(m[-1][1]), int(m[-1][3])) if m else None


def check_overlap(pero, data_dir, work):
    faults = []
    cellp = (4.1, 4.1, 4.1, 90.0, 90.0, 90.0)
    sg = gemmi.find_spacegroup_by_number(221)
    cell = gemmi.UnitCell(*cellp)
    atoms = expand_atoms(sg, [('Zr', (0, 0, 0)), ('Sr', (0.5, 0.5, 0.5)), ('O', (0.27, 0, 0))])
    counts = {}
    for el, _ in atoms:
        counts[el] = counts.get(el, 0) + 1
    b = dict((el, neutron_b(data_dir, el)) for el in counts)
    # In m-3m every permutation and sign is equivalent: h >= k >= l >= 0.
    rows = [(tuple(sorted(map(abs, h), reverse=True)), d) for h, d in unique_reflections(sg, cell, 1.0)]
    lines = []
    f2 = {}
    for h, d in rows:
        f = sum(b[el] * np.exp(2j * np.pi * np.dot(h, p)) for el, p in atoms)
        f2[h] = abs(f) ** 2
        # Weak reflections (|F| < 5 sigma) are left out, as a careful
        # extraction of a powder pattern leaves them.
        if f2[h] >= 25:
            lines.append('%4d%4d%4d %8.2f %14.5f\n' % (h + (0.0, f2[h])))
    if abs(f2[(3, 0, 0)] - f2[(2, 2, 1)]) < 0.1 * f2[(3, 0, 0)]:
        faults.append('the fixture does not tell (300) from (221)')
    open(os.path.join(work, 'cubic.hkl'), 'w').write(''.join(lines))
    open(os.path.join(work, 'cubic.inp'), 'w').write(
        settings('cubic overlap', cellp, 221, (24, 24, 24), 1, counts, 'cubic.hkl', 0.02, 0.1, 0, 0.0005,
                 '1.0 0.001 0.0', 400))
    # The uniform prior: with the groups' share g2o^2/sigg in the weighted sum
    # of the observations, wRF = 1 as without groups.
    prior = open(os.path.join(work, 'cubic.inp')).read().rstrip('\n').rsplit('\n', 1)[0] + '\n0\n'
    open(os.path.join(work, 'prior.inp'), 'w').write(prior.replace('cubic.hkl', 'prior.hkl'))
    open(os.path.join(work, 'prior.hkl'), 'w').write(''.join(lines))
    rc, out = run(pero, data_dir, work, ['prior.inp'])
    c = closing(out)
    if rc != 0 or c is None or abs(c[1] - 1) > 5e-5 or c[2] != 0:
        faults.append('prior with a group: %d, %s' % (rc, c))
    rc, out = run(pero, data_dir, work, ['cubic.inp'])
    c = closing(out)
    if rc != 0 or c is None:
        return ['cubic run ended with %d:\n%s' % (rc, out[-3000:])]
    if not c[0] <= 1.0 or c[2] >= 400:
        faults.append('cubic run: C %g after %d cycles' % (c[0], c[2]))
    if ' Number of reflection groups:          1' not in out or 'The overlapped reflections file has been output.' not in out:
        faults.append('cubic run: no group reported:\n%s' % out[-3000:])
    ovr = open(os.path.join(work, 'cubic.ovr')).read().split('\n')
    if ovr[:5] != ['    R1 = 100*(|Fo|/Fo_max)', '    R2 = 100*(|Fc|/Fc_max)', '',
                   '    h    k    l      d       |Fo|      |Fc|             R1        R2', '']:
        faults.append('ovr head %r' % ovr[:5])
    if ovr[5] != '    2':
        faults.append('ovr member count line %r' % ovr[5])
    members = []
    for line in ovr[6:8]:
        hkl = tuple(int(line[i:i + 5]) for i in (0, 5, 10))
        members.append((hkl, float(line[15:25]), float(line[25:35]), float(line[35:45]), float(line[50:60]),
                        float(line[60:70])))
    if sorted(m[0] for m in members) != [(2, 2, 1), (3, 0, 0)]:
        faults.append('ovr members %s' % [m[0] for m in members])
        return faults
    mult = {(3, 0, 0): 6, (2, 2, 1): 24}
    fo_max = max(m[2] for m in members)
    fc_max = max(m[3] for m in members)
    for hkl, d, fo, fc, r1, r2 in members:
        if abs(d - 4.1 / 3) > 1e-5 or abs(fo - math.sqrt(f2[hkl])) > 1e-3:
            faults.append('ovr %s: d %g |Fo| %g, want %g %g' % (hkl, d, fo, 4.1 / 3, math.sqrt(f2[hkl])))
        if abs(r1 - 100 * fo / fo_max) > 0.02 or abs(r2 - 100 * fc / fc_max) > 0.02:
            faults.append('ovr %s: R1 %g R2 %g' % (hkl, r1, r2))
    # The group's fitted sum against its observed one.
    want = sum(mult[m[0]] * m[2] ** 2 for m in members)
    got = sum(mult[m[0]] * m[3] ** 2 for m in members)
    if abs(got - want) > 0.02 * want:
        faults.append('group sum of m |Fc|^2 %g, observed %g' % (got, want))
    print('overlap: %d cycles, C %g, (300) |Fc| %.3f |Fo| %.3f, (221) |Fc| %.3f |Fo| %.3f'
          % (c[2], c[0], [m for m in members if m[0] == (3, 0, 0)][0][3], math.sqrt(f2[(3, 0, 0)]),
             [m for m in members if m[0] == (2, 2, 1)][0][3], math.sqrt(f2[(2, 2, 1)])))
    return faults


def check_wilson(pero, data_dir, work):
    faults = []
    cellp = (6.1, 7.2, 8.3, 85.0, 95.0, 100.0)
    sg = gemmi.find_spacegroup_by_number(2)
    cell = gemmi.UnitCell(*cellp)
    counts = {'Fe': 2, 'S': 4, 'O': 8}
    c_scale, b_iso = 3.5, 1.2
    rows = unique_reflections(sg, cell, 1.0)
    lines = []
    for h, d in rows:
        s2 = 1 / (4 * d * d)
        sumf2 = sum(n * gemmi.Element(el).it92.calculate_sf(s2) ** 2 for el, n in counts.items())
        eps = sg.operations().epsilon_factor_without_centering(list(h))
        lines.append('%4d%4d%4d %8.2f %16.6f\n' % (h + (0.0, c_scale * eps * sumf2 * math.exp(-2 * b_iso * s2))))
    open(os.path.join(work, 'wil.hkl'), 'w').write(''.join(lines))
    open(os.path.join(work, 'wil.inp'), 'w').write(
        settings('wilson', cellp, 2, (20, 24, 28), 0, counts, 'wil.hkl', 0.01, 0, 1, 0.0, '1 0.1 0', 0))
    rc, out = run(pero, data_dir, work, ['wil.inp'])
    if rc != 0:
        return ['wilson run ended with %d:\n%s' % (rc, out[-3000:])]
    m_b = re.search(r'Overal isotropic atomic displacement parameter, B = +(\S+)', out)
    m_k = re.search(r'Scale factor, K = +(\S+)', out)
    if not m_b or not m_k:
        return ['no fit report:\n%s' % out[-3000:]]
    b_fit, k_fit = float(m_b.group(1)), float(m_k.group(1))
    # The shells average the intensity over a range of s^2 in which sum(f^2)
    # falls: a few per cent in K and a few hundredths in B.
    if abs(k_fit - 1 / c_scale) > 0.03 / c_scale or abs(b_fit - b_iso) > 0.06:
        faults.append('Wilson fit K %g B %g, made with K %g B %g' % (k_fit, b_fit, 1 / c_scale, b_iso))
    # The shell table.
    table = open(os.path.join(work, 'wil.wil')).read().split('\n')
    n = len(rows)
    nsh = int(math.floor(8 * math.log10(0.05 * max(n, 100) + 0.5) + 0.5))
    s2 = np.array([1 / (4 * d * d) for _, d in rows])
    s2max = s2.max()
    delta = s2max / nsh
    step = np.minimum((1 + s2 * nsh / s2max).astype(int), nsh)
    if len([t for t in table if t]) != nsh + 1:
        faults.append('%d lines in the .wil file, want %d' % (len(table), nsh + 1))
    for i in range(1, nsh + 1):
        line = table[i]
        lo, hi, count = float(line[4:19]), float(line[21:29]), int(line[29:40])
        want = 2 * int(np.sum((step == i) | (step == i + 1)))  # m = 2 in P -1
        if abs(lo - (i - 1) * delta) > 1e-4 or abs(hi - min((i + 1) * delta, s2max)) > 1e-4 or count != want:
            faults.append('shell %d: %s (want %.4f - %.4f, %d)' % (i, line, (i - 1) * delta,
                                                                   min((i + 1) * delta, s2max), want))
    # A negative B: the fitted K is shown, K = 1 is used and the listing says so.
    neg = ''.join('%s %16.6f\n' % (ln[:21], float(ln.split()[4]) * math.exp(2 * (b_iso + 0.8) / (4 * d * d)))
                  for ln, (h, d) in zip(lines, rows))
    open(os.path.join(work, 'neg.hkl'), 'w').write(neg)
    open(os.path.join(work, 'neg.inp'), 'w').write(
        open(os.path.join(work, 'wil.inp')).read().replace('wil.hkl', 'neg.hkl'))
    rc, out = run(pero, data_dir, work, ['neg.inp'])
    listing = open(os.path.join(work, 'neg.out')).read() if rc == 0 else ''
    m_b = re.search(r'parameter, B = +(\S+)', listing)
    if rc != 0 or not m_b or abs(float(m_b.group(1)) + 0.8) > 0.06 or \
            'B is negative: the scale factor K = 1 is used in place of the fitted one.' not in listing:
        faults.append('negative B (%d):\n%s' % (rc, listing[-3000:] or out[-3000:]))
    # One reflection: no line can be fitted, and the listing says so.
    open(os.path.join(work, 'one.hkl'), 'w').write(lines[0])
    open(os.path.join(work, 'one.inp'), 'w').write(
        open(os.path.join(work, 'wil.inp')).read().replace('wil.hkl', 'one.hkl'))
    rc, out = run(pero, data_dir, work, ['one.inp'])
    listing = open(os.path.join(work, 'one.out')).read() if rc == 0 else ''
    if rc != 0 or 'WARNING: no Wilson line can be fitted' not in listing or 'Scale factor, K =' in listing:
        faults.append('one reflection (%d):\n%s' % (rc, listing[-3000:] or out[-3000:]))
    print('wilson: K %g B %g (made 1/%g, %g), %d shells' % (k_fit, b_fit, c_scale, b_iso, nsh))
    return faults


def ffo_line(h, fwhm, f2, d, tth, area, rel, io):
    return '%4d%4d%4d %10.6f %12.4f %10.5f %9.3f %12.3f %8.2f %10.1f\n' % (h + (fwhm, f2, d, tth, area, rel, io))


def check_ffi(pero, data_dir, work):
    faults = []
    cellp = (5.2, 5.2, 7.9, 90.0, 90.0, 90.0)
    sg = gemmi.find_spacegroup_by_number(123)
    cell = gemmi.UnitCell(*cellp)
    rows = unique_reflections(sg, cell, 1.3)
    recs = []
    for i, (h, d) in enumerate(rows):
        tth = 2 * math.degrees(math.asin(1.54 / (2 * d)))
        io = 0.0 if i == 3 else 100.0 + 37 * i
        recs.append((h, 0.123456 + 0.001 * i, 500.0 / (1 + i), d, tth, 1000.0 + i, 50.0 - i, io))
    recs += [((9, 0, 0), 0.3, 12.0, 0.57, 140.0, 5.0, 1.0, 0.0), ((8, 1, 0), 0.3, 11.0, 0.64, 120.0, 4.0, 1.0, 0.0)]
    text = '>  h   k   l  FWHM |F|^2 d 2-th Area I/I0 Io\n' + ''.join(ffo_line(*r) for r in recs)
    open(os.path.join(work, 'pow.ffo'), 'w').write(text)
    open(os.path.join(work, 'pow.inp'), 'w').write(
        settings('ffi', cellp, 123, (20, 20, 30), 0, {'Cu': 2, 'O': 4}, 'pow.ffo', 0.01, 0, 0, 0.0001,
                 '1 0.1 0', 3, intkind=1, scio=1))
    rc, out = run(pero, data_dir, work, ['pow.inp'])
    if rc != 0:
        return ['ffo run ended with %d:\n%s' % (rc, out[-3000:])]
    ffi = open(os.path.join(work, 'pow.ffi')).read().split('\n')
    head = ('>  h   k   l           FWHM          |F|^2              d          2-th           Area'
            '           I/I0            Io')
    if ffi[0] != head or len(head) != 115:
        faults.append('ffi heading %r' % ffi[0])
    used = [r for r in recs if r[7] != 0]
    unused = [r for r in recs if r[7] == 0]
    body = [ln for ln in ffi[1:] if ln]
    if len(body) != len(recs):
        return faults + ['ffi has %d records for %d' % (len(body), len(recs))]
    # The calculated column against the listing's |Fc| (absolute scale): the
    # value is m |Fc|^2 / K for intensities of kind 1.
    table = out  # the listing is not printed; read it from the file
    listing = open(os.path.join(work, 'pow.out')).read()
    k_scale = 1.0
    m_k = re.search(r'Scale factor, K = +(\S+)', listing)
    if m_k and not re.search(r'B is negative', listing):
        k_scale = float(m_k.group(1))
    fc = {}
    for ln in listing.split('    h    k    l              |Fc|')[1].split('\n')[2:]:
        if len(ln) >= 35 and ln[:15].strip():
            fc[tuple(int(ln[i:i + 5]) for i in (0, 5, 10))] = float(ln[15:35])
    for line, r in zip(body, used + unused):
        h = tuple(int(line[i:i + 4]) for i in (0, 4, 8))
        vals = [float(line[12:27]), float(line[28:42]), float(line[42:57]), float(line[57:71]),
                float(line[76:90]), float(line[90:101]), float(line[101:115])]
        if h != r[0] or len(line) != 115:
            faults.append('ffi record %r for %s' % (line, r[0]))
            continue
        want = [r[1], None, r[3], r[4], r[5], r[6], r[7]]
        for got, w, tol in zip(vals, want, (6e-5, 0, 6e-5, 6e-4, 1e-2, 0.06, 1e-3)):
            if w is not None and abs(got - w) > tol * max(1.0, abs(w)):
                faults.append('ffi %s: %s, want %s' % (h, vals, want))
                break
        if r[7] != 0:
            m = len(set(tuple(s * v for v in op.apply_to_hkl(list(h))) for op in sg.operations()
                        for s in (1, -1)))
            want_f2 = m * fc[h] ** 2 / k_scale
            if abs(vals[1] - want_f2) > 2e-4 * max(want_f2, 1.0) + 1e-3:
                faults.append('ffi %s |F|^2 %g, want m |Fc|^2 / K = %g' % (h, vals[1], want_f2))
        elif abs(vals[1] - r[2]) > 1e-4 * r[2]:
            faults.append('unused ffi %s |F|^2 %g, want %g' % (h, vals[1], r[2]))
    print('ffi: %d used and %d unused records' % (len(used), len(unused)))
    return faults


def dialogue_answers(kind, data):
    a = ['dialogue %s' % kind, '5.3 5.3 5.3 90 90 90', '221 1', '16 16 16', '0', '2', 'Cu 1', 'O 3', data]
    if kind == 'hkl':
        a.append('1.5406')
    a += ['0', '0.02', '0.1']
    if kind == 'ffo':
        a.append('1')
    if kind != 'raw':
        a += ['0', '0.002']
    if kind == 'hkl':
        a.append('0.8 0.01 0')
    a += ['0', '1', os.path.join('saved-%s.inp' % kind), '20']
    return '\n'.join(a) + '\n'


def check_dialogue(pero, data_dir, work):
    faults = []
    sub = os.path.join(work, 'dialogue')
    os.makedirs(sub, exist_ok=True)
    cellp = (5.3, 5.3, 5.3, 90.0, 90.0, 90.0)
    sg = gemmi.find_spacegroup_by_number(221)
    rows = unique_reflections(sg, gemmi.UnitCell(*cellp), 1.2)
    f = lambda h: 29 + 8 * 3 * math.cos(math.pi * sum(h)) + 5.0 / (1 + sum(v * v for v in h))
    open(os.path.join(sub, 'd.raw'), 'w').write(''.join('%d %d %d %.4f 0.5\n' % (h + (abs(f(h)),)) for h, _ in rows))
    open(os.path.join(sub, 'd.hkl'), 'w').write(''.join('%d %d %d 0 %.4f\n' % (h + (f(h) ** 2,)) for h, _ in rows))
    open(os.path.join(sub, 'd.ffo'), 'w').write('> heading\n' + ''.join(
        ffo_line(h, 0.1, f(h) ** 2, d, 2 * math.degrees(math.asin(1.54 / (2 * d))), 10, 10, 50) for h, d in rows))
    for kind in ('ffo', 'hkl', 'raw'):
        rc, out = run(pero, data_dir, sub, [], stdin='0\n' + dialogue_answers(kind, '"%s"' % os.path.join(sub, 'd.' + kind)))
        if rc != 0 or 'End of MEP analysis' not in out:
            faults.append('dialogue %s ended with %d:\n%s' % (kind, rc, out[-3000:]))
            continue
        if 'Are you sure? (0 - Yes. 1 - No.)' not in out:
            faults.append('dialogue %s: no confirmation question' % kind)
        first = open(os.path.join(sub, 'd.out')).read()
        rc2, out2 = run(pero, data_dir, sub, ['saved-%s.inp' % kind])
        second = open(os.path.join(sub, 'd.out')).read()
        cut = lambda t: t.split(' The total CPU time is:')[0]
        if rc2 != 0 or cut(first) != cut(second):
            faults.append('dialogue %s: the saved settings run otherwise (%d)' % (kind, rc2))
        saved = open(os.path.join(sub, 'saved-%s.inp' % kind)).read()
        if not saved.rstrip().endswith('20') or 'dialogue %s' % kind not in saved:
            faults.append('dialogue %s: saved file\n%s' % (kind, saved))
    # Answering 1 at the confirmation asks every question again.
    answers = dialogue_answers('raw', os.path.join(sub, 'd.raw')).split('\n')
    conf = answers.index('0', 12)  # the confirmation answer after the raw questions
    # A title the comment filter would drop is asked again.
    again = ['# not a title'] + answers[:conf] + ['1'] + answers[:conf] + ['0', '0', '7']
    rc, out = run(pero, data_dir, sub, [], stdin='0\n' + '\n'.join(again) + '\n')
    if rc != 0 or out.count(' Title (CHARACTER*80).') != 3 or 'Number of cycles =' not in out or \
            'The title begins with "#", so a settings file could not carry it' not in out:
        faults.append('confirmation 1 did not repeat the questions (%d):\n%s' % (rc, out[-2000:]))
    print('dialogue: ffo, hkl and raw answered')
    return faults


def main():
    pero, data_dir, work = (os.path.abspath(a) for a in sys.argv[1:4])
    data_dir += '/'
    os.makedirs(work, exist_ok=True)
    faults = []
    for name, check in (('overlap', check_overlap), ('wilson', check_wilson), ('ffi', check_ffi),
                        ('dialogue', check_dialogue)):
        if len(sys.argv) > 4 and name not in sys.argv[4:]:
            continue
        faults += ['%s: %s' % (name, f) for f in check(pero, data_dir, work)]
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())

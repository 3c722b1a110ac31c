"""What the checks of RUMA's running program share: their folders, the
installation directory that places RUMA's windows, and the failure report."""
import os
import shutil
import sys


def fail(why, out=''):
    print('FAIL: ' + why)
    if out:
        print(out)
    sys.exit(1)


def home_in(work):
    """The work folder and a home folder inside it, made when missing."""
    home = os.path.join(work, 'home')
    os.makedirs(home, exist_ok=True)
    return home


def installation(source, work, menu, tools, graphics):
    """An installation directory in `work` with the shipped palette and the
    shipped preferences, but for the places of the menu and control windows
    ("X Y") and the place and size of the graphics window ("X Y W H")."""
    inst = os.path.join(work, 'inst') + '/'
    os.makedirs(inst, exist_ok=True)
    shutil.copy(os.path.join(source, 'data', 'palette.ini'), inst)
    with open(os.path.join(source, 'data', 'preferences_RUMA.ini')) as f:
        lines = f.read().splitlines()
    lines[8:11] = [menu, tools, graphics]
    with open(os.path.join(inst, 'preferences_RUMA.ini'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    return inst

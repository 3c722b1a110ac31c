// What a left release prints with the distance, angle and select tools: the
// measurement of the picked atoms or the report of the picked object, on the
// console, with its text in the status bar.
#include "pick_reports.h"

#include <GL/freeglut.h>

#include <cstdio>

#include "glui.h"
#include "measurements.h"
#include "model_globals.h"
#include "structure_reports.h"
#include "view_shell_services.h"
#include "view_state.h"

namespace {

void show(const MeasureResult& r)
{
    if (!r.show_status) return;
    std::snprintf(infotext, sizeof infotext, "%s", r.status.c_str());
    if (statusbarinfo) statusbarinfo->set_name(infotext);
    redisplay_pending = 1;
    if (main_window != 0 && glutGetWindow() != 0) glutPostRedisplay();
}

int picked_atom(int k) { return pick_obj[k] - 1; }

bool picked_atoms_are_shown(int n)
{
    if (objNum != n) return false;
    for (int k = 0; k < n; ++k)
        if (picked_atom(k) < 0 || picked_atom(k) >= nXYZ) return false;
    return true;
}

}  // namespace

double calcAtomDist(int index)
{
    MeasureResult r;
    if (index == 0) {
        if (!picked_atoms_are_shown(2)) return 0.0;
        r = measure_distance(picked_atom(0), picked_atom(1), DISTANCE_PAIR);
    } else if (index == 1) {
        const int j = pick_obj[0] - nXYZ - 1;
        if (objNum < 1 || j < 0 || j >= nBonds) return 0.0;
        r = measure_distance(bAtom[j].a1, bAtom[j].a2, DISTANCE_BOND);
    } else {
        const int k = pick_obj[0] - nXYZ - nBonds - 1;
        if (objNum < 1 || k < 0 || k >= nPoly || k >= MAX_POLYHEDRA) return 0.0;
        const int centre = poly_list[k];
        const int n = index - 2;
        if (centre < 0 || centre >= nXYZ || n >= m[centre].nnb || n >= MAX_NEIGHBOURS) return 0.0;
        r = measure_distance(centre, m[centre].nb[n], DISTANCE_LIGAND);
    }
    show(r);
    return r.value;
}

void calcAtomAngle()
{
    if (!picked_atoms_are_shown(3)) return;
    show(measure_angle(picked_atom(0), picked_atom(1), picked_atom(2)));
}

void calcAtomTorsAngle()
{
    if (!picked_atoms_are_shown(4)) return;
    show(measure_torsion(picked_atom(0), picked_atom(1), picked_atom(2), picked_atom(3)));
}

void output_object_info()
{
    if (objNum != 1) return;
    show(report_picked_object(pick_obj[0]));
}

void output_poly_and_BVS_info()
{
    if (objNum != 1) return;
    const int k = pick_obj[0] - nXYZ - nBonds - 1;
    if (k < 0 || k >= nPoly) return;
    // The two numbers are read from the console; the end of input or an
    // entry that is not a number ends the tool with a message.
    report_bond_valence(k, stdin);
}

void report_picks_on_release(int modifiers)
{
    // A modifier counts only alone: CTRL+SHIFT is neither SHIFT nor CTRL.
    const bool shift = modifiers == GLUT_ACTIVE_SHIFT;
    const bool ctrl = modifiers == GLUT_ACTIVE_CTRL;
    switch (tools_mode) {
    case 3:
        if (objNum == 2) calcAtomDist(0);
        break;
    case 4:
        if (!shift && objNum == 3) calcAtomAngle();
        else if (shift && objNum == 4) calcAtomTorsAngle();
        break;
    case 5:
        if (objNum != 1) break;
        if (ctrl) {
            // CTRL: a polyhedron gets its bond-valence sum, an atom opens the
            // vector dialog (refused while that dialog is open), other
            // objects give nothing.
            const int name = pick_obj[0];
            const int k = name - nXYZ - nBonds - 1;
            if (k >= 0 && k < nPoly) output_poly_and_BVS_info();
            else if (name >= 1 && name <= nXYZ) set_spin_for_atom(name);
        } else {
            output_object_info();
        }
        break;
    default:
        break;
    }
}

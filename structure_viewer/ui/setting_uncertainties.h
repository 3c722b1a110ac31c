// Standard uncertainties of the structure editor's working copy through the
// monoclinic setting steps. A step re-expresses the cell and the coordinates
// in new axes; their s.u. follow to first order. A new axis that is a sum of
// old ones is correlated with the axes it came from, so the editor carries
// the full first-order covariances (of the six cell parameters, and of each
// row's three coordinates) from step to step and shows their square-root
// diagonals as the s.u.: a step and its inverse then give back the s.u. the
// working copy had, and a jump over several settings gives the s.u. of the
// one change it makes. The covariances are only carried while the working
// copy still holds what the last step left (cell, coordinates and s.u. as
// stored then); anything changed since starts again from its s.u. alone.
#pragma once

#include "matrix3.h"

// Forgets every carried covariance (a working copy opened anew).
void forget_carried_uncertainties();

// The change the monoclinic steps make to the working copy's s.u.
class SettingUncertainties {
public:
    // Covariances of the working copy (edit_cell, edit_cell_su, the rows);
    // `free_angle` is the index (4 beta, 5 gamma) of the angle the current
    // setting leaves free: the other two are fixed at 90 and carry no s.u.
    explicit SettingUncertainties(int free_angle);
    // One step from the cell `old_cell` to the axes P (rows: new axes in
    // terms of the old ones); rows_too moves the rows' covariances as well.
    void step(const float old_cell[6], const matrtag &P, bool rows_too);
    // Stores the s.u. into edit_cell_su (the angles but `free_angle` none)
    // and, when rows_too, into the rows, and keeps the covariances for the
    // next step.
    void store(int free_angle, bool rows_too) const;

private:
    double cell_[6][6];
};

// First-order change of the six cell parameters (a, b, c in Å, alpha, beta,
// gamma in degrees) when the axes become P (rows: new axes in terms of the
// old ones): J[i][k] = d new_i / d old_k. A new angle of 0 or 180 degrees
// has no derivative and gets a zero row.
void cell_change_jacobian(const double cell[6], const double P[3][3], double J[6][6]);

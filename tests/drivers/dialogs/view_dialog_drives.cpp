// The drives of the General, Atoms, Lattice Plane, Orientation, Stepwise
// Rotation, Boundary and Preferences dialogs.
#include "dialog_drive.h"
#include "glui_test.h"
#include "toka_shell.h"

namespace {

// The current screen tessellation; the window manager's close drops it.
bool preferences_change(GLUI *w) { return drive_type(w, "Atom stacks:", "20"); }
// Applied at once; the dialog has no Cancel, so it stays.
bool general_change(GLUI *w) { return drive_arrow_up(w, "Ambient (%): "); }
// Previewed at once; Cancel gives the opening values back.
bool atoms_change(GLUI *w) { return drive_arrow_up(w, "Stacks: "); }
bool lattice_change(GLUI *w) { return drive_click(w, "Show lattice plane"); }
// A new view along [1 0 0], shown at once by Apply.
bool orientation_change(GLUI *w) { return drive_type(w, "u: ", "1") && drive_type(w, "w: ", "0") && drive_click(w, "Apply"); }
// A new step; Cancel keeps it, as OK does.
bool stepwise_change(GLUI *w) { return drive_type(w, "Step (deg): ", "45"); }
bool boundary_change(GLUI *w) { return drive_type(w, "x (max): ", "2"); }

DialogDrive preferences_drive{"Preferences", 91, &preferences_dialog_ID, 10, preferences_change, nullptr};
DialogDrive general_drive{"General", 10, &general_prop_dialog_ID, 20, general_change, nullptr};
DialogDrive atoms_drive{"Atoms", 11, &atoms_prop_dialog_ID, 30, atoms_change, "Cancel"};
DialogDrive lattice_drive{"Lattice Plane", 9, &hkl_prop_dialog_ID, 50, lattice_change, "Cancel"};
DialogDrive orientation_drive{"Orientation", 36, &orient_dialog_ID, 40, orientation_change, "Cancel"};
DialogDrive stepwise_drive{"Stepwise Rotation", 41, &stepwise_dialog_ID, 60, stepwise_change, "Cancel"};
DialogDrive boundary_drive{"Boundary", 37, &plot_range_dialog_ID, 70, boundary_change, nullptr};

}  // namespace

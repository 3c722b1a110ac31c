// The drives of the Bonds, Search Bonds, Polyhedra, Unit Cell and Define
// Vector dialogs.
#include "define_vector_dialog.h"
#include "dialog_drive.h"
#include "glui_test.h"
#include "toka_shell.h"

namespace {

// Previewed at once; Cancel gives the opening values back.
bool bonds_change(GLUI *w) { return drive_arrow_up(w, "Radius (B&S, c.p.): "); }
// A new specification in the dialog's own copy; Cancel drops it.
bool search_bonds_change(GLUI *w) { return drive_click(w, "Add"); }
bool polyhedra_change(GLUI *w) { return drive_arrow_up(w, "Opacity (%): "); }
// Applied at once; the dialog has no Cancel, so OK keeps it.
bool unit_cell_change(GLUI *w) { return drive_click(w, "Show unit cell edges"); }
// Nothing reaches the scene before Apply.
bool define_vector_change(GLUI *w) { return drive_click(w, "Show vector"); }
// The dialog is opened from the graphics window on an atom.
bool define_vector_open()
{
    set_spin_for_atom(1);
    return spin_dialog_ID != 0;
}

DialogDrive search_bonds_drive{"Search Bonds", 6, &bonds_dialog_ID, 80, search_bonds_change, "Cancel"};
DialogDrive bonds_drive{"Bonds", 12, &bonds_prop_dialog_ID, 90, bonds_change, "Cancel"};
DialogDrive polyhedra_drive{"Polyhedra", 13, &poly_prop_dialog_ID, 100, polyhedra_change, "Cancel"};
DialogDrive unit_cell_drive{"Unit Cell", 14, &ucell_prop_dialog_ID, 110, unit_cell_change, "OK"};
DialogDrive define_vector_drive{"Define Vector", -1, &spin_dialog_ID, 120, define_vector_change, "OK",
                                define_vector_open};

}  // namespace

// The drives of the General, Unit Cell and Model dialogs.
#include "density_lists.h"
#include "dialog_drive.h"
#include "model_overlay.h"
#include "ruma_shell.h"

namespace {

// Applied at once; the dialog has no Cancel, so it stays.
bool general_change(GLUI *w) { return drive_arrow_up(w, "Ambient (%):"); }
bool unit_cell_change(GLUI *w) { return drive_click(w, "Dashed lines"); }
// Kept in the dialog's copy; Cancel drops it.
bool model_change(GLUI *w) { return drive_type(w, "Radius:", "2.5"); }

// The Model dialog edits a structure model: rock salt in the cell of the
// example density, loaded as the "TOKA" command loads a chosen file.
bool load_model()
{
    if (readModelfile(TEST_FIXTURES_DIR "scene/rock_salt_model.tko") != 0 || !model_cell_matches()) return false;
    make_orto_matrix();
    start_TOKA = 1;
    create_Atom_list();
    return start_TOKA == 1;
}

DialogDrive general_drive{"General", 10, &general_dialog_ID, 20, general_change, "OK"};
DialogDrive unit_cell_drive{"Unit Cell", 13, &unitcell_dialog_ID, 50, unit_cell_change, "OK"};
DialogDrive model_drive{"Model", 14, &model_proper_dialog_ID, 60, model_change, "Cancel", nullptr, load_model};

}  // namespace

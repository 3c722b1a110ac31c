// The drives of the Isosurfaces and Slices dialogs.
#include "dialog_drive.h"
#include "ruma_shell.h"

namespace {

// A new level and the positive data alone, applied; then the grid refined.
// Cancel gives back the level, the sign class and the grid exactly.
bool isosurfaces_change(GLUI *w)
{
    return drive_type(w, "Isosurface level: ", "2") && drive_click(w, "Positive data") && drive_click(w, "Apply") &&
           drive_click(w, "More");
}
// A new opacity, published at once by "Preview"; the dialog has only OK,
// which keeps it.
bool slices_change(GLUI *w) { return drive_type(w, "Opacity (%): ", "40"); }

DialogDrive isosurfaces_drive{"Isosurfaces", 11, &isosurface_dialog_ID, 30, isosurfaces_change, "Cancel"};
DialogDrive slices_drive{"Slices", 12, &slice_dialog_ID, 40, slices_change, "OK"};

}  // namespace

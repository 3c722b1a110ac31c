// The drives of the Orientation and Stepwise Rotation dialogs.
#include "dialog_drive.h"
#include "ruma_shell.h"

namespace {

// A new view along [1 0 0], shown at once by Apply; Cancel gives the
// opening view back.
bool orientation_change(GLUI *w)
{
    return drive_type(w, "u: ", "1") && drive_type(w, "w: ", "0") && drive_click(w, "Apply");
}
// A new step; Cancel keeps it, as OK does.
bool stepwise_change(GLUI *w) { return drive_type(w, "Step (deg): ", "45"); }

DialogDrive orientation_drive{"Orientation", 25, &orient_dialog_ID, 80, orientation_change, "Cancel"};
DialogDrive stepwise_drive{"Stepwise Rotation", 54, &stepwise_dialog_ID, 90, stepwise_change, "Cancel"};

}  // namespace

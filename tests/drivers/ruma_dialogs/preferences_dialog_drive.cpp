// The drive of the Preferences dialog: a new graphics background in the
// current set, applied by OK (OK writes no preferences file).
#include "dialog_drive.h"
#include "ruma_shell.h"

namespace {

bool preferences_change(GLUI *w) { return drive_type(w, "Red (%): ", "50"); }

DialogDrive preferences_drive{"Preferences", 7, &preferences_dialog_ID, 70, preferences_change, "OK"};

}  // namespace

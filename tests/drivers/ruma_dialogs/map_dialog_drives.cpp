// The drives of the 2D Projection and Contour Lines dialogs.
#include "dialog_drive.h"
#include "glui_test.h"
#include "ruma_shell.h"

namespace {

// A new start of the projection range; "Close" keeps it.
bool projection_change(GLUI *w) { return drive_type(w, "From: ", "0.25"); }

// The Contour Lines dialog opens from the 2D Projection dialog's
// "Settings" (which stays open after it).
bool open_contour_lines()
{
    RUMA_control(6);
    GLUI *projection = nullptr;
    glui_test::pump_until([&] { return (projection = glui_test::window("2D Projection")) != nullptr; }, 3000);
    return projection != nullptr && drive_click(projection, "Settings");
}
// A new line width; "OK" (the dialog has no Cancel) keeps it.
bool contour_change(GLUI *w) { return drive_type(w, "Width: ", "3"); }

DialogDrive projection_drive{"2D Projection", 6, &proj_dialog_ID, 60, projection_change, "Close"};
DialogDrive contour_drive{"Contour Lines", -1, &cont_dialog_ID, 61, contour_change, "OK", open_contour_lines};

}  // namespace

// The drives of Export Graphics and of the structure editor's windows
// "New Data", "Edit Data" and "Origin Choice".
#include <filesystem>
#include <string>

#include "dialog_drive.h"
#include "editor_working_copy.h"
#include "glui_test.h"
#include "picture_export.h"
#include "toka_shell.h"
#include "vector_eps.h"
#include "view_state.h"

namespace {

// What Export Graphics may change: the options of the next picture and
// the export the timer runs.
SceneSettings export_settings{[](SettingsCopy &s) {
    s.add(img_smoothing).add(img_scale).add(EPS_line_width).add(EPS_point_size).add(EPS_line_smooth)
        .add(EPS_threshold).add(EPS_tri_aria).add(run_img_export).add(chk_image_ID);
}};

// Image as a user runs it: the picture chooser is answered with a vector
// EPS file, then the dialog asks for its options.
bool export_open()
{
    const std::filesystem::path picture = std::filesystem::temp_directory_path() / "toka-driver-vector.eps";
    answer_file_chooser(picture.string(), "vector");
    qarvel_control(301);
    return image_dialog_ID == -1;
}
// A new line width; Cancel drops it with the export.
bool export_change(GLUI *w) { return drive_type(w, "Line width: ", "3"); }

// An atom typed in; Cancel builds nothing.
bool new_data_change(GLUI *w)
{
    return drive_type(w, "a = ", "7") && drive_type(w, "Label: ", "X1") && drive_type(w, "Symbol: ", "Si", 1) &&
           drive_type(w, "x = ", "0.25") && drive_click(w, "Add");
}
// Nothing reaches the model before Apply; Close drops the edit.
bool edit_data_change(GLUI *w) { return drive_type(w, "Title: ", "edited") && drive_type(w, "c = ", "6"); }

// The Origin Choice window belongs to the editor on a two-origin group: a
// Pnnn structure opened as a user opens a file, then Edit with the
// parameters following the settings.
bool origin_prepare()
{
    answer_file_chooser(TEST_FIXTURES_DIR "editor/pnnn_origin1.cif");
    qarvel_control(2);
    if (cCellX.SGnum != 48) return false;
    qarvel_control(5);
    GLUI *w = nullptr;
    if (!glui_test::pump_until([&] { return (w = glui_test::window("Edit Data")) != nullptr; }, 3000)) return false;
    return edit_update_params == 1 || drive_click(w, "Update parameters with current settings");
}
// What the window changes: the editor's working copy.
void origin_record(SettingsCopy &s)
{
    s.add(edit_origin).add(edit_prev_setting).add(edit_atoms).add(edit_atom_count).add(edit_xyz);
}
bool origin_open()
{
    GLUI *w = glui_test::window("Edit Data");
    return w != nullptr && drive_click(w, "Origin choice");
}
// The other origin; its OK shifts the editor's atoms to it.
bool origin_change(GLUI *w) { return drive_arrow_up(w, "Origin: "); }
void origin_finish()
{
    if (GLUI *w = glui_test::window("Edit Data")) drive_click(w, "Close");
    glui_test::pump_until([] { return new_edit_dialog_ID == 0; }, 3000);
}

DialogDrive export_drive{"Export Graphics", -1, &image_dialog_ID, 150, export_change, "Cancel", export_open};
DialogDrive new_data_drive{"New Data", 1, &new_edit_dialog_ID, 160, new_data_change, "Cancel"};
DialogDrive edit_data_drive{"Edit Data", 5, &new_edit_dialog_ID, 170, edit_data_change, "Close"};
// Last: it opens another structure.
DialogDrive origin_drive{"Origin Choice", -1, &orig_dialog_ID, 180, origin_change, "OK", origin_open,
                         origin_prepare, origin_finish, origin_record};

}  // namespace

// The drives of Export Graphics and its result box, and of the structure
// editor's windows "New Data", "Edit Data" and "Origin Choice".
#include <cstdio>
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

// Image as a user runs it: the picture chooser is answered with `name` in
// the temporary folder (the filter whose label holds `filter`, when given),
// then the dialog asks for the options.
bool open_export_graphics(const char *name, const char *filter)
{
    const std::filesystem::path picture = std::filesystem::temp_directory_path() / name;
    std::error_code gone;
    std::filesystem::remove(picture, gone);
    answer_file_chooser(picture.string(), filter);
    qarvel_control(301);
    return image_dialog_ID == -1;
}

// A vector EPS file: a new line width, which Cancel drops with the export.
bool export_open() { return open_export_graphics("toka-driver-vector.eps", "vector"); }
bool export_change(GLUI *w) { return drive_type(w, "Line width: ", "3"); }

// The result box after Save: the picture is written, and OK ends it.
constexpr const char *kSavedPicture = "toka-driver-picture.ppm";
bool saved_prepare()
{
    return open_export_graphics(kSavedPicture, nullptr) &&
           glui_test::pump_until([] { return glui_test::window("Export Graphics") != nullptr; }, 3000);
}
bool saved_open()
{
    GLUI *w = glui_test::window("Export Graphics");
    if (w == nullptr || !drive_click(w, "Save")) return false;
    // The box opens once the next frame has written the picture.
    return glui_test::pump_until([] { return chk_image_ID == -1; }, 5000);
}
void saved_finish()
{
    const std::filesystem::path picture = std::filesystem::temp_directory_path() / kSavedPicture;
    std::error_code error;
    if (std::filesystem::file_size(picture, error) == 0 || error)
        std::printf("dialog Export Graphics result: no picture %s\n", picture.c_str());
    std::filesystem::remove(picture, error);
}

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

DriveSteps saved_steps()
{
    DriveSteps s = drive_steps(saved_open, saved_prepare, saved_finish);
    s.window_title = "Export Graphics";
    return s;
}

DialogDrive export_drive{"Export Graphics", -1, &image_dialog_ID, 150, export_change, "Cancel", export_open};
DialogDrive saved_drive{"Export Graphics result", -1, &chk_image_ID, 155, nullptr, "OK", saved_steps()};
DialogDrive new_data_drive{"New Data", 1, &new_edit_dialog_ID, 160, new_data_change, "Cancel"};
DialogDrive edit_data_drive{"Edit Data", 5, &new_edit_dialog_ID, 170, edit_data_change, "Close"};
// Last: it opens another structure.
DialogDrive origin_drive{"Origin Choice", -1, &orig_dialog_ID, 180, origin_change, "OK",
                         drive_steps(origin_open, origin_prepare, origin_finish, origin_record)};

}  // namespace

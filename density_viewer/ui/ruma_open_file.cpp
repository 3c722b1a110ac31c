// Loading a data set into the viewer: the read, then the view, the controls
// and the display lists for the new data.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>

#include "density_grid.h"
#include "density_settings.h"
#include "dialog_positions.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"
#include "trackball.h"

namespace {

// The file name, format and level of the data set shown while the Open
// dialog's values wait to be opened.
struct ShownFile {
    bool kept = false;
    int id = 0;
    float level = 0;
    char name[sizeof FileName] = "";
} shown_file;

}  // namespace

void keep_shown_file()
{
    // Kept once until the values are opened or given back: a second store
    // before the timer has come to the first keeps the data set's own.
    if (shown_file.kept) return;
    shown_file.kept = true;
    shown_file.id = fileID;
    shown_file.level = OBJLEV;
    std::memcpy(shown_file.name, FileName, sizeof FileName);
}

void restore_shown_file()
{
    if (!shown_file.kept) return;
    shown_file.kept = false;
    fileID = shown_file.id;
    OBJLEV = shown_file.level;
    std::memcpy(FileName, shown_file.name, sizeof FileName);
}

void open_file()
{
    const int r = read_data_from_file(fileID, FileName);
    rotation_type = 0;
    if (rotation_type_radio != nullptr) rotation_type_radio->set_int_val(0);
    updateStatusBar();
    if (r < 0) {
        // The reader changed nothing: the data set, its lists and the open
        // dialogs stay as they were (or the viewer stays without data), and
        // so do the name, format and level of the data shown.
        open_message_dialog(main_window, 2, FileName);
        restore_shown_file();
        std::fflush(stdout);
        return;
    }
    shown_file.kept = false;
    for (int *w : {&window_2D_ID, &window_3D_ID})
        if (*w != -1) {
            glutDestroyWindow(*w);
            *w = -1;
        }
    check_Dialog_ID();
    set_graphics_title(main_window, FileName);
    tbReset(rotation);
    glutSetWindow(main_window);
    print_out_info();
    set_initital_model_parameters();
    mod_fName[0] = '\0';
    mod_format = 0;
    if (model_radio != nullptr) model_radio->set_int_val(model_mode);
    if (show_iso_check != nullptr) show_iso_check->set_int_val(show_iso);
    if (show_sls_check != nullptr) show_sls_check->set_int_val(show_sls);
    show_model = 0;
    if (show_model_check != nullptr) {
        show_model_check->set_int_val(0);
        show_model_check->disable();
    }
    if (Mbtn != nullptr) Mbtn->disable();
    set_light_prop();
    set_material_prop();
    // The colouring grid of the previous data set is forgotten; a density of
    // one sign in a format that can colour proposes that format.
    tstartID = 0;
    tex_fName[0] = '\0';
    textureID = 0;
    t_scale = 0.5f;
    if (iso_pm_parm == 1 && DELC_ID == 0) {
        static const int colouring_format[12] = {-2, -2, 0, 1, 2, 3, 5, -2, 4, -2, -2, -2};
        if (fileID >= 0 && fileID < 12 && colouring_format[fileID] != -2) tfileID = colouring_format[fileID];
    } else {
        tfileID = -1;
    }
    load_data(r);
    start_RUMA = 1;
    std::fflush(stdout);
}

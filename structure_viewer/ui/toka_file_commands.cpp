#include "toka_file_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "export_data.h"
#include "export_graphics_dialog.h"
#include "file_chooser.h"
#include "format_table.h"
#include "message_boxes.h"
#include "model_globals.h"
#include "output_check.h"
#include "rebuild_pipeline.h"
#include "scene_file.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "structure_snapshot.h"
#include "toka_shell.h"
#include "toka_view_calls.h"
#include "vector_eps.h"

namespace {

void copy_path(char (&dst)[512], const char *src)
{
    if (dst != src) std::snprintf(dst, sizeof dst, "%s", src);
}

// True, after the console line that says why, when `path` may not be
// written: it names a file the run reads (the companions of the shown
// structure, an installation file) or is not a regular file.
bool output_refused_in_window(const char *path)
{
    const std::string why = fortran_io::output_refusal(path);
    if (why.empty()) return false;
    std::printf("%s\n", why.c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace

void open_error_box(int kind)
{
    message_dialog_ID2 = -1;
    open_message_dialog2(main_window, kind);
}

int read_structure_file(int format, const char *path, int phase)
{
    const StructureSnapshot before = take_structure_snapshot();
    copy_path(FileName, path);
    fileID = format;
    const int result = readdata(format, FileName, phase);
    if (result == -1) {
        show_structure_kept(before);
        open_error_box(1);
    }
    return result;
}

void show_read_structure()
{
    check_Dialog_ID();
    glutSetWindow(main_window);
    _update__window_title();
    start_TOKA = 1;
    qarvel_TB_init();
    load_data(2);
    set_lights();
}

void open_command()
{
    glutSetWindow(main_window);
    int type = fileID;
    char path[512];
    std::snprintf(path, sizeof path, "%s", FileName);
    const int chosen = open_file_dialog(type, path, 0);
    if (chosen == CHOOSER_CANCELLED) return;
    if (chosen == CHOOSER_UNUSABLE) {
        message_dialog_ID3 = -1;
        open_message_dialog3(main_window, 1, path);
        return;
    }

    open_chosen_file(type, path);
}

int open_chosen_file(int type, const char *path)
{
    glutSetWindow(main_window);
    rotation_type = 0;
    if (rotation_tipe_radio != nullptr) rotation_tipe_radio->set_int_val(0);
    updateStatusBar();

    const int result = read_structure_file(type, path, (type == 3 || type == 15) ? 1 : 0);
    if (result == -1) return result;
    if (result == -2) {
        message_dialog_ID3 = -1;
        open_message_dialog3(main_window, 0, "");
    }
    if (fileID == 0) new_TOKA = 1;
    show_read_structure();
    return result;
}

void save_command()
{
    int type = sfileID;
    char path[512];
    std::snprintf(path, sizeof path, "%s", FileName);
    const int chosen = save_file_dialog(type, path, 0);
    glutSetWindow(main_window);
    if (chosen == CHOOSER_CANCELLED) return;
    if (chosen == CHOOSER_UNUSABLE) {
        open_error_box(2);
        return;
    }
    sfileID = type;
    check_file_ext_exist(sfileID, path, 0);
    save_scene_and_reload(path);
}

void export_command()
{
    int type = e_fileID;
    char path[512];
    std::snprintf(path, sizeof path, "%s", e_FileName);
    const int chosen = save_file_dialog(type, path, 1);
    if (chosen == CHOOSER_CANCELLED) return;
    glutSetWindow(main_window);
    if (chosen == CHOOSER_UNUSABLE) {
        open_error_box(2);
        return;
    }
    check_file_ext_exist(type, path, 1);
    e_fileID = type;
    std::snprintf(e_FileName, sizeof e_FileName, "%s", path);
    if (e_fileID == 1 || e_fileID == 3) {
        finish_pending_export(0);
    } else if ((e_fileID == 0 || e_fileID == 2) && use_aniso != 1) {
        finish_pending_export(1);
    } else if (e_fileID == 0 || e_fileID == 2) {
        // The box asks for the displacement parameters; the timer writes the
        // file once it is answered. A second Export meanwhile only replaces
        // the pending name and type.
        if (message_dialog_ID1 == 0) {
            message_dialog_ID1 = -1;
            open_message_dialog1(main_window);
        }
    }
    // Any other type: the extension named no export (already reported).
}

void finish_pending_export(int mode)
{
    export_mode = mode;
    // The writer refuses a name that may not be written, with its line.
    if (export_data(e_fileID, e_FileName) != 0) open_error_box(2);
}

void image_command()
{
    img_fName[0] = '\0';
    if (save_file_dialog(img_format, img_fName, 2) == 0) return;
    glutSetWindow(main_window);
    check_file_ext_exist(img_format, img_fName, 2);
    if (output_refused_in_window(img_fName)) {
        open_error_box(2);
        return;
    }
    set_Export_param(img_fName, img_format);
    set_Export_param2(EPS_line_width, EPS_point_size, EPS_line_smooth, EPS_threshold, EPS_tri_aria, model_mode);
    Export_Dialog(main_window);
}

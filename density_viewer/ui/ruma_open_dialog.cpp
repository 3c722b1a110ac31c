// The dialog "Open": a file name typed or picked with "Browse...", its
// format from the list and the initial isosurface level.
#include <unistd.h>

#include <GL/freeglut.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "density_grid.h"
#include "file_chooser.h"
#include "ruma_shell.h"

namespace {

GLUI *open_window = nullptr;
GLUI_Panel *top_panel = nullptr;
GLUI_EditText *name_field = nullptr, *level_field = nullptr;
GLUI_Listbox *format_list = nullptr;
GLUI_Button *ok_button = nullptr, *cancel_button = nullptr, *browse_button = nullptr;
int open_format = 0;
char name_text[CHOOSER_PATH_SIZE];

void close_open_window()
{
    if (open_window != nullptr) open_window->close();
    open_window = nullptr;
}

// A typed name longer than FileName holds: the system's reason on the
// console and in the message box, with the start of the name.
void refuse_long_name(const char *typed)
{
    std::printf("The file (%.40s...) was not opened: %s\n", typed, std::strerror(ENAMETOOLONG));
    std::fflush(stdout);
    std::snprintf(read_error_text, sizeof read_error_text, "%s", std::strerror(ENAMETOOLONG));
    char shown[48];
    std::snprintf(shown, sizeof shown, "%.40s...", typed);
    openfile_dialog_ID = -1;
    open_message_dialog(main_window, 2, shown);
}

// The dialog's values become the file to open on the next tick; those of
// the data shown are kept for a file that is not found or not read.
void store_values()
{
    keep_shown_file();
    fileID = open_format;
    std::snprintf(FileName, sizeof FileName, "%s", name_text);
    OBJLEV = level_field->get_float_val();
}

void open_control(int id)
{
    if (open_window == nullptr) return;
    switch (id) {
    case 20:
        open_format = format_list->get_int_val();
        openfile_dialog_ID = -1;
        break;
    case 10: {
        int format = format_list->get_int_val();
        char path[CHOOSER_PATH_SIZE];
        std::snprintf(path, sizeof path, "%s", name_text);
        // Only a file that was chosen and can be read is taken; after a
        // cancel, or a file that cannot be opened, the dialog stays as it was.
        if (open_file_dialog(format, path, 0) != CHOOSER_CHOSEN) break;
        if (open_window == nullptr) break;
        std::snprintf(name_text, sizeof name_text, "%s", path);
        name_field->set_text(name_text);
        if (format >= 0 && format <= 10) format_list->set_int_val(format);
        if (format == 2) level_field->disable();
        else level_field->enable();
        open_format = format;
        store_values();
        openfile_dialog_ID = 1;
        close_open_window();
        break;
    }
    case 1: {
        const char *typed = name_field->get_text();
        if (std::strlen(typed) >= sizeof name_text) {
            // A name FileName cannot hold is refused, never cut: the cut
            // name would open another file. The dialog stays.
            refuse_long_name(typed);
            break;
        }
        std::snprintf(name_text, sizeof name_text, "%s", typed);
        open_format = format_list->get_int_val();
        if (name_text[0] == '\0') {
            openfile_dialog_ID = -1;
            break;
        }
        store_values();
        // Only looked up: the read refuses a folder, a pipe or a device with
        // its reason, and an open here would drain a pipe before it.
        if (access(name_text, R_OK) != 0) {
            openfile_dialog_ID = 3;  // the timer shows the message; the dialog stays
            break;
        }
        ok_button->disable();
        cancel_button->disable();
        browse_button->disable();
        top_panel->disable();
        openfile_dialog_ID = 1;
        close_open_window();
        break;
    }
    case 2:
        close_open_window();
        openfile_dialog_ID = 2;
        break;
    default: break;
    }
}

}  // namespace

void open_filename_dialog(int window, int format)
{
    open_format = format >= 0 && format <= 10 ? format : 0;
    openfile_dialog_ID = -1;
    open_window = GLUI_Master.create_glui("Open", 0, 180, 140);
    open_window->set_main_gfx_window(window);
    top_panel = open_window->add_panel("", GLUI_PANEL_RAISED);
    name_text[0] = '\0';
    name_field = open_window->add_edittext_to_panel(top_panel, "File name :", GLUI_EDITTEXT_TEXT);
    name_field->set_w(300);
    format_list = open_window->add_listbox_to_panel(top_panel, "    Format :", nullptr, 20, open_control);
    static const char *const formats[] = {
        "DELTO (*.dlto, *.dlt)", "MEM (*.den)", "Gaussian (*.cube, *.cub)", "MacMolPlt (*.mmp)",
        "SCAT (*.scat, *.sca)", "VASP (*.vasp, *.vas)", "RUMA 3D (*.*ed)", "WIEN2k (*.rho)",
        "XCrySDen (*.xsf)", "Energy band (*.eb)", "RUMA (*.rmq)"};
    for (int i = 0; i < 11; ++i) format_list->add_item(i, formats[i]);
    format_list->set_int_val(open_format);
    open_window->add_separator_to_panel(top_panel);
    level_field = open_window->add_edittext_to_panel(top_panel, "Initial isosurface level :", GLUI_EDITTEXT_FLOAT);
    level_field->set_alignment(GLUI_ALIGN_RIGHT);
    level_field->set_float_val(1.0f);
    open_window->add_column_to_panel(top_panel, false);
    browse_button = open_window->add_button_to_panel(top_panel, "Browse...", 10, open_control);
    browse_button->set_w(50);
    GLUI_Panel *buttons = open_window->add_panel("", GLUI_PANEL_NONE);
    ok_button = open_window->add_button_to_panel(buttons, "OK", 1, open_control);
    open_window->add_column_to_panel(buttons, false);
    cancel_button = open_window->add_button_to_panel(buttons, "Cancel", 2, open_control);
}

/*
 * Builds three kinds of small GLUI window and keeps the answer of each in its own Box, so a
 * warning, an error and the export question can be shown side by side. Opening one closes its
 * predecessor of the same kind and sets the result to -1. The OK callback stores a positive result
 * and closes the window. Nothing here waits for the user: a caller opens a box, returns to the
 * main loop and polls the matching getter.
 */
#include "message_boxes.h"

#include <cstdio>
#include <cstring>

#include "glui.h"

namespace {

constexpr int BOX_X = 180, BOX_Y = 140;

// `window` is null while the box is not shown; `result` outlives the window, so the answer can
// still be read after the close.
struct Box {
    GLUI *window = nullptr;
    int result = 0;
};

Box export_box, error_box, warning_box;
GLUI_RadioGroup *export_radio = nullptr;

// Resetting the pointer lets the same box be closed again, or closed before it was ever opened,
// without effect.
void close_box(Box &box)
{
    if (box.window != nullptr) box.window->close();
    box.window = nullptr;
}

void warning_control(int id)
{
    if (id != 1) return;
    warning_box.result = 1;
    close_box(warning_box);
}

void error_control(int id)
{
    if (id != 1) return;
    error_box.result = 1;
    close_box(error_box);
}

void export_control(int id)
{
    if (id != 1) return;
    // Turns the button index 0 or 1 into the answer 1 or 2, keeping 0 for a box never opened. It
    // is read before the close because the radio group belongs to the window.
    export_box.result = (export_radio ? export_radio->get_int_val() : 0) + 1;
    close_box(export_box);
}

// The warning and error boxes: "WARNING!", the lines, OK. Returns the text
// lines, created empty.
void build_box(Box &box, int window, int lines, GLUI_CB callback, GLUI_StaticText **out)
{
    close_box(box);  // a box shown twice is built anew with the new text
    // Replaces the answer to the previous box, so a poll cannot take an old OK for the new text.
    box.result = -1;
    box.window = GLUI_Master.create_glui(message_box_title, 0, BOX_X, BOX_Y);
    box.window->set_main_gfx_window(window);
    GLUI_Panel *panel = box.window->add_panel("", GLUI_PANEL_RAISED);
    GLUI_StaticText *head = box.window->add_statictext_to_panel(panel, "WARNING!");
    head->set_alignment(GLUI_ALIGN_CENTER);
    head->set_w(1);
    box.window->add_separator_to_panel(panel);
    for (int i = 0; i < lines; ++i) {
        out[i] = box.window->add_statictext_to_panel(panel, "");
        out[i]->set_alignment(GLUI_ALIGN_CENTER);
        out[i]->set_w(1);
    }
    box.window->add_separator_to_panel(panel);
    box.window->add_button("OK", 1, callback);
}

}  // namespace

void open_warning_lines(int window, const char *const *lines, int count)
{
    GLUI_StaticText *line[8];
    // The count is held within the 8 slots of `line`: with 10 lines given, the first 8 are shown.
    if (count > 8) count = 8;
    if (count < 0) count = 0;
    build_box(warning_box, window, count, warning_control, line);
    for (int i = 0; i < count; ++i) {
        // Shown as given (a file name may hold '%'), cut to 255 characters.
        char text[256];
        std::snprintf(text, sizeof text, "%s", lines[i] ? lines[i] : "");
        line[i]->set_text(text);
    }
}

void open_message_dialog3(int window, int kind, const char *text)
{
    GLUI_StaticText *line[4];
    // Four lines are created whatever the kind; kinds 1 and 2 fill three of them and the last
    // stays blank.
    build_box(warning_box, window, 4, warning_control, line);
    if (kind == 0) {
        line[0]->set_text("Wrong space-group name!");
        line[1]->set_text("Instead of the space-group name, a space-group number");
        line[2]->set_text("has been input. Thouth the setting number is assumed to be 1,");
        line[3]->set_text("you can change it in the Edit dialog box.");
    } else if (kind == 1) {
        char name[256];
        // The copy turns a null text into an empty line and bounds its length.
        std::snprintf(name, sizeof name, "%s", text ? text : "");
        line[0]->set_text("Error during reading data from the file:");
        line[1]->set_text(name);
        line[2]->set_text("Wrong file name. File not found.");
    } else if (kind == 2) {
        char what[256];
        std::snprintf(what, sizeof what, "%s", text ? text : "");
        line[0]->set_text("The new setting would pass a capacity of the viewer:");
        line[1]->set_text(what);
        line[2]->set_text("The previous setting is kept.");
    }
}

void open_message_dialog2(int window, int kind)
{
    GLUI_StaticText *line[3];
    build_box(error_box, window, 3, error_control, line);
    // The kinds differ in the first line only; another kind shows the box with blank lines.
    if (kind == 1 || kind == 2) {
        line[0]->set_text(kind == 1 ? "Error during reading data from the file."
                                    : "Error during writing data to the file.");
        line[1]->set_text("See an error message in the Output Window");
        line[2]->set_text("and click [OK].");
    }
}

void open_message_dialog1(int window)
{
    close_box(export_box);
    // Stays -1 until OK, which is the only control that records an answer.
    export_box.result = -1;
    export_box.window = GLUI_Master.create_glui("File export", 0, BOX_X, BOX_Y);
    export_box.window->set_main_gfx_window(window);
    GLUI_Panel *panel = export_box.window->add_panel("", GLUI_PANEL_RAISED);
    export_radio = export_box.window->add_radiogroup_to_panel(panel);
    export_box.window->add_radiobutton_to_group(export_radio,
                                                "Export with isotropic atomic displacement parameters");
    export_box.window->add_radiobutton_to_group(export_radio,
                                                "Export with anisotropic atomic displacement parameters");
    // Isotropic is preselected, so pressing OK straight away gives the answer 1.
    export_radio->set_int_val(0);
    export_box.window->add_button("OK", 1, export_control);
}

int get_message_dialog_id1() { return export_box.result; }
int get_message_dialog_id2() { return error_box.result; }
int get_message_dialog_id3() { return warning_box.result; }

// A box closed here without OK keeps its result of -1, so -1 alone does not prove that a window is
// on the screen.
void close_message_dialogs()
{
    close_box(export_box);
    close_box(error_box);
    close_box(warning_box);
}

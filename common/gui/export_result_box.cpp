// Result box of the picture export.
#include "export_result_box.h"

#include "glui.h"

int msg_export_dialog_ID;

namespace {
// Null while no result box is shown, which lets the first opening skip the close and makes a
// repeated OK do nothing.
GLUI *box;

// Closing the window through its frame is answered like OK, so msg_export_dialog_ID goes from -1
// to 1 either way.
void closed_by_window_manager(int) { msg_export_control(1); }
}  // namespace

int export_result_kind(int chk_image)
{
    switch (chk_image) {
    case -2: return EXPORT_RESULT_WRITTEN;
    case -3: return EXPORT_RESULT_NO_MEMORY;
    case -4: return EXPORT_RESULT_NOT_WRITTEN;
    default: return -1;
    }
}

void Msg_Export_Dialog(int window, int kind, int source)
{
    static const char *const from[] = {"A graphics file from the Graphics Window",
                                       "A graphics file from the 2D Map Window",
                                       "A graphics file from the Bird's-Eye View Window"};
    // The one pointer can follow one window only, so a box still shown is closed before the
    // pointer is overwritten below.
    if (box) box->close();
    msg_export_dialog_ID = -1;
    box = GLUI_Master.create_glui("Export Graphics", 0, 180, 140);
    box->set_main_gfx_window(window);
    box->set_close_callback(closed_by_window_manager, 0);
    GLUI_Panel *panel = box->add_panel("", GLUI_PANEL_RAISED);
    auto line = [panel](const char *text) {
        box->add_statictext_to_panel(panel, text)->set_alignment(GLUI_ALIGN_CENTER);
    };
    if (kind == EXPORT_RESULT_NO_MEMORY) {
        line("Insufficient memory to output an EPS");
        line("file with vector data");
    } else if (kind == EXPORT_RESULT_NOT_WRITTEN) {
        box->add_separator_to_panel(panel);
        line("The graphics file could not be written");
        line("(the console tells why)");
    } else {
        box->add_separator_to_panel(panel);
        // A source outside 0 to 2 is named as the Graphics Window: source 3 would read past the
        // table and takes from[0] instead.
        line(from[source >= 0 && source <= 2 ? source : 0]);
        line("has successfully been created");
    }
    box->add_separator_to_panel(panel);
    line("Click OK to continue");
    box->add_button("OK", 1, msg_export_control);
}

void msg_export_control(int id)
{
    // Any other id, or a call after the box is gone, leaves msg_export_dialog_ID as it was.
    if (id != 1 || !box) return;
    box->close();
    box = nullptr;
    msg_export_dialog_ID = 1;
}

int get_msg_export_dialog_id() { return msg_export_dialog_ID; }

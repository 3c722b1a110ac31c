// Frame of the Export Graphics dialogs.
#include "export_dialog_frame.h"

// Opens an export window and fills its top with two fields that show the caller's buffers but take
// no typing. The returned panel lets the caller add its own controls below the separator, and the
// window itself comes back through the reference, replacing whatever pointer it held.
GLUI_Panel *open_export_dialog_frame(GLUI *&dialog, int window, GLUI_CB closed, const ExportDialogTexts &texts)
{
    dialog = GLUI_Master.create_glui("Export Graphics", 0, 180, 140);
    dialog->set_main_gfx_window(window);
    dialog->set_close_callback(closed, 0);
    GLUI_Panel *panel = dialog->add_panel("", GLUI_PANEL_RAISED);
    GLUI_EditText *name = dialog->add_edittext_sized(panel, texts.name_label, GLUI_EDITTEXT_TEXT, texts.file_text,
                                                     texts.file_size, -1, nullptr);
    name->set_w(280);
    name->set_alignment(GLUI_ALIGN_RIGHT);
    name->disable();
    GLUI_EditText *format = dialog->add_edittext_sized(panel, texts.format_label, GLUI_EDITTEXT_TEXT,
                                                       texts.format_text, texts.format_size, -1, nullptr);
    format->set_alignment(GLUI_ALIGN_LEFT);
    format->disable();
    dialog->add_separator_to_panel(panel);
    return panel;
}

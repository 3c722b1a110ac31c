// The frame that both viewers' "Export Graphics" dialogs open with.
#pragma once

#include <cstddef>

#include "glui.h"

// The texts of the frame: the labels of the file-name and format fields and
// the buffers they show.
struct ExportDialogTexts {
    const char *name_label;
    char *file_text;
    std::size_t file_size;
    const char *format_label;
    char *format_text;
    std::size_t format_size;
};

// Creates "Export Graphics" at (180, 140) over the graphics window `window`
// with `closed` as its window-manager close, a raised panel, the disabled
// file-name field (280 pixels, right aligned) and format field (left
// aligned) and a separator. Returns the panel; `dialog` is the new window.
GLUI_Panel *open_export_dialog_frame(GLUI *&dialog, int window, GLUI_CB closed, const ExportDialogTexts &texts);

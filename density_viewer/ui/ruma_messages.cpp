// The message box "RUMA message", the information dialog and the load report.
#include <GL/freeglut.h>

#include <cstdio>

#include "density_grid.h"
#include "dialog_positions.h"
#include "message_boxes.h"
#include "ruma_shell.h"

// Chooses up to three lines by code and marks the box as open with -1. The timer moves the flag to
// 1 once the box is confirmed, then to 0. An unknown code still opens the box, with blank lines.
void open_message_dialog(int window, int code, const char *text)
{
    message_dialog_ID = -1;
    // A null text is shown as an empty line, so no null pointer gets into the lines.
    const char *name = text != nullptr ? text : "";
    const char *lines[3] = {"", "", ""};
    switch (code) {
    case 0:
        lines[0] = "Error during reading data from the file:";
        lines[1] = name;
        lines[2] = "Wrong file name. File not found.";
        break;
    case 1:
        lines[0] = "Error during reading data from the file:";
        lines[1] = "Dimensions of cuboids in *.tko and 3D files";
        lines[2] = "do not agree with each other.";
        break;
    case 2:
        // The reader's own reason, so a damaged file is not reported as a
        // lack of memory.
        lines[0] = "Error during reading data from the file:";
        lines[1] = name;
        // The memory message is only the fallback for a reader that left no reason.
        lines[2] = read_error_text[0] != '\0' ? read_error_text : "Insufficient memory to read data from the file.";
        break;
    case 3:
        lines[0] = "Error during writing data to the file:";
        lines[1] = name;
        lines[2] = "The file could not be written.";
        break;
    case 4:
    case 5:
        // A surface (4) or a slice (5) that could not be built whole, and
        // its reason ("Insufficient memory for the cut faces").
        lines[0] = code == 4 ? "The surface could not be built:" : "The slice could not be built:";
        lines[1] = name;
        lines[2] = "The picture shown before is kept.";
        break;
    default: break;
    }
    open_warning_lines(window, lines, 3);
}

namespace {

GLUI *info_window = nullptr;

// Reports the OK by setting info_dialog_ID to 1, which the timer turns into 0 and a redraw. The
// null test makes a second call after closing harmless.
void info_control(int id)
{
    if (id != 1 || info_window == nullptr) return;
    info_dialog_ID = 1;
    // The position has to be read while the window still exists; the next opening can then use it.
    get_dialog_pos(info_window, dwp[SLOT_INFO], dwp[NUM_DIALOG_SLOTS + SLOT_INFO]);
    info_window->close();
    info_window = nullptr;
    dialog_window[SLOT_INFO] = nullptr;
}

}  // namespace

void open_info_dialog(int window, const char *file_name, const char *title, const int *npix, float fmin,
                      float fmax, int x, int y)
{
    // From here until OK the flag is -1, which the timer leaves alone.
    info_dialog_ID = -1;
    info_window = GLUI_Master.create_glui("Information", 0, x, y);
    info_window->set_main_gfx_window(window);
    dialog_window[SLOT_INFO] = info_window;
    GLUI_Panel *panel = info_window->add_panel("", GLUI_PANEL_RAISED);
    char line[256];
    // One buffer serves all the lines because GLUI keeps its own copy of each text. Longer text is
    // cut to 255 characters: "File name: " takes 11, which leaves 244 for the name.
    std::snprintf(line, sizeof line, "File name: %s", file_name);
    info_window->add_statictext_to_panel(panel, line);
    info_window->add_separator_to_panel(panel);
    std::snprintf(line, sizeof line, "Title: %s", title);
    info_window->add_statictext_to_panel(panel, line);
    std::snprintf(line, sizeof line, "Grid: %i x %i x %i", npix[0], npix[1], npix[2]);
    info_window->add_statictext_to_panel(panel, line);
    std::snprintf(line, sizeof line, "F(min): %f", fmin);
    info_window->add_statictext_to_panel(panel, line);
    std::snprintf(line, sizeof line, "F(max): %f", fmax);
    info_window->add_statictext_to_panel(panel, line);
    info_window->add_button("OK", 1, info_control);
}

// Writes the load report to standard output from the global title, grid and cell values, so these
// must be filled before the call.
void print_out_info()
{
    static const char rule[] = "-------------------------------------------------------";
    std::printf("%s\n", rule);
    std::printf("Title                %s\n", Title);
    std::printf("Dimensions           %i %i %i\n", NPIX[0], NPIX[1], NPIX[2]);
    std::printf("\n");
    std::printf("Lattice parameters in Angstrom or degree\n");
    std::printf("\n");
    // Lengths get five decimals and angles four, each at least eight characters wide: 5.4 prints
    // as " 5.40000" and 90 as " 90.0000". A larger value widens its column instead of being cut.
    std::printf("%8.5f %8.5f %8.5f %8.4f %8.4f %8.4f\n", cCell[0], cCell[1], cCell[2], cCell[3], cCell[4],
                cCell[5]);
    std::printf("%s\n\n", rule);
    // Output that goes to a pipe or a file is held in a buffer; the flush makes the report appear
    // at once.
    std::fflush(stdout);
}

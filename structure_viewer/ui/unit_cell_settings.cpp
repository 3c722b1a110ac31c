/*
 * Connects the unit-cell dialog to the drawing by polling. The dialog is given the address of
 * ucell_prop_dialog_ID, and the idle function acts on the code it finds there, updating the cell
 * globals and, for new settings, the cell display list. The value is 0 once the dialog is closed
 * and -1 while it is open with nothing to do. A palette colour arrives separately, through the
 * receiver registered on opening.
 */
#include "unit_cell_settings.h"

#include "dialog_positions.h"
#include "dialog_support.h"
#include "display_lists.h"
#include "pick_windows.h"
#include "scene_settings.h"
#include "toka_shell.h"
#include "unit_cell_dialog.h"

namespace {

constexpr int kSlot = 13;

void deliver_colour(float *rgb)
{
    for (int k = 0; k < 3; ++k) ucell_color[k] = rgb[k];
    set_ucell_colors(ucell_color);
    create_Cell_List();
}

void save_position(GLUI *window) { save_dialog_pos(window, kSlot); }

}  // namespace

void open_ucell_prop_command()
{
    if (!dialog_may_open(ucell_prop_dialog_ID)) return;
    ucell_prop_dialog_ID = -1;
    bind_ucell_prop_dialog(&ucell_prop_dialog_ID, save_position);
    set_ucell_prop_dialog(SHCL, ucell_width, ucell_color, ucell_type);
    open_ucell_prop_dialog(main_window, dialog_x(kSlot), dialog_y(kSlot));
    dialog_window[kSlot] = ucell_prop_window();
    set_colour_receiver(105, deliver_colour);
}

bool ucell_prop_dialog_idle()
{
    switch (ucell_prop_dialog_ID) {
    case 0: return false;
    case 1:
        ucell_prop_dialog_ID = 0;
        close_dialog_slot(kSlot);  // a palette it still owns goes too
        glutSetWindow(main_window);
        break;
    case 500:
        // Back to -1 before acting, so that one request is handled once.
        ucell_prop_dialog_ID = -1;
        get_ucell_prop(SHCL, ucell_width, ucell_color[0], ucell_color[1], ucell_color[2], ucell_type);
        create_Cell_List();
        break;
    case 600:
        ucell_prop_dialog_ID = -1;
        get_ucell_colors(ucell_color);
        if (!open_palette_for(105, kSlot, ucell_color)) set_ucell_colors(ucell_color);
        break;
    default: return false;  // open and idle, or a code left waiting
    }
    return true;
}

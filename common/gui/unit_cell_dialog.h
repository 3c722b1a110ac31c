// The "Unit Cell" dialog that both viewers open: whether the cell edges are
// drawn, their line type, width and colour. Every change is reported to the
// viewer's timer at once (there is no preview switch and no Cancel).
#pragma once

#include "glui.h"

// The viewer's flag for the dialog (0 closed, -1 open, 1 OK, 500 a setting
// changed, 600 palette requested) and the function that records the
// dialog's place into the viewer's slot for it. The two viewers name their
// flags apart, so each binds its own before opening the dialog.
void bind_ucell_prop_dialog(int *flag, void (*save_position)(GLUI *window));

// The values shown at opening.
void set_ucell_prop_dialog(int show, float width, float *rgb, int type);
// Opens "Unit Cell" at (x, y) bound to the graphics window.
void open_ucell_prop_dialog(int gfx_window, int x, int y);
void ucell_prop_control(int id);
// The controls: check box, width, colour spinners (x 0.01), line type.
void get_ucell_prop(int &show, float &width, float &r, float &g, float &b, int &type);
// The colour of the spinners when "Palette" was pressed (it seeds the palette).
void get_ucell_colors(float *rgb);
// A picked colour: the working colour (get_ucell_colors), and in an open
// dialog the spinners, with "Palette" and "OK" enabled again. A closed
// dialog only keeps the colour.
void set_ucell_colors(float *rgb);
// The open window, or null.
GLUI *ucell_prop_window();

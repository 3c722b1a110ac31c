/*
 * Creates dialog windows tied to a graphics window and lays out their left-aligned panels; a
 * window whose slot is out of range is still returned, but not registered.
 */
#include "ruma_dialog_window.h"

#include "ruma_shell.h"

GLUI *open_dialog_window(const char *title, int slot, int gfx_window, int x, int y)
{
    GLUI *w = GLUI_Master.create_glui(title, 0, x, y);
    w->set_main_gfx_window(gfx_window);
    if (slot >= 0 && slot < NUM_DIALOG_SLOTS) dialog_window[slot] = w;
    return w;
}

GLUI_Panel *add_left_panel(GLUI *w, GLUI_Panel *parent, const char *title, int type)
{
    GLUI_Panel *p = w->add_panel_to_panel(parent, title, type);
    p->set_alignment(GLUI_ALIGN_LEFT);
    return p;
}

// The About dialog.
#include "dialog_positions.h"
#include "toka_shell.h"

namespace {

GLUI *about_window = nullptr;

void centred_line(GLUI *w, GLUI_Panel *panel, const char *text)
{
    GLUI_StaticText *t = w->add_statictext_to_panel(panel, text);
    t->set_alignment(GLUI_ALIGN_CENTER);
    t->set_w(1);
}

}  // namespace

void open_about_dialog(int window, int x, int y)
{
    about_dialog_ID = -1;
    about_window = GLUI_Master.create_glui("About TOKA", 0, x, y);
    about_window->set_main_gfx_window(window);
    dialog_window[0] = about_window;

    GLUI_Panel *top = about_window->add_panel("", GLUI_PANEL_RAISED);
    top->set_alignment(GLUI_ALIGN_CENTER);
    about_window->add_separator_to_panel(top);
    centred_line(about_window, top, "TOKA");
    centred_line(about_window, top, "Three-dimensional Observer of Krystal Arrangements");
    centred_line(about_window, top, "Version 1.0");
    about_window->add_separator_to_panel(top);
    centred_line(about_window, top, "Copyright (C) 2026 the TOKA developers");
    centred_line(about_window, top, "Written by the crystallography suite team");

    GLUI_Panel *notice = about_window->add_panel("", GLUI_PANEL_EMBOSSED);
    notice->set_alignment(GLUI_ALIGN_CENTER);
    for (const char *line : {"There is no warranty for this program.", "The entire risk as to its quality and",
                             "performance is with you.", "", "We request you to check this program",
                             "for bugs and report them, which helps", "us polish it up.", "",
                             "We thank our two first users for their", "patient testing and their help in",
                             "improving this viewer."})
        centred_line(about_window, notice, line);

    GLUI_Panel *bottom = about_window->add_panel("", GLUI_PANEL_NONE);
    bottom->set_alignment(GLUI_ALIGN_CENTER);
    about_window->add_button_to_panel(bottom, "OK", 1, about_control);
}

void about_control(int id)
{
    if (id != 1) return;
    about_dialog_ID = 1;
    get_dialog_pos(about_window, dwp[0], dwp[15]);
    about_window->close();
    dialog_window[0] = nullptr;
}

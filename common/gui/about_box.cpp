// The About box of the viewers.
#include "about_box.h"

namespace {

// Builds an About window from three panels added in order: the caller's lines, a fixed notice and
// a button. Both text panels pass their lines through one helper, so they are centred alike.
void centred_line(GLUI *w, GLUI_Panel *panel, const char *text)
{
    GLUI_StaticText *t = w->add_statictext_to_panel(panel, text);
    t->set_alignment(GLUI_ALIGN_CENTER);
    t->set_w(1);
}

}  // namespace

GLUI *open_about_box(int window, int x, int y, const char *title, const char *const *lines, int count,
                     GLUI_CB ok)
{
    GLUI *box = GLUI_Master.create_glui(title, 0, x, y);
    // GLUI makes this window current before it runs the box's callbacks.
    box->set_main_gfx_window(window);

    GLUI_Panel *top = box->add_panel("", GLUI_PANEL_RAISED);
    top->set_alignment(GLUI_ALIGN_CENTER);
    box->add_separator_to_panel(top);
    for (int i = 0; i < count; ++i) {
        // A null entry stands for a separator: a name, null and a version give two texts with a
        // rule between them.
        if (lines[i] == nullptr) box->add_separator_to_panel(top);
        else centred_line(box, top, lines[i]);
    }

    GLUI_Panel *notice = box->add_panel("", GLUI_PANEL_EMBOSSED);
    notice->set_alignment(GLUI_ALIGN_CENTER);
    for (const char *line : {"There is no warranty for this program.", "The entire risk as to its quality and",
                             "performance is with you.", "", "We request you to check this program",
                             "for bugs and report them, which helps", "us polish it up.", "",
                             "We thank our two first users for their", "patient testing and their help in",
                             "improving this viewer."})
        centred_line(box, notice, line);

    GLUI_Panel *bottom = box->add_panel("", GLUI_PANEL_NONE);
    bottom->set_alignment(GLUI_ALIGN_CENTER);
    // Nothing here closes the box on OK; that is left to the callback.
    box->add_button_to_panel(bottom, "OK", 1, ok);
    return box;
}

#include "gallery.h"

#include <cstdio>

Gallery& gallery()
{
    static Gallery g;
    return g;
}

namespace {
void gallery_cb(int id)
{
    gallery().calls.push_back(id);
    if (gallery().echo) std::printf("callback %d\n", id);
}
}  // namespace

GLUI* build_gallery(int x, int y)
{
    Gallery& g = gallery();
    g = Gallery();
    GLUI* w = GLUI_Master.create_glui("Widget Gallery", 0, x, y);
    g.glui = w;
    g.status = w->add_statictext("Every control kind of the toolkit");
    GLUI_Panel* top = w->add_panel("", GLUI_PANEL_RAISED);

    GLUI_Panel* buttons = w->add_panel_to_panel(top, "Buttons");
    g.ok = w->add_button_to_panel(buttons, "OK", G_OK, gallery_cb);
    g.cancel = w->add_button_to_panel(buttons, "Cancel", G_CANCEL, gallery_cb);
    g.disabled_button = w->add_button_to_panel(buttons, "Disabled", G_DISABLED, gallery_cb);
    g.disabled_button->disable();

    GLUI_Panel* choices = w->add_panel_to_panel(top, "Check and radio");
    g.axes = w->add_checkbox_to_panel(choices, "Show axes", &g.show_axes, G_AXES, gallery_cb);
    w->add_separator_to_panel(choices);
    g.lines = w->add_radiogroup_to_panel(choices, &g.line_type, G_LINES, gallery_cb);
    w->add_radiobutton_to_group(g.lines, "Solid lines");
    w->add_radiobutton_to_group(g.lines, "Dotted lines");
    w->add_radiobutton_to_group(g.lines, "Dashed lines");

    g.more = w->add_rollout_to_panel(top, "More", true);
    w->add_checkbox_to_panel(g.more, "In rollout", nullptr, G_IN_ROLLOUT, gallery_cb);
    w->add_statictext_to_panel(g.more, "Rollouts open and close");

    w->add_column_to_panel(top, true);

    GLUI_Panel* numbers = w->add_panel_to_panel(top, "Numbers");
    g.count_spinner = w->add_spinner_to_panel(numbers, "Count: ", GLUI_SPINNER_INT, &g.count,
                                              G_COUNT, gallery_cb);
    g.count_spinner->set_int_limits(0, 10);
    g.scale_spinner = w->add_spinner_to_panel(numbers, "Scale: ", GLUI_SPINNER_FLOAT, &g.scale,
                                              G_SCALE, gallery_cb);
    g.scale_spinner->set_float_limits(0.0f, 1.0f);
    g.scale_spinner->set_speed(0.1f);
    g.percent_edit = w->add_edittext_to_panel(numbers, "Percent: ", GLUI_EDITTEXT_INT,
                                              &g.percent, G_PERCENT, gallery_cb);
    g.percent_edit->set_int_limits(0, 100);
    g.angle_edit = w->add_edittext_to_panel(numbers, "Angle: ", GLUI_EDITTEXT_FLOAT, &g.angle,
                                            G_ANGLE, gallery_cb);
    g.angle_edit->set_float_limits(-180.0f, 180.0f);
    for (GLUI_Control* c : {static_cast<GLUI_Control*>(g.count_spinner),
                            static_cast<GLUI_Control*>(g.scale_spinner),
                            static_cast<GLUI_Control*>(g.percent_edit),
                            static_cast<GLUI_Control*>(g.angle_edit)}) {
        c->set_w(170);
        c->set_alignment(GLUI_ALIGN_RIGHT);
    }

    g.name_edit = w->add_edittext_to_panel(top, "Name: ", GLUI_EDITTEXT_TEXT, g.name, G_NAME,
                                           gallery_cb);
    g.name_edit->set_w(200);
    g.colours = w->add_listbox_to_panel(top, "Colour: ", &g.colour, G_COLOUR, gallery_cb);
    const char* names[] = {"Red", "Green", "Blue", "Yellow", "Cyan", "Magenta", "Black", "White"};
    for (int i = 0; i < 8; ++i) g.colours->add_item(i, names[i]);
    g.colours->set_alignment(GLUI_ALIGN_RIGHT);

    g.disabled_panel = w->add_panel_to_panel(top, "Disabled panel");
    g.inside = w->add_checkbox_to_panel(g.disabled_panel, "Inside", nullptr, G_INSIDE, gallery_cb);
    g.locked = w->add_spinner_to_panel(g.disabled_panel, "Locked: ", GLUI_SPINNER_INT, nullptr,
                                       G_LOCKED, gallery_cb);
    g.disabled_panel->disable();

    w->add_column_to_panel(top, false);
    GLUI_Panel* light = w->add_panel_to_panel(top, "", GLUI_PANEL_NONE);
    g.ball = w->add_rotation_to_panel(light, "Light direction", g.light, G_LIGHT, gallery_cb);
    GLUI_Panel* plain = w->add_panel_to_panel(light, "", GLUI_PANEL_EMBOSSED);
    GLUI_StaticText* t1 = w->add_statictext_to_panel(plain, "Centred");
    t1->set_alignment(GLUI_ALIGN_CENTER);
    GLUI_StaticText* t2 = w->add_statictext_to_panel(plain, "static texts");
    t2->set_alignment(GLUI_ALIGN_CENTER);
    t2->set_w(1);

    w->add_separator();
    GLUI_Panel* row = w->add_panel("", GLUI_PANEL_NONE);
    w->add_button_to_panel(row, "Apply", 4, gallery_cb);
    w->add_column_to_panel(row, false);
    w->add_button_to_panel(row, "Close", 5, gallery_cb);
    return w;
}

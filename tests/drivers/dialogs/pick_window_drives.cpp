// The drives of the two pick windows, "Palette" and "Polyhedral Style". Each
// is asked for by the dialog it belongs to, which the drive opens first and
// closes after the window's line.
#include "dialog_drive.h"
#include "glui_test.h"
#include "palette_window.h"
#include "polyhedral_style_window.h"
#include "scene_settings.h"
#include "toka_shell.h"

namespace {

// Opens a dialog through the dispatcher and waits for its window.
bool open_owner(int command, const char *title)
{
    qarvel_control(command);
    return glui_test::pump_until([&] { return glui_test::window(title) != nullptr; }, 3000);
}

// Presses `label` in the dialog `title` (when it is still open) and waits
// until its flag is 0.
void close_owner(const char *title, const char *label, const int &flag)
{
    if (GLUI *w = glui_test::window(title)) drive_click(w, label);
    glui_test::pump_until([&] { return flag == 0; }, 3000);
}

// The unit cell's colour: a pick reaches the scene at once.
bool palette_prepare() { return open_owner(14, "Unit Cell"); }
bool palette_open()
{
    GLUI *w = glui_test::window("Unit Cell");
    return w != nullptr && drive_click(w, "Palette");
}
// A hue and saturation in the field, then a lightness in the strip: the
// seed (the cell's black) has lightness 0, which the field alone keeps.
// The pick must show in the window, or the close proves nothing.
bool palette_change(const PlainWindow &w)
{
    if (!plain_click(w, 60, 60) || !plain_click(w, 245, 100)) return false;
    float rgb[3];
    GetPaletteRGB(rgb);
    return rgb[0] != ucell_color[0] || rgb[1] != ucell_color[1] || rgb[2] != ucell_color[2];
}
// The window manager's close gives the seed colour back.
void palette_finish() { close_owner("Unit Cell", "OK", ucell_prop_dialog_ID); }

bool style_prepare() { return open_owner(13, "Polyhedra"); }
bool style_open()
{
    GLUI *w = glui_test::window("Polyhedra");
    return w != nullptr && drive_click(w, "Polyhedral style");
}
// Another style than the one shown: the middle of its cell (cells of 120
// pixels from (10, 10), three to a row).
bool style_change(const PlainWindow &w)
{
    const int style = GetPolygonType() == 4 ? 3 : 4;
    return plain_click(w, 10 + 120 * (style % 3) + 60, 10 + 120 * (style / 3) + 60) && GetPolygonType() == style;
}
// The window has no Cancel: its close applies the style shown. The
// Polyhedra dialog's Cancel then gives the opening style back.
void style_finish() { close_owner("Polyhedra", "Cancel", poly_prop_dialog_ID); }

DialogDrive palette_drive{"Palette", &color_dialog_ID, 130, palette_change,
                          drive_steps(palette_open, palette_prepare, palette_finish)};
DialogDrive style_drive{"Polyhedral Style", &poly_type_dialog_ID, 140, style_change,
                        drive_steps(style_open, style_prepare, style_finish)};

}  // namespace

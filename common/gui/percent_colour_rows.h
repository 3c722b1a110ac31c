// Colours and opacities edited as whole percentages: the three spinners
// "Red (%): ", "Green (%): ", "Blue (%): " that many dialogs of both viewers
// carry. A stored component c is shown as c x 100 truncated towards zero;
// a typed value v is stored as v x 0.01.
#pragma once

#include "glui.h"

// c x 100, truncated towards zero (0.555 shows as 55; a value stored from
// a typed v shows as v again).
int colour_to_percent(float c);
// v x 0.01.
float percent_to_colour(int v);

struct PercentColourRows {
    GLUI_Spinner *spin[3] = {nullptr, nullptr, nullptr};
    int *live = nullptr;               // optional int[3] the spinners are bound to
    GLUI_Button *palette = nullptr;    // the "Palette" button below them, if any
};

// Adds the three integer spinners (0 to 100, clamped) to `panel` (or the
// window when null), each calling `callback(id)` on a change. With `live`
// the spinners are bound to those three integers. `labels` names the three
// rows where a dialog labels them otherwise.
PercentColourRows add_percent_colour_rows(GLUI *window, GLUI_Panel *panel, int id, GLUI_CB callback,
                                          int *live = nullptr, int alignment = GLUI_ALIGN_RIGHT,
                                          const char *const *labels = nullptr);
// The same rows, then a separator and the button "Palette" (id
// `palette_id`, calling `palette_callback`).
PercentColourRows add_percent_colour_rows_with_palette(GLUI *window, GLUI_Panel *panel, int id, GLUI_CB callback,
                                                       int palette_id, GLUI_CB palette_callback);

// Shows the colour rgb[0..2] in the spinners (and their live integers).
void show_percent_colour(PercentColourRows &rows, const float *rgb);
// Reads the spinners back as a colour.
void read_percent_colour(const PercentColourRows &rows, float *rgb);
// Enables or disables the three spinners.
void enable_percent_colour(PercentColourRows &rows, bool on);

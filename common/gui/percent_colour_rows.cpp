/*
 * Converts colour components between 0..1 floats and whole percentages and manages the three
 * spinners that edit them. The add functions build the rows and return them in a
 * PercentColourRows, which the show, read and enable functions then work on. A missing spinner is
 * tolerated when showing and reading.
 */
#include "percent_colour_rows.h"

#include "control_states.h"

// The product is nudged past float rounding, so that a value stored from a
// typed v (v x 0.01) shows as v again (0.29f x 100 is 28.999998).
int colour_to_percent(float c) { return static_cast<int>(c * 100.0f + (c < 0.0f ? -1e-3f : 1e-3f)); }

float percent_to_colour(int v) { return static_cast<float>(v) * 0.01f; }

PercentColourRows add_percent_colour_rows(GLUI *window, GLUI_Panel *panel, int id, GLUI_CB callback, int *live,
                                          int alignment, const char *const *labels)
{
    static const char *const usual[3] = {"Red (%): ", "Green (%): ", "Blue (%): "};
    if (labels == nullptr) labels = usual;
    PercentColourRows rows;
    rows.live = live;
    for (int k = 0; k < 3; ++k) {
        // Without `live` the spinner gets no variable to bind to, and its value has to be fetched
        // with read_percent_colour.
        GLUI_Spinner *s = window->add_spinner_to_panel(panel, labels[k], GLUI_SPINNER_INT,
                                                       live ? &live[k] : nullptr, id, callback);
        s->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
        s->set_alignment(alignment);
        rows.spin[k] = s;
    }
    return rows;
}

PercentColourRows add_percent_colour_rows_with_palette(GLUI *window, GLUI_Panel *panel, int id, GLUI_CB callback,
                                                       int palette_id, GLUI_CB palette_callback)
{
    PercentColourRows rows = add_percent_colour_rows(window, panel, id, callback);
    window->add_separator_to_panel(panel);
    rows.palette = window->add_button_to_panel(panel, "Palette", palette_id, palette_callback);
    return rows;
}

void show_percent_colour(PercentColourRows &rows, const float *rgb)
{
    for (int k = 0; k < 3; ++k) {
        const int v = colour_to_percent(rgb[k]);
        if (rows.spin[k]) rows.spin[k]->set_int_val(v);
        // Takes the value back from the spinner, so the live integer matches what the spinner
        // holds after its 0 to 100 limits; without a spinner it gets the raw percentage.
        if (rows.live) rows.live[k] = rows.spin[k] ? rows.spin[k]->get_int_val() : v;
    }
}

void read_percent_colour(const PercentColourRows &rows, float *rgb)
{
    // A component whose spinner is missing keeps the value the caller passed in.
    for (int k = 0; k < 3; ++k)
        if (rows.spin[k]) rgb[k] = percent_to_colour(rows.spin[k]->get_int_val());
}

void enable_percent_colour(PercentColourRows &rows, bool on)
{
    for (GLUI_Spinner *s : rows.spin) enable_control(s, on);
}

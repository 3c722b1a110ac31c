// RUMA's dialog "Preferences": two sets of the editable values, the default
// set (the def_ values that the preferences file keeps and every new data
// set starts from) and the current set (the values on show), one of them
// shown at a time; and the values that exist once (rotation step, default
// format, whether "Save as default" stores the window and dialog
// positions). OK applies the current set; "Save as default" (or "Save" with
// the default set shown) makes the defaults, applies the current set and
// has the timer write the preferences file.
#pragma once

// One set of the dialog.
struct RumaPreferenceSet {
    float background[3][3];  // graphics window, 2-D map window, bird's-eye view
    float cell_colour[3];
    float cell_width;
    int compass, labels;     // "Show compass", "Show axis labels"
};

// Opens "Preferences" at (x, y) over `window` (both sets filled, the
// current set shown, the graphics background in the colour controls).
void open_preferences_dialog(int window, int x, int y);
void preferences_control(int id);
// The timer's applier of preferences_dialog_ID: 1 (OK) rebuilds the display
// lists; 3 (save) stores the positions when asked and writes the file.
void set_preference_properties();
// The set the dialog holds (0 default, 1 current), for tests.
const RumaPreferenceSet &preferences_set(int which);

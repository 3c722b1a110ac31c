// TOKA's start-up layout and its preferences file "preferences_TOKA.ini" in
// the installation directory: the preference values (the def_ values of
// scene_settings.h, the rotation step, the start-up bond search, the
// template path), the window layout and the saved dialog positions.
#pragma once

// Window layout: graphics window, menu window, control window.
extern int graph_x, graph_y, graph_w, graph_h;
extern int menu_x, menu_y;
extern int tools_x, tools_y;

// Dialog positions, x of the 15 slots, then their y; `cdwp` holds the ones
// saved as defaults (the preferences file keeps those).
constexpr int NUM_DIALOG_SLOTS = 15;
extern int dwp[2 * NUM_DIALOG_SLOTS];
extern int cdwp[2 * NUM_DIALOG_SLOTS];

extern float stepw_angle;        // step of the stepwise rotation, degrees
extern int def_file_format_ID;   // default-extension choice of the Preferences dialog
extern int save_pos_ID;          // "Save bar/window positions" ticked
extern int save_dpos_ID;         // "Save dialog bar positions" ticked

// The roles the preferences file and the HOLMAR template are read in, for
// the refusal to write over them.
constexpr const char *PREFERENCES_ROLE = "preferences file";
constexpr const char *TEMPLATE_ROLE = "HOLMAR template";

// Window layout, dialog positions and template path before the file is read.
void init_window_layout();

// Reads the preferences file of the installation directory into the values
// above, the def_ values and t_FileName; each value is brought into the
// range its dialog allows. Lines may end in LF, CR or CR LF. A missing file
// leaves the built-in values (equal to the bundled file). Returns false when
// the file could not be opened.
bool load_default_pref();
bool load_default_pref_from(const char *path);

// Writes the preferences file (cdwp, not dwp) whole or not at all. Returns
// false, with a console message, when it could not be written.
bool save_default_pref();
bool save_default_pref_to(const char *path);

// Brings every preference value into the range of its dialog.
void clamp_preferences();

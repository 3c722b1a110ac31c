// The dialog "Preferences": the default settings (those every new structure
// starts with, kept in the preferences file) and the current settings of
// the view, side by side in two slots that one radio group chooses between;
// and the settings that exist once (template file, rotation step, start-up
// bond search, default extension, saving of positions). OK applies the
// current slot to the view; "Save as default" makes the shown slot the
// defaults, applies the current slot and writes the preferences file (the
// timer does the applying, through preferences_dialog_ID).
#pragma once

#include "compass_boxes.h"  // compass_flags, compass_mode

// One slot of the paired settings.
struct PreferenceSlot {
    int tess[8];          // screen atom stacks, slices, picture atom stacks, slices; the same of bonds
    float width[4];       // line widths: unit cell, polyhedron outline, lattice-plane outline, bonds
    float opacity[2];     // polyhedra, lattice plane
    float colour[5][3];   // background, unit cell, polyhedron outline, lattice plane, bonds
    float radius[2];      // bond radius: ball-and-stick and capped sticks, sticks
    int compass, labels;  // compass shown, axis labels shown
};

// Both slots and the single settings from the defaults and the view.
void set_preferences_params();
void open_preferences_dialog(int window, int x, int y);
void init_preferences_dialog();
void preferences_control(int id);
// The current slot and the single settings into the view's settings.
void get_preferences_cur_param();
// The default slot and the single settings into the defaults.
void get_preferences_def_param();
// The slot the dialog holds (0 defaults, 1 current), for tests.
const PreferenceSlot &preferences_slot(int column);


// The "Preferences" command.
void preferences_command();
// The timer's row; true when the picture must be drawn again.
bool preferences_dialog_idle();

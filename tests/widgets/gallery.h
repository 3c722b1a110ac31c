// A window with every control kind of the toolkit, shared by the gallery
// program and the tests.
#ifndef TESTS_WIDGETS_GALLERY_H
#define TESTS_WIDGETS_GALLERY_H

#include "glui.h"

#include <vector>

struct Gallery {
    GLUI* glui = nullptr;
    // Live variables.
    int show_axes = 0;
    int line_type = 1;
    int colour = 2;
    int count = 5;
    float scale = 0.5f;
    int percent = 10;
    float angle = 30.0f;
    char name[32] = "Quartz";
    float light[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool echo = false;  // also print each call on standard output
    // Ids passed to the callback, in order.
    std::vector<int> calls;
    // Handles.
    GLUI_Button *ok = nullptr, *cancel = nullptr, *disabled_button = nullptr;
    GLUI_Checkbox* axes = nullptr;
    GLUI_Checkbox* inside = nullptr;
    GLUI_RadioGroup* lines = nullptr;
    GLUI_Rollout* more = nullptr;
    GLUI_Spinner *count_spinner = nullptr, *scale_spinner = nullptr, *locked = nullptr;
    GLUI_EditText *percent_edit = nullptr, *angle_edit = nullptr, *name_edit = nullptr;
    GLUI_Listbox* colours = nullptr;
    GLUI_Panel* disabled_panel = nullptr;
    GLUI_Rotation* ball = nullptr;
    GLUI_StaticText* status = nullptr;
};

// The one gallery of the process (the callbacks are plain functions).
Gallery& gallery();
// Builds the window "Widget Gallery" at (x, y) with fresh live variables.
GLUI* build_gallery(int x, int y);

// Control ids of the gallery.
enum GalleryId {
    G_OK = 1, G_CANCEL = 2, G_DISABLED = 3,
    G_AXES = 10, G_LINES = 11, G_IN_ROLLOUT = 12,
    G_COUNT = 20, G_SCALE = 21, G_PERCENT = 22, G_ANGLE = 23, G_NAME = 24,
    G_COLOUR = 30, G_INSIDE = 40, G_LOCKED = 41, G_LIGHT = 50
};

#endif

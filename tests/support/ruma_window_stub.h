// What the stand-in of RUMA's shell services records and answers.
#pragma once

struct RumaWindowStub {
    int cell_lists = 0;          // create_cell_list calls
    int colorize = 0;            // "Colorize" as the Isosurfaces dialog shows it
    float colour_scale = 1;
    int slice_mode = 0, slice_preview = 1;
    float colour[3] = {0.5f, 0.5f, 0.5f};
    char chosen[512] = "";       // the file the chooser returns ("" cancels)
    int chosen_format = 0;
    int palette_windows = 0;
    int message_code = 0;        // last message box code
    int model_controls = -1;     // last "Show model"/"Model" state: 1 enabled, 0 disabled
    int menu_rebuilds = 0;
};
extern RumaWindowStub stub;

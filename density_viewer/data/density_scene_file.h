// RUMA's scene file (*.rmq): which data file is shown and how.
#pragma once

#include <string>

// The settings of one scene file, read before any of them is applied.
struct DensityScene {
    char file_name[256] = "";
    int file_id = 0;
    float objlev = 0, seclev = 0;
    int model_mode = 0;
    int num_box[3] = {1, 1, 1};
    float origin[3] = {0, 0, 0};
    float range[6] = {0, 1, 0, 1, 0, 1};
    float material[4][4] = {};  // ambient, diffuse, specular, emission
    float shininess = 0;
    int show_iso = 1, show_sls = 1;
    int palette_hkl = 0;
    float objlev_scale = 0, seclev_scale = 1, opacity_hkl = 1;
    int num_hkl = 0;
    short hkl[3][3] = {};
    float position_hkl[3] = {0.5f, 0.5f, 0.5f};
    float bkcl[3] = {};
    float cell_color[3] = {};
    int cell_show = 1, cell_type = 0;
    float cell_width = 1;
    float rotation[16] = {};
    float obj_pos[3] = {};
    float scale = 1;
};

// Reads the scene file; 0 on success, -1 with `error` saying why. Values
// that would overflow the settings are refused (more than 3 planes, Miller
// indices beyond 16 bits, a data path too long, a format that is not a data
// format, numbers that cannot be read); the drawing settings are clamped to
// the ranges their dialogs allow.
int read_scene_file(const char *path, DensityScene &scene, std::string &error);

// Copies the scene into the process-wide settings (planes come back defined
// but not shown; an origin shift resets the drawing range to the whole cell).
void apply_scene(const DensityScene &scene);

// Writes the scene of the current settings; 0 written, -1 failed (with a
// console line; an existing file is left as it was).
int saveSCRIPT(const char *path);

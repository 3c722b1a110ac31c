// What the model and the structure files use of the viewer's shell: the
// installation directory, the shown file, preferences the readers consult,
// the reset before every read and the model-style controls. The settings
// (shell_state.cpp, scene_settings.cpp) live here in the model; the shell
// defines the controls, and headless programs link a stand-in for them.
#pragma once

extern char progvar[260];
extern char FileName[512];
extern char t_FileName[512];
extern int export_mode;
extern int def_search_bond;
extern float def_mol_bond;
extern int model_mode;
extern int dot_surf_ID;

// True when `path` fits FileName whole; else false, after the line "The
// file name is longer than 511 characters: " and its first 40 characters.
// The shown structure is known by its name (a scene's spin vectors are read
// again from it), so a longer name is refused, never cut.
bool file_name_fits(const char *path);

// Resets the model records and the scene settings before a read.
void init_data_settings1();

// Start-up: the installation directory from SELKO, the window layout, the
// element table (a missing file is reported with its full path and ends the
// program, status 1), the preferences file and the scene defaults.
void init_program_setting();

// Shows `model_mode` in the model radio group, and enables the dot-surface
// check box unless the model style is 1 or 2, then shows `dot_surf_ID` in it.
void update_model_controls();


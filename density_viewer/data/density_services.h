// What the density data core needs of RUMA's shell. The shell defines it;
// headless programs link the stand-in of tests/support.
#pragma once

// Resets the scene settings to their defaults before a data set is
// committed (the shell's reset also covers its own settings; it calls
// reset_density_settings for the ones the data core homes).
void set_initital_parameters();

// ---- what the display lists and appliers (lists/) need of the shell ----
// The shell's windows, palette and dialog flags.
extern int main_window;               // GLUT id of "Graphics"
extern short Pal[100][6];             // palette rows: colour ramp, grey ramp (0..255)
extern int dwp[24];
extern int show_axis;                 // axes symbol: 0 none, 1 with letters, more: without                   // saved dialog positions, x of 12 dialogs then y
extern int color_dialog_ID;           // target of the next palette pick
extern int isosurface_dialog_ID, slice_dialog_ID, unitcell_dialog_ID, model_proper_dialog_ID,
    model_Dialog_ID, proj_dialog_ID, cont_dialog_ID, message_dialog_ID;

// List 1, the box edges from uCello (the shell's renderer owns its style).
void create_cell_list();
// Loads the 1-D colour ramp of the coloured isosurface into the current texture.
void init_texture();

// Dialog values the appliers read.
void get_iso_tex_param(int &on, float &scale);     // Isosurfaces: "Colorize", "Scale: "
void upd_iso_tex_param(int enable, int format);
// After a surface that could not be built: the Isosurfaces dialog's working
// level, face factor, sign class, origin, boundaries and colouring are the
// settings' again (those of the picture shown), and an open dialog shows them.
void upd_iso_surface_settings();
void get_isosurface_colors(float *rgb);             // Isosurfaces: colour handed to the palette
int get_slice_mode_id();                            // Slices: list mode (0 current plane, 1 list)
int get_slice_preview_id();                         // Slices: "Preview" checked
void get_ucell_colors(float *rgb);                  // Unit Cell: colour being edited
void get_ucell_prop(int &show, float &width, float &r, float &g, float &b, int &type);  // Unit Cell: its controls
void get_model_atom_colors(float *rgb);             // Model: colour of the selected type
void get_model_bond_colors(float *rgb);             // Model: bond colour
void get_proj_colors(float *rgb);                   // 2D Projection: outline colour
void enable_proj_buttons();                         // 2D Projection: Apply, Close, Settings again

// Windows the appliers open.
// The file chooser for a colouring grid (kind 2) or a structure model (kind 1):
// 1 when a file was chosen (its path in `name`, its format in `format`),
// 0 when the chooser was cancelled.
int open_file_dialog(int &format, char *name, int kind);
void InitPaletteDialog(float *rgb);
void OpenPaletteWindow(int window, int x, int y);
// Opens the palette window on `rgb` at the place of dwp slot `slot` for
// colour target `target` (color_dialog_ID). While another pick is pending
// the request is answered at once with `rgb` itself, so the dialog that
// asked gets its controls back and the pending pick keeps its window.
void request_palette(int target, float *rgb, int slot);
void open_contour_dialog(int window, int x, int y);
void open_message_dialog(int window, int code, const char *text);
// "Show model" check box (set to show_model) and the "Model" button: enabled or not.
void set_model_controls(int enabled);
// The menu window closed and created again (after the structure chooser).
void rebuild_menu_window();
// The callbacks of the 2-D map and bird's-eye windows, registered on the
// current window when it is created.
void register_2D_window_callbacks();
void register_3D_window_callbacks();

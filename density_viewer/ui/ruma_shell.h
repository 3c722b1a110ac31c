// RUMA's shell: start-up, the menu and control windows, the command
// dispatcher, the 10 ms timer that applies dialog results, the settings and
// their files, the file dialogs, the message box and the information dialog.
#pragma once

#include "glui.h"
#include "viewer_windows.h"

// ---- installation directory and command line ----
constexpr int PROGVAR_SIZE = 260;
extern char progvar[PROGVAR_SIZE];   // "SELKO", ending with a separator, or ""
extern char *arg_fname;              // the data file named on the command line
extern int arg_openfile_ID;          // -1 while it waits for the first timer tick

// Copies the value of "SELKO" into progvar. A value of PROGVAR_SIZE
// characters or more is refused (console note) and leaves progvar empty.
void take_installation_directory();
// Reads the command line (arguments after the program name) into fileID,
// OBJLEV, arg_fname and arg_openfile_ID: a second of exactly two arguments
// holding "-l" or "-L" gives the level, otherwise the format number; of
// three arguments the third gives the level; a format outside 0..10 leaves
// the choice to the extension. A name of 512 characters or more is refused.
void take_command_line(int argc, char **argv);

// Format code of `name` by the text after its last "." (kind 0: sub 0 the
// density formats, 1 any structure model, 2 the colouring grids; kind 1:
// sub 0 RUMA's own save types (ruma_saved_type_of_name: the type a name
// reads back as), 1 the picture types). -1 (with a console
// line when the name had a ".") when nothing matches.
int check_format(const char *name, int kind, int sub);
// RUMA's own save type of a name with the extension `ext`
// (ruma_saved_type_of_name): "rmq" 0, "qed" 1, "grd" 2, in any case; -1
// otherwise.
int check_ruma_file_format(const char *ext);

// ---- the data set on show ----
extern int start_RUMA;   // -1 before the first frame, 0 without data, 1 with data
// True when a data set is loaded (the gate of the commands that need data).
bool ruma_has_data();

// ---- windows and controls ----
extern GLUI *menu_glui;  // "RUMA: Menu"
extern GLUI *glui;       // "Dialog"
extern GLUI_Button *open_btn, *save_btn, *exp_btn, *atom_btn, *proj_btn, *info_btn, *pref_btn, *about_btn,
    *exit_btn;
extern GLUI_Panel *main_panel, *model_panel, *tools_panel, *rotation_panel;
extern GLUI_Rollout *rollout_prop;
extern GLUI_Button *Mbtn, *bOrient, *bR, *bM, *bT, *stw_btn, *bFree, *bX, *bY, *bZ;
extern GLUI_RadioGroup *model_radio, *rotation_type_radio;
extern GLUI_Checkbox *show_iso_check, *show_sls_check, *show_model_check;

// ---- view state ----
extern int rotation_type;   // 0 Drag, 1 Push, 2 Click
extern int tools_mode;      // 0 Rotate, 1 Magnify, 2 Translate
extern int motion;          // 1 while the left button is held in "Graphics"
extern int orientation;     // 1 while the Orientation dialog is open
extern int stepw_mode;      // 0 single step, 1 continuous
extern float stepw_angle;   // degrees
extern float stepw_rot[3];  // unit vector of the stepwise axis
extern float perspective;   // z scale of the perspective projection
extern float view_point_matrix[16];

// ---- dialogs: 0 closed, -1 open, 1 OK, 2 Cancel, other codes pending ----
constexpr int NUM_DIALOG_SLOTS = 12;
// Dialog slots of dwp: x at dwp[s], y at dwp[12 + s].
enum DialogSlot {
    SLOT_ABOUT = 0, SLOT_CONTOUR = 1, SLOT_GENERAL = 2, SLOT_INFO = 3, SLOT_ISOSURFACE = 4, SLOT_MODEL = 5,
    SLOT_ORIENTATION = 6, SLOT_PREFERENCES = 7, SLOT_PROJECTION = 8, SLOT_SLICES = 9, SLOT_STEPWISE = 10,
    SLOT_UNIT_CELL = 11
};
extern int dwp[2 * NUM_DIALOG_SLOTS], cdwp[2 * NUM_DIALOG_SLOTS];
extern int about_dialog_ID, openfile_dialog_ID, message_dialog_ID, info_dialog_ID, general_dialog_ID,
    isosurface_dialog_ID, slice_dialog_ID, unitcell_dialog_ID, model_proper_dialog_ID, preferences_dialog_ID,
    image_dialog_ID, cont_dialog_ID, proj_dialog_ID, model_Dialog_ID, orient_dialog_ID, stepwise_dialog_ID,
    color_dialog_ID, run_img_export, chk_image_ID, img_exp_from;
// The open window of each dialog slot (null when closed).
extern GLUI *dialog_window[NUM_DIALOG_SLOTS];

// ---- save and picture choices ----
extern int sfileID;
extern char sFileName[512];
extern int img_format;
extern char img_fName[512];

// ---- settings (defaults, preferences and palette) ----
extern float BKCL2D[3], BKCL3D[3];
extern int show_axis;                 // 0 none, 1 compass with labels, 2 without labels
extern float def_BKCL2D[3], def_BKCL3D[3];
extern int def_show_axis;
extern float def_stepw_angle;
extern int def_file_format_ID;
extern int menu_x, menu_y, tools_x, tools_y, graph_x, graph_y, graph_w, graph_h;
extern int save_pos_ID, save_dpos_ID;
extern short Pal[100][6];
extern float l_direction[16], l_position[4], l_ambient[4], l_diffuse[4], l_dir[3];
extern float atom_ambient[4], atom_specular[4], atom_emission[4], atom_shininess;
extern float EPS_line_smooth, EPS_threshold, EPS_line_width, EPS_point_size;
extern unsigned char texture_image[256][4];

// Start-up settings: positions, the preferences file, the scene settings,
// the palette file, light and export defaults, every dialog flag 0.
void init_program_setting();
// Resets the scene settings (also before every read).
void set_initital_parameters();
// Built-in values of the preferences and the palette: the ones the shipped
// files hold, used when a file is missing.
void set_builtin_preferences();
void set_builtin_palette();
// Reads `path` as the preferences file (23 lines by position). A line that
// cannot be read (or holds a number that is not finite) leaves its values
// and those of every later line as they were. Returns the number of lines read, -1 when the file cannot be opened.
int read_preferences_file(const char *path);
// Writes the preferences file; 0 when written whole, -1 otherwise (console
// line; an existing file is then left as it was).
int write_preferences_file(const char *path);
// Reads `path` as the palette (100 lines of six values); the number of rows
// read, -1 when the file cannot be opened. Rows after a line that cannot be
// read keep their values.
int read_palette_file(const char *path);
// The two files of the installation directory (progvar + name); missing
// ones give the built-in values and a console note.
void load_preferency();
void load_palette();
// Writes the preferences file of the installation directory; 0 when written.
int save_preferency();

// ---- commands and status bar ----
void RUMA_control(int id);
void updateStatusBar();
// Builds the status-bar line from tw, th, rotation_type, rotation_mode and
// tools_mode into `out` (55 characters); false when tools_mode has no text.
bool status_bar_text(char *out, int size);
// The rotation-type radio and the Free/X/Y/Z buttons, which a stepwise
// rotation keeps disabled.
void enable_rotation_controls(bool on);
// Closes every open property dialog and clears its flag.
void check_Dialog_ID();
void close_general_dialog();
void close_isosurface_dialog();
void close_slice_dialog();
void close_ucell_dialog();
void close_model_dialog();
void close_orient_dialog();
void close_proj_dialog();
void close_contour_dialog();
void close_info_dialog();
void close_pref_dialog();
void close2Dwindow(int window);
void close3Dwindow(int window);

// ---- timer ----
void RUMA_Idle(int value);
void openfile_control();

// ---- loading ----
// Loads FileName as format fileID and sets the viewer up for the new data
// set; a failed read shows the message box and keeps what was shown.
void open_file();
// The file name, format and level of the data shown (FileName, fileID,
// OBJLEV), kept by the Open dialog before it stores the values of the file
// to open, and given back when that file is not found or cannot be read: the
// data shown keeps its own name in every window and in a saved scene.
void keep_shown_file();
void restore_shown_file();

// ---- file dialogs ----
void open_filename_dialog(int window, int format);
// check_file_ext_exist of file_chooser.h completes saved names.

// ---- message box, information dialog, load report ----
// Message codes 0 (file not found, `text` the name), 1 (model cell does not
// fit), 2 (reading failed); the reason of the failed read (read_error_text)
// is shown with code 2.
void open_message_dialog(int window, int code, const char *text);
void open_info_dialog(int window, const char *file_name, const char *title, const int *npix, float fmin,
                      float fmax, int x, int y);
void print_out_info();

// ---- About ----
void open_about_dialog(int window, int x, int y);

// ---- graphics window ----
// Far plane of the screen's perspective projection.
constexpr float RUMA_FAR_PLANE = 15.0f;
void RUMA_Display();
void RUMA_RenderScene();
void RUMA_Reshape(int width, int height);
void RUMA_Keyboard(unsigned char key, int x, int y);
void RUMA_Mouse(int button, int state, int x, int y);
void RUMA_Mouse_Motion(int x, int y);
void set_light_prop();
void set_material_prop();
void set_atom_prop();
void set_texture_image();
void init_texture();
void create_cell_list();
void clear_display_list();

// ---- orientation and stepwise rotation (the shared dialogs) ----
// Opens "Orientation" on the current view and cell.
void open_orientation_dialog();
void set_orientation_properties();
// Opens "Stepwise Rotation" with the rotation controls disabled.
void open_stepwise_rotation_dialog();
void set_stepwise_properties();
// Stepwise rotation off, the rotation controls enabled again.
void end_stepwise_rotation();
void set_stepwise_rotation_axis(int axis);

// ---- start-up ----
void ruma_start(int argc, char **argv);
// One-shot picture of "Graphics" for runs without a screen (RUMA_SCREENSHOT).
void screenshot_after_first_data();

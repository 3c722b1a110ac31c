// RUMA's process-wide shell state: the windows and controls, the view
// variables the shared handlers work on, and the dialog flags.
#include "message_boxes.h"
#include "ruma_shell.h"
#include "trackball.h"
#include "view_handlers.h"

// Static storage starts as zeros, so this is an empty string until the installation directory is
// taken.
char progvar[PROGVAR_SIZE];
char *arg_fname = nullptr;
int arg_openfile_ID = 0;
int start_RUMA = -1;

// The comparison with 1 matters: the start value -1 is non-zero, and a plain truth test would
// count it as data.
bool ruma_has_data() { return start_RUMA == 1; }

int main_window = 0;
GLUI *gluisub = nullptr;
GLUI_StaticText *statusbar = nullptr;
GLUI_StaticText *statusbarinfo = nullptr;
GLUI *menu_glui = nullptr;
GLUI *glui = nullptr;
// Pointers at namespace scope start as null, so these controls must be created before they are
// used.
GLUI_Button *open_btn, *save_btn, *exp_btn, *atom_btn, *proj_btn, *info_btn, *pref_btn, *about_btn, *exit_btn;
GLUI_Panel *main_panel, *model_panel, *tools_panel, *rotation_panel;
GLUI_Rollout *rollout_prop;
GLUI_Button *Mbtn, *bOrient, *bR, *bM, *bT, *stw_btn, *bFree, *bX, *bY, *bZ;
GLUI_RadioGroup *model_radio, *rotation_type_radio;
GLUI_Checkbox *show_iso_check, *show_sls_check, *show_model_check;

// View variables of the shared handlers and trackball.
int tx, ty, tw, th;
float xy_aspect = 1.0f;
int projection_type = 1;
int last_x, last_y;
int rotation_mode = 0;
int stepwise_active = 0;
int stepw_rot_axis = 0;
char statustext[55];
int newX, newY, lastX, lastY, rotation_ID;

int rotation_type = 0;
int tools_mode = 0;
int motion = 0;
int orientation = 0;
int stepw_mode = 0;
// Holds 0 only until set_initital_parameters copies def_stepw_angle into it.
float stepw_angle = 0;
float stepw_rot[3];
float view_point_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

int dwp[2 * NUM_DIALOG_SLOTS], cdwp[2 * NUM_DIALOG_SLOTS];
// With no initialiser these start at 0, the code for a closed dialog.
int about_dialog_ID, openfile_dialog_ID, message_dialog_ID, info_dialog_ID, general_dialog_ID,
    isosurface_dialog_ID, slice_dialog_ID, unitcell_dialog_ID, model_proper_dialog_ID, preferences_dialog_ID,
    image_dialog_ID, cont_dialog_ID, proj_dialog_ID, model_Dialog_ID, orient_dialog_ID, stepwise_dialog_ID,
    color_dialog_ID, run_img_export, chk_image_ID, img_exp_from;
GLUI *dialog_window[NUM_DIALOG_SLOTS];

int sfileID = 0;
char sFileName[512];
int img_format = 0;
char img_fName[512];

// A const pointer at namespace scope has internal linkage in C++ unless an earlier declaration
// makes it extern, so the includes above matter here.
const char *const message_box_title = "RUMA message";

// Process-wide state of TOKA's shell.
#include "message_boxes.h"
#include "toka_shell.h"

// These globals link the shell's commands, dialogs and timer: one side sets a flag, and
// qarvel_Idle acts on it in a later tick and resets it. Those without an initialiser start as zero
// because their storage is static.
char *arg_fname = nullptr;
int arg_openfile_ID = 0;

char e_FileName[512];
int e_fileID = 0;

GLUI *menu_glui = nullptr;
GLUI *glui = nullptr;
GLUI_Button *new_btn, *open_btn, *save_btn, *exp_btn, *img_btn, *edit_btn, *bonds_btn, *pref_btn, *about_btn,
    *exit_btn;
GLUI_Panel *main_panel, *model_panel, *tools_panel;
GLUI_Rollout *rollout_prop;
GLUI_RadioGroup *model_radio, *rotation_tipe_radio;
GLUI_Checkbox *dot_surf_check;
GLUI_Button *bOrient, *hkl_btn, *bR, *bM, *bT, *bS, *bD, *bA, *bFree, *bX, *bY, *bZ;

// Zero means closed, so no dialog counts as open at start-up.
int about_dialog_ID, atoms_prop_dialog_ID, hkl_prop_dialog_ID, new_edit_dialog_ID, orient_dialog_ID,
    orig_dialog_ID, poly_prop_dialog_ID, preferences_dialog_ID, plot_range_dialog_ID, general_prop_dialog_ID,
    bonds_dialog_ID, spin_dialog_ID, stepwise_dialog_ID, ucell_prop_dialog_ID, bonds_prop_dialog_ID;
int image_dialog_ID;
int message_dialog_ID1, message_dialog_ID2, message_dialog_ID3;
int color_dialog_ID, poly_type_dialog_ID;

const char *const message_box_title = "TOKA message";

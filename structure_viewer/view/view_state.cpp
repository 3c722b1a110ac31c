// Definitions of the graphics window's process-wide state.
#include "view_state.h"

#include "trackball.h"

// ---- shared viewer variables (trackball, drags, reshape, status bar) ----
int newX, newY, lastX, lastY, rotation_ID;
int tx, ty, tw, th;
float xy_aspect = 1.0f;
int last_x, last_y;
int rotation_mode;
int stepwise_active;
int stepw_rot_axis;
char statustext[55];
GLUI_StaticText* statusbar;

// ---- windows and status bar ----
int main_window;
GLUI_StaticText* statusbarinfo;
char infotext[55];
GLUI_Button* stw_btn;
GLUI_Panel* rotation_panel;
int start_TOKA = -1;
int new_TOKA;
int sfileID;

// ---- projection and frame ----
float perspective = 1.0f;
float shift_compass[2];
int run_img_export;
char img_fName[512];
int chk_image_ID;
int redisplay_pending;
int img_format;

// ---- mouse tools and selection ----
int tools_mode;
int rotation_type;
int motion;
int pick_obj[MAX_PICKED_OBJECTS];
int objNum;
short move_hkl;
int orientation;

// ---- stepwise rotation ----
int stepw_mode;
float stepw_rot[3] = {1.0f, 0.0f, 0.0f};

// ---- lattice plane ----
int show_hkl;
int origin_hkl;
int show_hkl_inv = 1;
float shift_hkl[3];
float hkl_o_axis[3][3];
float cPlane1[9][3];
float cPlane2[9][3];
int cPNum;
float Normal[3] = {0.0f, 0.0f, 1.0f};

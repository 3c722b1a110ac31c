// Process-wide state of TOKA's graphics window: the mouse tools and the
// selection, the drawing area, the window and status-bar handles, the
// lattice-plane switches the view reads, and the trackball and stepwise
// settings. Defined in view_state.cpp; the shell assigns the window and
// control handles when it builds its windows.
#pragma once

#include "view_handlers.h"
#include "view_services.h"

class GLUI_StaticText;
class GLUI_Button;
class GLUI_Panel;

constexpr int MAX_PICKED_OBJECTS = 100;

// ---- windows and status bar ----
extern int main_window;                 // GLUT id of "Graphics" (0 before it exists)
extern GLUI_StaticText* statusbarinfo;  // right status text
extern char infotext[55];               // its text
extern GLUI_Button* stw_btn;            // the "Stepwise" button
extern GLUI_Panel* rotation_panel;      // the "Rotation modes" panel
extern int start_TOKA;                  // -1 before the first frame, 0 no structure, 1 shown
extern int new_TOKA;                    // 1 once the structure has a scene-file name
extern int sfileID;                     // type chosen in the scene-file save chooser
extern int graph_w, graph_h;            // preferred size of the graphics window (preferences_file.cpp)

// ---- projection and frame ----
extern float perspective;               // depth scale under perspective projection
extern float shift_compass[2];          // compass offset from its corner
extern int run_img_export;              // a picture export waits for the next frame
extern char img_fName[512];
extern int chk_image_ID;                // export result for the timer (-2 done)
extern int redisplay_pending;           // something changed since the last frame

// ---- mouse tools and selection ----
extern int tools_mode;                  // 0 rotate, 1 magnify, 2 translate, 3 distance, 4 angle, 5 select
extern int rotation_type;               // 0 Drag, 1 Push, 2 Click
extern int motion;                      // 1 from a left press to the next mouse event
extern int pick_obj[MAX_PICKED_OBJECTS];
extern int objNum;
extern short move_hkl;                  // select-tool drag: 0 nothing, 1 plane, 2 compass
extern int orientation;                 // 1 while the Orientation dialog is open

// ---- stepwise rotation ----
extern float stepw_angle;               // defined with the preferences (preferences_file.cpp)
extern int stepw_mode;                  // 0 one step per button press, 1 continuous
extern float stepw_rot[3];

// ---- lattice plane ----
extern int origin_hkl;                  // 0 fixed plane with its opposite, 1 movable plane
extern int show_hkl_inv;                // the opposite plane drawn
extern float hkl_o_axis[3][3];
extern float cPlane2[9][3];

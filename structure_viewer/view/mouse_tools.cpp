// Mouse tools, picking, keys and the status bar of the graphics window.
#include "mouse_tools.h"

#include <GL/freeglut.h>

#include "scene_settings.h"
#include "trackball.h"
#include "view_state.h"

void qarvel_TB_init() { tbReset(rotation); }

void qarvel_Mouse(int button, int state, int x, int y)
{
    (void)button; (void)state; (void)x; (void)y;
}
void qarvel_Mouse_Motion(int x, int y) { (void)x; (void)y; }
void qarvel_Keyboard(unsigned char key, int x, int y) { (void)key; (void)x; (void)y; }
void qarvel_Special_Func(int key, int x, int y) { (void)key; (void)x; (void)y; }
int PickUpObj(int x, int y) { (void)x; (void)y; return 0; }
int pick_name_at(int x, int y) { (void)x; (void)y; return 0; }
void qarvel_Rotation(int x, int y) { view_rotate_drag(x, y); }
void qarvel_Magnitude(int x, int y) { view_magnify_drag(x, y); }
void qarvel_Translate(int x, int y) { view_translate_drag(x, y); }
void qarvel_HKL_Shift(int x, int y) { (void)x; (void)y; }
void qarvel_XYZ_Shift(int x, int y) { (void)x; (void)y; }
void hide_selected_objects() {}
void show_hidden_objects() {}
void clear_selection() { objNum = 0; pick_obj[0] = 0; }
void updateStatusBar() {}
int save_scene_and_reread() { return 0; }

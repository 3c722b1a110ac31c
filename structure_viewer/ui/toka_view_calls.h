// What the shell calls of the structure view.
#pragma once

void qarvel_Display();
void qarvel_Reshape(int width, int height);
void qarvel_Keyboard(unsigned char key, int x, int y);
void qarvel_Mouse(int button, int state, int x, int y);
void qarvel_Mouse_Motion(int x, int y);
void qarvel_Special_Func(int key, int x, int y);
void set_lights();
void qarvel_TB_init();
void updateStatusBar();
void updateStatusBar1();
int set_display_List();

extern float tb_view_matrix[16];
extern int tb_animate_on;
extern int tools_mode, rotation_type, rotation_mode, motion;
extern int objNum, model_pick;
extern char infotext[];

// Mouse tools, picking, the keys of the graphics window and the status bar.
#pragma once

void qarvel_Mouse(int button, int state, int x, int y);
void qarvel_Mouse_Motion(int x, int y);
void qarvel_Keyboard(unsigned char key, int x, int y);
void qarvel_Special_Func(int key, int x, int y);

// Picks the object under window position (x, y) and adds it to the selection
// by the rules of the active tool; the lists are rebuilt for the highlight
// only when the selection changed. Returns the winning pick name, 0 for none.
int PickUpObj(int x, int y);
// The pick alone: the name of the nearest object under (x, y), 0 for none.
int pick_name_at(int x, int y);

void qarvel_Rotation(int x, int y);
void qarvel_Magnitude(int x, int y);
void qarvel_Translate(int x, int y);
void qarvel_HKL_Shift(int x, int y);
void qarvel_XYZ_Shift(int x, int y);

// DEL: hides the selected atoms (with their bonds), bonds and polyhedra.
void hide_selected_objects();
// ESC: shows every hidden object again.
void show_hidden_objects();
// Empties the selection.
void clear_selection();

void updateStatusBar();

// Called at a left release with the modifiers held (0 without a window):
// the measurement and report tools act on the selection there. Null until
// they are linked.
extern void (*pick_release_hook)(int modifiers);

// Resets the trackball to the start orientation `rotation`, without spin.
void qarvel_TB_init();

// F2 and the shell's Save: writes the scene file FileName, reads it back and
// rebuilds the crystal. Returns 0, or -1 when the read-back failed (the
// error box is then open).
int save_scene_and_reread();

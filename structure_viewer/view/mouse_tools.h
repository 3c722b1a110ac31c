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
// `render` draws the scene in selection mode; the default draws the compass
// without its list (render_scene_for_pick), qarvel_RenderScene replays every
// compiled list.
int pick_name_at(int x, int y, void (*render)() = nullptr);

// Mesa's software renderer compiles its selection-mode vertex code on the
// first selection pass of a context and of each new drawing state, which made
// the first pick after a new structure, model style or rebuild take 0.1 to
// 0.5 s. The shell's timer calls this while nothing waits to be drawn: once
// after the first frame of new lists has been shown, it runs a selection pass
// over one object of each way of drawing (render_scene_for_pick_warm_up),
// with the pick region outside the window, so that the user's first pick
// finds that code ready.
// It selects nothing and changes nothing that is drawn. Returns true when
// it ran the pass.
bool warm_up_picking();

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

// Resets the trackball to the start orientation `rotation`, without spin.
void qarvel_TB_init();

// F2 and the shell's Save: writes the scene to `path` (the view matrix is
// taken from the trackball first) and reads it back. On success the
// read-back structure is shown under that name (FileName, fileID 0,
// new_TOKA 1, window title) and the result is 0. When the write or the
// read-back fails, the error box says so, the structure shown before stays
// (with its file name) and the result is -1.
int save_scene_and_reload(const char* path);

struct StructureSnapshot;
// Gives back a structure taken before a read that failed, rebuilt and under
// its own window title.
void show_structure_kept(const StructureSnapshot& before);

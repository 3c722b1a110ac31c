// The "Define Vector" dialog: the vector (spin) of one displayed atom, and
// the length and colour all vectors share. Only "Apply" changes the scene.
#pragma once

// Opens the dialog for the displayed atom of 1-based pick name `pick`.
void set_spin_for_atom(int pick);
void set_spin_dialog_param(int atom, short show, float length, float *dir, float *rgb);
void open_spin_dialog(int gfx_window, int x, int y);
void init_spin_dialog();
void spin_control(int id);
// Reads the controls into the working values and returns them.
void get_spin_dialog_param(short &show, float &length, float *dir, float *rgb);
void get_spin_color(float *rgb);
// A picked colour into the working colour and the spinners; the disabled
// controls enabled again. Does nothing while the dialog is closed.
void set_spin_color(float *rgb);
int get_spin_atom_num();

// The timer's row of the dialog; true when it asks for a redisplay.
bool spin_dialog_idle();

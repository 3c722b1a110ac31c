// What the model uses of the structure view: the display-list rebuild that
// ends every rebuild, and the lattice-plane and picture-export state. The
// view defines these; headless programs link a stand-in.
#pragma once

int set_display_List();

extern int show_hkl;
extern float shift_hkl[3];
extern float cPlane1[9][3];
extern int cPNum;
extern float Normal[3];
extern int img_format;

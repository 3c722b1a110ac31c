// The dialog "Orientation" of both viewers: the view along a lattice
// direction [uvw] or along the normal of a plane (hkl), with a chosen
// direction pointing up, and the screen axes of the current view in crystal
// terms. Apply builds the new view (view_orientation.h) and reports 20
// through orient_dialog_ID; OK reports 1, Cancel 2 with the view of the
// opening as the view to install (get_view_point). The viewer's timer loads
// the view into the trackball.
#pragma once

class GLUI;

// ---- defined by each viewer ----
extern int orient_dialog_ID;          // 0 closed, -1 open, 20 Apply, 1 OK, 2 Cancel
extern const int orient_dialog_slot;  // its slot in the viewer's dialog positions

// Opens the window at (x, y) with `window` as its graphics window; the view
// and cell must have been given to init_orient_dialog_param first.
void open_orient_prop_dialog(int window, int x, int y);
// The callback: 10 projection radio, 15 upward radio, 20 Apply, 1 OK,
// 2 Cancel.
void orient_prop_control(int id);
// Analyses a view matrix and shows its rows in "Current orientation".
void set_orient_param(const float view[16]);
// Writes the three rows of the chosen projection into the dialog.
void show_orient_matrix();
// The open window (nullptr when closed).
GLUI *orient_prop_window();

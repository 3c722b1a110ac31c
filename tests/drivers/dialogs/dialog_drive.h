// The dialogs that `toka-driver dialogs IN DIR` drives. Each dialog adds
// itself to the run with one static DialogDrive in a file of this folder:
//
//     DialogDrive boundary_drive{"Boundary", 37, &plot_range_dialog_ID, 70,
//                                change_x_max, nullptr};
//
// The run opens it with qarvel_control(command) (or `open` when command is
// -1), writes DIR/TITLE.png, calls `change`, then presses `close_label`
// ("Cancel", "Close"; nullptr: the window manager closes it) and waits
// until the flag is 0 again.
#pragma once

#include <vector>

#include "glui.h"

struct DialogDrive {
    const char *title;        // window title
    int command;              // qarvel_control id that opens it; -1: open()
    int *flag;                // the dialog's flag (0 once closed and handled)
    int order;                // the run goes by increasing order
    bool (*change)(GLUI *w);  // changes one value through glui_test; false when it could not
    const char *close_label;  // the button that ends it; nullptr: window-manager close
    bool (*open)() = nullptr; // opens it when command is -1; false when it could not

    DialogDrive(const char *title, int command, int *flag, int order, bool (*change)(GLUI *),
                const char *close_label, bool (*open)() = nullptr);
};

// Every registered drive, in registration order.
std::vector<const DialogDrive *> &dialog_drives();

// Helpers for `change`: type `text` into the field labelled `label` (Enter
// confirms), click the spinner's up arrow, click a control.
bool drive_type(GLUI *w, const char *label, const char *text, int nth = 0);
bool drive_arrow_up(GLUI *w, const char *label, int nth = 0);
bool drive_click(GLUI *w, const char *label, int nth = 0);

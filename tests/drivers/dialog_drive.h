// The dialogs that a viewer driver's `dialogs IN DIR` command drives (TOKA's
// in tests/drivers/dialogs/, RUMA's in tests/drivers/ruma_dialogs/). Each
// dialog adds itself to the run with one static DialogDrive in a file of its
// viewer's folder:
//
//     DialogDrive boundary_drive{"Boundary", 37, &plot_range_dialog_ID, 70,
//                                change_x_max, nullptr};
//
// The run calls `prepare` (when given: what the dialog needs loaded, before
// the scene is recorded), opens it with the viewer's dispatcher (or `open`
// when command is -1), writes DIR/TITLE.png, calls `change`, then presses
// `close_label` ("Cancel", "Close", "OK" where it has neither; nullptr: the
// window manager closes it) and waits until the flag is 0 again.
//
// Settings a dialog edits that the run's scene record does not hold yet are
// added to it by a static SceneSettings in the same file:
//
//     SceneSettings model_settings{[](SettingsCopy &s) { s.add(AtomT).add(BNCL); }};
#pragma once

#include <string>
#include <vector>

#include "glui.h"
#include "settings_copy.h"

struct DialogDrive {
    const char *title;        // window title
    int command;              // the dispatcher's id that opens it; -1: open()
    int *flag;                // the dialog's flag (0 once closed and handled)
    int order;                // the run goes by increasing order
    bool (*change)(GLUI *w);  // changes one value through glui_test; false when it could not
    const char *close_label;  // the button that ends it; nullptr: window-manager close
    bool (*open)() = nullptr; // opens it when command is -1; false when it could not
    bool (*prepare)() = nullptr;  // run first; false when it could not

    DialogDrive(const char *title, int command, int *flag, int order, bool (*change)(GLUI *),
                const char *close_label, bool (*open)() = nullptr, bool (*prepare)() = nullptr);
};

// Every registered drive, in registration order.
std::vector<const DialogDrive *> &dialog_drives();

// Adds settings to the record that is compared before and after each dialog.
struct SceneSettings {
    explicit SceneSettings(void (*add)(SettingsCopy &record));
};
// What the SceneSettings of the run's files added, in registration order.
const std::vector<void (*)(SettingsCopy &)> &scene_additions();

// Helpers for `change`: type `text` into the field labelled `label` (Enter
// confirms), click the spinner's up arrow, click a control.
bool drive_type(GLUI *w, const char *label, const char *text, int nth = 0);
bool drive_arrow_up(GLUI *w, const char *label, int nth = 0);
bool drive_click(GLUI *w, const char *label, int nth = 0);

// The viewer a run drives: its dispatcher, and its record of the scene as
// the dialogs see it (take() records it, same() compares the scene with the
// record).
struct DriveViewer {
    void (*command)(int id);
    void (*take)();
    bool (*same)();
};

// Puts every dialog slot of `dwp` (x of slot s in entry s, y in entry
// slots + s) beside "Graphics", so that no dialog covers it.
void place_dialogs_beside_graphics(int *dwp, int slots);

// Drives every registered dialog by increasing order, printing one line per
// dialog: "dialog TITLE restored" or "dialog TITLE changed" ("dialog TITLE
// did not open" when it did not). False when a dialog did not open.
bool drive_dialogs(const DriveViewer &viewer, const std::string &dir);

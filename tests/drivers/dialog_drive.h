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
//
// A drive that needs more steps names them in a DriveSteps:
//
//     DialogDrive origin_drive{"Origin Choice", -1, &orig_dialog_ID, 180, origin_change, "OK",
//                              drive_steps(origin_open, origin_prepare, origin_finish)};
//
// Settings only one dialog edits, and that other dialogs may change on
// opening (the structure editor's working copy), go in that drive's own
// `record`, compared for it alone. `finish` runs after the dialog's line:
// it closes what `prepare` opened (the dialog a pick window belongs to).
// Two windows of one title (a dialog and its result box) are told apart by
// the drive's name, with the title given as `window_title`.
//
// A pick window ("Palette", "Polyhedral Style") is a plain GLUT window
// without controls: its drive is made with the PlainWindow constructor, is
// found by its title on the X server, pictured as the screen shows it,
// changed by clicks at window pixels, and closed by the window manager.
#pragma once

#include <string>
#include <vector>

#include "glui.h"
#include "settings_copy.h"

// A plain GLUT window on the X server, and what a user does to it.
struct PlainWindow {
    unsigned long id = 0;  // the X window
    int width = 0, height = 0;
};
// A left press and release at window pixel (x, y), y downwards, each
// handled before the next: false when the events could not be sent.
bool plain_click(const PlainWindow &w, int x, int y);

// The optional steps of a drive.
struct DriveSteps {
    bool (*open)() = nullptr;     // opens it when command is -1; false when it could not
    bool (*prepare)() = nullptr;  // run first; false when it could not
    void (*finish)() = nullptr;   // run after the dialog's line
    void (*record)(SettingsCopy &record) = nullptr;  // adds this dialog's own settings
    const char *window_title = nullptr;              // the window's title when it is not the name
};

// The common steps in one call.
DriveSteps drive_steps(bool (*open)(), bool (*prepare)(), void (*finish)() = nullptr,
                       void (*record)(SettingsCopy &) = nullptr);

struct DialogDrive {
    const char *title;        // the drive's name in its line and picture; the window's title
    int command;              // the dispatcher's id that opens it; -1: open()
    int *flag;                // the dialog's flag (0 once closed and handled)
    int order;                // the run goes by increasing order
    bool (*change)(GLUI *w);  // changes one value through glui_test; false when it could not
    const char *close_label;  // the button that ends it; nullptr: window-manager close
    DriveSteps steps;
    bool (*change_plain)(const PlainWindow &w) = nullptr;  // set for a plain window

    DialogDrive(const char *title, int command, int *flag, int order, bool (*change)(GLUI *),
                const char *close_label, bool (*open)() = nullptr, bool (*prepare)() = nullptr);
    DialogDrive(const char *title, int command, int *flag, int order, bool (*change)(GLUI *),
                const char *close_label, const DriveSteps &steps);
    // A plain window, opened by `open` once `prepare` has opened what asks
    // for it, changed by `change` and closed by the window manager.
    DialogDrive(const char *title, int *flag, int order, bool (*change)(const PlainWindow &),
                const DriveSteps &steps);

    const char *window_title() const { return steps.window_title ? steps.window_title : title; }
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

// Answers the viewer's next file chooser as a user would: picks the filter
// whose label contains `filter` (when given), names `path` and confirms.
// Call it before the command that runs the chooser (which waits in a nested
// loop until it is answered).
void answer_file_chooser(const std::string &path, const char *filter = nullptr);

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

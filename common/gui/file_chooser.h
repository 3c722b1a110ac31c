// The viewers' one file chooser: a modal GTK+ 2 file-chooser dialog run in a
// nested GTK+ main loop inside the callback that asks for a file. The label
// of the filter that is current when the user confirms decides the file type
// the chooser returns; in the save modes it also completes the extension.
//
// Each viewer defines its own filter tables and the two label checks
// (check_open_filter, check_save_filter) declared at the end.
#pragma once

#include <gtk/gtk.h>

// One row of a filter table: the label shown in the chooser's filter list,
// one glob pattern and one MIME type.
struct selkoFilter {
    const char *label;
    const char *pattern;
    const char *mime;
};

// Length of every path buffer the chooser fills (with the terminator).
constexpr int CHOOSER_PATH_SIZE = 512;

// How one run of the chooser ended.
enum ChooserResult {
    CHOOSER_CANCELLED = 0,  // cancelled or closed: nothing was chosen
    CHOOSER_CHOSEN = 1,     // a file was chosen and can be used
    CHOOSER_UNUSABLE = 2,   // a file was chosen that cannot be read (open) or
                            // written (save); its type and path are still given
};

// Chooser state shared by all modes (one chooser exists at a time).
extern int chooser_mode;      // 0 open, 1 save
extern int chooser_kind;      // the viewer's table of this run (open: table, save: kind)
extern int save_kind;         // the kind of the last save chooser
extern int chooser_type;      // type of the last confirmed file; -1 at start-up
extern int chooser_result;    // ChooserResult of the last run
extern char chooser_path[CHOOSER_PATH_SIZE];

// Runs the open chooser over the viewer's open table `table` (TOKA: 0
// structures, 1 the HOLMAR template; RUMA: 0 densities, 1 structure model,
// 2 colouring grid). Returns the ChooserResult; for CHOOSER_CHOSEN and
// CHOOSER_UNUSABLE `type` and `path` (a buffer of CHOOSER_PATH_SIZE) are
// set, after a cancel both are left as they were.
int open_file_dialog(int &type, char *path, int table);
// The template choice: open_file_dialog over table 1 without the type.
int open_templ_dialog(int table, char *path);
// Runs the save chooser for `kind` (the viewer's save table); results as for
// open_file_dialog. Whether the file can be written is tested without
// creating or changing it.
int save_file_dialog(int &type, char *path, int kind);

// Builds and runs the dialog for the current chooser_mode over `table`;
// returns chooser_type.
int fileChooser(selkoFilter *table, int count);
void set_file_filter(GtkWidget *chooser, selkoFilter *table, int count);
void set_selkoFilter(GtkWidget *chooser, const char *label, const char *pattern, const char *mime);
void init_selkoFilter_dialog(GtkWidget *chooser);
void set_signal_connection(GtkWidget *chooser);
void set_panel_layout(GtkWidget *chooser);

// The chooser's answer to one confirmed name under the filter `label`, as
// the response handler computes it: the type, and the path completed by the
// save check. Returns false (path unchanged) when the completed path would
// not fit CHOOSER_PATH_SIZE. Runs without a display.
bool chooser_answer(const char *label, const char *name, int &type, char *path);

// Whether the chooser takes an answer of `type` in the current mode: a save
// chooser refuses a name whose type neither the filter nor its extension
// tells (type -1, such as "shot.png" under "Type of files") and stays open,
// so no caller receives a file it cannot write.
bool chooser_accepts(int type);

// Appends the default extension of (kind, type) (viewer_default_extension)
// when the file name part of `path` (after the last '\' or '/') has no '.'.
// The path is a buffer of CHOOSER_PATH_SIZE; an extension that would not fit
// is not appended.
void check_file_ext_exist(int type, char *path, int kind);

// One key of a viewer's label check: a label containing `text` gives `type`;
// a save check appends `ext` unless the path already holds it (or `also_ok`).
// Where `takes` is given, it decides instead: the glob patterns, separated
// by ';', of the file names (the part after the last '\' or '/') that the
// type takes as they stand; any other name gets `ext`. Where `taken` is
// given, that test of the path decides in place of the patterns.
struct FilterKey {
    const char *text;
    int type;
    const char *ext;
    const char *also_ok;
    const char *takes = nullptr;
    bool (*taken)(const char *path) = nullptr;
};
// True when the file name of `path` (after its last '\\' or '/') matches one
// of the ';'-separated glob patterns of `takes`, in any case (x.Tif and
// X.TIF match "*.tif", as a name's format counts in any case).
bool file_name_taken(const char *path, const char *takes);
// True when `key` takes the name of `path` as it stands: by its test
// `taken` or, without one, by its patterns `takes` (false when it has
// neither).
bool key_takes_name(const FilterKey &key, const char *path);
// Tests every key against `label` in order, a later match replacing an
// earlier one; returns the type of the last match (-1 for none) and, when
// `path` is given (a buffer with room for an extension), appends that
// match's extension.
int filter_label_type(const char *label, const FilterKey *keys, int count, char *path);

// ---- defined by each viewer ----
// The viewer's open and save tables by number (open: the `table` argument of
// open_file_dialog; save: the kind), with their row counts; nullptr when
// the viewer has no such table.
selkoFilter *viewer_open_table(int table, int &count);
selkoFilter *viewer_save_table(int kind, int &count);
// Type of a confirmed file from the current filter's label; the save check
// may append the extension the label names (path: CHOOSER_PATH_SIZE bytes).
int check_open_filter(const char *label, char *path);
int check_save_filter(const char *label, char *path);
// Default extension of a written file of save table `kind` and `type`
// ("" when there is none).
const char *viewer_default_extension(int kind, int type);

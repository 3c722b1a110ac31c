// The GTK+ 2 file chooser both viewers use, and the extension completion
// after a save chooser.
#include "file_chooser.h"

#include <fnmatch.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gtk_setup.h"
#include "window_title.h"

int chooser_mode = 0;
int chooser_kind = 0;
int save_kind = 0;
int chooser_type = -1;
int chooser_result = CHOOSER_CANCELLED;
char chooser_path[CHOOSER_PATH_SIZE];

namespace {

// Set by fileChooser and reset to null by finish, so it is non-null only while a dialog exists.
GtkWidget *chooser_dialog = nullptr;

// Whether the confirmed path can be used: read access for an open chooser;
// for a save chooser, write access to an existing file or to the folder that
// would hold a new one. Nothing is opened, created or changed: an open would
// drain a named pipe before the reader comes to it (the reader refuses what
// is not a regular file, with its reason).
bool path_usable(const char *path)
{
    if (chooser_mode == 0) return access(path, R_OK) == 0;
    if (access(path, F_OK) == 0) return access(path, W_OK) == 0;
    std::string dir(path);
    const std::size_t slash = dir.find_last_of('/');
    // The folder is cut from the path: "a.eps" tests ".", "/a.eps" tests "/", and "/tmp/a.eps"
    // tests "/tmp". Without the case for slash 0 the root folder would become an empty name.
    dir = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : dir.substr(0, slash));
    return access(dir.c_str(), W_OK) == 0;
}

// Ends the chooser: destroys the dialog and leaves the nested main loop.
void finish()
{
    if (chooser_dialog != nullptr) {
        gtk_widget_destroy(chooser_dialog);
        chooser_dialog = nullptr;
    }
    // Makes the gtk_main call in fileChooser return; until then the viewer's callback that asked
    // for the file is held there.
    gtk_main_quit();
}

// A return without finish() keeps the dialog open for another try. The paths that end the run set
// chooser_result first, because the caller reads it as soon as the nested loop returns.
void on_response(GtkDialog *dialog, gint response, gpointer)
{
    if (response == GTK_RESPONSE_OK || response == GTK_RESPONSE_ACCEPT) {
        GSList *names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        if (names == nullptr) return;  // nothing selected: the chooser stays open
        const char *name = static_cast<const char *>(names->data);
        GtkFileFilter *filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
        const char *label = filter ? gtk_file_filter_get_name(filter) : "";
        int type = -1;
        char path[CHOOSER_PATH_SIZE];
        const bool fits = chooser_answer(label ? label : "", name, type, path);
        // The names belong to this handler and are freed on every path from here; `name` points
        // into the list, so only the copy in `path` may be used afterwards.
        for (GSList *n = names; n != nullptr; n = n->next) g_free(n->data);
        g_slist_free(names);
        if (!fits) {
            // A path the viewers' 512-character buffers cannot hold is
            // refused; the user can choose a shorter one.
            std::printf("The file name is longer than %i characters.\n", CHOOSER_PATH_SIZE - 1);
            return;
        }
        if (!chooser_accepts(type)) {
            std::printf("No file type for %s: choose one in the list of file types or give its extension.\n",
                        path);
            return;
        }
        // The shared answer is written only after both refusals above are passed, so a refused
        // name leaves the previous type and path untouched.
        std::memcpy(chooser_path, path, sizeof chooser_path);
        chooser_type = type;
        if (path_usable(chooser_path)) {
            chooser_result = CHOOSER_CHOSEN;
        } else {
            std::printf("Cannt open selected file\n");
            chooser_result = CHOOSER_UNUSABLE;
        }
        finish();
        return;
    }
    // Other responses are ignored and the dialog stays open.
    if (response == GTK_RESPONSE_CANCEL || response == GTK_RESPONSE_DELETE_EVENT) {
        chooser_result = CHOOSER_CANCELLED;
        finish();
    }
}

// Hides names ending in '~', such as "model.dat~"; a missing or empty display name is let through.
gboolean not_a_backup(const GtkFileFilterInfo *info, gpointer)
{
    const char *name = info->display_name;
    if (name == nullptr) return TRUE;
    const std::size_t n = std::strlen(name);
    return n == 0 || name[n - 1] != '~';
}

int run_chooser(selkoFilter *table, int count)
{
    // Set before the table is tested, so a viewer without such a table looks like a cancel to
    // hand_over, and the caller's type and path stay as they were.
    chooser_result = CHOOSER_CANCELLED;
    if (table == nullptr || count <= 0) return chooser_type;
    return fileChooser(table, count);
}

// The caller's copy of a run's answer.
int hand_over(int &type, char *path)
{
    if (chooser_result == CHOOSER_CANCELLED) return CHOOSER_CANCELLED;
    type = chooser_type;
    std::memcpy(path, chooser_path, sizeof chooser_path);
    return chooser_result;
}

}  // namespace

// Both outputs are written only on success. The length is tested twice: the name alone, and again
// after the label check has had the chance to append. A 510-character name that gains ".eps" has
// 514 characters and is refused.
bool chooser_answer(const char *label, const char *name, int &type, char *path)
{
    if (std::strlen(name) >= static_cast<std::size_t>(CHOOSER_PATH_SIZE)) return false;
    // The label checks may append an extension; they work on a copy with
    // room for it so a long name cannot run past the caller's buffer.
    char work[CHOOSER_PATH_SIZE + 16];
    std::snprintf(work, sizeof work, "%s", name);
    const int t = chooser_mode == 0 ? check_open_filter(label, work) : check_save_filter(label, work);
    if (std::strlen(work) >= static_cast<std::size_t>(CHOOSER_PATH_SIZE)) return false;
    type = t;
    std::memcpy(path, work, std::strlen(work) + 1);
    return true;
}

bool file_name_taken(const char *path, const char *takes)
{
    const char *name = file_name_part(path);
    const std::string patterns = takes;
    // Walks the patterns between semicolons. For "*.tif;*.tiff" (12 characters) it tests positions
    // 0 to 5, then 6 to 12, and stops when `from` becomes 13. The `<=` means that an empty last
    // piece is tested too; it matches only an empty file name.
    for (std::size_t from = 0; from <= patterns.size();) {
        std::size_t end = patterns.find(';', from);
        if (end == std::string::npos) end = patterns.size();
        if (fnmatch(patterns.substr(from, end - from).c_str(), name, FNM_CASEFOLD) == 0) return true;
        from = end + 1;
    }
    return false;
}

bool key_takes_name(const FilterKey &key, const char *path)
{
    if (key.taken != nullptr) return key.taken(path);
    return key.takes != nullptr && file_name_taken(path, key.takes);
}

// Since the last matching key wins, a key whose text is contained in another key's text must stand
// before the more specific one. A null path, as well as a key without an extension, asks for the
// type only.
int filter_label_type(const char *label, const FilterKey *keys, int count, char *path)
{
    int type = -1;
    const FilterKey *hit = nullptr;
    for (int i = 0; i < count; ++i)
        if (std::strstr(label, keys[i].text) != nullptr) {
            type = keys[i].type;
            hit = &keys[i];
        }
    if (hit == nullptr || path == nullptr || hit->ext == nullptr) return type;
    if (hit->takes != nullptr || hit->taken != nullptr) {
        if (key_takes_name(*hit, path)) return type;
    } else {
        if (std::strstr(path, hit->ext) != nullptr) return type;
        if (hit->also_ok != nullptr && std::strstr(path, hit->also_ok) != nullptr) return type;
    }
    // Appends without a length test, so the caller's buffer must have spare room, as the work copy
    // in chooser_answer has.
    std::strcat(path, hit->ext);
    return type;
}

bool chooser_accepts(int type) { return chooser_mode == 0 || type >= 0; }

// A file is listed when it meets either rule, the pattern or the MIME type. The chooser takes
// ownership of the new filter, so it is not released here.
void set_selkoFilter(GtkWidget *chooser, const char *label, const char *pattern, const char *mime)
{
    GtkFileFilter *filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, label);
    gtk_file_filter_add_pattern(filter, pattern);
    gtk_file_filter_add_mime_type(filter, mime);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
}

void init_selkoFilter_dialog(GtkWidget *chooser)
{
    GtkFileFilter *all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "All Files");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), all);

    GtkFileFilter *typed = gtk_file_filter_new();
    gtk_file_filter_set_name(typed, "Type of files");
    // The flag asks GTK+ to fill in display_name, the one field that not_a_backup reads.
    gtk_file_filter_add_custom(typed, GTK_FILE_FILTER_DISPLAY_NAME, not_a_backup, nullptr, nullptr);
    gtk_file_filter_add_mime_type(typed, "image/den");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), typed);
    // Makes "Type of files" the filter at opening, so its label is what the label checks receive
    // unless the user picks another one.
    gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), typed);
}

void set_file_filter(GtkWidget *chooser, selkoFilter *table, int count)
{
    // The two general filters are added first and therefore stand above the viewer's rows in the
    // list.
    init_selkoFilter_dialog(chooser);
    for (int i = 0; i < count; ++i) set_selkoFilter(chooser, table[i].label, table[i].pattern, table[i].mime);
}

void set_signal_connection(GtkWidget *chooser)
{
    // Enter gives the same response as the open or save button, so both ways go through one branch
    // of on_response.
    gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK);
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), nullptr);
}

void set_panel_layout(GtkWidget *chooser)
{
    gtk_widget_show_all(chooser);
}

int fileChooser(selkoFilter *table, int count)
{
    ensure_gtk_initialised();
    const bool open = chooser_mode == 0;
    chooser_dialog = gtk_file_chooser_dialog_new(
        open ? "Select a file" : "Save a file", nullptr,
        open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE, "gtk-cancel", GTK_RESPONSE_CANCEL,
        open ? "gtk-open" : "gtk-save", GTK_RESPONSE_OK, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser_dialog), FALSE);
    set_file_filter(chooser_dialog, table, count);
    set_signal_connection(chooser_dialog);
    set_panel_layout(chooser_dialog);
    // Blocks until finish() quits this loop, so filters and the response handler must be in place
    // before it.
    gtk_main();
    // Let GTK+ take the destroyed window off the screen before the viewer's
    // windows are drawn again.
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    // After a cancel this is still the type of an earlier run; chooser_result tells whether it is
    // new.
    return chooser_type;
}

int open_file_dialog(int &type, char *path, int table)
{
    // The mode must be set before the run: it selects the dialog's action, the label check, the
    // access test and whether type -1 is accepted.
    chooser_mode = 0;
    chooser_kind = table;
    int count = 0;
    selkoFilter *rows = viewer_open_table(table, count);
    run_chooser(rows, count);
    return hand_over(type, path);
}

int open_templ_dialog(int table, char *path)
{
    int type = 0;
    return open_file_dialog(type, path, table);
}

int save_file_dialog(int &type, char *path, int kind)
{
    chooser_mode = 1;
    // save_kind is kept apart because a later open chooser overwrites chooser_kind.
    chooser_kind = save_kind = kind;
    int count = 0;
    selkoFilter *rows = viewer_save_table(kind, count);
    run_chooser(rows, count);
    return hand_over(type, path);
}

void check_file_ext_exist(int type, char *path, int kind)
{
    // Only the last part of the path is searched for a dot, so "/data.v2/shot" still gets its
    // extension although its folder has one.
    const char *name = std::strrchr(path, '\\');
    if (name == nullptr) name = std::strrchr(path, '/');
    if (name == nullptr) name = path;
    if (std::strchr(name, '.') != nullptr) return;

    const char *ext = viewer_default_extension(kind, type);
    if (ext == nullptr) return;
    const std::size_t n = std::strlen(path), e = std::strlen(ext);
    // The sum must leave a byte for the terminator: 507 + 4 = 511 fits, 508 + 4 = 512 does not and
    // the path stays as it is.
    if (n + e >= static_cast<std::size_t>(CHOOSER_PATH_SIZE)) return;
    // The extra byte copies the terminator along with the extension.
    std::memcpy(path + n, ext, e + 1);
}

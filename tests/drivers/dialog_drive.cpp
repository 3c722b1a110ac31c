// The run of a viewer driver's `dialogs` command: the drive registry, the
// helpers of the drives and the loop that opens, pictures, changes and closes
// every dialog.
#include "dialog_drive.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "glui_test.h"
#include "output_guard.h"
#include "window_picture.h"

// Last: the macros of Xlib (None, Bool) would reach the toolkit's headers.
#include <X11/Xlib.h>

// The list is built on the first call, so a drive object with static storage in another file can
// register before this file's own statics are set up. It holds plain pointers and owns none of the
// drives.
std::vector<const DialogDrive *> &dialog_drives()
{
    static std::vector<const DialogDrive *> drives;
    return drives;
}

DriveSteps drive_steps(bool (*open)(), bool (*prepare)(), void (*finish)(), void (*record)(SettingsCopy &))
{
    DriveSteps s;
    s.open = open;
    s.prepare = prepare;
    s.finish = finish;
    s.record = record;
    return s;
}

// Delegates to the constructor below, which does the registering, so a drive made this way enters
// the list once.
DialogDrive::DialogDrive(const char *title_, int command_, int *flag_, int order_, bool (*change_)(GLUI *),
                         const char *close_label_, bool (*open_)(), bool (*prepare_)())
    : DialogDrive(title_, command_, flag_, order_, change_, close_label_, drive_steps(open_, prepare_))
{
}

DialogDrive::DialogDrive(const char *title_, int command_, int *flag_, int order_, bool (*change_)(GLUI *),
                         const char *close_label_, const DriveSteps &steps_)
    : title(title_), command(command_), flag(flag_), order(order_), change(change_), close_label(close_label_),
      steps(steps_)
{
    // The address itself is stored, so the drive has to stay in place until drive_dialogs() has
    // run.
    dialog_drives().push_back(this);
}

// A plain window has no menu command here: the -1 sends drive() to steps.open, and the non-null
// change_plain makes it pick drive_plain() over drive_glui().
DialogDrive::DialogDrive(const char *title_, int *flag_, int order_, bool (*change_)(const PlainWindow &),
                         const DriveSteps &steps_)
    : title(title_), command(-1), flag(flag_), order(order_), change(nullptr), close_label(nullptr),
      steps(steps_), change_plain(change_)
{
    dialog_drives().push_back(this);
}

namespace {
std::vector<void (*)(SettingsCopy &)> &additions()
{
    static std::vector<void (*)(SettingsCopy &)> list;
    return list;
}
}  // namespace

SceneSettings::SceneSettings(void (*add)(SettingsCopy &record)) { additions().push_back(add); }

const std::vector<void (*)(SettingsCopy &)> &scene_additions() { return additions(); }

bool drive_type(GLUI *w, const char *label, const char *text, int nth)
{
    GLUI_Control *c = glui_test::find(w, label, nth);
    return c != nullptr && glui_test::type_text(c, text);
}

bool drive_arrow_up(GLUI *w, const char *label, int nth)
{
    GLUI_Control *c = glui_test::find(w, label, nth);
    return c != nullptr && glui_test::click_arrow(c, true);
}

bool drive_click(GLUI *w, const char *label, int nth)
{
    GLUI_Control *c = glui_test::find(w, label, nth);
    return c != nullptr && glui_test::click(c);
}

namespace {

// A connection of the run's own to the X server the viewer draws on.
Display *x_display()
{
    // Opened once and kept for the life of the process. A failed open is kept too and not retried,
    // so callers have to cope with null.
    static Display *display = XOpenDisplay(nullptr);
    return display;
}

// The top-level X windows, bottom to top.
std::vector<Window> top_windows()
{
    std::vector<Window> list;
    Display *d = x_display();
    if (d == nullptr) return list;
    XSync(d, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // XQueryTree returns the root's children in stacking order, lowest first; find_plain() walks
    // the list backwards because of this.
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0) return list;
    list.assign(children, children + count);
    if (children) XFree(children);
    return list;
}

// Looks only among the direct children of the root window, which is where find_plain() takes its
// ids from. The id of a nested window would count as gone.
bool window_exists(Window id)
{
    const std::vector<Window> list = top_windows();
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The uppermost shown window titled `title`. The X server tells no owner
// of a window, so the run's tests hold the display's window lock: no other
// program's window of that title is up.
bool find_plain(const char *title, PlainWindow &w)
{
    Display *d = x_display();
    // Without a display this list is empty, so the loop below never runs with a null d.
    const std::vector<Window> list = top_windows();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        XWindowAttributes a;
        // IsViewable rules out windows that exist but are not mapped, such as a dialog that is
        // created but hidden.
        if (XGetWindowAttributes(d, *it, &a) == 0 || a.map_state != IsViewable) continue;
        char *name = nullptr;
        const bool match = XFetchName(d, *it, &name) != 0 && name != nullptr && std::strcmp(name, title) == 0;
        if (name) XFree(name);
        if (!match) continue;
        // The caller's w is written only on a match; after a false return it holds what it held
        // before.
        w.id = *it;
        w.width = a.width;
        w.height = a.height;
        return true;
    }
    return false;
}

// Sends one synthetic press or release of button 1 at x, y relative to the window, then pumps so
// that the viewer can handle it before the caller goes on.
bool send_button(const PlainWindow &w, int x, int y, bool press)
{
    Display *d = x_display();
    if (d == nullptr || !window_exists(w.id)) return false;
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xbutton.type = press ? ButtonPress : ButtonRelease;
    e.xbutton.display = d;
    e.xbutton.window = w.id;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.time = CurrentTime;
    e.xbutton.x = x;
    e.xbutton.y = y;
    Window child = 0;
    XTranslateCoordinates(d, w.id, e.xbutton.root, x, y, &e.xbutton.x_root, &e.xbutton.y_root, &child);
    // X reports the button state as it was just before the event: nothing held for a press, button
    // 1 held for its release.
    e.xbutton.state = press ? 0 : Button1Mask;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    // A nonzero result means only that the event could be encoded and sent, not that the window
    // acted on it.
    const bool sent = XSendEvent(d, w.id, True, press ? ButtonPressMask : ButtonReleaseMask, &e) != 0;
    // Xlib buffers requests; without the flush the event could still sit in this process while the
    // pump below waits for its effect.
    XFlush(d);
    glui_test::pump(30);
    return sent;
}

// The window manager's close: WM_DELETE_WINDOW to the window's client.
bool plain_close(const PlainWindow &w)
{
    Display *d = x_display();
    if (d == nullptr || !window_exists(w.id)) return false;
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w.id;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // An empty event mask with no propagation delivers the message to the client that created the
    // window. That client decides whether to close, so drive() afterwards waits for the dialog's
    // flag.
    const bool sent = XSendEvent(d, w.id, False, NoEventMask, &e) != 0;
    XFlush(d);
    return sent;
}

bool write_plain_png(const std::string &path, const PlainWindow &w)
{
    std::vector<unsigned char> rgb;
    // The refusal check comes first, so a refused path costs no reading of pixels and writes
    // nothing.
    return !output_refused(path.c_str()) && read_x_pixels(x_display(), w.id, 0, 0, w.width, w.height, rgb) &&
           write_rgb_png(path.c_str(), rgb, w.width, w.height);
}

}  // namespace

bool plain_click(const PlainWindow &w, int x, int y)
{
    // The press may close the window (an "OK"): then no release follows.
    if (!send_button(w, x, y, true)) return false;
    if (window_exists(w.id)) send_button(w, x, y, false);
    return true;
}

namespace {

// The state of one answer_file_chooser() call. It lives on the heap because the timer outlasts
// that call, and end_answer() deletes it.
struct ChooserAnswer {
    std::string folder, name, filter;
    int polls = 0;
    GtkWidget *chooser = nullptr;  // the chooser answered; nulled when it is destroyed
    bool answered = false;
};

GtkWidget *shown_file_chooser()
{
    GtkWidget *found = nullptr;
    GList *all = gtk_window_list_toplevels();
    for (GList *l = all; l != nullptr; l = l->next) {
        GtkWidget *w = GTK_WIDGET(l->data);
        // Both types are required because poll_chooser() uses the result as a file chooser and as
        // a dialog. If several are shown, the last in the list wins.
        if (GTK_IS_FILE_CHOOSER(w) && GTK_IS_DIALOG(w) && gtk_widget_get_visible(w)) found = w;
    }
    // Frees the list cells only; the widgets still belong to GTK.
    g_list_free(all);
    return found;
}

// Returns FALSE so that the GLib timeout which called poll_chooser() is removed along with its
// data; a further poll would read freed memory.
gboolean end_answer(ChooserAnswer *a)
{
    // The weak pointer refers to a field of *a. Left registered, it would make GObject write null
    // into freed memory when the chooser is destroyed later.
    if (a->chooser != nullptr)
        g_object_remove_weak_pointer(G_OBJECT(a->chooser), reinterpret_cast<gpointer *>(&a->chooser));
    delete a;
    return FALSE;
}

// Polled by GLib in the chooser's nested loop: answers the first chooser
// shown, and again while it stays open (its folder may still be loading);
// ends when that chooser is gone, and gives up after about ten seconds.
gboolean poll_chooser(gpointer data)
{
    auto *a = static_cast<ChooserAnswer *>(data);
    // Tested before any search, so that a second chooser opened after the first has gone is not
    // answered with the old path.
    if (a->answered && a->chooser == nullptr) return end_answer(a);
    GtkWidget *chooser = a->answered ? a->chooser : shown_file_chooser();
    // One count covers both the wait for a chooser and the wait for it to close. At 20 ms a poll,
    // 500 polls make about 10 seconds, and poll 501 is the first late one.
    const bool late = ++a->polls > 500;
    if (chooser == nullptr) {
        if (!late) return TRUE;
        std::printf("No file chooser came up for %s\n", a->name.c_str());
        return end_answer(a);
    }
    if (late) {
        std::printf("The file chooser did not take %s\n", a->name.c_str());
        // Cancelling lets the chooser's nested loop end; otherwise the run would hang in it.
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        return end_answer(a);
    }
    // The filter, folder and name are set once; later polls only repeat the OK response below.
    if (!a->answered) {
        a->answered = true;
        a->chooser = chooser;
        g_object_add_weak_pointer(G_OBJECT(chooser), reinterpret_cast<gpointer *>(&a->chooser));
        GtkFileChooser *fc = GTK_FILE_CHOOSER(chooser);
        if (!a->filter.empty()) {
            GSList *filters = gtk_file_chooser_list_filters(fc);
            for (GSList *f = filters; f != nullptr; f = f->next) {
                const char *label = gtk_file_filter_get_name(GTK_FILE_FILTER(f->data));
                // A part of the filter's label is enough, and case counts. With several matches
                // the last one set stays in force.
                if (label != nullptr && std::strstr(label, a->filter.c_str()) != nullptr)
                    gtk_file_chooser_set_filter(fc, GTK_FILE_FILTER(f->data));
            }
            g_slist_free(filters);
        }
        // A file to be saved need not exist yet, so its folder and name are given apart instead of
        // selecting a file.
        if (gtk_file_chooser_get_action(fc) == GTK_FILE_CHOOSER_ACTION_SAVE) {
            gtk_file_chooser_set_current_folder(fc, a->folder.c_str());
            gtk_file_chooser_set_current_name(fc, a->name.c_str());
        } else {
            // selected once the folder has been read
            gtk_file_chooser_set_filename(fc, (std::filesystem::path(a->folder) / a->name).c_str());
        }
    }
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK);
    // Keeps the timer running even if the response closed the chooser: the next poll sees the
    // nulled pointer and cleans up.
    return TRUE;
}

}  // namespace

// Only queues the answer and returns, so call it before the step that opens the chooser. For
// "/tmp/a/b.txt" the folder is "/tmp/a" and the name "b.txt". A null filter leaves the chooser's
// own filter alone.
void answer_file_chooser(const std::string &path, const char *filter)
{
    const std::filesystem::path p(path);
    auto *a = new ChooserAnswer;
    a->folder = p.parent_path().string();
    a->name = p.filename().string();
    a->filter = filter ? filter : "";
    g_timeout_add(20, poll_chooser, a);
}

// The array must hold 2 * slots ints. With slots = 3, entries 0 to 2 become 740 and entries 3 to 5
// become 60.
void place_dialogs_beside_graphics(int *dwp, int slots)
{
    for (int s = 0; s < slots; ++s) {
        dwp[s] = 740;
        dwp[slots + s] = 60;
    }
}

namespace {

bool write_png(const std::string &path, GLUI *w)
{
    if (output_refused(path.c_str())) return false;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb = glui_test::screenshot(w, &width, &height);
    return !rgb.empty() && write_rgb_png(path.c_str(), rgb, width, height);
}

// "Line Style" becomes "Line_Style.png"; characters other than spaces are kept.
std::string picture_name(const char *title)
{
    std::string name = title;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + ".png";
}

// Opens, pictures, changes and closes a GLUI dialog; false when it did not open.
bool drive_glui(const DialogDrive &d, const std::string &picture)
{
    GLUI *w = nullptr;
    // The condition also stores the window it finds in w, so after a timeout w is still null.
    glui_test::pump_until([&] { return (w = glui_test::window(d.window_title())) != nullptr; }, 3000);
    if (w == nullptr) return false;
    glui_test::pump(100);
    // Taken before the change, so the picture shows the dialog as it opened. A failed picture or
    // change is only reported, and the dialog is still closed.
    if (!write_png(picture, w)) std::printf("The picture (%s) was not written\n", picture.c_str());
    if (d.change != nullptr && !d.change(w)) std::printf("dialog %s: no value could be changed\n", d.title);
    glui_test::pump(60);  // the timer applies what the change asked for
    // With a label the dialog is closed by its own button, without one through the window manager.
    if (d.close_label != nullptr) {
        GLUI_Control *b = glui_test::find(w, d.close_label);
        if (b == nullptr || !glui_test::click(b)) std::printf("dialog %s: no %s to press\n", d.title, d.close_label);
    } else {
        glui_test::wm_close(w);
    }
    return true;
}

// The same for a plain window, which the window manager closes.
bool drive_plain(const DialogDrive &d, const std::string &picture)
{
    PlainWindow w;
    if (!glui_test::pump_until([&] { return find_plain(d.window_title(), w); }, 3000)) return false;
    glui_test::pump(100);  // drawn once it is shown
    if (!write_plain_png(picture, w)) std::printf("The picture (%s) was not written\n", picture.c_str());
    if (!d.change_plain(w)) std::printf("dialog %s: no value could be changed\n", d.title);
    glui_test::pump(60);
    if (!plain_close(w)) std::printf("dialog %s: no window to close\n", d.title);
    return true;
}

// Drives one dialog; false when it did not open.
bool drive(const DriveViewer &viewer, const DialogDrive &d, const std::string &dir)
{
    // Runs before the settings are taken below, so what it loads belongs to the state compared
    // against and does not count as a change by the dialog.
    if (d.steps.prepare != nullptr && !d.steps.prepare()) std::printf("dialog %s: what it needs could not be loaded\n", d.title);
    glui_test::pump(30);
    viewer.take();
    SettingsCopy own;
    if (d.steps.record != nullptr) {
        // The drive names its extra settings in own first; take() then records them before the
        // dialog opens.
        d.steps.record(own);
        own.take();
    }
    bool opened = false;
    if (d.command >= 0) {
        viewer.command(d.command);
        // A command gives no result here, so the dialog is assumed open until drive_glui() or
        // drive_plain() fails to find its window.
        opened = true;
    } else if (d.steps.open != nullptr) {
        opened = d.steps.open();
    }
    const std::string picture = dir + "/" + picture_name(d.title);
    if (opened) opened = d.change_plain != nullptr ? drive_plain(d, picture) : drive_glui(d, picture);
    if (!opened) {
        std::printf("dialog %s did not open\n", d.title);
        // finish runs on this path as well, so that a dialog that did not open still gets its
        // clean-up after prepare.
        if (d.steps.finish != nullptr) d.steps.finish();
        return false;
    }
    // A nonzero flag means the dialog is still open; a drive without a flag passes at once.
    if (!glui_test::pump_until([&] { return d.flag == nullptr || *d.flag == 0; }, 3000))
        std::printf("dialog %s: still open after its close\n", d.title);
    glui_test::pump(30);
    // Compared before finish runs, so that its work does not show up as a change left by the
    // dialog.
    const bool same = viewer.same() && (d.steps.record == nullptr || own.same());
    std::printf("dialog %s %s\n", d.title, same ? "restored" : "changed");
    // Flushed per dialog, so the result is out even if a later dialog brings the process down.
    std::fflush(stdout);
    if (d.steps.finish != nullptr) d.steps.finish();
    // True says only that the dialog opened; changed settings appear in the printed line, not in
    // the result.
    return true;
}

}  // namespace

bool drive_dialogs(const DriveViewer &viewer, const std::string &dir)
{
    std::vector<const DialogDrive *> drives = dialog_drives();
    // Sorts a copy and leaves the registry as it was. Drives of equal order keep the order in
    // which they registered.
    std::stable_sort(drives.begin(), drives.end(),
                     [](const DialogDrive *a, const DialogDrive *b) { return a->order < b->order; });
    bool all_opened = true;
    for (const DialogDrive *d : drives)
        if (!drive(viewer, *d, dir)) all_opened = false;
    return all_opened;
}

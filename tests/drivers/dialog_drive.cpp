// The run of a viewer driver's `dialogs` command: the drive registry, the
// helpers of the drives and the loop that opens, pictures, changes and closes
// every dialog.
#include "dialog_drive.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdio>

#include "glui_test.h"

std::vector<const DialogDrive *> &dialog_drives()
{
    static std::vector<const DialogDrive *> drives;
    return drives;
}

DialogDrive::DialogDrive(const char *title_, int command_, int *flag_, int order_, bool (*change_)(GLUI *),
                         const char *close_label_, bool (*open_)(), bool (*prepare_)())
    : title(title_), command(command_), flag(flag_), order(order_), change(change_), close_label(close_label_),
      open(open_), prepare(prepare_)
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
    int width = 0, height = 0;
    std::vector<unsigned char> rgb = glui_test::screenshot(w, &width, &height);
    if (rgb.empty() || width <= 0 || height <= 0) return false;
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, width, height,
                                                 width * 3, nullptr, nullptr);
    GError *error = nullptr;
    const bool ok = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr) != FALSE;
    if (error) g_error_free(error);
    g_object_unref(pixbuf);
    return ok;
}

std::string picture_name(const char *title)
{
    std::string name = title;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + ".png";
}

// Drives one dialog; false when it did not open.
bool drive(const DriveViewer &viewer, const DialogDrive &d, const std::string &dir)
{
    if (d.prepare != nullptr && !d.prepare()) std::printf("dialog %s: what it needs could not be loaded\n", d.title);
    glui_test::pump(30);
    viewer.take();
    bool opened = false;
    if (d.command >= 0) {
        viewer.command(d.command);
        opened = true;
    } else if (d.open != nullptr) {
        opened = d.open();
    }
    GLUI *w = nullptr;
    if (opened) glui_test::pump_until([&] { return (w = glui_test::window(d.title)) != nullptr; }, 3000);
    if (w == nullptr) {
        std::printf("dialog %s did not open\n", d.title);
        return false;
    }
    glui_test::pump(100);
    const std::string picture = dir + "/" + picture_name(d.title);
    if (!write_png(picture, w)) std::printf("The picture (%s) was not written\n", picture.c_str());
    if (d.change != nullptr && !d.change(w)) std::printf("dialog %s: no value could be changed\n", d.title);
    glui_test::pump(60);  // the timer applies what the change asked for
    if (d.close_label != nullptr) {
        GLUI_Control *b = glui_test::find(w, d.close_label);
        if (b == nullptr || !glui_test::click(b)) std::printf("dialog %s: no %s to press\n", d.title, d.close_label);
    } else {
        glui_test::wm_close(w);
    }
    if (!glui_test::pump_until([&] { return d.flag == nullptr || *d.flag == 0; }, 3000))
        std::printf("dialog %s: still open after its close\n", d.title);
    glui_test::pump(30);
    std::printf("dialog %s %s\n", d.title, viewer.same() ? "restored" : "changed");
    std::fflush(stdout);
    return true;
}

}  // namespace

bool drive_dialogs(const DriveViewer &viewer, const std::string &dir)
{
    std::vector<const DialogDrive *> drives = dialog_drives();
    std::stable_sort(drives.begin(), drives.end(),
                     [](const DialogDrive *a, const DialogDrive *b) { return a->order < b->order; });
    bool all_opened = true;
    for (const DialogDrive *d : drives)
        if (!drive(viewer, *d, dir)) all_opened = false;
    return all_opened;
}

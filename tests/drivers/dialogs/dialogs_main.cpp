// toka-dialogs IN DIR (run as `toka-driver dialogs IN DIR`, under a
// display): loads IN as TOKA does with a file on its command line, then
// opens each registered dialog in turn through the dispatcher, writes a
// picture of its window to DIR/TITLE.png (blanks as '_'), changes one value
// through the toolkit's test interface, presses Cancel (Close, or the
// window manager's close where it has neither) and compares the scene
// settings with those before. One line per dialog: "dialog TITLE restored"
// or "dialog TITLE changed" ("dialog TITLE did not open" when it did not).
// Exit status 0 when every dialog opened.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_drive.h"
#include "glui_test.h"
#include "model_globals.h"
#include "preferences_file.h"
#include "scene_settings.h"
#include "settings_copy.h"
#include "shell_services.h"
#include "structure_snapshot.h"
#include "toka_shell.h"
#include "toka_view_calls.h"

std::vector<const DialogDrive *> &dialog_drives()
{
    static std::vector<const DialogDrive *> drives;
    return drives;
}

DialogDrive::DialogDrive(const char *title_, int command_, int *flag_, int order_, bool (*change_)(GLUI *),
                         const char *close_label_, bool (*open_)())
    : title(title_), command(command_), flag(flag_), order(order_), change(change_), close_label(close_label_),
      open(open_)
{
    dialog_drives().push_back(this);
}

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

// The scene as the dialogs see it: the structure and every scene setting,
// the preferences, the view the trackball shows.
struct SceneState {
    StructureSnapshot structure;
    SettingsCopy extra;
    float view[16];

    SceneState()
    {
        extra.add(stepw_angle).add(stepw_mode).add(stepw_rot_axis).add(origin_hkl).add(show_hkl_inv)
            .add(perspective).add(shift_compass).add(def_atom_s_stick).add(def_atom_s_slice)
            .add(def_atom_o_stick).add(def_atom_o_slice).add(def_bond_s_stick).add(def_bond_s_slice)
            .add(def_bond_o_stick).add(def_bond_o_slice).add(def_ucel_line_width).add(def_poly_line_width)
            .add(def_hkl_line_width).add(def_bond_line_width).add(def_ucel_type).add(def_poly_tran)
            .add(def_hkl_tran).add(def_bkgr_color).add(def_ucel_color).add(def_poly_color).add(def_hkl_color)
            .add(def_bond_color).add(def_bond_rad).add(def_show_axis).add(def_mol_bond).add(def_search_bond)
            .add(def_file_format_ID).add(t_FileName).add(save_pos_ID).add(save_dpos_ID).add(bini)
            .add(bond_sNum).add(hydrogen_bonds_id).add(view);
    }
    void take()
    {
        // c_rotation is the copy of the trackball's matrix that dialogs
        // and saves take: bring it up to date first.
        getOrientation(c_rotation);
        structure = take_structure_snapshot();
        getOrientation(view);
        extra.take();
    }
    bool same()
    {
        const StructureSnapshot now = take_structure_snapshot();
        float saved_view[16];
        std::memcpy(saved_view, view, sizeof view);
        getOrientation(view);
        const bool equal = now.bytes == structure.bytes && extra.same();
        std::memcpy(view, saved_view, sizeof view);
        return equal;
    }
};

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
bool drive(const DialogDrive &d, const std::string &dir)
{
    SceneState before;
    before.take();
    bool opened = false;
    if (d.command >= 0) {
        qarvel_control(d.command);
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
    std::printf("dialog %s %s\n", d.title, before.same() ? "restored" : "changed");
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: toka-driver dialogs IN DIR\n");
        return 2;
    }
    std::error_code made;
    std::filesystem::create_directories(argv[2], made);
    char program[] = "toka";
    char *toka_argv[] = {program, argv[1], nullptr};
    int toka_argc = 2;
    toka_start(toka_argc, toka_argv);
    // Dialogs open beside "Graphics", not over it.
    for (int s = 0; s < NUM_DIALOG_SLOTS; ++s) {
        dwp[s] = 740;
        dwp[NUM_DIALOG_SLOTS + s] = 60;
    }
    if (!glui_test::pump_until([] { return arg_openfile_ID == 0 && start_TOKA == 1; }, 10000)) {
        std::printf("The structure (%s) was not shown\n", argv[1]);
        return 1;
    }
    glui_test::pump(100);
    std::vector<const DialogDrive *> drives = dialog_drives();
    std::stable_sort(drives.begin(), drives.end(),
                     [](const DialogDrive *a, const DialogDrive *b) { return a->order < b->order; });
    bool all_opened = true;
    for (const DialogDrive *d : drives)
        if (!drive(*d, argv[2])) all_opened = false;
    // GLUT is not shut down: destroying TOKA's main windows would end the
    // program with status 0.
    return all_opened ? 0 : 1;
}

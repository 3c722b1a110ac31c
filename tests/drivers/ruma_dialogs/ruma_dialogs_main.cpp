// ruma-dialogs FILE DIR (run as `ruma-driver dialogs FILE DIR`, under a
// display): loads FILE as RUMA does with a file on its command line, then
// opens each registered dialog in turn through the dispatcher, writes a
// picture of its window to DIR/TITLE.png (blanks as '_'), changes one value
// through the toolkit's test interface, presses Cancel (Close, or OK where it
// has neither) and compares the scene settings with those before. One line
// per dialog: "dialog TITLE restored" or "dialog TITLE changed" ("dialog
// TITLE did not open" when it did not). Exit status 0 when every dialog
// opened.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "density_grid.h"
#include "density_maps.h"
#include "density_settings.h"
#include "dialog_drive.h"
#include "glui_test.h"
#include "model_overlay.h"
#include "ruma_shell.h"
#include "trackball.h"
#include "view_handlers.h"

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
std::vector<void (*)(SettingsCopy &)> &scene_additions()
{
    static std::vector<void (*)(SettingsCopy &)> additions;
    return additions;
}
}  // namespace

SceneSettings::SceneSettings(void (*add)(SettingsCopy &record)) { scene_additions().push_back(add); }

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

// The scene as the dialogs see it: the grid and its levels, every scene
// setting, the light and projection, the model overlay's style and the
// view the trackball shows.
struct SceneState {
    SettingsCopy settings;
    std::vector<float> grid;
    float view[16];

    SceneState()
    {
        settings.add(NPIX).add(cCell).add(HMIN).add(HMAX).add(iso_pm_parm).add(DELC_ID).add(OBJLEV).add(SECLEV)
            .add(ORIGIN).add(range).add(numBox)
            .add(model_mode).add(mat_ambient).add(mat_diffuse).add(mat_specular).add(mat_emission)
            .add(mat_shininess).add(show_iso).add(show_sls).add(palette_hkl).add(objlev_scale).add(seclev_scale)
            .add(opacity_hkl).add(num_of_hkl).add(index_hkl).add(position_hkl).add(index_show_hkl)
            .add(BKCL).add(BKCL2D).add(BKCL3D).add(show_axis).add(unit_cell_color).add(unit_cell_show)
            .add(unit_cell_type).add(unit_cell_width).add(obj_pos).add(scale)
            .add(l_direction).add(l_ambient).add(l_diffuse).add(projection_type).add(perspective)
            .add(stepw_mode).add(stepw_angle).add(stepw_rot)
            .add(prj_plane).add(prj_hkl).add(prj_project).add(prj_show_2D).add(prj_show_3D).add(prj_cont_show)
            .add(cont_show_only).add(cont_stype).add(conMAX).add(conMIN).add(cont_step).add(cont_NSTP)
            .add(prj_cell).add(prj_pal).add(prj_grid).add(prj_RGB).add(prj_width).add(prj_seclev_scale)
            .add(prj_3Dlev_scale).add(cont_RGB).add(cont_width)
            .add(ruma::AtomT).add(ruma::tAtom).add(model_type).add(bonds_type)
            .add(atoms_stack).add(atoms_slice).add(bonds_stack).add(bonds_slice)
            .add(bRadii).add(BNCL).add(show_model)
            .add(view);
        for (void (*add)(SettingsCopy &) : scene_additions()) add(settings);
    }
    std::vector<float> grid_now() const
    {
        if (DELC == nullptr) return {};
        const std::size_t n =
            std::size_t(NPIX[0] + 1) * std::size_t(NPIX[1] + 1) * std::size_t(NPIX[2] + 1);
        return std::vector<float>(DELC, DELC + n);
    }
    void take()
    {
        getOrientation(view);
        grid = grid_now();
        settings.take();
    }
    bool same()
    {
        float saved_view[16];
        std::memcpy(saved_view, view, sizeof view);
        getOrientation(view);
        const bool equal = settings.same() && grid_now() == grid;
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
    if (d.prepare != nullptr && !d.prepare()) std::printf("dialog %s: what it needs could not be loaded\n", d.title);
    glui_test::pump(30);
    SceneState before;
    before.take();
    bool opened = false;
    if (d.command >= 0) {
        RUMA_control(d.command);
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
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ruma-driver dialogs FILE DIR\n");
        return 2;
    }
    std::error_code made;
    std::filesystem::create_directories(argv[2], made);
    char program[] = "ruma";
    char *ruma_argv[] = {program, argv[1], nullptr};
    ruma_start(2, ruma_argv);
    // Dialogs open beside "Graphics", not over it.
    for (int s = 0; s < NUM_DIALOG_SLOTS; ++s) {
        dwp[s] = 740;
        dwp[NUM_DIALOG_SLOTS + s] = 60;
    }
    if (!glui_test::pump_until([] { return arg_openfile_ID == 0 && start_RUMA != -1; }, 20000) ||
        start_RUMA != 1) {
        std::printf("The density (%s) was not shown\n", argv[1]);
        return 1;
    }
    glui_test::pump(100);
    std::vector<const DialogDrive *> drives = dialog_drives();
    std::stable_sort(drives.begin(), drives.end(),
                     [](const DialogDrive *a, const DialogDrive *b) { return a->order < b->order; });
    bool all_opened = true;
    for (const DialogDrive *d : drives)
        if (!drive(*d, argv[2])) all_opened = false;
    // GLUT is not shut down: destroying RUMA's main windows would end the
    // program with status 0.
    return all_opened ? 0 : 1;
}

// ruma-dialogs FILE DIR (run as `ruma-driver dialogs FILE DIR`, under a
// display): loads FILE as RUMA does with a file on its command line, then
// opens each registered dialog in turn through the dispatcher, writes a
// picture of its window to DIR/TITLE.png (blanks as '_'), changes one value
// through the toolkit's test interface, presses Cancel (Close, or OK where it
// has neither) and compares the scene settings with those before. One line
// per dialog: "dialog TITLE restored" or "dialog TITLE changed" ("dialog
// TITLE did not open" when it did not). Exit status 0 when every dialog
// opened.
#include <GL/freeglut.h>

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
#include "output_file.h"
#include "output_guard.h"
#include "ruma_shell.h"
#include "trackball.h"
#include "view_handlers.h"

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

// Made on first use, once every drive file has registered its settings.
SceneState &recorded()
{
    static SceneState scene;
    return scene;
}

void record_scene() { recorded().take(); }
bool scene_as_recorded() { return recorded().same(); }

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ruma-driver dialogs FILE DIR\n");
        return 2;
    }
    std::error_code made;
    std::filesystem::create_directories(argv[2], made);
    note_input(argv[1]);  // no picture replaces it
    char program[] = "ruma";
    char *ruma_argv[] = {program, argv[1], nullptr};
    fortran_io::ignore_file_size_signal();
    ruma_start(2, ruma_argv);
    place_dialogs_beside_graphics(dwp, NUM_DIALOG_SLOTS);
    if (!glui_test::pump_until([] { return arg_openfile_ID == 0 && start_RUMA != -1; }, 20000) ||
        start_RUMA != 1) {
        std::printf("The density (%s) was not shown\n", argv[1]);
        return 1;
    }
    glui_test::pump(100);
    const bool all_opened = drive_dialogs({RUMA_control, record_scene, scene_as_recorded}, argv[2]);
    // GLUT is not shut down: destroying RUMA's main windows would end the
    // program with status 0.
    return all_opened ? 0 : 1;
}

// toka-dialogs IN DIR (run as `toka-driver dialogs IN DIR`, under a
// display): loads IN as TOKA does with a file on its command line, then
// opens each registered dialog in turn through the dispatcher (or as a user
// reaches it: a pick window from its dialog, Export Graphics through the
// picture chooser), writes a picture of its window to DIR/TITLE.png (blanks
// as '_'), changes one value through the toolkit's test interface (a pick
// window by clicks), presses Cancel (Close, or the window manager's close
// where it has neither) and compares the scene settings with those before. One line per dialog: "dialog TITLE restored"
// or "dialog TITLE changed" ("dialog TITLE did not open" when it did not).
// Exit status 0 when every dialog opened.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "dialog_drive.h"
#include "glui_test.h"
#include "model_globals.h"
#include "output_file.h"
#include "output_guard.h"
#include "preferences_file.h"
#include "scene_settings.h"
#include "settings_copy.h"
#include "shell_services.h"
#include "structure_snapshot.h"
#include "toka_shell.h"
#include "toka_view_calls.h"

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
        for (void (*add)(SettingsCopy &) : scene_additions()) add(extra);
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
        std::fprintf(stderr, "usage: toka-driver dialogs IN DIR\n");
        return 2;
    }
    std::error_code made;
    std::filesystem::create_directories(argv[2], made);
    note_input(argv[1]);  // no picture replaces it
    char program[] = "toka";
    char *toka_argv[] = {program, argv[1], nullptr};
    int toka_argc = 2;
    fortran_io::ignore_file_size_signal();
    toka_start(toka_argc, toka_argv);
    place_dialogs_beside_graphics(dwp, NUM_DIALOG_SLOTS);
    if (!glui_test::pump_until([] { return arg_openfile_ID == 0 && start_TOKA == 1; }, 10000)) {
        std::printf("The structure (%s) was not shown\n", argv[1]);
        return 1;
    }
    glui_test::pump(100);
    const bool all_opened = drive_dialogs({qarvel_control, record_scene, scene_as_recorded}, argv[2]);
    // GLUT is not shut down: destroying TOKA's main windows would end the
    // program with status 0.
    return all_opened ? 0 : 1;
}

// toka-driver setting IN SETTING[,SETTING...] OUT.cif: reads IN, opens the
// structure editor's working copy on it as Edit does, changes the setting to
// each SETTING in turn as the "Setting: " spinner does (all in the one
// working copy, as a user steps through settings before OK), applies the
// working copy to the model and writes the CIF export OUT. SETTING is the
// model's setting number: for the orthorhombic groups 1 to 12 (7 to 12 with
// origin choice 2, which the structure must already have), for the others 1
// to the group's settings.
// toka-driver origin IN OUT.cif: the same with the other origin choice of a
// two-origin group (48, 50, 59, 68, 70).
// Both check "Update parameters with current settings" first, so that the
// cell and the atoms follow the change; both print the working cell after it
// as "cell A B C ALPHA BETA GAMMA setting S".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_commands.h"
#include "editor_working_copy.h"
#include "export_data.h"
#include "model_globals.h"
#include "output_guard.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"

namespace {

// Reads IN and opens the working copy on it as Edit does.
bool open_editor_on(const char *path)
{
    if (!open_structure(path, nullptr)) return false;
    load_data(2);
    fill_working_copy_from_model();
    edit_mode = 1;
    if (!init_working_copy_for_dialog()) return false;
    edit_update_params = 1;
    return true;
}

// Apply, then the CIF export of the rebuilt model.
int apply_and_export(const char *out)
{
    std::printf("cell %.5f %.5f %.5f %.4f %.4f %.4f setting %d\n", edit_cell[0], edit_cell[1], edit_cell[2],
                edit_cell[3], edit_cell[4], edit_cell[5], 6 * edit_origin + edit_setting);
    edit_copy_into_model(false);
    edit_build_model(1);
    export_mode = use_aniso > 0 ? 2 : 1;
    if (output_refused(out)) return 1;
    std::string path = out;
    return exportCIFfile(&path[0]) == 0 ? 0 : 1;
}

// The settings of "S[,S...]", each 1 to 12; false for any other text.
bool parse_settings(const char *text, std::vector<int> &out)
{
    out.clear();
    const char *p = text;
    for (;;) {
        char *end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v < 1 || v > 12) return false;
        out.push_back(int(v));
        if (*end == '\0') return true;
        if (*end != ',') return false;
        p = end + 1;
    }
}

// Moves the spinner to the model's setting `wanted`; false, with the reason,
// when the structure cannot take it.
bool change_setting_to(int wanted)
{
    int spinner = wanted;
    if (edit_system == 2) {
        if ((spinner - 1) / 6 != edit_origin) {
            std::printf("Setting %d needs origin choice %d; the structure has origin choice %d\n", spinner,
                        (spinner - 1) / 6 + 1, edit_origin + 1);
            return false;
        }
        spinner -= 6 * edit_origin;
    }
    if (edit_group_locked) {
        std::printf("The structure keeps the symmetry operations of its file (group %d): it has no setting to "
                    "change to\n",
                    cCellX.SGnum);
        return false;
    }
    if (spinner > edit_setting_count()) {
        std::printf("Group %d has no setting %d here\n", edit_group, wanted);
        return false;
    }
    edit_setting = spinner;
    return edit_change_setting();
}

int setting_cmd(int argc, char **argv)
{
    std::vector<int> wanted;
    if (argc != 4 || !parse_settings(argv[2], wanted)) {
        std::fprintf(stderr, "setting needs IN SETTING[,SETTING...] OUT.cif with each SETTING 1 to 12\n");
        return 2;
    }
    if (!open_editor_on(argv[1])) return 1;
    for (int w : wanted)
        if (!change_setting_to(w)) return 1;
    return apply_and_export(argv[3]);
}

int origin_cmd(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "origin needs IN OUT.cif\n");
        return 2;
    }
    if (!open_editor_on(argv[1])) return 1;
    if (!is_two_origin_group(edit_group)) {
        std::printf("Group %d has one origin choice\n", edit_group);
        return 1;
    }
    set_cur_origin(1 - edit_origin);
    return apply_and_export(argv[2]);
}

DriverCommand reg_setting("setting", "setting IN SETTING[,SETTING...] OUT.cif", setting_cmd);
DriverCommand reg_origin("origin", "origin IN OUT.cif", origin_cmd);
}  // namespace

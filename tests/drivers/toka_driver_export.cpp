// toka-driver export IN OUT TYPE [iso|aniso]: reads IN as `read` does,
// rebuilds, and writes OUT through export_data. TYPE is cif, pdb, ins or xyz.
// The optional word answers the shell's "File export" question (1 iso,
// 2 aniso); without it the mode is 1 for a structure without anisotropic
// values and 2 otherwise, and 0 for pdb and xyz.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver_commands.h"
#include "export_data.h"
#include "format_table.h"
#include "model_globals.h"
#include "output_guard.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"

namespace {

bool has_aniso()
{
    for (int i = 0; i < nAtom && i < MAX_ATOMS_IN_ASYMM; ++i)
        for (int c = 0; c < 6; ++c)
            if (std::fabs(lAtom[i].aniso[c]) >= 1.1920929e-07) return true;
    return false;
}

int export_cmd(int argc, char **argv)
{
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "export needs IN OUT TYPE [iso|aniso]\n");
        return 2;
    }
    static const char *types[4] = {"cif", "pdb", "ins", "xyz"};
    int type = -1;
    for (int k = 0; k < 4; ++k)
        if (std::strcmp(argv[3], types[k]) == 0) type = k;
    int mode = -1;
    if (argc == 5) {
        if (std::strcmp(argv[4], "iso") == 0) mode = 1;
        if (std::strcmp(argv[4], "aniso") == 0) mode = 2;
    }
    if (type < 0 || (argc == 5 && mode < 0)) {
        std::fprintf(stderr, "export needs IN OUT TYPE [iso|aniso] with TYPE cif, pdb, ins or xyz\n");
        return 2;
    }
    if (!open_structure(argv[1], nullptr)) return 1;
    // The model as the shell has it before the user exports: rebuilt.
    const bool aniso = use_aniso == 1 || has_aniso();
    load_data(2);
    if (type == 1 || type == 3)
        export_mode = 0;
    else
        export_mode = mode > 0 ? mode : (aniso ? 2 : 1);
    if (output_refused(argv[2])) return 1;
    return export_data(type, argv[2]) == 0 ? 0 : 1;
}

DriverCommand reg_export("export", "export IN OUT TYPE [iso|aniso]", export_cmd);
}  // namespace

// Shell state that the model and the structure files consult.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "atom_kinds.h"
#include "preferences_file.h"
#include "shell_services.h"

char progvar[260];
char FileName[512];
char t_FileName[512];
int export_mode;
int def_search_bond = 1;
float def_mol_bond = 2.0f;
int model_mode;
int dot_surf_ID;

bool file_name_fits(const char *path)
{
    if (std::strlen(path) < sizeof FileName) return true;
    std::printf("The file name is longer than %zu characters: %.40s...\n", sizeof FileName - 1, path);
    return false;
}

void init_program_setting()
{
    // The installation directory comes from SELKO; data files are opened as
    // the prefix followed directly by their names.
    const char *dir = std::getenv("SELKO");
    std::snprintf(progvar, sizeof progvar, "%s", dir ? dir : "");
    init_window_layout();
    loadDefPar();
    // Without a preferences file the built-in values stand; they equal the
    // bundled file.
    load_default_pref();
    init_data_settings1();
}

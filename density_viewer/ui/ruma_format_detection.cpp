// Format of a file from its name: the text after the last "." is tested,
// key by key in a fixed order, for containing the key in any case.
#include <cstdio>
#include <cstring>

#include "density_grid.h"
#include "format_keys.h"
#include "image_format.h"
#include "ruma_shell.h"

int check_ruma_file_format(const char *ext)
{
    if (ext == nullptr) return -1;
    char name[512];
    std::snprintf(name, sizeof name, "x.%s", ext);
    return ruma_saved_type_of_name(name);
}

int check_format(const char *name, int kind, int sub)
{
    const char *dot = name != nullptr ? std::strrchr(name, '.') : nullptr;
    if (dot == nullptr) return -1;
    const char *ext = dot + 1;
    int code = -1;
    if (kind == 0 && sub == 0) {
        code = density_format_of_name(name);
    } else if (kind == 0 && sub == 1) {
        code = 0;
    } else if (kind == 0 && sub == 2 && ed_grid_name(name)) {
        code = 5;  // as the density table: the names the *ed grid is saved under
    } else if (kind == 0 && sub == 2) {
        static const FormatKey keys[] = {
            {"cube", 0}, {"cub", 0}, {"mmp", 1}, {"scat", 2}, {"sca", 2}, {"vasp", 3}, {"vas", 3}, {"xsf", 4},
            {"ked", 5},  {"ped", 5}, {"led", 5}, {"ted", 5},  {"qed", 5}, {"3ed", 5},
        };
        code = first_format_key(ext, keys, sizeof keys / sizeof keys[0]);
    } else if (kind == 1 && sub == 0) {
        code = ruma_saved_type_of_name(name);
    } else if (kind == 1 && sub == 1) {
        char copy[512];
        std::snprintf(copy, sizeof copy, "%s", ext);
        code = check_image_file_format(copy);
    }
    if (code == -1) std::printf(" Nothing appropriate for your selection !!!\n");
    return code;
}

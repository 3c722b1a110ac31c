// Format of a file from its name: the text after the last "." is tested,
// key by key in a fixed order, for containing the key.
#include <cstdio>
#include <cstring>

#include "density_grid.h"
#include "image_format.h"
#include "ruma_shell.h"

namespace {

struct Key {
    const char *key;
    int code;
};

int first_key(const char *ext, const Key *keys, int n)
{
    for (int i = 0; i < n; ++i)
        if (std::strstr(ext, keys[i].key) != nullptr) return keys[i].code;
    return -1;
}

}  // namespace

int check_ruma_file_format(const char *ext)
{
    static const Key keys[] = {{"rmq", 0}, {"RMQ", 0}, {"qed", 1}, {"QED", 1}};
    return ext == nullptr ? -1 : first_key(ext, keys, 4);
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
        static const Key keys[] = {
            {"cube", 0}, {"CUBE", 0}, {"cub", 0}, {"CUB", 0}, {"mmp", 1}, {"MMP", 1}, {"scat", 2}, {"SCAT", 2},
            {"sca", 2},  {"SCA", 2},  {"vasp", 3}, {"VASP", 3}, {"vas", 3}, {"VAS", 3}, {"xsf", 4}, {"XSF", 4},
            {"ked", 5},  {"ped", 5},  {"led", 5},  {"ted", 5},  {"KED", 5}, {"PED", 5}, {"LED", 5}, {"TED", 5},
            {"qed", 5},  {"QED", 5},  {"3ed", 5},
        };
        code = first_key(ext, keys, sizeof keys / sizeof keys[0]);
    } else if (kind == 1 && sub == 0) {
        code = ruma_saved_type_of_name(name);
        if (code < 0) code = check_ruma_file_format(ext);
    } else if (kind == 1 && sub == 1) {
        char copy[512];
        std::snprintf(copy, sizeof copy, "%s", ext);
        code = check_image_file_format(copy);
    }
    if (code == -1) std::printf(" Nothing appropriate for your selection !!!\n");
    return code;
}

#include "data_files.h"

#include <cstdlib>

#include "shell_services.h"

std::string data_file_path(const char *name)
{
    return std::string(progvar) + name;
}

FILE *open_data_file(const char *name)
{
    const std::string path = data_file_path(name);
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f) {
        std::printf("The file (%s) was not opened\n", path.c_str());
        std::fflush(stdout);
        std::exit(1);
    }
    return f;
}

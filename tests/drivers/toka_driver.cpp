// toka-driver: runs TOKA's model and structure files headless and prints the
// results, for tests and benchmarks.
#include <cstdio>
#include <cstdlib>

#include "driver_commands.h"
#include "model_globals.h"
#include "output_file.h"
#include "shell_services.h"

// Static DriverCommand objects fill a name-keyed table before main, which runs the handler named
// by the first argument and returns its status.
std::map<std::string, DriverEntry> &driver_commands()
{
    // Built on first call, so registration works in whatever order the files' static objects
    // initialise.
    static std::map<std::string, DriverEntry> table;
    return table;
}

DriverCommand::DriverCommand(const char *name, const char *usage, DriverFn fn)
{
    driver_commands()[name] = DriverEntry{usage, fn};
}

int main(int argc, char **argv)
{
    fortran_io::ignore_file_size_signal();
    prepare_model_memory();
    auto &table = driver_commands();
    if (argc < 2 || !table.count(argv[1])) {
        std::fprintf(stderr, "usage:\n");
        for (auto &kv : table) std::fprintf(stderr, "  toka-driver %s\n", kv.second.usage.c_str());
        return 2;
    }
    init_program_setting();
    // The command name becomes the handler's argv[0]: "origin IN OUT.cif" arrives with argc 3.
    return table[argv[1]].fn(argc - 1, argv + 1);
}

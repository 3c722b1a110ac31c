// Command registry of toka-driver: each source file registers the commands
// it implements with a static DriverCommand object.
#pragma once

#include <map>
#include <string>

using DriverFn = int (*)(int argc, char **argv);  // argv[0] is the command

struct DriverCommand {
    DriverCommand(const char *name, const char *usage, DriverFn fn);
};

struct DriverEntry {
    std::string usage;
    DriverFn fn;
};
std::map<std::string, DriverEntry> &driver_commands();

// Reads `path` as the shell's Open command does (format from the argument,
// else from the extension); false, with the readers' message printed, when
// the read failed. The caller rebuilds the crystal.
bool open_structure(const char *path, const char *format);

// After the rebuild: false, with "The structure of PATH builds no atom",
// when a structure of atoms built none. A structure without atoms (a scene
// of a cell alone) has none to build: the window draws its cell.
bool structure_built(const char *path);

// The drawing range of --range LO HI: LO to HI along each axis, in place of
// the range the reader set (set false: the reader's range stays).
struct DrawingSpan {
    bool set = false;
    float lo = 0.0f, hi = 1.0f;
};
// False (with the reason on stderr) unless LO and HI are numbers, LO < HI.
bool parse_drawing_span(const char *lo, const char *hi, DrawingSpan &out);
// Puts the span into the drawing range before the rebuild.
void apply_drawing_span(const DrawingSpan &span);

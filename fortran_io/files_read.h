// The files a run reads, each with its role, so that no program writes over
// one of them: the input, its companion files, a scene's data file and the
// installation files (space-group table, elements, preferences, templates).
// The installation files of every program of the suite count whether or not
// this run read them: see installation_file_as.
//
// Two kinds are kept apart. A file noted with note_file_read stays noted for
// the whole run (the input of a driver, the installation files). A companion
// (noted with note_companion_read) belongs to what a window shows: a GAMESS
// input's grid file, a RUMA scene's data file. When the window shows another
// structure or grid, the companions of the one before are no longer read and
// are forgotten.
#pragma once

#include <string>
#include <vector>

namespace fortran_io {

struct FileRead {
    std::string path;        // the name it was read under
    std::string role;        // "input", "grid file of the input", "space-group table", ...
    bool companion = false;  // read with the structure or grid shown
};

// Notes that this run reads `path` in `role`, for the whole run. Noting a
// file twice keeps the first role. An empty name is not noted.
void note_file_read(const std::string& path, const std::string& role);

// Notes `path` as the one file of `role` that the run reads, in place of the
// one noted before: a program reads one preferences file, one palette and
// one HOLMAR template, and once another is read the earlier one is no longer
// its file (so reading them again and again does not grow the notes).
void note_sole_file_read(const std::string& path, const std::string& role);

// Notes `path` as a companion of the structure or grid being read.
void note_companion_read(const std::string& path, const std::string& role);

// Forgets every file noted in `role`: the companion of that role read before,
// when another is about to be read in its place.
void forget_files_read(const std::string& role);

// The companions noted, in the order they were noted.
std::vector<FileRead> companions_read();

// Forgets every companion noted and notes `companions` in their place: a
// read that fails gives back the companions of what is still shown.
void replace_companions_read(const std::vector<FileRead>& companions);

// While it lives, the file that `path` names, noted in `role`, does not
// count as read, nor as the installation file of that role: a file whose job
// is to be written over (the preferences saved as the default) passes the
// check every writer makes. The file stays refused in any other role it has.
class WrittenOverByDesign {
public:
    WrittenOverByDesign(const std::string& path, const std::string& role);
    ~WrittenOverByDesign();
    WrittenOverByDesign(const WrittenOverByDesign&) = delete;
    WrittenOverByDesign& operator=(const WrittenOverByDesign&) = delete;

private:
    FileRead lifted_;   // empty path when nothing was lifted
    FileRead written_;  // the file and role taken off the installation files
};

// The noted file that `out` names (under any spelling or link), or a FileRead
// with an empty path when none is.
FileRead file_read_as(const std::string& out);

// The role an installation file of the suite is read in ("spgra.dat": the
// "space-group table"); "installation file" for any other name.
std::string installation_role(const std::string& name);

// The installation file that `out` leads to, or a FileRead with an empty
// path when it leads to none. The installation files are those that a
// program of the suite reads from the folders that "SELKO" and "PERO" name
// (each value joined directly with the file's name, as the programs join
// them; an unset or empty variable names no folder): the space-group and
// setting tables, the element and scattering-factor tables, the HOLMAR
// template, the palette and both preferences files. They count for every
// program, whether or not this run read them, and are compared by the file
// reached (device and inode, through links), so that another spelling, a
// link or a hard link is the file itself. A file that a WrittenOverByDesign
// lifts in its role does not count in that role.
FileRead installation_file_as(const std::string& out);

}  // namespace fortran_io

/*
 * Keeps one list per process of the files read, each with its role, so that an output name can be
 * checked before it overwrites an input. Reads are noted as they happen; file_read_as and
 * installation_file_as then tell which recorded or installation file an output name leads to, and
 * an empty FileRead means none. A WrittenOverByDesign object exempts one file for as long as it
 * lives. One mutex guards all the shared state.
 */
#include "files_read.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "same_file.h"

namespace fortran_io {

namespace {

// A static inside a function is made at first use, so the registry works even when called during
// the start-up of other static objects.
std::mutex& registry_mutex()
{
    static std::mutex m;
    return m;
}

std::vector<FileRead>& registry()
{
    static std::vector<FileRead> files;
    return files;
}

// The installation files that a WrittenOverByDesign lifts, each in its role.
std::vector<FileRead>& written_over_by_design()
{
    static std::vector<FileRead> files;
    return files;
}

struct InstallationFile {
    const char* name;
    const char* role;
};

// Every file that a program of the suite reads from its installation folder.
constexpr InstallationFile installation_files[] = {
    {"spgra.dat", "space-group table"},
    {"spgro.dat", "orthorhombic setting table"},
    {"elements.ini", "element table"},
    {"asfdc.dat", "scattering-factor table"},
    {"template.ins", "HOLMAR template"},
    {"palette.ini", "palette file"},
    {"preferences_TOKA.ini", "preferences file"},
    {"preferences_RUMA.ini", "preferences file"},
};

// Called with the mutex held.
void note(const FileRead& file)
{
    // This also lets the destructor of WrittenOverByDesign pass in a lifted_ that was never
    // filled.
    if (file.path.empty())
        return;
    // Paths are compared as text and the first entry wins: a path noted again under another role
    // keeps its old role and companion flag.
    for (const FileRead& f : registry())
        if (f.path == file.path)
            return;
    registry().push_back(file);
}

// Called with the mutex held.
template <class Pred>
void forget_if(Pred pred)
{
    auto& files = registry();
    files.erase(std::remove_if(files.begin(), files.end(), pred), files.end());
}

}  // namespace

void note_file_read(const std::string& path, const std::string& role)
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    note({path, role, false});
}

// For a role that holds one file at a time: after "a.dat" and then "b.dat" in the same role, only
// "b.dat" remains. Companions in that role are spared.
void note_sole_file_read(const std::string& path, const std::string& role)
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    forget_if([&](const FileRead& f) { return !f.companion && f.role == role && f.path != path; });
    note({path, role, false});
}

void note_companion_read(const std::string& path, const std::string& role)
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    note({path, role, true});
}

void forget_files_read(const std::string& role)
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    forget_if([&](const FileRead& f) { return f.role == role; });
}

// Returns copies, so the caller can keep them after the lock is released and hand them to
// replace_companions_read later.
std::vector<FileRead> companions_read()
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    std::vector<FileRead> out;
    for (const FileRead& f : registry())
        if (f.companion)
            out.push_back(f);
    return out;
}

// Swaps the companions under a single lock, so no other thread sees the list half changed. Other
// reads stay, and a path already noted as one of them is not added again.
void replace_companions_read(const std::vector<FileRead>& companions)
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    forget_if([](const FileRead& f) { return f.companion; });
    for (FileRead f : companions) {
        f.companion = true;
        note(f);
    }
}

WrittenOverByDesign::WrittenOverByDesign(const std::string& path, const std::string& role)
    : written_{path, role, false}
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    // Recorded even when no read matches below, because installation_file_as consults this list
    // separately.
    written_over_by_design().push_back(written_);
    auto& files = registry();
    for (auto f = files.begin(); f != files.end(); ++f)
        if (f->role == role && same_file(path, f->path)) {
            // Copied before the erase, which invalidates f; the loop must end here for the same
            // reason.
            lifted_ = *f;
            files.erase(f);
            return;
        }
}

WrittenOverByDesign::~WrittenOverByDesign()
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    // Puts the lifted entry back at the end of the list, unless its path has been noted again in
    // the meantime.
    note(lifted_);
    auto& written = written_over_by_design();
    // Removes one matching record only, so that two live objects for the same path and role each
    // take away one.
    const auto mine = std::find_if(written.begin(), written.end(), [this](const FileRead& f) {
        return f.path == written_.path && f.role == written_.role;
    });
    if (mine != written.end())
        written.erase(mine);
}

FileRead file_read_as(const std::string& out)
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    for (const FileRead& f : registry())
        if (same_file(out, f.path))
            return f;
    return FileRead{};
}

std::string installation_role(const std::string& name)
{
    for (const InstallationFile& file : installation_files)
        if (name == file.name)
            return file.role;
    return "installation file";
}

// Finds the file by what it is and not by its spelling, so a link to an installation file is
// recognised too. A name that leads to nothing cannot be one of them.
FileRead installation_file_as(const std::string& out)
{
    struct stat reached {};
    if (out.empty() || ::stat(out.c_str(), &reached) != 0)
        return FileRead{};
    std::lock_guard<std::mutex> lock(registry_mutex());
    const auto& written = written_over_by_design();
    for (const char* variable : {"SELKO", "PERO"}) {
        const char* folder = std::getenv(variable);
        if (folder == nullptr || *folder == '\0')
            continue;
        for (const InstallationFile& file : installation_files) {
            // The folder is joined as it stands, so the variable must end in a slash:
            // "/opt/suite/" gives "/opt/suite/spgra.dat".
            const std::string path = std::string(folder) + file.name;
            struct stat st {};
            // Device and inode number together identify a file; either one alone can be shared by
            // different files.
            if (::stat(path.c_str(), &st) != 0 || st.st_dev != reached.st_dev || st.st_ino != reached.st_ino)
                continue;
            const bool lifted = std::any_of(written.begin(), written.end(), [&](const FileRead& f) {
                return f.role == file.role && same_file(f.path, path);
            });
            // An exempted file does not end the search, which goes on through the remaining names
            // and the second folder.
            if (!lifted)
                return FileRead{path, file.role, false};
        }
    }
    return FileRead{};
}

}  // namespace fortran_io

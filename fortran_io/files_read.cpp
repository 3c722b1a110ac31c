#include "files_read.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "same_file.h"

namespace fortran_io {

namespace {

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

// Called with the mutex held.
void note(const FileRead& file)
{
    if (file.path.empty())
        return;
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

std::vector<FileRead> companions_read()
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    std::vector<FileRead> out;
    for (const FileRead& f : registry())
        if (f.companion)
            out.push_back(f);
    return out;
}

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
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    auto& files = registry();
    for (auto f = files.begin(); f != files.end(); ++f)
        if (f->role == role && same_file(path, f->path)) {
            lifted_ = *f;
            files.erase(f);
            return;
        }
}

WrittenOverByDesign::~WrittenOverByDesign()
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    note(lifted_);
}

FileRead file_read_as(const std::string& out)
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    for (const FileRead& f : registry())
        if (same_file(out, f.path))
            return f;
    return FileRead{};
}

}  // namespace fortran_io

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

}  // namespace

void note_file_read(const std::string& path, const std::string& role)
{
    if (path.empty())
        return;
    std::lock_guard<std::mutex> lock(registry_mutex());
    for (const FileRead& f : registry())
        if (f.path == path)
            return;
    registry().push_back({path, role});
}

void forget_files_read(const std::string& role)
{
    std::lock_guard<std::mutex> lock(registry_mutex());
    auto& files = registry();
    files.erase(std::remove_if(files.begin(), files.end(), [&](const FileRead& f) { return f.role == role; }),
                files.end());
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

#include "output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "file_kind.h"
#include "files_read.h"

namespace fortran_io {

namespace {

// The error number that tells why this user may not write `out`: an
// existing file that the user may not write, or a new name in a folder where
// the user may not make a file. 0 when the user may, and where the name
// leads into a missing folder or round a loop of links (the writer tells
// those with the system's reason).
int write_denied(const std::string& out)
{
    struct stat st {};
    if (::stat(out.c_str(), &st) == 0)
        return ::access(out.c_str(), W_OK) == 0 ? 0 : errno;
    const std::string target = output_target(out);
    if (target.empty())
        return 0;
    const std::string folder = folder_of(target);
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace

std::string output_refusal(const std::string& out)
{
    const std::string kind = not_a_regular_file(out);
    if (!kind.empty())
        return "The output (" + out + ") is not written: " + kind;
    FileRead read = file_read_as(out);
    if (read.path.empty())
        read = installation_file_as(out);
    if (!read.path.empty())
        return "The output (" + out + ") is the " + read.role + " (" + read.path + "): it is not written over";
    const int denied = out.empty() ? 0 : write_denied(out);
    if (denied != 0)
        return "The output (" + out + ") is not written: " + std::strerror(denied);
    return std::string();
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string output_target(const std::string& out)
{
    // As many links as the system itself follows in one name.
    constexpr int most_links = 40;
    std::string path = out;
    for (int hops = 0; hops <= most_links; ++hops) {
        struct stat st {};
        if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n;
        while ((n = ::readlink(path.c_str(), text.data(), text.size())) >= static_cast<ssize_t>(text.size()))
            text.resize(2 * text.size());
        if (n <= 0)
            return path;
        const std::string link(text.data(), static_cast<size_t>(n));
        const size_t slash = path.rfind('/');
        path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return std::string();
}

}  // namespace fortran_io

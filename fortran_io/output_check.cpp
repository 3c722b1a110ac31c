#include "output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "file_kind.h"
#include "files_read.h"

namespace fortran_io {

std::string output_refusal(const std::string& out)
{
    const std::string kind = not_a_regular_file(out);
    if (!kind.empty())
        return "The output (" + out + ") is not written: " + kind;
    const FileRead read = file_read_as(out);
    if (!read.path.empty())
        return "The output (" + out + ") is the " + read.role + " (" + read.path + "): it is not written over";
    return std::string();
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

/*
 * Tells whether two names lead to one file, by device and inode when both can be looked up and by
 * resolved path when neither can.
 */
#include "same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace fortran_io {

bool same_file(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    struct stat sa {};
    struct stat sb {};
    // stat follows symbolic links, so a link compares as its target, and a link whose target is
    // missing counts as not existing.
    const bool a_exists = ::stat(a.c_str(), &sa) == 0;
    const bool b_exists = ::stat(b.c_str(), &sb) == 0;
    if (a_exists && b_exists)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (a_exists || b_exists)
        return false;
    // Neither exists yet: the names themselves, with the links of their
    // existing directories resolved.
    std::error_code ea, eb;
    const std::filesystem::path pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
    const std::filesystem::path pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
    return !ea && !eb && pa == pb;
}

}  // namespace fortran_io

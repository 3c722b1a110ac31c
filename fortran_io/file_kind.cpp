/*
 * Looks a name up with stat and turns its file type into the reason for refusal, if there is one.
 */
#include "file_kind.h"

#include <sys/stat.h>

namespace fortran_io {

std::string not_a_regular_file(const std::string& path)
{
    struct stat st {};
    // A stat that fails for whatever cause raises no objection here.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return std::string();
    if (S_ISDIR(st.st_mode))
        return "it is a folder";
    if (S_ISFIFO(st.st_mode))
        return "it is a named pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "it is a device";
    if (S_ISSOCK(st.st_mode))
        return "it is a socket";
    return "it is not a regular file";
}

}  // namespace fortran_io
